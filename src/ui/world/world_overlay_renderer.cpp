/*
 * Paints the flat layers of the world map straight onto a QPainter, from star-theme ground to the
 * planned route and the shrinking supply zone. A cell's screen place is the camera offset plus its
 * column and row times eff, the tile's side in pixels, so the marks follow scroll and zoom. World
 * state is only read here; what is written is the canvas's list of route segments, which the route
 * preview fills and the effect pass later animates. The preview therefore has to run before the
 * effects. Painter state is not saved or restored, so each step sets the pen, brush and
 * antialiasing it depends on.
 */
#include "ui/world/world_overlay_renderer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "sim/campaign/world_turn_sim.h"
#include "sim/world/world_map_gen.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {

namespace {

// Takes the colour by value, so the caller's stays as it was. The clamp keeps a computed fade
// within the range setAlphaF accepts.
QColor alpha(QColor c, double a) {
  c.setAlphaF(std::clamp(a, 0.0, 1.0));
  return c;
}

// Qt measures arcs in sixteenths of a degree, so a full circle is 5760. With 24 dashes a slot is
// 240 (15 degrees) and the drawn half 120. With 28 the division truncates to 205, and the last gap
// is 20 units wider. The dash count must not be zero.
void dashed_ring(QPainter& p, QPointF c, double r, int dashes, const QColor& col, double width) {
  p.setPen(QPen(col, width));
  p.setBrush(Qt::NoBrush);
  const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
  const int span = 5760 / dashes;
  for (int i = 0; i < dashes; ++i) p.drawArc(box, i * span, span / 2);
}

}  // namespace

void WorldOverlayRenderer::draw_star_tiles(QPainter& p, double eff) {
  const int w = _c.world_sim->map_width;
  const QRect cells = _c._visible_cells(eff);
  const int x0 = cells.left(), y0 = cells.top(), x1 = cells.right(), y1 = cells.bottom();
  const uint64_t seed = static_cast<uint64_t>(_c.world_sim->world_seed);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const Cell cell{x, y};
      const QRectF r(_c._camera.offset().x() + x * eff, _c._camera.offset().y() + y * eff, eff, eff);
      // Row-major index with the map width as stride. The visible range has to lie inside the map,
      // as a negative coordinate would wrap to a huge size_t.
      const size_t i = static_cast<size_t>(y) * w + x;
      if (!_c.world_sim->is_revealed(cell)) {
        if (!_c._terrain.shown()) p.fillRect(r, QColor("#0A0F1C"));
        continue;
      }
      const int look = _c._terrain.map_biome(i);
      if (!_c._terrain.shown()) p.fillRect(r, _c._terrain.biome_color(look).darker(260));
      const int tile = _c._terrain.tile_at(x, y);
      if (tile == WorldMapGen::TILE_ROAD) {
        p.setRenderHint(QPainter::Antialiasing, true);
        _c._terrain.draw_lane(p, cell, r.center(), eff);
      } else if (tile == WorldMapGen::TILE_OBSTACLE && !_c._terrain.is_ocean(i)) {
        const QString name = _c._terrain.is_water(i) ? "ice_reef" : WorldMapCanvas::REEFS[static_cast<size_t>(look)];
        // One of five variants, taken from a hash of cell and world seed instead of a random draw,
        // so a reef does not change its look between repaints.
        const int v = static_cast<int>(_c._terrain.cell_hash(x, y, seed) % 5u);
        const QColor sc = _c._terrain.biome_color(look);
        // Each channel becomes 0.7 + 0.3 times the biome's: 0 gives 0.7 and 1 stays 1. The sprite
        // leans towards the biome colour without losing more than 30 percent of any channel.
        const QColor tint = QColor::fromRgbF(1.0f - 0.3f * (1.0f - sc.redF()), 1.0f - 0.3f * (1.0f - sc.greenF()),
                                             1.0f - 0.3f * (1.0f - sc.blueF()));
        // The turned prop is made once per turn and blitted upright.
        const int tenths = static_cast<int>(std::lround((v - 2) * 0.24 * 1800.0 / M_PI));
        // The angle goes into the path in tenths of a degree. Variant 0 turns by -0.48 rad, which
        // gives -275, or -27.5 degrees; variant 2 gives 0. Five variants mean five distinct
        // suffixes per reef name.
        const QString path = QString(WorldMapCanvas::STAR_DIR) + name + ".png#rot" + QString::number(tenths);
        // From 0.85 of a tile for variant 0 to 0.99 for variant 4, so the unturned sprite stays
        // within its cell.
        const int side = static_cast<int>(std::lround(eff * (0.85 + 0.035 * v)));
        const QPixmap pm = _c._sprite(path, QSize(side, side), &tint);
        if (!pm.isNull())
          p.drawPixmap(QPointF(std::round(r.center().x() - pm.width() / 2.0), std::round(r.center().y() - pm.height() / 2.0)), pm);
      }
    }
  }
}


