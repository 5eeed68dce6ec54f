/*
 * Animates the ambient layer of the map: drifting weather motes and pulsing lights with sparks.
 * Each frame's anchors and lights are appended by cache_weather() and add_light() after
 * begin_frame() has emptied the lists, and draw() turns them into motion from the shared clock and
 * the phase stored with each. advance() moves that clock and asks for a repaint when it enters a
 * new tick, or when low-power mode goes on or off. Low-power mode leaves the lights steady and
 * draws no motes or sparks.
 */
#include "ui/world/world_atmosphere.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/thermal_guard.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {

bool WorldAtmosphere::_low_power() {
  const ThermalGuard* tg = ThermalGuard::instance();
  return tg && tg->low_power_mode();
}

void WorldAtmosphere::setup() {
  _enabled = !_low_power();
  if (_c._terrain.effect()) _c._terrain.effect()->set_uniform("ambient_enabled", _enabled);
  _shown = true;
  _c.layers.invalidate(WorldLayer::Ambient);
}

void WorldAtmosphere::advance(double seconds) {
  if (!_shown) return;
  const bool enabled = !_low_power();
  if (enabled != _enabled) {
    _enabled = enabled;
    if (_c._terrain.effect()) {
      // The uniform is set before the bake, so the whole grid is baked with the new mode already
      // in place.
      _c._terrain.effect()->set_uniform("ambient_enabled", _enabled);
      _c._terrain.bake(QRect(QPoint(0, 0), _c._terrain.grid()));
    }
    _c.layers.invalidate(WorldLayer::Ambient);
    _c.update();
  }
  // The clock stands still while the layer is off or has nothing to draw, so motion resumes from
  // the same pose instead of jumping.
  if (!_enabled || (_lights.empty() && _weather.empty())) return;
  _time += seconds;
  // A time of 0.10 gives floor(1.5) = 1 and 0.14 gives floor(2.1) = 2, so calls within the same
  // fifteenth of a second share one repaint.
  const int tick = static_cast<int>(std::floor(15.0 * _time));
  if (tick != _tick) {
    _tick = tick;
    _c.layers.invalidate(WorldLayer::Ambient);
    _c.update();
  }
}

void WorldAtmosphere::cache_weather(double t) {
  if (t < 38.0 || !_c.world_sim) return;
  const int w = _c.world_sim->map_width;
  const QRect cells = _c._visible_cells(t);
  const int x0 = cells.left(), y0 = cells.top(), x1 = cells.right(), y1 = cells.bottom();
  const uint64_t seed = static_cast<uint64_t>(_c.world_sim->world_seed);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      // One hash decides both whether the cell gets a mote and its phase: 1500 divides by 3, and
      // 1500 % 997 = 503 gives a phase of about 0.505.
      const uint64_t hh = _c._terrain.cell_hash(x, y, seed) & 2147483647ull;
      if (hh % 3 != 0) continue;
      const size_t i = static_cast<size_t>(y) * w + x;
      if (_c._terrain.is_water(i) || !_c.world_sim->is_revealed(Cell{x, y})) continue;
      // These are canvas positions under the current camera, so they go stale as soon as the map
      // is panned or zoomed.
      _weather.push_back({_c._camera.offset().x() + (x + 0.5) * t, _c._camera.offset().y() + (y + 0.5) * t, _c._terrain.map_biome(i),
                          static_cast<double>(hh % 997) / 997.0});
    }
  }
}

void WorldAtmosphere::add_light(QPointF centre, double radius, const QColor& color) {
  const Cell cell = _c._pixel_to_cell(centre);
  if (!_c.world_sim || !_c.world_sim->is_revealed(cell)) return;
  // The phase comes from the cell, not from the screen point, so panning does not disturb the
  // pulse and neighbouring lights beat out of step.
  _lights.push_back({centre, radius, color, cell.c * 1.73 + cell.r * 2.39});
}

void WorldAtmosphere::_draw_mote(QPainter& p, QPointF at, double r, const QColor& tint, double a) const {
  const double old = p.opacity();
  const double s = 9 * r;
  p.setOpacity(old * std::clamp(0.45 * a, 0.0, 1.0));
  p.drawImage(QRectF(at.x() - s / 2, at.y() - s / 2, s, s), _c._tinted_disc(tint));
  p.setOpacity(old * std::clamp(a, 0.0, 1.0));
  p.setPen(Qt::NoPen);
  // The core is the tint moved 55% of the way to white: a red of 0.2 becomes 0.64.
  const QColor core = QColor::fromRgbF(tint.redF() + (1 - tint.redF()) * 0.55f, tint.greenF() + (1 - tint.greenF()) * 0.55f,
                                       tint.blueF() + (1 - tint.blueF()) * 0.55f);
  p.setBrush(core);
  p.drawEllipse(at, r, r);
  p.setOpacity(old);
}

void WorldAtmosphere::draw(QPainter& p) const {
  const double t = _c._eff();
  const double time = _time;
  p.setRenderHint(QPainter::Antialiasing, true);
  if (_enabled) {
    const double r = std::clamp(t * 0.018, 0.85, 1.85);
    for (const WeatherAnchor& w : _weather) {
      const double ph = w.phase;
      // A phase of 0.5 runs 0.2 cycles a second, a life of five seconds. Only the fraction is
      // kept, and the brightness below is zero at both ends of it, which hides the jump back to
      // the start.
      double cyc = time * (0.14 + 0.12 * ph) + 7 * ph;
      cyc -= std::floor(cyc);
      const double bright = std::sin(M_PI * cyc);
      const double sway = std::sin(2 * M_PI * ph + 2.4 * cyc);
      const QColor tint(WorldMapCanvas::WEATHER_TINTS[static_cast<size_t>(std::clamp(w.look, 0, 5))]);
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
        p.drawImage(QRectF(at.x() - 0.18 * t, at.y() - 0.032 * t, 0.36 * t, 0.064 * t), _c._tinted_disc(tint));
        p.setOpacity(old);
      } else {
        _draw_mote(p, base + QPointF(0.29 * sway, 0.68 * (0.5 - cyc)) * t, r, tint, 0.82 * bright);
      }
    }
  }
  for (const Light& l : _lights) {
    // With the layer off the pulse is zero, which holds each light at 88% of its colour's alpha
    // and at its plain radius.
    const double pulse = _enabled ? std::sin(1.65 * time + l.phase) : 0.0;
    const double old = p.opacity();
    p.setOpacity(old * std::clamp(l.color.alphaF() * (0.88 + 0.12 * pulse), 0.0, 1.0));
    const double rx = l.radius * (1 + 0.055 * pulse);
    const double ry = l.radius * 0.86 * (1 + 0.055 * pulse);
    p.drawImage(QRectF(l.at.x() - rx, l.at.y() - ry, 2 * rx, 2 * ry), _c._tinted_disc(l.color));
    p.setOpacity(old);
    if (!_enabled || t < 32.0) continue;
    const double sr = std::clamp(t * 0.019, 0.9, 2.2);
    for (int i = 0; i < 6; ++i) {
      const double a = l.phase + 2.4 * i;
      double cyc = time * (0.17 + 0.012 * i) + a;
      cyc -= std::floor(cyc);
      // Over one cycle a spark climbs from 0.26 radii below the light's centre to 0.86 above it.
      const QPointF at = l.at + QPointF(0.6 * std::sin(a + 0.65 * cyc), 0.26 - 1.12 * cyc) * l.radius;
      _draw_mote(p, at, sr, QColor(l.color.red(), l.color.green(), l.color.blue()), 0.85 * std::sin(M_PI * cyc));
    }
  }
}

}  // namespace qdr
