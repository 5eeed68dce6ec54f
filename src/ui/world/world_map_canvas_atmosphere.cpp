// The living layer of "silicon_v4" (weather over revealed land, pulsing lights with sparks, 15
// repaints a second, frozen in low-power mode) and the small drawing pieces shared by the sites:
// landmark shadows, star props and the owner's pennant.

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/thermal_guard.h"
#include "ui/kit/asset_store.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {

bool WorldMapCanvas::_low_power() const {
  const ThermalGuard* tg = ThermalGuard::instance();
  return tg && tg->low_power_mode();
}

QImage WorldMapCanvas::_radial_disc(double t1, double a1, double t2, double a2) {
  QImage d(96, 96, QImage::Format_ARGB32_Premultiplied);
  d.fill(Qt::transparent);
  QPainter p(&d);
  QRadialGradient g(48, 48, 48);
  g.setColorAt(0.0, QColor(255, 255, 255, 255));
  g.setColorAt(t1, QColor(255, 255, 255, static_cast<int>(std::lround(a1 * 255))));
  g.setColorAt(t2, QColor(255, 255, 255, static_cast<int>(std::lround(a2 * 255))));
  g.setColorAt(1.0, QColor(255, 255, 255, 0));
  p.fillRect(d.rect(), g);
  return d;
}

QImage WorldMapCanvas::_tinted_disc(const QColor& c, int kind) const {
  return bakes.get(world_bakes::DiscKey{kind, c.rgb()}, [&] {
    QImage t = kind == 0 ? _radial_disc(0.32, 0.81, 0.68, 0.24) : _radial_disc(0.38, 0.86, 0.72, 0.28);
    QPainter p(&t);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(t.rect(), QColor(c.red(), c.green(), c.blue()));
    p.end();
    return t;
  });
}

void WorldMapCanvas::_setup_ambient_layer() {
  _ambient_enabled = !_low_power();
  if (_terrain_fx) _terrain_fx->set_uniform("ambient_enabled", _ambient_enabled);
  _ambient_shown = true;
  layers.invalidate(WorldLayer::Ambient);
}

void WorldMapCanvas::_advance_ambient(double seconds) {
  if (!_ambient_shown) return;
  const bool enabled = !_low_power();
  if (enabled != _ambient_enabled) {
    _ambient_enabled = enabled;
    if (_terrain_fx) {
      _terrain_fx->set_uniform("ambient_enabled", _ambient_enabled);
      _bake_terrain(QRect(QPoint(0, 0), _terrain_grid));
    }
    layers.invalidate(WorldLayer::Ambient);
    update();
  }
  if (!_ambient_enabled || (_ambient_lights.empty() && _weather.empty())) return;
  _ambient_time += seconds;
  const int tick = static_cast<int>(std::floor(15.0 * _ambient_time));
  if (tick != _ambient_tick) {
    _ambient_tick = tick;
    layers.invalidate(WorldLayer::Ambient);
    update();
  }
}

void WorldMapCanvas::_cache_weather(double t) {
  if (t < 38.0 || !world_sim) return;
  const int w = world_sim->map_width;
  const QRect cells = _visible_cells(t);
  const int x0 = cells.left(), y0 = cells.top(), x1 = cells.right(), y1 = cells.bottom();
  const uint64_t seed = static_cast<uint64_t>(world_sim->world_seed);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const uint64_t hh = _cell_hash(x, y, seed) & 2147483647ull;
      if (hh % 3 != 0) continue;
      const size_t i = static_cast<size_t>(y) * w + x;
      if (_is_water(i) || !world_sim->is_revealed(Cell{x, y})) continue;
      _weather.push_back({cam_offset.x() + (x + 0.5) * t, cam_offset.y() + (y + 0.5) * t, _map_biome(i),
                          static_cast<double>(hh % 997) / 997.0});
    }
  }
}

void WorldMapCanvas::_add_ambient_light(QPointF centre, double radius, const QColor& color) {
  const Cell cell = _pixel_to_cell(centre);
  if (!world_sim || !world_sim->is_revealed(cell)) return;
  _ambient_lights.push_back({centre, radius, color, cell.c * 1.73 + cell.r * 2.39});
}