// Marks the four orthogonal neighbours of each uncleared gate guard that has a zone of control.
// Castles, obstacles and fogged cells are left out. A cell next to two guards is painted twice and
// comes out stronger.
void WorldOverlayRenderer::draw_guard_zones(QPainter& p, double eff) {
  for (const auto& e : _c.world_sim->map_objects) {
    if (e.obj.type != "GATE_GUARD" || e.obj.is_cleared() || !e.obj.zoc.value_or(false) || !e.obj.pos) continue;
    const Cell g = *e.obj.pos;
    // A zone drawn around a fogged guard would give him away.
    if (!_c.world_sim->is_revealed(g)) continue;
    for (Cell d : WorldMapGen::DIRS_4) {
      const Cell z{g.c + d.c, g.r + d.r};
      if (!_c.world_sim->in_map(z) || !_c.world_sim->is_revealed(z)) continue;
      const MapObject* o = _c.world_sim->map_objects.at(z);
      if ((o && o->type == "CASTLE") || _c._terrain.tile_at(z.c, z.r) == WorldMapGen::TILE_OBSTACLE) continue;
      const bool on_route = std::find(_c.preview_path.begin(), _c.preview_path.end(), z) != _c.preview_path.end() ||
                            std::find(_c._preview_post_path.begin(), _c._preview_post_path.end(), z) !=
                                _c._preview_post_path.end();
      // Alt or choosing this guard as the goal lights up his whole zone; a route lights up just
      // the cells it crosses, on either side of a link.
      const bool focused = _c._alt_held || (_c.pending_goal && *_c.pending_goal == g) || on_route;
      draw_guard_zone(p, z, eff, focused);
    }
  }
}


void WorldOverlayRenderer::draw_guard_zone(QPainter& p, Cell cell, double eff, bool focused) {
  const QColor coral("#ff776b");
  const double inset = 0.055 * eff;
  const QRectF sq(_c._camera.offset().x() + cell.c * eff + inset, _c._camera.offset().y() + cell.r * eff + inset, eff - 2 * inset,
                  eff - 2 * inset);
  const double s = sq.width();
  // Antialiasing is off for the square so its edges stay crisp, then on again for the slanted
  // hatching.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(sq, alpha(coral, focused ? 0.14 : 0.042));
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(alpha(coral, focused ? 0.36 : 0.105), 1.4));
  for (int k = 1; k <= 7; ++k) {
    // Seven parallel diagonals clipped to the square by hand. With s = 40, k = 1 joins (0,10) to
    // (10,0), and k = 5 has sum 50 and joins (10,40) to (40,10). k = 0 and k = 8 would be mere
    // points in the corners.
    const double sum = k * s / 4.0;  // x + y = sum, measured from the top-left corner
    const QPointF a = sum <= s ? QPointF(0, sum) : QPointF(sum - s, s);
    const QPointF b = sum <= s ? QPointF(sum, 0) : QPointF(s, sum - s);
    p.drawLine(sq.topLeft() + a, sq.topLeft() + b);
  }
  if (!focused) return;
  p.setPen(QPen(coral, 2));
  const double arm = 0.21 * s;
  const QPointF corners[4] = {sq.topLeft(), sq.topRight(), sq.bottomRight(), sq.bottomLeft()};
  // Signs that point inwards from each corner, in the same order as the corners array; the two
  // must be kept in step.
  const QPointF dirs[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  for (int i = 0; i < 4; ++i) {
    p.drawLine(corners[i], corners[i] + QPointF(dirs[i].x() * arm, 0));
    p.drawLine(corners[i], corners[i] + QPointF(0, dirs[i].y() * arm));
  }
}


