/*
 * Draws the small corner map from the world simulation, its fog and the canvas's camera. With the
 * map open, draw() first brings a cached picture with one pixel per cell up to date, scales it
 * into a panel, then paints objects, the camera's frame and player 0's hero over it at the same
 * scale. It also records where the picture and button landed, which area() reports, so
 * begin_frame() has to clear the old picture rectangle before a new pass.
 */
#include "ui/world/world_minimap.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/platform_info.h"
#include "platform/thermal_guard.h"
#include "sim/campaign/world_turn_sim.h"
#include "sim/world/world_map_gen.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {

namespace {
const QColor UNREVEALED = QColor::fromRgbF(0.03f, 0.06f, 0.12f);
const QColor LIGHT_BLUE("#7DD3FC");
}  // namespace

int64_t WorldMinimap::_revealed_count() const {
  if (!_c.world_sim) return 0;
  const CellMask& m = _c.world_sim->fog_mask();
  return std::count_if(m.begin(), m.end(), [](uint8_t v) { return v != 0; });
}

// The cache key is the revealed count plus the theme; the map's size is not part of it. That is
// why forget_texture sets the count to -1, which _revealed_count cannot return, to force a
// rebuild.
void WorldMinimap::ensure_texture() {
  if (!_c.world_sim || _c.world_sim->map_width <= 0 || _c.world_sim->map_height <= 0) return;
  const int w = _c.world_sim->map_width, h = _c.world_sim->map_height;
  const int64_t revealed = _revealed_count();
  if (!_tex.isNull() && _fog_count == revealed && _theme == _c.overworld_theme) return;
  const bool silicon = _c._is_silicon_theme();
  if (_tex.size() != QSize(w, h)) _tex = QImage(w, h, QImage::Format_RGB32);
  _tex.fill(UNREVEALED);
  const size_t n = _c.world_sim->map_tiles.size();
  for (int y = 0; y < h; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(_tex.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      // Skipped cells keep the fill colour. The i >= n test also covers a tile list shorter than w
      // * h.
      if (i >= n || !_c.world_sim->is_revealed(Cell{x, y})) continue;
      const int look = std::clamp(_c._terrain.map_biome(i), 0, 5);
      QColor c = silicon ? QColor(WorldMapCanvas::SILICON_MINIMAP_COLORS[static_cast<size_t>(look)])
                         : QColor(WorldMapCanvas::SECTOR_COLORS[static_cast<size_t>(look)]).darker(200);
      // Later tests win: water replaces the biome colour, ocean is asked before other water, and a
      // road replaces them all.
      if (_c._terrain.is_ocean(i)) c = QColor(silicon ? "#0F2A44" : "#221C37");
      else if (_c._terrain.is_water(i)) c = QColor(silicon ? "#129EB3" : "#574576");
      if (_c.world_sim->map_tiles[i] == WorldMapGen::TILE_ROAD) c = QColor(silicon ? "#67E8F9" : "#75BBE4");
      row[x] = c.rgb();
    }
  }
  _fog_count = revealed;
  _theme = _c.overworld_theme;
}

