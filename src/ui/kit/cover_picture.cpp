/*
 * Paints one picture cropped to fill the widget, over an optional fill colour. The setters store
 * their value and ask for a repaint, and the scaled copy is baked in paintEvent when its size no
 * longer matches.
 */
#include "ui/kit/cover_picture.h"

#include <QPainter>

namespace qdr {

CoverPicture::CoverPicture(QWidget* parent) : QWidget(parent) {}

void CoverPicture::set_image(const QImage& img) {
  // Copies of one picture share a cache key, so setting it again keeps the baked copy.
  if (img.cacheKey() == _img.cacheKey() && !img.isNull()) return;
  _img = img;
  _scaled = QImage();
  update();
}

void CoverPicture::set_fill(const QColor& c) {
  _fill = c;
  update();
}

void CoverPicture::set_opacity(double o) {
  _opacity = o;
  update();
}

void CoverPicture::set_anchor(Qt::Alignment anchor) {
  if (anchor == _anchor) return;
  _anchor = anchor;
  _scaled = QImage();
  update();
}

QImage CoverPicture::cover(const QImage& src, const QSize& size, Qt::Alignment anchor) {
  if (src.isNull() || size.isEmpty()) return QImage();
  const QImage s = src.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  // A 200x100 source for a 100x100 target stays 200x100; centred, the crop starts at x = (200 -
  // 100) / 2 = 50.
  const int x = anchor & Qt::AlignLeft ? 0 : anchor & Qt::AlignRight ? s.width() - size.width()
                                                                     : (s.width() - size.width()) / 2;
  const int y = anchor & Qt::AlignTop ? 0 : anchor & Qt::AlignBottom ? s.height() - size.height()
                                                                     : (s.height() - size.height()) / 2;
  return s.copy(x, y, size.width(), size.height());
}

void CoverPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setOpacity(_opacity);
  if (_fill.isValid()) p.fillRect(rect(), _fill);
  if (_img.isNull() || width() <= 0 || height() <= 0) return;
  // A cleared _scaled measures 0x0, so it differs from any size that gets this far.
  if (_scaled.size() != size()) _scaled = cover(_img, size(), _anchor);
  p.drawImage(0, 0, _scaled);
}

}  // namespace qdr
