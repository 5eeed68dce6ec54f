/*
 * Draws a portrait fitted to the widget and adds moving light over it with additive painting.
 * set_art turns the resource path into a profile; _sync then decides from the profile, visibility
 * and power mode whether an effect is built and applied. While frame work is on, on_frame advances
 * the clock and hands it to the effect as its phase, and paintEvent draws the scaled art first and
 * the light second. _applied may be true only while _effect exists, which on_frame relies on.
 */
#include "ui/cards/hero_portrait.h"

#include <QFileInfo>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVector4D>

#include <cmath>

#include "data/digest.h"
#include "platform/thermal_guard.h"
#include "ui/kit/frame_driver.h"

namespace qdr {

namespace {

constexpr double kTau = 6.283185307179586;

QVector4D four(const double v[4]) {
  return QVector4D(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                   static_cast<float>(v[3]));
}

bool low_power() {
  // Without a guard instance the effect runs at full power.
  const ThermalGuard* g = ThermalGuard::instance();
  return g && g->low_power_mode();
}

QColor faded(QColor c, double a) {
  c.setAlphaF(static_cast<float>(std::clamp(a, 0.0, 1.0)));
  return c;
}

QColor toned_white(const QColor& c) {
  return QColor((c.red() + 255) / 2, (c.green() + 255) / 2, (c.blue() + 255) / 2);
}

// Relies on the caller having set no pen and the additive mode; otherwise the disc would get an
// outline or cover the art.
void glow(QPainter& p, QPointF at, double r, const QColor& c, double a) {
  QRadialGradient g(at, r);
  g.setColorAt(0, faded(QColor(255, 255, 255), a));
  g.setColorAt(0.25, faded(c, a * 0.85));
  g.setColorAt(1, faded(c, 0));
  p.setBrush(g);
  p.drawEllipse(at, r, r);
}

// Light running along the trail, a glint sweeping the shoulder piece and the eyes lit.
void paint_lighting(QPainter& p, const QRectF& target, const QSizeF& art, const Effect& fx) {
  const double sx = target.width() / art.width(), sy = target.height() / art.height();
  // Positions scale by each axis on its own, while radii and pen widths use the geometric mean, so
  // glows stay round.
  const double s = std::sqrt(sx * sy);
  auto at = [&](double x, double y) { return QPointF(target.left() + x * sx, target.top() + y * sy); };
  const QVector4D sh = fx.uniform("shoulder").value<QVector4D>();
  const QVector4D tr = fx.uniform("trail").value<QVector4D>();
  const QVector4D ey = fx.uniform("eyes").value<QVector4D>();
  const QColor light = fx.uniform("light_color").value<QColor>();
  const double t = fx.number("phase") * fx.number("cadence", 1.0);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setCompositionMode(QPainter::CompositionMode_Plus);
  // Trail: a bright head travelling to and fro, with a fading streak behind it.
  const QPointF a = at(tr.x(), tr.y()), b = at(tr.z(), tr.w());
  // Runs from 0 to 1 and back in 2.6 units of t: 0 at the start, 1 at 1.3.
  const double f = 0.5 - 0.5 * std::cos(t * kTau / 2.6);
  const double back = std::clamp(f - 0.28, 0.0, 1.0);
  const QPointF head = a + (b - a) * f;
  const QPointF tail = a + (b - a) * back;
  // A trail shorter than a pixel has no usable gradient direction, so only the head's glow is
  // drawn.
  if (std::hypot(b.x() - a.x(), b.y() - a.y()) > 1.0) {
    QLinearGradient streak(tail, head);
    streak.setColorAt(0, faded(light, 0));
    streak.setColorAt(1, faded(light, 0.75));
    p.setPen(QPen(QBrush(streak), std::max(1.5, 4.0 * s), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(tail, head);
    p.setPen(Qt::NoPen);
  }
  glow(p, head, 18 * s, light, 0.8);
  // Shoulder: a soft pulse and a specular band sweeping across every 3.4 s.
  const QRectF shr(at(sh.x(), sh.y()), at(sh.x() + sh.z(), sh.y() + sh.w()));
  if (!shr.isEmpty()) {
    QPainterPath clip;
    clip.addEllipse(shr);
    p.setClipPath(clip);
    const double pulse = 0.12 + 0.08 * std::sin(t * 2.1);
    QRadialGradient amb(shr.center(), std::max(shr.width(), shr.height()) * 0.6);
    amb.setColorAt(0, faded(light, pulse));
    amb.setColorAt(1, faded(light, 0));
    p.fillRect(shr, amb);
    // The band's centre runs from -0.4 to 1.4 of the width. With a half width of 0.18 it begins
    // and ends outside the piece, so its restart is not visible.
    const double g = std::fmod(t / 3.4, 1.0) * 1.8 - 0.4;
    const QPointF c(shr.left() + shr.width() * g, shr.top());
    QLinearGradient band(c + QPointF(-shr.width() * 0.18, 0), c + QPointF(shr.width() * 0.18, 0));
    band.setColorAt(0, faded(QColor(255, 255, 255), 0));
    band.setColorAt(0.5, faded(toned_white(light), 0.55));
    band.setColorAt(1, faded(QColor(255, 255, 255), 0));
    p.fillRect(shr, band);
    // The clip must end here, or the eyes would be cut to the shoulder's ellipse.
    p.setClipping(false);
  }
  // Eyes, when the profile has them.
  if (!(ey.x() == 0 && ey.y() == 0 && ey.z() == 0 && ey.w() == 0)) {
    const double e = 0.6 + 0.35 * std::sin(t * 2.3);
    glow(p, at(ey.x(), ey.y()), 9 * s, light, e);
    glow(p, at(ey.z(), ey.w()), 9 * s, light, e);
  }
  p.restore();
}

// The stargate: a swirl turning in the event horizon and the chevrons lighting in turn.
void paint_stargate(QPainter& p, const QRectF& target, const QSizeF& art, const Effect& fx) {
  const double sx = target.width() / art.width(), sy = target.height() / art.height();
  const double s = std::sqrt(sx * sy);
  // The centre is given in pixels of the art and scaled like every other position.
  const QPointF c(target.left() + 256 * sx, target.top() + 230 * sy);
  const double t = fx.number("phase");
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setCompositionMode(QPainter::CompositionMode_Plus);
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < 4; ++i) {
    const double r = (50 + i * 30) * s;
    // Arc angles are sixteenths of a degree. The inner arc turns 40 degrees a second and the
    // outermost 91, so they drift apart.
    const int start = static_cast<int>(std::fmod(t * (40 + i * 17) + i * 90, 360.0) * 16);
    p.setPen(QPen(faded(QColor(170, 220, 255), 0.35 - i * 0.05), std::max(1.0, (6 - i) * s), Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), start, 120 * 16);
  }
  p.setPen(Qt::NoPen);
  const double pulse = 0.25 + 0.15 * std::sin(t * 3.0);
  glow(p, c, 120 * s, QColor(120, 190, 255), pulse);
  // Moves on twice a second, a full round in 4.5 s: at t = 3.2 the index is 6.
  const int lit = static_cast<int>(std::floor(t * 2.0)) % 9;
  for (int i = 0; i < 9; ++i) {
    // Starts at the top and, as y points down, goes clockwise in steps of 40 degrees.
    const double a = -kTau / 4 + i * kTau / 9;
    const QPointF at = c + QPointF(std::cos(a) * 188 * sx, std::sin(a) * 188 * sy);
    glow(p, at, (i == lit ? 22 : 9) * s, QColor(255, 179, 90), i == lit ? 0.9 : 0.3);
  }
  p.restore();
}

}  // namespace

HeroPortrait::HeroPortrait(QWidget* parent) : QWidget(parent) {}

HeroPortrait::~HeroPortrait() = default;

QString HeroPortrait::profile_for_path(const QString& resource_path) {
  if (resource_path.isEmpty()) return {};
  QString path = resource_path;
  path.replace('\\', '/');
  // Tested first, because this file name also fits the general hero pattern below and would be
  // looked up as a profile key.
  if (path == STARGATE_ART || path.endsWith(QString("/") + STARGATE_ART)) return "stargate";
  const int at = path.lastIndexOf("assets/concepts/hero_");
  // The folder must start the path or follow a slash, so "myassets/concepts/hero_a.jpg" does not
  // match.
  if (at < 0 || (at > 0 && path[at - 1] != '/')) return {};
  const QString file = path.mid(at + static_cast<int>(qstrlen("assets/concepts/")));
  if (file.contains('/')) return {};
  // Drops the five characters of "hero_": "hero_abc.jpg" gives "abc". A key without a profile
  // becomes an empty string.
  const QString key = QFileInfo(file).completeBaseName().mid(5);
  return find_portrait_profile(key.toStdString()) ? key : QString();
}

// The remainder is 0 to 28, so the pace lies between 0.86 and 1.14 and is the same on each run for
// a given key.
double HeroPortrait::cadence_of(std::string_view key) { return 0.86 + 0.01 * static_cast<double>(fnv1a32(key) % 29u); }

std::unique_ptr<Effect> HeroPortrait::make_effect(const QString& profile) {
  if (profile.isEmpty()) return nullptr;
  if (profile == "stargate") {
    auto fx = std::make_unique<Effect>(STARGATE, QStringList{"phase"}, paint_stargate);
    fx->set_uniform("phase", 0.0);
    return fx;
  }
  const PortraitProfile* prof = find_portrait_profile(profile.toStdString());
  if (!prof) return nullptr;
  auto fx = std::make_unique<Effect>(
      LIGHTING, QStringList{"shoulder", "trail", "light_color", "eyes", "cadence", "phase"}, paint_lighting);
  const double none[4] = {0, 0, 0, 0};
  fx->set_uniform("shoulder", four(prof->shoulder));
  fx->set_uniform("trail", four(prof->trail));
  fx->set_uniform("light_color", QColor(QString("#") + QString::fromLatin1(prof->light_color.data(),
                                                                           static_cast<int>(prof->light_color.size()))));
  // Four zeros stand for no eyes; paint_lighting skips them on that value.
  fx->set_uniform("eyes", four(prof->has_eyes ? prof->eyes : none));
  fx->set_uniform("cadence", cadence_of(prof->key));
  fx->set_uniform("phase", 0.0);
  return fx;
}

void HeroPortrait::set_art(const QImage& art, const QString& resource_path) {
  _art = art;
  // paintEvent rebuilds the pixmap only when it is null or its size differs, so new art of the
  // same size needs this reset.
  _scaled = QPixmap();
  _clock = 0.0;
  _tick = -1;
  // _sync builds an effect only when there is none, so the old profile's effect has to go first.
  _effect.reset();
  _applied = false;
  _profile = art.isNull() ? QString() : profile_for_path(resource_path);
  _sync();
  update();
}

void HeroPortrait::set_art(const Picture& picture) { set_art(picture.image, picture.resource_path); }

void HeroPortrait::_sync() {
  const bool wanted = isVisible() && !_profile.isEmpty();
  // The frame connection stays on in low-power mode, so that on_frame can notice when full power
  // returns.
  _set_frame_work(wanted);
  if (!wanted || low_power()) {
    if (_applied) update();
    _applied = false;
    return;
  }
  if (!_effect) {
    _effect = make_effect(_profile);
    // The clock may already have run, so a late effect takes up the current time.
    if (_effect) _effect->set_uniform("phase", _clock);
  }
  if (_effect && !_applied) {
    _applied = true;
    update();
  }
}

void HeroPortrait::on_frame(double dt) {
  if (!_frame_on) return;
  if (low_power()) {
    if (_applied) {
      _applied = false;
      update();
    }
    return;
  }
  // Brings the light back after low power ends; if no effect could be made, the next line stops
  // before it is used.
  if (!_applied) _sync();
  if (!_applied) return;
  _clock += std::max(0.0, dt);
  const auto tick = static_cast<int64_t>(std::floor(_clock * 24.0));
  // Repaints at most 24 times a second, however often frames arrive.
  if (tick != _tick) {
    _tick = tick;
    _effect->set_uniform("phase", _clock);
    update();
  }
}

void HeroPortrait::_set_frame_work(bool on) {
  if (on == _frame_on) return;
  _frame_on = on;
  disconnect(_frame_conn);
  if (on) {
    if (FrameDriver* fd = FrameDriver::instance()) {
      _frame_conn = connect(fd, &FrameDriver::frame, this, [this](double dt) { on_frame(dt); });
    }
  }
}

QRectF HeroPortrait::_art_rect() const {
  if (_art.isNull() || width() <= 0 || height() <= 0) return {};
  const QSizeF fitted = QSizeF(_art.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
  return QRectF(QPointF((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0), fitted);
}

void HeroPortrait::paintEvent(QPaintEvent*) {
  const QRectF r = _art_rect();
  if (r.isEmpty()) return;
  if (_scaled.isNull() || _scaled.size() != r.size().toSize()) {
    _scaled = QPixmap::fromImage(_art.scaled(r.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
  QPainter p(this);
  p.drawPixmap(r.topLeft(), _scaled);
  if (_applied && _effect) _effect->paint(p, r, QSizeF(_art.size()));
}

void HeroPortrait::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  _sync();
}

void HeroPortrait::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  // The widget already counts as hidden here, so _sync drops the frame connection while the effect
  // and clock are kept.
  _sync();
}

}  // namespace qdr
