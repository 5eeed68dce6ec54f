// Overlays that explain the map: the cell under the mouse, a rival's threat zone, the obstacle
// edges along a route, the interception mark, the ferry or portal crossing line and the label
// over the route's goal.

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <set>

#include "sim/campaign/world_turn_sim.h"
#include "sim/world/world_map_gen.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_canvas.h"
#include "ui/world/world_overlay_renderer.h"

namespace qdr {

namespace {
QString tk(const QString& key) { return ui::tr_key(key); }
}  // namespace

void WorldOverlayRenderer::draw_hover_cell(QPainter& p, double eff) {
  // The caller has already checked world_sim for null. The map test must stay ahead of the fog
  // test, so is_revealed is not asked about a cell outside the map.
  if (_c._mobile_zoom || _c._dragging || !_c.world_sim->in_map(_c._hover_cell) || !_c.world_sim->is_revealed(_c._hover_cell)) return;
  const bool obj = _c.world_sim->map_objects.contains(_c._hover_cell);
  const QColor c = obj ? QColor::fromRgbF(0.99f, 0.85f, 0.28f, 0.72f) : QColor::fromRgbF(0.49f, 0.83f, 0.99f, 0.45f);
  // The inset keeps the 1.5 wide outline inside the cell: with eff 40 the rectangle is 37 wide and
  // its stroke reaches 38.5.
  const QRectF r = QRectF(_c._camera.offset() + QPointF(_c._hover_cell.c * eff, _c._hover_cell.r * eff), QSizeF(eff, eff))
                       .adjusted(1.5, 1.5, -1.5, -1.5);
  QColor fill = c;
  fill.setAlphaF(0.1f);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(r, fill);
  p.setPen(QPen(c, 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r);
}

void WorldOverlayRenderer::draw_enemy_threat_zone(QPainter& p, int64_t pid, double eff) {
  // Player 0 is turned away along with numbers past the end of the list, so a zone is drawn for
  // rivals only. This range test has to come before player_view(pid).
  if (pid < 1 || pid >= static_cast<int64_t>(_c.world_sim->players.size())) return;
  // A rival standing in fog gets no zone, as the shape of the zone would give away where the hero
  // is.
  if (!_c.world_sim->player_view(pid).hero_alive() || !_c.world_sim->is_revealed(_c.world_sim->get_hero_cell(pid))) return;
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(QColor::fromRgbF(0.98f, 0.45f, 0.45f, 0.42f), 1.1));
  p.setBrush(QColor::fromRgbF(0.94f, 0.26f, 0.26f, 0.16f));
  for (Cell c : _c.world_sim->get_hero_reachable_cells(pid, 4.0, true))
    p.drawRect(QRectF(_c._camera.offset() + QPointF(c.c * eff, c.r * eff), QSizeF(eff, eff)));
}

void WorldOverlayRenderer::draw_threat_display(QPainter& p) {
  if (!_c.world_sim || !_c._has_players()) return;
  const double eff = _c._eff();
  // Alt wins over the inspected rival. Nothing is lost by that, since the Alt view runs
  // draw_enemy_threat_zone for each rival in turn, the inspected one included. A negative
  // inspected_enemy_pid means that no rival is picked.
  if (_c._alt_held) {
    draw_qol_highlight_and_threat(p, eff);
  } else if (_c.inspected_enemy_pid >= 0) {
    draw_enemy_threat_zone(p, _c.inspected_enemy_pid, eff);
  }
}

// Zones are painted first, so that the object frames and their labels lie on top. The cut to whole
// pixels comes before the clamp: eff 80 gives 16.8 and so 16, while eff 40 gives 8 and is raised
// to 9.
void WorldOverlayRenderer::draw_qol_highlight_and_threat(QPainter& p, double eff) {
  for (int64_t pid = 1; pid < static_cast<int64_t>(_c.world_sim->players.size()); ++pid)
    draw_enemy_threat_zone(p, pid, eff);
  const int px = std::clamp(static_cast<int>(0.21 * eff), 9, 20);
  QFont f = _c.font();
  f.setPixelSize(px);
  p.setFont(f);
  const QFontMetricsF fm(f);
  const int64_t week = _c.world_sim->current_week();
  for (const auto& e : _c.world_sim->map_objects) {
    const MapObject& o = e.obj;
    if (!o.pos || !_c.world_sim->is_revealed(*o.pos)) continue;
    const std::string& t = o.type;
    // A missing owner reads as -1, so an unowned object counts as not human and keeps its label.
    const bool human = o.owner_id.value_or(-1) == 0;
    QString tag;
    const char* colour = nullptr;
    auto res = [&] { return tk("RES_" + QString::fromStdString(o.res_type.value_or("CAP"))); };
    // The first matching type sets both text and colour; if none matches, colour stays null and
    // the object is skipped below. Several branches also test state, so things already taken or
    // cleared drop out. In week 5 a charge station with used_week 5 gets no label, while one with
    // 4 or with no week set does.
    if (t == "PICKUP_RES") tag = res(), colour = "#FDE047";
    else if (t == "PICKUP_CHEST") tag = tk("UI_CHEST_TITLE"), colour = "#FDE047";
    else if (t == "PICKUP_SHRINE") tag = "+1 " + QString::fromStdString(o.stat.value_or("ATK")).toUpper(), colour = "#38BDF8";
    else if (t == "MINE" && !human) tag = res(), colour = "#4ADE80";
    else if (t == "VAULT" && !o.is_cleared()) tag = tk(QString::fromStdString(o.name_key.value_or(""))), colour = "#C084FC";
    else if (t == "SANCTUM" && !o.is_cleared())
      tag = format_text(QStringLiteral("%s Lv.%d"), {tk("UI_MAP_SANCTUM"), _c.world_sim->sovereign_level()}), colour = "#F472B6";
    else if (t == "CASTLE" && o.owner_id.value_or(-1) < 0) tag = tk("UI_NEUTRAL_CASTLE"), colour = "#FBBF24";
    else if (t == "WILD_BARRACKS" && !human) tag = tk("UI_WILD_BARRACKS"), colour = "#FB923C";
    else if (t == "GATE_GUARD" && !o.is_cleared()) tag = _c._routes.gate_guard_label(o), colour = "#F87171";
    else if (t == "CHARGE_STATION" && o.used_week.value_or(-1) < week) tag = tk("UI_CHARGE_STATION"), colour = "#38BDF8";
    else if (t == "WATCHTOWER" && !human) tag = tk("UI_WATCHTOWER"), colour = "#60A5FA";
    else if (t == "COMPUTE_MILL" && !human) tag = tk("UI_COMPUTE_MILL"), colour = "#FACC15";
    if (!colour || tag.isEmpty()) continue;
    const QColor col(colour);
    const QRectF cell(_c._camera.offset() + QPointF(o.pos->c * eff, o.pos->r * eff), QSizeF(eff, eff));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(col, 1.8));
    p.drawRect(cell.adjusted(2, 2, -2, -2));
    const double th = fm.height();
    // The pill is as wide as its text plus 6 and is centred on the cell, so a long name may run
    // over the neighbours. It starts 0.35 of a line above the cell's top edge and therefore covers
    // part of the frame.
    const QRectF pill(cell.center().x() - (fm.horizontalAdvance(tag) + 6) / 2, cell.top() - 0.35 * th,
                      fm.horizontalAdvance(tag) + 6, th + 2);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(QColor::fromRgbF(0.05f, 0.08f, 0.14f, 0.88f));
    p.setPen(QPen(col, 1.0));
    p.drawRoundedRect(pill, 3, 3);
    p.setPen(col);
    p.drawText(pill, Qt::AlignCenter, tag);
  }
}