void WorldMinimap::draw(QPainter& p) {
  // Cleared before the early returns, so a pass that draws no button leaves no stale click area.
  _toggle_rect = QRectF();
  if (!_c.world_sim || _c.world_sim->map_width <= 0 || _c.world_sim->map_height <= 0) return;
  const QWidget* win = _c.window();
  const bool narrow = _c._mobile_zoom || (win ? win->width() : _c.width()) < 1000 || _c.height() < 310;
  double right_pad = 12.0, top_pad = 10.0;
  if (narrow) right_pad = std::max(12.0, static_cast<double>(ThermalGuard::get_safe_margins().right));
  // A positive first inset makes the insets replace both paddings, the narrow-screen margin
  // included. The minimap then draws no button of its own, and nothing at all while closed.
  const bool embedded = _c._camera.hud_insets()[0] > 0.0;
  if (embedded) {
    right_pad = _c._camera.hud_insets()[1];
    top_pad = _c._camera.hud_insets()[0];
    if (!_open) return;
  }
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  // The open and close buttons: a rounded plate with one glyph.
  auto button = [&p](const QRectF& b, const QPen& border, const QColor& fill, double radius, int px,
                     const QColor& ink, const char* glyph) {
    p.setPen(border);
    p.setBrush(fill);
    p.drawRoundedRect(b, radius, radius);
    QFont f = p.font();
    f.setPixelSize(px);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(b, Qt::AlignCenter, QString::fromUtf8(glyph));
  };
  if (!_open) {
    const QSizeF bs = narrow ? QSizeF(46, 40) : QSizeF(38, 32);
    const QRectF b(_c.width() - right_pad - bs.width(), top_pad, bs.width(), bs.height());
    button(b, QPen(LIGHT_BLUE, 1.5), QColor(10, 22, 44, 235), 6, narrow ? 20 : 17, QColor("#BAE6FD"), "⊞");
    _toggle_rect = b.adjusted(-4, -4, 4, 4);
    p.restore();
    return;
  }
  const int mw = _c.world_sim->map_width, mh = _c.world_sim->map_height;
  // Canvas pixels per cell, set by the map's height alone and capped at 5.8. When not narrow, 61
  // rows give 122 / 61 = 2, while 20 rows would give 6.1 and are held to 5.8.
  const double scale = std::min(5.8, (narrow ? 102.0 : 122.0) / mh);
  const QSizeF area(mw * scale, mh * scale);
  const QRectF panel(_c.width() - right_pad - area.width() - 10.0, top_pad, area.width() + 10.0, area.height() + 10.0);
  const QRectF img(panel.topLeft() + QPointF(5, 5), area);
  p.setPen(QPen(LIGHT_BLUE, 1.5));
  p.setBrush(QColor::fromRgbF(0.03f, 0.06f, 0.12f, 0.92f));
  p.drawRoundedRect(panel, 5, 5);
  _rect = img;
  ensure_texture();
  // Without smoothing, cell edges stay sharp when one pixel is enlarged to several.
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(img, _tex);
  // Half a cell is added to reach the centre: column 10, row 4 at scale 2 lands 21 right and 9
  // down from the picture's corner.
  auto at = [&](Cell c) { return img.topLeft() + QPointF((c.c + 0.5) * scale, (c.r + 0.5) * scale); };
  for (const auto& e : _c.world_sim->map_objects) {
    if (!e.obj.pos) continue;
    const Cell c = *e.obj.pos;
    const bool seen = _c.world_sim->is_revealed(c);
    if (e.obj.type == "SANCTUM") {
      if (_c.world_sim->game_mode == "BLACK_BOX" || _c.world_sim->collapse_active || seen) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor("#C084FC"));
        p.drawEllipse(at(c), 3.0, 3.0);
      }
    } else if (e.obj.type == "CASTLE" && seen) {
      // A castle without an owner counts as -1 and gets a grey circle instead of an owner's shape
      // and colour.
      const int64_t owner = e.obj.owner_id.value_or(-1);
      const WorldObjectsRenderer::OwnerStyle st = _c._objects.owner_badge_style(owner);
      _c._objects.draw_owner_emblem(p, at(c), std::max(3.2, 0.72 * scale), owner < 0 ? QString("circle") : st.shape,
                         owner < 0 ? QColor("#8C93A0") : st.color, owner == 0 ? QColor(Qt::white) : QColor("#090E1A"));
    } else if (e.obj.type == "MINE" && seen && e.obj.owner_id.value_or(-1) >= 0) {
      p.setPen(Qt::NoPen);
      p.setBrush(_c._objects.owner_badge_style(*e.obj.owner_id).color);
      const double r = std::max(1.8, 0.34 * scale);
      p.drawEllipse(at(c), r, r);
    }
  }
  // The part of the map the canvas shows.
  const double eff = _c._eff();
  if (eff > 0) {
    // Pixels divided by pixels per cell give cells: an offset of -200 at 40 per cell starts the
    // view at column 5, and a width of 800 spans 20 columns. Clipping to the map keeps the frame
    // inside the picture.
    QRectF view(-_c._camera.offset().x() / eff, -_c._camera.offset().y() / eff, _c.width() / eff, _c.height() / eff);
    view = view.intersected(QRectF(0, 0, mw, mh));
    if (!view.isEmpty()) {
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(QColor("#BAE6FD"), 1.3));
      p.drawRect(QRectF(img.topLeft() + view.topLeft() * scale, view.size() * scale));
    }
  }
  if (_c.world_sim->has_living_hero(0)) {
    p.setPen(QPen(Qt::white, 1.0));
    p.setBrush(_c._objects.owner_badge_style(0).color);
    p.drawEllipse(at(_c.world_sim->get_hero_cell(0)), 3.2, 3.2);
  }
  if (!embedded) {
    const QSizeF bs = narrow ? QSizeF(30, 26) : QSizeF(24, 21);
    const QRectF b(panel.right() - bs.width(), panel.top(), bs.width(), bs.height());
    button(b, Qt::NoPen, QColor(10, 22, 44, 220), 4, narrow ? 15 : 12, QColor("#E2E8F0"), "✕");
    _toggle_rect = b.adjusted(narrow ? -5 : -2, narrow ? -5 : -2, narrow ? 5 : 2, narrow ? 5 : 2);
  }
  p.restore();
}

QRectF WorldMinimap::area() const {
  if (!_rect.isEmpty()) return _rect.united(_toggle_rect);
  return _toggle_rect;
}

}  // namespace qdr
