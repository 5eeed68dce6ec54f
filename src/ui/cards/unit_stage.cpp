/*
 * Animates unit pictures by turning accumulated frame time into sine swings and repainting at a
 * limited rate. present() replaces the content, drops the caches tied to it and hooks the frame
 * callback; on_frame() advances the clock and asks for a repaint when a new tick begins. draw()
 * derives the whole picture from the clock, fetching scaled images, bent images and ground rings
 * from caches, and records what it drew in _drawn. In low-power mode the clock stops and the art
 * is drawn flat, without bobbing or lights.
 */
#include "ui/cards/unit_stage.h"

#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>

#include <cmath>

#include "platform/locale_mgr.h"
#include "platform/thermal_guard.h"
#include "ui/kit/canvas.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/ui_text.h"

namespace qdr {

namespace {

constexpr double kPi = 3.14159265358979323846;
QColor hex_colour(std::string_view hex) {
  return QColor(QString("#") + QString::fromLatin1(hex.data(), static_cast<int>(hex.size())));
}

QColor faded(QColor c, double a) {
  c.setAlphaF(static_cast<float>(std::clamp(a, 0.0, 1.0)));
  return c;
}

}  // namespace

// Mouse events pass through to whatever lies beneath, and the stage takes no keyboard focus.
UnitStage::UnitStage(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

bool UnitStage::_low_power() {
  const ThermalGuard* g = ThermalGuard::instance();
  return g && g->low_power_mode();
}

void UnitStage::present(const std::vector<ojson>& versions, const std::vector<QImage>& textures, bool full) {
  _versions = versions;
  _textures = textures;
  // Gives each version a texture slot, padding with null images, so draw() can index both lists
  // with the same number.
  _textures.resize(_versions.size());
  _full = full;
  // Mesh keys hold only a step and scaled-image keys only a version index and size, so entries
  // from the previous unit would be mistaken for the new one. Rings depend on span and tint alone
  // and can stay.
  _meshes.clear();
  _scaled.clear();
  _moving = !_versions.empty() && UnitPose::profile(read_str(_versions.front(), "id")) != nullptr;
  _quiet = _low_power();
  _set_frame_work(_moving);
  _redraw();
}

void UnitStage::_set_frame_work(bool on) {
  _frame_on = on;
  // Dropping the old connection first keeps repeated present() calls from advancing the clock
  // several times per frame.
  disconnect(_frame_conn);
  if (on) {
    if (FrameDriver* fd = FrameDriver::instance()) {
      _frame_conn = connect(fd, &FrameDriver::frame, this, [this](double dt) { on_frame(dt); });
    }
  }
}

void UnitStage::_redraw() {
  ++_redraws;
  update();
}

void UnitStage::on_frame(double dt) {
  if (!_frame_on || !isVisible()) return;
  const bool quiet = _low_power();
  // A change of power mode needs a repaint of its own: on going quiet, the return below stops the
  // ticks that would otherwise replace the last animated picture.
  if (quiet != _quiet) {
    _quiet = quiet;
    _redraw();
  }
  if (_quiet) return;
  _clock += std::max(0.0, dt);
  // Several frames can fall into one tick and share a repaint. At 18 per second, a clock of 0.05
  // gives floor(0.9) = 0 and 0.06 gives floor(1.08) = 1, which repaints.
  const auto tick = static_cast<int64_t>(std::floor(_clock * REDRAWS_PER_SECOND));
  if (tick != _tick) {
    _tick = tick;
    _redraw();
  }
}

const QImage& UnitStage::_plain(size_t i, QSize size) {
  const auto key = std::make_tuple(i, size.width(), size.height());
  auto it = _scaled.find(key);
  if (it == _scaled.end()) {
    it = _scaled.emplace(key, _textures[i].scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)).first;
  }
  return it->second;
}

const QImage& UnitStage::_deformed(size_t i, int key, const Mesh& mesh, QSize size, QPoint* origin) {
  const QImage& src = _plain(i, size);
  // Once per (picture, step): the key holds the source picture and the size it is drawn at.
  const QString sprite = QString("unit_stage:%1:%2:%3x%4")
                             .arg(QString::fromStdString(read_str(_versions[i], "id")))
                             .arg(_textures[i].cacheKey())
                             .arg(size.width())
                             .arg(size.height());
  const BakedMesh& baked =
      Canvas::bake_mesh(sprite, key, src, [&] { return mesh.scaled(QSizeF(size), QSizeF(src.size())); });
  ++_bakes_seen;
  *origin = baked.origin;
  // Keeping the image in a member makes the returned reference independent of the canvas entry. It
  // holds until the next call.
  _last_bake = baked.image;
  return _last_bake;
}

const QImage& UnitStage::_ring(double span, const QColor& tint) {
  // The span is rounded in the key, so 200.2 and 200.4 share one ring image.
  const auto key = std::make_tuple(static_cast<int>(std::lround(span)), tint.rgb());
  auto it = _rings.find(key);
  if (it != _rings.end()) return it->second;
  // The 6 extra pixels leave room for the pen around the ellipse. A span of 200 gives r = 70 and
  // an image of 146 by 34.
  const double r = 0.35 * span;
  const int w = static_cast<int>(std::ceil(2 * r + 6));
  const int h = static_cast<int>(std::ceil(2 * r * 0.2 + 6));
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(w / 2.0, h / 2.0);
  p.scale(1.0, 0.2);
  p.setPen(Qt::NoPen);
  p.setBrush(faded(tint, 0.055));
  p.drawEllipse(QPointF(0, 0), r, r);
  p.setBrush(Qt::NoBrush);
  // Pens stay round though the ring is squashed.
  auto ring = [&](double radius, double a0, double a1, int segments, double alpha) {
    QPainterPath path;
    for (int s = 0; s <= segments; ++s) {
      const double a = a0 + (a1 - a0) * s / segments;
      const QPointF pt(std::cos(a) * radius, std::sin(a) * radius);
      if (s == 0) path.moveTo(pt); else path.lineTo(pt);
    }
    p.save();
    p.resetTransform();
    p.translate(w / 2.0, h / 2.0);
    // Squashes the path points rather than the painter. Under the painter's own scale the 2 px pen
    // would shrink to 0.4 px at the front and back of the ring.
    QTransform squash;
    squash.scale(1.0, 0.2);
    p.setPen(QPen(faded(tint, alpha), 2));
    p.drawPath(squash.map(path));
    p.restore();
  };
  ring(r, 0, 2 * kPi, 56, 0.36);
  // With y pointing down, these angles cover the near side of the ring, which gets a brighter and
  // slightly smaller arc.
  ring(0.31 * span, 0.2 * kPi, 0.8 * kPi, 24, 0.75);
  p.end();
  return _rings.emplace(key, std::move(img)).first->second;
}

void UnitStage::draw(QPainter& p, const QSizeF& size) {
  _drawn.clear();
  _divider = false;
  const double w = size.width(), h = size.height();
  if (_versions.empty() || w <= 0 || h <= 0) return;
  // Quiet drawing uses a fixed time, while _clock keeps its value so that motion later resumes
  // where it stopped.
  const double t = _quiet ? 0.0 : _clock;
  const size_t n = _versions.size();
  const bool two = n >= 2;
  const double lane = w / static_cast<double>(two ? 2 : 1);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  if (two) {
    p.setPen(QPen(QColor("#31425c"), 1));
    p.drawLine(QPointF(w / 2, 0.08 * h), QPointF(w / 2, 0.92 * h));
    _divider = true;
  }
  for (size_t i = 0; i < std::min<size_t>(n, 2); ++i) {
    Drawn d;
    const ojson& v = _versions[i];
    const std::string id = read_str(v, "id");
    const bool upgraded = read_bool(v, "upgraded", false);
    d.tint = upgraded ? QColor("#ffcf79") : QColor("#83dafa");
    // With two versions the pictures move up 15 px to make room for labels. In a 400 by 200 stage
    // the lane is 200, the span 160, the centre at y 85, the label size 17 and the baseline
    // min(190, 85 + 80 + 17 + 8) = 190.
    d.centre = QPointF(lane * (static_cast<double>(i) + 0.5), h / 2 - (two ? 15.0 : 0.0));
    d.span = two ? std::min(lane, 0.8 * h) : std::min(lane, h);
    if (two) {
      d.label = ui::tr_key(i == 0 ? "UNIT_BASE" : "UNIT_UPG");
      d.label_size = std::clamp(static_cast<int>(std::lround(0.1 * lane)), 12, 17);
      d.label_baseline = std::min(h - 10, d.centre.y() + d.span / 2 + d.label_size + 8);
    }
    const QImage& tex = _textures[i];
    if (tex.isNull() || tex.width() <= 0 || tex.height() <= 0) {
      // A version without a picture still gets its entry, because the label loop below takes the
      // lane from the position in _drawn.
      _drawn.push_back(d);
      continue;
    }
    const double span = d.span;
    const RigEntry* rig = UnitPose::profile(id);
    // Without a rig the kind is a placeholder: the mesh, the light and the bobbing all test the
    // rig as well.
    const RigKind kind = rig ? rig->kind : RigKind::ARMOR;
    const bool flyer = rig && (kind == RigKind::WINGS || kind == RigKind::DRONE || kind == RigKind::FIN ||
                               (kind == RigKind::FAN && id.rfind("SA_T3_", 0) != 0));
    const double swing = (kind == RigKind::WINGS || kind == RigKind::FAN) ? std::sin(t * 6.3) : std::sin(t * 2.0);
    if (!_full) {
      const QImage& ring = _ring(span, d.tint);
      // The ring hangs on d.centre, not on the bobbing centre, so it stays on the ground while a
      // flyer moves.
      const QPointF foot = d.centre + QPointF(0, 0.39 * span);
      p.drawImage(QPointF(std::round(foot.x() - ring.width() / 2.0), std::round(foot.y() - ring.height() / 2.0)), ring);
      d.ring = true;
    }
    QPointF centre = d.centre;
    if (flyer && !_quiet) centre.ry() += std::sin(2.8 * t) * 0.022 * span;
    // Fits the longer side to the span: a 512 by 256 texture at span 160 becomes 160 by 80. The
    // lower bound of 1 keeps very thin art from vanishing.
    const double fit = span / std::max(tex.width(), tex.height());
    const QSize pic(std::max(1, static_cast<int>(std::lround(tex.width() * fit))),
                    std::max(1, static_cast<int>(std::lround(tex.height() * fit))));
    const QPointF corner(std::round(centre.x() - pic.width() / 2.0), std::round(centre.y() - pic.height() / 2.0));
    d.picture = QRectF(corner, QSizeF(pic));
    const Mesh* mesh = (!_quiet && rig) ? UnitPose::mesh(id, kind, swing, _meshes) : nullptr;
    if (mesh) {
      int key = 0;
      // mesh() returns just a pointer into _meshes, so its step is recovered by address. The step
      // then names the baked image.
      for (const auto& [k, m] : _meshes) {
        if (&m == mesh) key = k;
      }
      QPoint origin;
      const QImage& baked = _deformed(i, key, *mesh, pic, &origin);
      if (!baked.isNull()) {
        p.drawImage(corner + QPointF(origin), baked);
        d.deformed = true;
      } else {
        p.drawImage(corner, _plain(i, pic));
      }
    } else {
      p.drawImage(corner, _plain(i, pic));
    }
    if (!_quiet && rig) {
      PosePoint a = UnitPose::anchor(*rig, upgraded);
      // Moves the light with the bent art. Kinds for which offset() returns zero keep it at the
      // plain anchor.
      const PosePoint off = UnitPose::offset(kind, a, swing);
      a.x += off.x;
      a.y += off.y;
      d.light_at = QPointF(corner.x() + a.x * pic.width(), corner.y() + a.y * pic.height());
      d.hue = hex_colour(UnitPose::hue(id));
      d.light = true;
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(Qt::NoPen);
      const double pulse = 0.55 + 0.4 * std::sin(3.3 * t);
      // Draws the widest and faintest disc first, so the overlapping layers grow denser towards
      // the middle.
      for (int j = 5; j >= 1; --j) {
        p.setBrush(faded(d.hue, 0.32 * pulse / j));
        const double r = 0.012 * span * j;
        p.drawEllipse(d.light_at, r, r);
      }
      const QColor bright((d.hue.red() + 255) / 2, (d.hue.green() + 255) / 2, (d.hue.blue() + 255) / 2);
      p.setPen(QPen(faded(bright, pulse), std::max(1.0, 0.003 * span)));
      const double half = 0.038 * span * pulse;
      p.drawLine(d.light_at - QPointF(half, 0), d.light_at + QPointF(half, 0));
      if (read_int(v, "tier", 0) >= 6) {
        d.motes = true;
        p.setPen(Qt::NoPen);
        const double r = std::max(1.0, 0.003 * span);
        for (int j = 0; j < 8; ++j) {
          // Each mote loops about every 3.4 seconds, shifted by 0.381 from the one before. It
          // rises from 0.39 of the span below the centre to 0.27 above, and its opacity is zero at
          // both ends, which hides the jump back.
          const double f = std::fmod(0.29 * t + 0.381 * j, 1.0);
          const double side = (j % 2 == 0) ? 1.0 : -1.0;
          const QPointF at = centre + QPointF(span * side * (0.36 + 0.06 * std::sin(4.2 * j + 3.1 * f)),
                                              span * (0.39 - 0.66 * f));
          p.setBrush(faded(d.hue, 0.85 * std::sin(kPi * f)));
          p.drawEllipse(at, r, r);
        }
      }
      p.setRenderHint(QPainter::Antialiasing, false);
    }
    _drawn.push_back(d);
  }
  if (two) {
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (size_t i = 0; i < _drawn.size(); ++i) {
      const Drawn& d = _drawn[i];
      QFont f = p.font();
      f.setPixelSize(d.label_size);
      p.setFont(f);
      p.setPen(d.tint);
      const double tw = p.fontMetrics().horizontalAdvance(d.label);
      p.drawText(QPointF(lane * (static_cast<double>(i) + 0.5) - tw / 2, d.label_baseline), d.label);
    }
  }
  p.restore();
}

void UnitStage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  draw(p, QSizeF(size()));
}

}  // namespace qdr