void WorldMapCanvas::_draw_mote(QPainter& p, QPointF at, double r, const QColor& tint, double a) const {
  const double old = p.opacity();
  const double s = 9 * r;
  p.setOpacity(old * std::clamp(0.45 * a, 0.0, 1.0));
  p.drawImage(QRectF(at.x() - s / 2, at.y() - s / 2, s, s), _tinted_disc(tint));
  p.setOpacity(old * std::clamp(a, 0.0, 1.0));
  p.setPen(Qt::NoPen);
  const QColor core = QColor::fromRgbF(tint.redF() + (1 - tint.redF()) * 0.55f, tint.greenF() + (1 - tint.greenF()) * 0.55f,
                                       tint.blueF() + (1 - tint.blueF()) * 0.55f);
  p.setBrush(core);
  p.drawEllipse(at, r, r);
  p.setOpacity(old);
}

void WorldMapCanvas::_draw_ambient(QPainter& p) const {
  const double t = _eff();
  const double time = _ambient_time;
  p.setRenderHint(QPainter::Antialiasing, true);
  if (_ambient_enabled) {
    const double r = std::clamp(t * 0.018, 0.85, 1.85);
    for (const WeatherAnchor& w : _weather) {
      const double ph = w.phase;
      double cyc = time * (0.14 + 0.12 * ph) + 7 * ph;
      cyc -= std::floor(cyc);
      const double bright = std::sin(M_PI * cyc);
      const double sway = std::sin(2 * M_PI * ph + 2.4 * cyc);
      const QColor tint(WEATHER_TINTS[static_cast<size_t>(std::clamp(w.look, 0, 5))]);
      const QPointF base(w.x, w.y);
      if (w.look == 0) {
        const QPointF at = base + QPointF(0.32 * sway, 0.88 * (cyc - 0.5)) * t;
        const double old = p.opacity();
        p.setOpacity(old * 0.92 * bright);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawEllipse(at, r, r);
        p.setOpacity(old);
      } else if (w.look == 3) {
        const QPointF at = base + QPointF(0.64 * (cyc - 0.5), 0.27 * sway) * t;
        const double old = p.opacity();
        p.setOpacity(old * 0.3 * bright);
        p.drawImage(QRectF(at.x() - 0.18 * t, at.y() - 0.032 * t, 0.36 * t, 0.064 * t), _tinted_disc(tint));
        p.setOpacity(old);
      } else {
        _draw_mote(p, base + QPointF(0.29 * sway, 0.68 * (0.5 - cyc)) * t, r, tint, 0.82 * bright);
      }
    }
  }
  for (const AmbientLight& l : _ambient_lights) {
    const double pulse = _ambient_enabled ? std::sin(1.65 * time + l.phase) : 0.0;
    const double old = p.opacity();
    p.setOpacity(old * std::clamp(l.color.alphaF() * (0.88 + 0.12 * pulse), 0.0, 1.0));
    const double rx = l.radius * (1 + 0.055 * pulse);
    const double ry = l.radius * 0.86 * (1 + 0.055 * pulse);
    p.drawImage(QRectF(l.at.x() - rx, l.at.y() - ry, 2 * rx, 2 * ry), _tinted_disc(l.color));
    p.setOpacity(old);
    if (!_ambient_enabled || t < 32.0) continue;
    const double sr = std::clamp(t * 0.019, 0.9, 2.2);
    for (int i = 0; i < 6; ++i) {
      const double a = l.phase + 2.4 * i;
      double cyc = time * (0.17 + 0.012 * i) + a;
      cyc -= std::floor(cyc);
      const QPointF at = l.at + QPointF(0.6 * std::sin(a + 0.65 * cyc), 0.26 - 1.12 * cyc) * l.radius;
      _draw_mote(p, at, sr, QColor(l.color.red(), l.color.green(), l.color.blue()), 0.85 * std::sin(M_PI * cyc));
    }
  }
}

void WorldMapCanvas::_blit_baked(QPainter& p, QPointF c, const world_bakes::ShadowKey& key, int side,
                                 const std::function<void(QPainter&)>& paint) {
  const QImage img = bakes.get(key, [&] {
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter bp(&img);
    bp.setRenderHint(QPainter::Antialiasing, true);
    bp.setRenderHint(QPainter::SmoothPixmapTransform, true);
    bp.translate(side / 2.0, side / 2.0);
    paint(bp);
    bp.end();
    return img;
  });
  p.drawImage(QPointF(std::round(c.x() - img.width() / 2.0), std::round(c.y() - img.height() / 2.0)), img);
}

