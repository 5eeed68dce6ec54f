/*
 * Paints an image centred in the widget, keeping a scaled copy that is rebuilt in paintEvent()
 * when it no longer suits the widget's size.
 */
#include "ui/kit/picture_box.h"

#include <QPainter>

#include "ui/kit/cover_picture.h"

namespace qdr {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground, true);
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void PictureBox::set_image(const QImage& img) {
  if (img.cacheKey() == _img.cacheKey() && !img.isNull()) return;
  _img = img;
  _scaled = QImage();
  update();
}

void PictureBox::paintEvent(QPaintEvent*) {
  if (_img.isNull() || width() <= 0 || height() <= 0) return;
  // A fitted copy stays valid while it lies inside the widget and touches two opposite edges: a
  // 200x100 image in a 100x100 widget becomes 100x50 and is kept because the width matches.
  if (_scaled.isNull() ||
      (_cover ? _scaled.size() != size() : (_scaled.width() > width() || _scaled.height() > height() ||
                                            (_scaled.width() != width() && _scaled.height() != height())))) {
    if (_cover) {
      _scaled = CoverPicture::cover(_img, size());
    } else {
      _scaled = _img.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
  }
  QPainter p(this);
  p.setOpacity(_opacity);
  p.drawImage((width() - _scaled.width()) / 2, (height() - _scaled.height()) / 2, _scaled);
}

}  // namespace qdr
