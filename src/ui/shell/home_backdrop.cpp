/*
 * Draws the home screen's picture layers: a full-window picture, a darkening gradient and the
 * logo. The backdrop scales, tints and optionally darkens its picture in _rescale, when picture or
 * size changes, so a paint only copies _scaled. The scrim and the logo rebuild a dropped copy at
 * their next paint. When the backdrop carries the gradient, set_baked_below has to silence the
 * scrim, or the darkening is applied twice.
 */
#include "ui/shell/home_backdrop.h"

#include <QLinearGradient>
#include <QPainter>

#include "ui/kit/asset_store.h"
#include "ui/kit/cover_picture.h"

namespace qdr {

HomeBackdrop::HomeBackdrop(QWidget* parent) : QWidget(parent) {
  setObjectName("HomeBackground");
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void HomeBackdrop::set_picture(const QString& asset_path, const QColor& tint, bool with_scrim) {
  if (asset_path == _path && tint == _tint && with_scrim == _with_scrim) return;
  const bool same_file = asset_path == _path;
  _path = asset_path;
  _tint = tint;
  _with_scrim = with_scrim;
  if (!same_file) {
    _source = QImage();
    // Decoded once by the asset store (misses kept too): a mode switch back home decodes nothing.
    if (!asset_path.isEmpty()) _source = AssetStore::instance().image(asset_path).image;
  }
  // Hidden, only the home picture is kept (a return home shows it at once); the other
  // window-sized copies go.
  if (asset_path.isEmpty()) {
    // Keys ending in "|s" are the copies with the scrim, so those stay. erase returns the next
    // valid iterator, which is why the loop has no step of its own.
    for (auto it = _sized.begin(); it != _sized.end();) it = it.key().endsWith("|s") ? std::next(it) : _sized.erase(it);
  }
  _rescale();
  update();
}

void HomeBackdrop::resizeEvent(QResizeEvent*) { _rescale(); }

void HomeBackdrop::_rescale() {
  _scaled = QImage();
  if (_source.isNull() || width() <= 0 || height() <= 0) return;
  // All kept copies share one size. Without a source this test is not reached, so copies of an old
  // size wait here until a picture is set again.
  if (_sized_for != size()) {
    _sized.clear();
    _sized_for = size();
  }
  const QString key = _path + '|' + _tint.name(QColor::HexArgb) + (_with_scrim ? "|s" : "");
  if (auto it = _sized.find(key); it != _sized.end()) {
    _scaled = it.value();
    return;
  }
  ++_scale_count;
  // The window's own format, so each frame is a plain copy.
  QImage s = CoverPicture::cover(_source, size()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (_tint != QColor(Qt::white)) {
    QPainter p(&s);
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.fillRect(s.rect(), _tint);
  }
  if (_with_scrim) {
    QPainter p(&s);
    HomeScrim::paint_gradient(p, s.size());
  }
  _scaled = s;
  // The map holds at most four copies; one more key empties it first. _scaled keeps its own
  // reference to the pixels, so clearing the map leaves the shown picture intact.
  if (_sized.size() >= 4) _sized.clear();
  _sized.insert(key, s);
}

void HomeBackdrop::paintEvent(QPaintEvent*) {
  if (_scaled.isNull()) return;
  QPainter p(this);
  p.drawImage(0, 0, _scaled);
}

HomeScrim::HomeScrim(QWidget* parent) : QWidget(parent) {
  setObjectName("HomeScrim");
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

// The gradient is baked when first drawn at a size, and let go while hidden or baked below.
void HomeScrim::resizeEvent(QResizeEvent*) { _baked = QImage(); }

void HomeScrim::hideEvent(QHideEvent*) { _baked = QImage(); }

void HomeScrim::paint_gradient(QPainter& p, const QSize& size) {
  QLinearGradient g(0, 0, size.width(), 0);
  auto stop = [&g](double at, double alpha) {
    QColor c = QColor::fromRgbF(0.015f, 0.035f, 0.085f);
    c.setAlphaF(static_cast<float>(alpha));
    g.setColorAt(at, c);
  };
  stop(0.0, 0.78);
  stop(0.34, 0.46);
  stop(0.60, 0.04);
  stop(1.0, 0.14);
  p.fillRect(QRect(QPoint(0, 0), size), g);
}

void HomeScrim::paintEvent(QPaintEvent*) {
  if (_baked_below || width() <= 0 || height() <= 0) return;
  if (_baked.size() != size()) {
    _baked = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    _baked.fill(Qt::transparent);
    QPainter bp(&_baked);
    paint_gradient(bp, size());
  }
  QPainter p(this);
  p.drawImage(0, 0, _baked);
}

HomeLogo::HomeLogo(QWidget* parent) : QWidget(parent) {
  setObjectName("home_logo");
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

bool HomeLogo::set_picture(const QString& asset_path) {
  // Only a loaded picture takes this early return, so a path that failed is asked for again.
  if (asset_path == _path && !_source.isNull()) return true;
  _path = asset_path;
  _source = asset_path.isEmpty() ? QImage() : AssetStore::instance().image(asset_path).image;
  _scaled = QImage();
  update();
  return !_source.isNull();
}

QSize HomeLogo::sizeHint() const { return QSize(400, minimumHeight()); }

void HomeLogo::resizeEvent(QResizeEvent*) { _scaled = QImage(); }

void HomeLogo::paintEvent(QPaintEvent*) {
  if (_source.isNull()) return;
  // Keeping the aspect makes at least one side equal the widget's, so a copy that matches neither
  // side is out of date.
  if (_scaled.isNull() || (_scaled.width() != width() && _scaled.height() != height()))
    _scaled = _source.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPainter p(this);
  p.drawImage((width() - _scaled.width()) / 2, (height() - _scaled.height()) / 2, _scaled);
}

}  // namespace qdr