// Intercept, visibility, remaining movement and day boundary live outside the lambda, so they
// carry over from the leg before a link to the leg after it. Segments are appended to _route_dots
// without clearing it, so the list has to be emptied before a repeated pass or the dots pile up.
void WorldOverlayRenderer::draw_route_preview(QPainter& p, double eff) {
  p.setRenderHint(QPainter::Antialiasing, true);
  const ZocMap zoc = _c.world_sim->get_active_zoc_map();
  std::optional<Cell> intercept;
  bool visible = true;
  double left = _c.world_sim->hero_mp(0);
  std::optional<QPointF> boundary;
  const QColor teal("#43ffd0"), later("#d1dced"), blocked_c("#a8abbc");
  // Draws one leg and returns the screen point where it ended. An empty leg returns its start
  // unchanged.
  auto step_cells = [&](Cell from, const std::vector<Cell>& cells, QPointF start) {
    Cell prev = from;
    QPointF at = start;
    for (Cell s : cells) {
      const double cost = _c.world_sim->hero_step_cost(0, s, prev);
      // Latches to false at the first fogged cell. From there on no guard is tested, even if later
      // cells are revealed.
      visible = visible && _c.world_sim->is_revealed(s);
      if (!intercept && visible) {
        // The same guard test as the route card, so a guard in fog stays hidden.
        if (!_c._routes.route_guard_key(prev, s, zoc).empty()) intercept = s;
      }
      const bool blocked = intercept.has_value();
      left -= cost;
      // The small tolerance keeps rounding in the repeated subtraction from pushing an exactly
      // affordable step to the next day.
      const bool today = left >= -0.001;
      const QColor col = blocked ? blocked_c : today ? teal : later;
      // Takes the start of the first unaffordable step, the last point reachable today. With 1.0
      // movement and steps of 0.4 the rest is 0.6, 0.2, -0.2, so the mark stands where the second
      // step ended.
      if (!today && !blocked && !boundary) boundary = at;
      const MapObject* obj = _c.world_sim->map_objects.at(s);
      const bool goal = _c.pending_goal && *_c.pending_goal == s;
      const QPointF end = goal || (obj && _c.world_sim->is_revealed(s)) ? _c._cell_center(s) : _c._camera.offset() + _c.road_visual_point(s) * eff;
      // Cutting 14 percent off both ends leaves gaps, so each step reads as its own stroke.
      const QPointF a = at + (end - at) * 0.14;
      const QPointF b = at + (end - at) * 0.86;
      p.setPen(QPen(QColor(5, 8, 14, 190), 6, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(a, b);
      if (today && !blocked) {
        p.setPen(QPen(col, 3.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(a, b);
        const QPointF m = a + (b - a) * 0.67;
        const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
        // Guards the division below: a step whose ends coincide on screen has no direction and
        // gets no arrowhead.
        if (len > 0.1) {
          const QPointF dir = (b - a) / len;
          const QPointF nrm(-dir.y(), dir.x());
          const double hs = std::clamp(eff * 0.1, 4.0, 8.0);
          p.drawLine(m, m - dir * hs + nrm * hs);
          p.drawLine(m, m - dir * hs - nrm * hs);
        }
        // Just the steps that are affordable today and not blocked get a moving dot.
        _c._route_dots.emplace_back(a, b);
      } else {
        QPen dash(col, 2.7, Qt::CustomDashLine);
        // Qt counts dash lengths in pen widths; dividing by the width gives 6 pixel dashes and
        // gaps.
        dash.setDashPattern({6.0 / 2.7, 6.0 / 2.7});
        p.setPen(dash);
        p.drawLine(a, b);
      }
      p.setBrush(Qt::NoBrush);
      if (goal) {
        p.setPen(QPen(QColor("#FACC15"), 2.2));
        const double r = eff * (obj ? 0.48 : 0.32);
        p.drawEllipse(end, r, r);
      } else if (!obj) {
        const double r = std::clamp(eff * 0.06, 3.0, 6.0);
        p.setPen(Qt::NoPen);
        p.setBrush(col);
        p.drawEllipse(end, r, r);
      }
      prev = s;
      at = end;
    }
    return at;
  };
  const Cell hero = _c.world_sim->get_hero_cell(0);
  QPointF start = _c._cell_center(hero);
  // A hero sharing a cell with an object starts from the dock offset. Half a tile is taken off
  // because that offset counts from the cell's corner, not its centre.
  if (_c.world_sim->map_objects.contains(hero)) start += _c._dock_offset() * eff - QPointF(0.5, 0.5) * eff;
  step_cells(hero, _c.preview_path, start);
  if (_c._preview_via_link && _c.world_sim->in_map(_c._preview_link_entry) && _c.world_sim->in_map(_c._preview_link_exit)) {
    const QColor link = intercept ? QColor("#8392A5") : _c._preview_link_kind == "PORTAL" ? QColor("#C084FC")
                                                                                         : QColor("#38BDF8");
    // The link's price comes out of the same running total, so the leg beyond it may already fall
    // on a later day.
    left -= static_cast<double>(WorldTurnSim::LINK_TRAVEL_COST);
    if (left < -0.001 && !boundary && !intercept) boundary = _c._cell_center(_c._preview_link_entry);
    const QPointF a = _c._cell_center(_c._preview_link_entry);
    const QPointF b = _c._cell_center(_c._preview_link_exit);
    QPen dash(link, 2.4, Qt::CustomDashLine);
    dash.setDashPattern({7.0 / 2.4, 7.0 / 2.4});
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    p.drawLine(a, b);
    p.setPen(QPen(link, 2));
    p.drawEllipse(a, eff * 0.2, eff * 0.2);
    p.drawEllipse(b, eff * 0.22, eff * 0.22);
    if (!_c._preview_post_path.empty()) {
      // The exit is passed as the previous cell, so the first step's cost and guard test start
      // there and not at the entry.
      step_cells(_c._preview_link_exit, _c._preview_post_path, b);
    } else if (_c.pending_goal && *_c.pending_goal == _c._preview_link_exit) {
      // When the exit itself is the goal there is no second leg to draw the goal ring, so it is
      // drawn here.
      p.drawEllipse(b, eff * 0.38, eff * 0.38);
    }
  }
  if (boundary) {
    const QPointF c = *boundary - QPointF(0, 0.32 * eff);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(8, 12, 20, 230));
    p.drawEllipse(c, 12, 12);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor("#FACC15"), 2));
    p.drawEllipse(c, 9, 9);
    p.drawLine(c, c + QPointF(0, -6));
    p.drawLine(c, c + QPointF(4, 2));
  }
  // The interception mark closes the route line; the flash ring is the route-effect layer's.
  if (intercept) draw_route_intercept(p, _c._cell_center(*intercept), eff);
}


// Works from stored screen points, so these must be rebuilt by the preview whenever the camera
// moves. The fraction of the effect time drives everything: dots run from 20 to 80 percent of
// their segment, then start over.
void WorldOverlayRenderer::paint_route_fx(QPainter& p) const {
  p.setRenderHint(QPainter::Antialiasing, true);
  const double phase = _c._route_fx_time - std::floor(_c._route_fx_time);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor("#E6FFF8"));
  for (const auto& [a, b] : _c._route_dots) {
    const QPointF at = a + (b - a) * (0.2 + 0.6 * phase);
    if (_c._minimap.rect().contains(at)) continue;
    p.drawEllipse(at, 3.2, 3.2);
  }
  // The margin of 20 keeps the growing ring off the minimap as well. At eff 60 the radius goes
  // from 14 towards 23 while the colour fades from 0.8 to nothing.
  if (_c._route_flash && !_c._minimap.rect().adjusted(-20, -20, 20, 20).contains(*_c._route_flash)) {
    const double r = std::clamp(_c._eff() * 0.2, 10.0, 20.0) + 2 + 9 * phase;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(alpha(QColor("#EF4444"), 0.8 * (1 - phase)), 2));
    p.drawEllipse(*_c._route_flash, r, r);
  }
}