void WorldOverlayRenderer::draw_route_intercept(QPainter& p, QPointF c, double eff) {
  // The mark's position is also stored on the canvas, so calling this method changes canvas state
  // besides painting.
  _c._route_flash = c;
  const double r = std::clamp(0.2 * eff, 10.0, 20.0);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setBrush(QColor("#391521"));
  p.setPen(QPen(QColor("#FB7185"), 2.0));
  p.drawEllipse(c, r, r);
  // Two crossed swords, one for each sign of s. With r 10 and s 1 the hilt lies at (-4.2, +4.2)
  // from the centre and the tip at (+5.8, -5.8), about 8.2 out and so inside the ring. The guard
  // runs along (s, 1), which is at right angles to the blade (s, -1).
  for (double s : {-1.0, 1.0}) {
    const QPointF blade(s, -1.0);
    const QPointF hilt = c - blade * 0.42 * r;
    p.setPen(QPen(QColor("#FB7185"), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(hilt, c + blade * 0.58 * r);
    p.setPen(QPen(QColor("#FB7185"), 2.0, Qt::SolidLine, Qt::RoundCap));
    const QPointF guard = QPointF(s, 1.0) * 0.19 * r;
    p.drawLine(hilt - guard, hilt + guard);
  }
}

void WorldOverlayRenderer::draw_obstacle_edges(QPainter& p) {
  if (!_c.world_sim || !_c._has_players()) return;
  const double eff = _c._eff();
  std::vector<Cell> cells;
  // The route's cells count only while a goal is pending and the hero lives. An empty list does
  // not end the method, because the inspected cell may still need its ring at the bottom.
  if (_c.world_sim->has_living_hero(0) && _c.pending_goal) {
    cells = _c.preview_path;
    cells.insert(cells.end(), _c._preview_post_path.begin(), _c._preview_post_path.end());
    cells.push_back(_c.world_sim->get_hero_cell(0));
  }
  const Cell insp = _c._inspected_land_cell;
  const bool insp_in = _c.world_sim->in_map(insp);
  // An inspected cell that can be walked is treated like a route cell and shows the obstacles next
  // to it. An inspected obstacle is not added here but ringed below.
  if (insp_in && !_c._terrain.is_land_obstacle(insp.c, insp.r)) cells.push_back(insp);
  auto land_obstacle = [&](Cell c) {
    return _c.world_sim->in_map(c) && _c.world_sim->is_revealed(c) && _c._terrain.is_land_obstacle(c.c, c.r);
  };
  QColor edge("#3B526A");
  edge.setAlpha(0xBD);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(edge, std::max(1.0, 0.022 * eff), Qt::SolidLine, Qt::FlatCap));
  // An edge is known by the sum of its cells' coordinates (twice its midpoint).
  std::set<std::pair<int, int>> drawn;
  for (Cell c : cells) {
    if (!_c.world_sim->in_map(c) || !_c.world_sim->is_revealed(c)) continue;
    for (Cell d : WorldMapCanvas::CARDINAL_STEPS) {
      const Cell n{c.c + d.c, c.r + d.r};
      // The neighbour must be revealed too, otherwise an edge would betray an obstacle still under
      // fog.
      if (!land_obstacle(n)) continue;
      // The set stops an edge from being stroked twice when a cell is listed twice; the pen is
      // translucent, so a second stroke would look darker. Cells (3,4) and (4,4) give the key
      // (7,8) from either side.
      if (!drawn.insert({c.c + n.c, c.r + n.r}).second) continue;
      // For cells (3,4) and (4,4) the midpoint is (4.0, 4.5) in cells, the middle of their shared
      // border. The line runs 0.44 of a cell each way from there, leaving a small gap at both
      // corners.
      const QPointF mid = _c._camera.offset() + QPointF((c.c + n.c + 1) * 0.5 * eff, (c.r + n.r + 1) * 0.5 * eff);
      const QPointF along = d.c != 0 ? QPointF(0, 0.44 * eff) : QPointF(0.44 * eff, 0);
      p.drawLine(mid - along, mid + along);
    }
  }
  if (insp_in && land_obstacle(insp)) {
    QColor ring("#4B6E8E");
    ring.setAlpha(0xDC);
    p.setPen(QPen(ring, std::max(1.5, 0.027 * eff)));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(_c._camera.offset() + QPointF(insp.c * eff, insp.r * eff), QSizeF(eff, eff)).adjusted(1, 1, -1, -1));
  }
}

