/*
 * Shows an image stretched to the widget's size, optionally tinted, and acts as a button that can
 * limit presses to the visible pixels. A new picture, a changed tint and a resize all rebuild the
 * scaled copies through _rescale(); painting uses the pixmap and hit testing the image. The source
 * stays untouched, so repeated tints and resizes do not add up.
 */
#include "ui/town/town_picture.h"

#include <QPainter>

#include <algorithm>

#include "ui/kit/sprite_cache.h"

namespace qdr {

TownPicture::TownPicture(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_NoSystemBackground);
}

void TownPicture::set_picture(const QImage& image) {
  _source = image;
  _rescale();
}

void TownPicture::set_tint(double r, double g, double b) {
  if (r == _tint_r && g == _tint_g && b == _tint_b) return;
  _tint_r = r;
  _tint_g = g;
  _tint_b = b;
  _rescale();
}

void TownPicture::set_pressable(bool on) {
  // Not the transparent attribute: the panorama's own children must still take presses.
  _pressable = on;
  if (!on) setCursor(Qt::ArrowCursor);
}

void TownPicture::resizeEvent(QResizeEvent*) { _rescale(); }

void TownPicture::_rescale() {
  _scaled = QPixmap();
  _scaled_image = QImage();
  if (_source.isNull() || width() <= 0 || height() <= 0) {
    update();
    return;
  }
  QImage img = _source.size() == size() ? _source
                                         : SpriteCache::resize_hq(_source, size(), Qt::IgnoreAspectRatio);
  if (tinted()) {
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < img.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x) {
        const QRgb c = row[x];
        const int a = qAlpha(c);
        // Premultiplied colours must not exceed their alpha: with alpha 120, a channel of 100
        // tinted by 1.5 gives 150 and is held at 120. The 0.5 rounds to the nearest value.
        auto ch = [a](int v, double f) { return std::min(a, static_cast<int>(v * f + 0.5)); };
        row[x] = qRgba(ch(qRed(c), _tint_r), ch(qGreen(c), _tint_g), ch(qBlue(c), _tint_b), a);
      }
    }
  }
  _scaled_image = img;
  _scaled = QPixmap::fromImage(img);
  update();
}

bool TownPicture::hitButton(const QPoint& pos) const {
  if (!_pressable || !rect().contains(pos)) return false;
  if (!_click_mask || _scaled_image.isNull()) return true;
  // The scaled image has the widget's size, so the position can be used as a pixel directly; faint
  // pixels up to alpha 24 let the press through.
  return qAlpha(_scaled_image.pixel(pos)) > 24;
}

void TownPicture::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  emit hovered(true);
}

void TownPicture::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  emit hovered(false);
}

void TownPicture::paintEvent(QPaintEvent*) {
  if (_scaled.isNull()) return;
  QPainter p(this);
  p.drawPixmap(0, 0, _scaled);
}

}  // namespace qdr