void WorldOverlayRenderer::draw_collapse_overlay(QPainter& p, double eff) {
  const Cell sanctum = _c.world_sim->get_sanctum_cell();
  const double r = _c.world_sim->outer_supply_safe_radius();
  const int64_t stage = _c.world_sim->collapse_phase();
  const QPointF sc = _c._cell_center(sanctum);
  const QColor violet("#A855F7");
  const double wash = stage <= 1 ? 0.14 : stage == 2 ? 0.22 : 0.3;
  // Only the cells in view (and a ring beyond, for the outlines' edges) can reach the picture.
  const QRect view = _c._visible_cells(eff).adjusted(-1, -1, 1, 1).intersected(
      QRect(0, 0, _c.world_sim->map_width, _c.world_sim->map_height));
  p.setRenderHint(QPainter::Antialiasing, false);
  for (int y = view.top(); y <= view.bottom(); ++y) {
    for (int x = view.left(); x <= view.right(); ++x) {
      const Cell c{x, y};
      if (!_c.world_sim->is_revealed(c) || !_c.world_sim->is_cell_in_outer_supply_zone(c)) continue;
      p.fillRect(QRectF(_c._camera.offset().x() + x * eff, _c._camera.offset().y() + y * eff, eff, eff), alpha(violet, wash));
    }
  }
  p.setRenderHint(QPainter::Antialiasing, true);
  // Without a positive radius there is no safe circle left to outline; the violet wash above does
  // not depend on it.
  if (r > 0) {
    const QColor ring(stage <= 1 ? "#F59E0B" : stage == 2 ? "#EF4444" : "#F43F5E");
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(alpha(ring, 0.88), 2.5));
    p.drawEllipse(sc, r * eff, r * eff);
    p.setPen(QPen(alpha(ring, 0.28), 6));
    p.drawEllipse(sc, r * eff + 4, r * eff + 4);
  }
  const ojson next = _c.world_sim->next_collapse_info();
  // No announced next phase reads as radius 0, which leaves out the dashed preview ring.
  const double next_r = next.is_object() ? read_real(next, "radius", 0.0) : 0.0;
  if (next_r > 0) dashed_ring(p, sc, next_r * eff, 24, QColor(255, 255, 255, 200), 1.6);
  p.setPen(Qt::NoPen);
  p.setBrush(violet);
  p.drawEllipse(sc, eff * 0.24, eff * 0.24);
  QFont f = p.font();
  f.setPixelSize(13);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRectF(sc.x() - 12, sc.y() - 12, 24, 24), Qt::AlignCenter, QString::fromUtf8("◈"));
  f.setPixelSize(11);
  // f is a copy of the painter's font, so each size change has to be set on the painter again.
  p.setFont(f);
  for (const auto& e : _c.world_sim->map_objects) {
    if ((e.obj.type != "FERRY" && e.obj.type != "PORTAL") || !e.obj.pos) continue;
    const bool ferry = e.obj.type == "FERRY";
    const QPointF c = _c._cell_center(*e.obj.pos);
    p.setPen(QPen(QColor(ferry ? "#22D3EE" : "#C084FC"), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, eff * 0.26, eff * 0.26);
    p.drawText(QRectF(c.x() - 10, c.y() - 10, 20, 20), Qt::AlignCenter, ferry ? "F" : "P");
  }
  if (stage >= 3 && r > 0) {
    p.setPen(QPen(QColor(250, 204, 21, 150), 1));
    p.setBrush(Qt::NoBrush);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int y = view.top(); y <= view.bottom(); ++y) {
      for (int x = view.left(); x <= view.right(); ++x) {
        if (_c._terrain.tile_at(x, y) == WorldMapGen::TILE_OBSTACLE || _c.world_sim->is_cell_in_outer_supply_zone(Cell{x, y}))
          continue;
        // One pixel of inset on each side leaves a gap between neighbouring frames, so safe cells
        // stay countable.
        p.drawRect(QRectF(_c._camera.offset().x() + x * eff + 1, _c._camera.offset().y() + y * eff + 1, eff - 2, eff - 2));
      }
    }
    p.setRenderHint(QPainter::Antialiasing, true);
  }
  f.setPixelSize(12);
  p.setFont(f);
  p.setPen(QColor("#FCA5A5"));
  for (int64_t pid = 0; pid < static_cast<int64_t>(_c.world_sim->players.size()); ++pid) {
    if (!_c.world_sim->has_living_hero(pid)) continue;
    const int64_t days = _c.world_sim->player_view(pid).outside_zone_days();
    const Cell hc = _c.world_sim->get_hero_cell(pid);
    // Player 0 sees their own count anywhere; another hero's shows only on a revealed cell, so the
    // text does not betray a position in fog.
    if (days <= 0 || (pid != 0 && !_c.world_sim->is_revealed(hc))) continue;
    const QString text = ui::tr_fmt("UI_MAP_OUTSIDE_DAYS_FMT", {days, WorldTurnSim::OUTSIDE_ELIM_LIMIT_DAYS});
    p.drawText(QPointF(_c._camera.offset().x() + hc.c * eff, _c._camera.offset().y() + hc.r * eff - 3), text);
  }
}