void WorldMapCanvas::_draw_landmark_shadow(QPainter& p, QPointF c, double width) {
  const int w = std::max(2, static_cast<int>(std::lround(width)));
  const bool silicon = _is_silicon_theme();
  _blit_baked(p, c, {world_bakes::ShadowKey::Contact, w, silicon}, w + 4, [&](QPainter& bp) {
    bp.scale(1.0, 0.35);
    if (silicon) {
      bp.setOpacity(0.58);
      bp.drawImage(QRectF(-w / 2.0, -w / 2.0, w, w), _tinted_disc(QColor("#05080E")));
    } else {
      bp.setPen(Qt::NoPen);
      bp.setBrush(QColor(4, 6, 12, 43));
      for (double k : {0.39, 0.33, 0.27}) bp.drawEllipse(QPointF(), k * w, k * w);
    }
  });
}

void WorldMapCanvas::_draw_landmark_cast_shadow(QPainter& p, QPointF c, double width) {
  if (width < 32.0) return;
  const int w = static_cast<int>(std::lround(width));
  const bool silicon = _is_silicon_theme();
  _blit_baked(p, c + QPointF(0.15, 0.1) * w, {world_bakes::ShadowKey::Cast, w, silicon}, int(1.2 * w) + 4,
              [&](QPainter& bp) {
                bp.rotate(0.19 * 180.0 / M_PI);
                bp.scale(1.0, 0.32);
                if (silicon) {
                  const double s = 1.1 * w;
                  bp.setOpacity(0.38);
                  bp.drawImage(QRectF(-s / 2, -s / 2, s, s), _tinted_disc(QColor("#05080E")));
                } else {
                  bp.setPen(Qt::NoPen);
                  bp.setBrush(QColor(4, 6, 12, 48));
                  bp.drawEllipse(QPointF(), 0.41 * w, 0.41 * w);
                }
              });
}

void WorldMapCanvas::_draw_space_prop(QPainter& p, const QString& asset, QPointF c, double size, const QColor& tint) {
  if (!AssetStore::is_safe_id(asset)) return;
  const QString path = QString(STAR_DIR) + asset + ".png";
  const int s = static_cast<int>(std::lround(size));
  const QPixmap pm = tint == QColor(Qt::white) ? _sprite(path, QSize(s, s)) : _sprite(path, QSize(s, s), &tint);
  if (pm.isNull()) return;
  p.drawPixmap(QPointF(std::round(c.x() - pm.width() / 2.0), std::round(c.y() - pm.height() / 2.0)), pm);
}

void WorldMapCanvas::_draw_mine_flag(QPainter& p, QPointF base, double t, const QColor& color, const QString& shape,
                                     bool ally) {
  const double pole = std::clamp(0.38 * t, 15.0, 50.0);
  const double pw = 0.78 * pole;
  const double ph = 0.5 * pole;
  const QPointF top = base - QPointF(0, pole);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(QColor(0, 0, 0, 70), 2));
  p.drawLine(base, base + QPointF(pole * 0.35, pole * 0.08));
  p.setPen(QPen(QColor("#0B0F17"), 3.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(base, top);
  p.setPen(QPen(ally ? QColor("#D1D5DB") : QColor("#F9A8D4"), 1.8, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(base, top);
  p.setPen(Qt::NoPen);
  p.setBrush(ally ? QColor("#FDE047") : QColor("#EF4444"));
  p.drawEllipse(top, 2.3, 2.3);
  const QPolygonF pennant{top + QPointF(1, 1), top + QPointF(1 + pw, 1 + ph / 2), top + QPointF(1, 1 + ph)};
  p.setBrush(QColor(0, 0, 0, 110));
  p.drawPolygon(pennant.translated(0, 1.4));
  p.setPen(QPen(ally ? QColor(Qt::white) : QColor("#0B0F17"), 1));
  p.setBrush(color);
  p.drawPolygon(pennant);
  const QPointF em = top + QPointF(1 + 0.36 * pw, 1 + 0.52 * ph);
  const double er = std::max(2.5, 0.28 * ph);
  _draw_owner_emblem(p, em, er, shape.isEmpty() ? QString("diamond") : shape,
                     ally ? QColor(Qt::white) : QColor("#0B0F17"), ally ? QColor("#0B0F17") : QColor(Qt::white));
}

}  // namespace qdr