void WorldOverlayRenderer::draw_travel_route(QPainter& p) {
  if (!_c.world_sim || !_c._travel_preview) return;
  const std::string kind = _c.world_sim->travel_link_type(0);
  const Cell target = *_c._travel_preview;
  const double eff = _c._eff();
  const QPointF a = _c._cell_center(_c.world_sim->get_hero_cell(0));
  const QPointF b = _c._cell_center(target);
  QPainterPath path(a);
  // The detour goes down to the middle of the last row, across, and up to the target. With 20 rows
  // and eff 40 that row lies 780 pixels below the map's top. Other link kinds get a straight line.
  if (kind == "FERRY") {
    // Ferries sail round by the map's last row.
    const double low = _c._camera.offset().y() + (_c.world_sim->map_height - 0.5) * eff;
    path.lineTo(a.x(), low);
    path.lineTo(b.x(), low);
  }
  path.lineTo(b);
  // MP_EPS keeps a rounding error in the movement points from marking a trip as too dear when the
  // hero has just enough.
  const bool affordable = _c.world_sim->hero_mp(0) + WorldTurnSim::MP_EPS >= WorldTurnSim::LINK_TRAVEL_COST;
  const QColor col = !affordable ? QColor("#FFA28D") : kind == "FERRY" ? QColor("#83ECF6") : QColor("#D2A5FF");
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor("#142832"), 5.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
  QPen dash(col, 2.5, Qt::CustomDashLine);
  // Qt measures dash patterns in pen widths, so 8 / 2.5 = 3.2 widths makes dashes and gaps of 8
  // pixels. Changing the pen width means changing the divisor too.
  dash.setDashPattern({8.0 / 2.5, 8.0 / 2.5});
  p.setPen(dash);
  p.drawPath(path);
  p.setPen(QPen(col, 2.0));
  p.drawEllipse(b, 0.46 * eff, 0.46 * eff);
}

