#include "ui/shell/home_backdrop.h"

#include <QLinearGradient>
#include <QPainter>

#include "ui/shell/shell_seams.h"

namespace qdr {

HomeBackdrop::HomeBackdrop(QWidget* parent) : QWidget(parent) {
  setObjectName("HomeBackground");
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void HomeBackdrop::set_picture(const QString& asset_path, const QColor& tint) {
  if (asset_path == _path && tint == _tint) return;
  const bool same_file = asset_path == _path;
  _path = asset_path;
  _tint = tint;
  if (!same_file) {
    _source = QImage();
    if (!asset_path.isEmpty()) {
      QString file = ui::asset_file(asset_path);
      if (!file.isEmpty()) _source.load(file);
    }
  }
  _rescale();
  update();
}

void HomeBackdrop::resizeEvent(QResizeEvent*) { _rescale(); }

void HomeBackdrop::_rescale() {
  _scaled = QImage();
  if (_source.isNull() || width() <= 0 || height() <= 0) return;
  ++_scale_count;
  QImage s = _source.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  s = s.copy((s.width() - width()) / 2, (s.height() - height()) / 2, width(), height())
          .convertToFormat(QImage::Format_RGB32);
  if (_tint != QColor(Qt::white)) {
    QPainter p(&s);
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.fillRect(s.rect(), _tint);
  }
  _scaled = s;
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

void HomeScrim::resizeEvent(QResizeEvent*) {
  _baked = QImage(size(), QImage::Format_ARGB32_Premultiplied);
  _baked.fill(Qt::transparent);
  QPainter p(&_baked);
  QLinearGradient g(0, 0, width(), 0);
  auto stop = [&g](double at, double alpha) {
    QColor c = QColor::fromRgbF(0.015f, 0.035f, 0.085f);
    c.setAlphaF(static_cast<float>(alpha));
    g.setColorAt(at, c);
  };
  stop(0.0, 0.78);
  stop(0.34, 0.46);
  stop(0.60, 0.04);
  stop(1.0, 0.14);
  p.fillRect(_baked.rect(), g);
}

void HomeScrim::paintEvent(QPaintEvent*) {
  if (_baked.isNull()) return;
  QPainter p(this);
  p.drawImage(0, 0, _baked);
}

HomeLogo::HomeLogo(QWidget* parent) : QWidget(parent) {
  setObjectName("home_logo");
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

bool HomeLogo::set_picture(const QString& asset_path) {
  if (asset_path == _path && !_source.isNull()) return true;
  _path = asset_path;
  _source = QImage();
  QString file = ui::asset_file(asset_path);
  if (!file.isEmpty()) _source.load(file);
  _scaled = QImage();
  update();
  return !_source.isNull();
}

QSize HomeLogo::sizeHint() const { return QSize(400, minimumHeight()); }

void HomeLogo::resizeEvent(QResizeEvent*) { _scaled = QImage(); }

void HomeLogo::paintEvent(QPaintEvent*) {
  if (_source.isNull()) return;
  if (_scaled.isNull() || (_scaled.width() != width() && _scaled.height() != height()))
    _scaled = _source.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  QPainter p(this);
  p.drawImage((width() - _scaled.width()) / 2, (height() - _scaled.height()) / 2, _scaled);
}

}  // namespace qdr