void WorldOverlayRenderer::draw_sanctum_beacon(QPainter& p, double eff) {
  const Cell sanctum = _c.world_sim->get_sanctum_cell();
  const QPointF c = _c._cell_center(sanctum);
  p.setRenderHint(QPainter::Antialiasing, true);
  // Allows one tile of overhang, so the beacon does not vanish while part of it could still be in
  // view.
  if (QRectF(_c.rect()).adjusted(-eff, -eff, eff, eff).contains(c)) {
    const double br = std::clamp(eff * 0.26, 12.0, 42.0);
    // In the silicon theme a revealed sanctum gets the label alone; the drawn symbol is for fog
    // and the other theme.
    const bool landmark = _c._is_silicon_theme() && _c.world_sim->is_revealed(sanctum);
    if (!landmark) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(168, 85, 247, 60));
      p.drawEllipse(c, 1.45 * br, 1.45 * br);
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(QColor(192, 132, 252, 200), 1.6));
      p.drawEllipse(c, 1.15 * br, 1.15 * br);
      p.setBrush(QColor("#120A22"));
      p.setPen(QPen(QColor("#C084FC"), 1.8));
      p.drawEllipse(c, 0.78 * br, 0.78 * br);
      const double d = 0.42 * br;
      p.setPen(Qt::NoPen);
      p.setBrush(QColor("#F3E8FF"));
      p.drawPolygon(QPolygonF{c + QPointF(0, -d), c + QPointF(d, 0), c + QPointF(0, d), c + QPointF(-d, 0)});
    }
    QString label = ui::tr_key("UI_MAP_SANCTUM");
    // Getting the key itself back means there is no translation, so a plain word is shown instead.
    if (label == "UI_MAP_SANCTUM") label = "Sanctum";
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    const QFontMetrics fm(f);
    const double pw = fm.horizontalAdvance(label) + 16;
    const double ph = fm.height() + 6;
    double top = landmark ? c.y() + eff * 0.82 : c.y() + 1.25 * br;
    // Flips the label above the centre when it would run off the bottom. With height 600, ph 20,
    // br 20 and c.y 570, top is 595; 615 exceeds 596, so top becomes 525.
    if (top + ph > _c.height() - 4) top = c.y() - 1.25 * br - ph;
    const QRectF pill(c.x() - pw / 2, top, pw, ph);
    p.setPen(QPen(QColor(192, 132, 252, 200), 1));
    p.setBrush(QColor(14, 8, 28, 220));
    p.drawRoundedRect(pill, ph / 2, ph / 2);
    p.setPen(QColor("#F3E8FF"));
    p.drawText(pill, Qt::AlignCenter, label);
  }
  // Stands outside the on-screen test because the ring can cross the view while its centre is far
  // off. The radius is 0.38 of the longer map side, at least 4.5 tiles: a side of 100 gives 38, a
  // side of 10 gives 4.5.
  if (_c.world_sim->player_view(0).obelisk_clues() >= 2) {
    const double r = std::max(4.5, 0.38 * std::max(_c.world_sim->map_width, _c.world_sim->map_height));
    dashed_ring(p, c, r * eff, 28, QColor(103, 232, 249, 170), 1.6);
  }
}

}  // namespace qdr