void WorldOverlayRenderer::draw_hover_and_target(QPainter& p) {
  // These checks also cover both helpers, which use world_sim without testing it. The label comes
  // second so that it lies over the hover frame.
  if (!_c.world_sim || !_c._has_players()) return;
  const double eff = _c._eff();
  draw_hover_cell(p, eff);
  draw_target_label(p, eff);
}

void WorldOverlayRenderer::draw_target_label(QPainter& p, double eff) {
  if (!_c.pending_goal || _c.preview_path.empty() || !_c.world_sim->has_living_hero(0)) return;
  // The own-town panel names the goal itself.
  if (_c._town_actions && !_c._town_actions->isHidden()) return;
  const Cell g = *_c.pending_goal;
  if (!_c.world_sim->is_revealed(g)) return;
  const MapObject* o = _c.world_sim->map_objects.at(g);
  if (!o) return;
  const QPointF c = _c._cell_center(g);
  // With the goal's centre out of view there is no label; without this test the clamps below would
  // pin it to the canvas edge.
  if (!_c.rect().contains(c.toPoint())) return;
  QString title;
  const std::string& t = o->type;
  // An owned castle shows its owner's faction and relation; an unowned one falls to the next
  // branch and shows the castle's own faction. Types without a branch use their name_key, and an
  // empty title draws nothing.
  if (t == "CASTLE" && o->owner_id.value_or(-1) >= 0) {
    const WorldObjectsRenderer::OwnerStyle st = _c._objects.owner_badge_style(*o->owner_id);
    title = format_text(QStringLiteral("%s (%s)"), {st.faction_name, st.relation});
  } else if (t == "CASTLE") {
    title = tk("FAC_" + QString::fromStdString(o->faction_id.value_or("")));
  } else if (t == "MINE") {
    title = format_text(QStringLiteral("%s  +%d"),
                        {tk("RES_" + QString::fromStdString(o->res_type.value_or("CAP"))), o->daily_amt.value_or(1)});
  } else if (t == "PICKUP_RES") {
    title = format_text(QStringLiteral("+%d %s"),
                        {o->amount.value_or(0), tk("RES_" + QString::fromStdString(o->res_type.value_or("CAP")))});
  } else if (t == "PICKUP_SHRINE") {
    title = format_text(QStringLiteral("+1 %s"), {_c._routes.stat_label(o->stat.value_or("atk"))});
  } else if (o->name_key && !o->name_key->empty()) {
    title = tk(QString::fromStdString(*o->name_key));
  }
  if (title.isEmpty()) return;
  const QWidget* win = _c.window();
  QFont f = _c.font();
  const int px = (win ? win->width() : _c.width()) < 1000 ? 19 : 15;
  f.setPixelSize(px);
  p.setFont(f);
  const double tw = p.fontMetrics().horizontalAdvance(title);
  const QSizeF size(tw + 20, px + 12);
  // The label goes above the cell, or below it if it would come within 5 pixels of the top. With
  // c.y 20, eff 40 and height 27 the first try gives -31.8, so top becomes 40.8.
  double top = c.y() - 0.62 * eff - size.height();
  if (top < 5) top = c.y() + 0.52 * eff;
  double left = c.x() - size.width() / 2;
  // The inner max keeps the upper bound from falling under 5, as std::clamp is undefined when its
  // bounds are reversed. A panel wider than the canvas then starts at 5 and runs off the right.
  left = std::clamp(left, 5.0, std::max(5.0, _c.width() - size.width() - 5));
  top = std::clamp(top, 5.0, std::max(5.0, _c.height() - size.height() - 5));
  const QRectF panel(left, top, size.width(), size.height());
  QColor fill("#172531");
  fill.setAlpha(0xF4);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setBrush(fill);
  p.setPen(QPen(QColor("#587284"), 1.0));
  p.drawRoundedRect(panel, 5, 5);
  p.setPen(QColor("#E6F4FA"));
  p.drawText(panel.adjusted(10, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
}

}  // namespace qdr
