// Taps on the map and the two-tap route protocol, route execution through the campaign, the
// hero's walk along the drawn roads, and the report of what the move ran into.

#include <algorithm>
#include <cmath>

#include "sim/campaign/world_turn_sim.h"
#include "sim/world/world_map_gen.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {

namespace {

QString tk(const char* key) { return ui::tr_key(key); }
constexpr double EPS = WorldTurnSim::MP_EPS;
constexpr double LINK_COST = static_cast<double>(WorldTurnSim::LINK_TRAVEL_COST);

bool move_interrupted(const MoveResult& r) {
  return r.opened_town || r.encounter_sanctum_pid >= 0 || r.encounter_hero_pid >= 0 || !r.chest_key.empty() ||
         !r.encounter_key.empty();
}

}  // namespace

void WorldMapCanvas::_sfx(const char* kind) const { CyberTheme::play_sfx(this, QString::fromLatin1(kind)); }

void WorldMapCanvas::_set_route_plan(Cell goal, const RoutePlan& plan) {
  if (!plan.reachable || (plan.path.empty() && !plan.via_link)) {
    clear_route_preview();
    return;
  }
  pending_goal = goal;
  preview_path = plan.path;
  _preview_via_link = plan.via_link;
  _preview_link_entry = plan.link_entry;
  _preview_link_exit = plan.link_exit;
  _preview_link_kind = QString::fromStdString(plan.link_kind);
  _preview_post_path = plan.post_path;
}

// ---- taps ----

bool WorldMapCanvas::_is_hero_tap(QPointF pos, Cell tapped) const {
  const Cell hero = world_sim->get_hero_cell(0);
  const bool other_object = !(tapped == hero) && world_sim->map_objects.contains(tapped);
  const double eff = _eff();
  if (_is_silicon_theme()) {
    const bool narrow = _mobile_zoom || width() < 1000;
    const WorldObjectsRenderer::HeroMetrics m = _objects.silicon_hero_visual_metrics(0, eff);
    const double badge_r = std::clamp(0.27 * eff, 13.0, 46.0);
    const QPointF badge = m.badge_center;
    if (std::hypot(pos.x() - badge.x(), pos.y() - badge.y()) <= std::max(badge_r + 5.0, narrow ? 22.0 : 18.0))
      return true;
    if (other_object) return false;
    return std::hypot(pos.x() - m.rig_center.x(), pos.y() - m.rig_center.y()) <=
           std::max(0.34 * eff, narrow ? 22.0 : 16.0);
  }
  if (other_object) return false;
  const QPointF c = cam_offset + _objects.hero_center_tiles(0) * eff;
  return std::hypot(pos.x() - c.x(), pos.y() - c.y()) < 0.28 * eff;
}

void WorldMapCanvas::_tap_map(QPointF pos, bool touch, bool double_click) {
  if (!world_sim || !_has_players()) return;
  const double eff = _eff();
  Cell cell = _pixel_to_cell(pos);
  // A repeat on the hero; any tap closes the window.
  const int64_t now = _clock.elapsed();
  const bool repeat = _hero_tap_until > 0 && (double_click || now < _hero_tap_until);
  _hero_tap_until = 0;
  // A walk under way only jumps to its end.
  if (_walking) {
    _skip_hero_walk();
    return;
  }
  // The minimap.
  if (_minimap.rect().contains(pos)) {
    _sfx("ui_click");
    _pan_camera_from_minimap(pos);
    return;
  }
  // The hero's figure.
  if (world_sim->has_living_hero(0) && _is_hero_tap(pos, cell)) {
    _tap_hero(repeat);
    return;
  }
  // The body of a castle overhangs the cells above and beside it.
  if (_is_silicon_theme()) {
    for (const auto& e : world_sim->map_objects) {
      if (e.obj.type != "CASTLE" || !e.obj.pos || !world_sim->is_revealed(*e.obj.pos)) continue;
      const Cell cc = *e.obj.pos;
      const QPointF centre = _cell_center(cc);
      const QRectF body(centre - QPointF(0.62, 0.72) * eff, QSizeF(1.24 * eff, 1.24 * eff));
      if (!body.contains(pos)) continue;
      if (cell == cc || (pending_goal && cell == *pending_goal)) break;
      const bool off_land = !world_sim->in_map(cell) || _terrain.tile_at(cell.c, cell.r) == WorldMapGen::TILE_OBSTACLE ||
                            _terrain.is_water(static_cast<size_t>(cell.r) * world_sim->map_width + cell.c);
      if (off_land) {
        cell = cc;
      } else if (!(cell == world_sim->get_hero_cell(0)) && !world_sim->map_objects.contains(cell)) {
        if (e.obj.owner_id.value_or(-1) == 0) {
          cell = cc;
        } else {
          _sfx("ui_click");
          emit castle_tap_ambiguity(QPoint(cc.c, cc.r), QPoint(cell.c, cell.r),
                                    QString::fromStdString(e.obj.faction_id.value_or("")), false,
                                    static_cast<int>(e.obj.hub_id.value_or(-1)));
          return;
        }
      }
      break;
    }
  }
  // A tap on a free revealed cell cancels the shown route.
  if (_route_preview_exists() || _travel_preview) {
    const bool special = (pending_goal && cell == *pending_goal) || (_travel_preview && cell == *_travel_preview) ||
                         cell == world_sim->get_hero_cell(0);
    if (!special && world_sim->in_map(cell) && world_sim->is_revealed(cell) &&
        !world_sim->map_objects.contains(cell) && !_rival_hero_on(cell)) {
      clear_route_preview();
      _status(ui::tr_pointer("UI_WORLD_HINT"));
      return;
    }
  }
  _handle_tile_tap(cell, touch, double_click);
}

bool WorldMapCanvas::_rival_hero_on(Cell cell) const {
  for (int64_t p = 1; p < static_cast<int64_t>(world_sim->players.size()); ++p) {
    if (world_sim->player_view(p).hero_alive() && world_sim->get_hero_cell(p) == cell) return true;
  }
  return false;
}

void WorldMapCanvas::_tap_hero(bool again) {
  _sfx("ui_click");
  if (!again) {
    _hero_tap_until = _clock.elapsed() + HERO_DOUBLE_TAP_MS;
    return;
  }
  _fling_velocity = QPointF();
  zoom = _max_zoom();
  const double eff = _eff();
  QPointF at = _objects.hero_center_tiles(0);
  if (_is_silicon_theme()) at.ry() -= 0.25;
  cam_offset = QPointF(width() / 2.0, height() / 2.0) - at * eff;
  _clamp_cam();
  _redraw(true);
}

void WorldMapCanvas::select_tile_direct(Cell cell) { _handle_tile_tap(cell); }

void WorldMapCanvas::select_travel_destination() {
  if (!world_sim || !_has_players() || !_input_on) return;
  const std::string kind = world_sim->travel_link_type(0);
  if (kind.empty()) return;
  const Cell dest = world_sim->travel_destination(0, kind);
  if (!world_sim->in_map(dest)) return;
  _direct_crossing(dest, kind);
}

void WorldMapCanvas::_handle_tile_tap(Cell cell, bool touch, bool double_click) {
  if (!world_sim || !_has_players() || !world_sim->in_map(cell)) return;
  if (const MapObject* town = _own_town_at(cell)) {
    _select_own_town(cell, *town, touch, double_click);
    return;
  }
  _touch_town_route = false;
  _layout_town_actions();
  if (!world_sim->has_living_hero(0)) {
    clear_route_preview();
    _status(tk("UI_MAP_HERO_FALLEN"));
    return;
  }
  const std::string kind = world_sim->travel_link_type(0);
  const Cell hero = world_sim->get_hero_cell(0);
  if (!kind.empty()) {
    if (cell == hero) {
      select_travel_destination();
      return;
    }
    if (world_sim->travel_destination(0, kind) == cell) {
      _direct_crossing(cell, kind);
      return;
    }
  }
  _travel_preview.reset();
  inspected_enemy_pid = -1;
  if (world_sim->is_revealed(cell)) {
    for (int64_t p = 1; p < static_cast<int64_t>(world_sim->players.size()); ++p) {
      if (world_sim->player_view(p).hero_alive() && world_sim->get_hero_cell(p) == cell) {
        inspected_enemy_pid = static_cast<int>(p);
        break;
      }
    }
  }
  _redraw();
  if (pending_goal && cell == *pending_goal && _route_preview_exists()) {
    _execute_pending_route();
    return;
  }
  _first_tap_preview(cell);
}

void WorldMapCanvas::_first_tap_preview(Cell cell) {
  _set_route_plan(cell, world_sim->hero_route_plan(0, cell));
  if (_route_preview_exists() || cell == world_sim->get_hero_cell(0)) {
    _sfx("ui_click");
    _status(_analyze_route_preview(preview_path, cell).summary);
    _redraw();
    return;
  }
  const size_t i = static_cast<size_t>(cell.r) * world_sim->map_width + cell.c;
  QString text;
  if (!world_sim->is_revealed(cell)) {
    text = tk("UI_MAP_UNREACHABLE");
  } else if (_terrain.is_water(i)) {
    const Cell crossing = _find_nearest_water_crossing(cell);
    if (world_sim->in_map(crossing)) {
      const RoutePlan plan = world_sim->hero_route_plan(0, crossing);
      if (plan.reachable) {
        _set_route_plan(crossing, plan);
        if (_route_preview_exists()) {
          _sfx("ui_click");
          _status(format_text(QStringLiteral("%s (%s · %s)"), {tk("UI_MAP_BLOCKED_WATER_GUIDE"),
                                                               _format_route_cost(preview_path),
                                                               _format_eta_tag(preview_path)}));
          _redraw();
          return;
        }
      }
    }
    text = tk("UI_MAP_BLOCKED_WATER");
  } else if (_terrain.tile_at(cell.c, cell.r) == WorldMapGen::TILE_OBSTACLE) {
    text = tk("UI_MAP_BLOCKED_MOUNTAIN");
  } else {
    text = tk("UI_MAP_BLOCKED_DISCONNECTED");
  }
  _sfx("ui_error");
  _status(text);
  _redraw();
}

void WorldMapCanvas::_direct_crossing(Cell cell, const std::string& kind) {
  preview_path.clear();
  pending_goal.reset();
  const std::string reason = world_sim->travel_link_block_reason(0, cell, kind);
  const bool portal = kind == "PORTAL";
  if (!reason.empty()) {
    _travel_preview.reset();
    _sfx("ui_error");
    _status(_travel_block_message(kind, reason));
    _redraw();
    return;
  }
  if (_travel_preview && *_travel_preview == cell) {
    _travel_preview.reset();
    if (world_sim->use_travel_link(0, cell, kind)) {
      _sfx("skill_maneuver");
      center_on_hero();
      emit map_updated();
      _status(tk(portal ? "UI_PORTAL_ARRIVED" : "UI_FERRY_ARRIVED"));
    } else {
      _sfx("ui_error");
      _status(_travel_block_message(kind, world_sim->travel_link_block_reason(0, cell, kind)));
    }
    _redraw();
    return;
  }
  _sfx("ui_click");
  _travel_preview = cell;
  const Cell hero = world_sim->get_hero_cell(0);
  if (portal && width() > 0 && height() > 0) {
    const double span_x = std::abs(cell.c - hero.c) + 2.0;
    const double span_y = std::abs(cell.r - hero.r) + 2.0;
    const double fit = std::min(width() / (span_x * 48.0), height() / (span_y * 48.0));
    zoom = std::min(zoom, std::max(MIN_ZOOM, fit));
  }
  const QPointF mid((hero.c + cell.c) / 2.0 + 0.5, (hero.r + cell.r) / 2.0 + 0.5);
  cam_offset = QPointF(width() / 2.0, height() / 2.0) - mid * _eff();
  _clamp_cam();
  _status(ui::tr_pointer_fmt(portal ? "UI_PORTAL_PREVIEW" : "UI_FERRY_PREVIEW", {WorldTurnSim::LINK_TRAVEL_COST}));
  _redraw(true);
}

void WorldMapCanvas::confirm_route_preview() {
  if (!world_sim || !_has_players() || !_input_on) return;
  if (_travel_preview) {
    const std::string kind = world_sim->travel_link_type(0);
    if (!kind.empty() && world_sim->travel_destination(0, kind) == *_travel_preview) {
      _direct_crossing(*_travel_preview, kind);
      return;
    }
  }
  if (_route_preview_exists()) _execute_pending_route();
}

QList<QRect> WorldMapCanvas::tutorial_targets(int step) const {
  QList<QRect> out;
  if (!world_sim || !_has_players()) return out;
  const double eff = _eff();
  auto cell_rect = [&](Cell c) {
    return QRectF(cam_offset + QPointF(c.c * eff, c.r * eff), QSizeF(eff, eff)).toAlignedRect();
  };
  auto inside = [&](const QRect& r) { return rect().contains(r.adjusted(-4, -4, 4, 4)); };
  auto global = [&](const QRect& r) { return QRect(mapToGlobal(r.topLeft()), r.size()); };
  const Cell hero = world_sim->get_hero_cell(0);
  if (step == 0) {
    const QRect r = cell_rect(pending_goal ? *pending_goal : hero);
    if (inside(r)) out.push_back(global(r));
  } else if (step == 1) {
    for (const char* type : {"FERRY", "PORTAL"}) {
      std::optional<QRect> best;
      int64_t best_d = 0;
      for (const auto& e : world_sim->map_objects) {
        if (e.obj.type != type || !e.obj.pos || !world_sim->is_revealed(*e.obj.pos)) continue;
        const QRect r = cell_rect(*e.obj.pos);
        if (!inside(r)) continue;
        const int64_t dx = e.obj.pos->c - hero.c, dy = e.obj.pos->r - hero.r;
        const int64_t d = dx * dx + dy * dy;
        if (!best || d < best_d) {
          best = r;
          best_d = d;
        }
      }
      if (best) out.push_back(global(*best));
    }
  }
  return out;
}

// ---- executing a route ----

void WorldMapCanvas::_execute_pending_route() {
  // Nothing walks while the rivals take their turns.
  if (!_input_on) return;
  if (!world_sim || !_has_players() || !world_sim->has_living_hero(0) || !pending_goal) return;
  const Cell goal = *pending_goal;
  const bool via_link = _preview_via_link;
  const Cell entry = _preview_link_entry;
  const Cell exit = _preview_link_exit;
  const std::string kind = _preview_link_kind.toStdString();
  const std::vector<Cell> post = _preview_post_path;
  const Cell start = world_sim->get_hero_cell(0);
  // Already on the link entry.
  if (via_link && preview_path.empty() && start == entry) {
    const std::string reason = world_sim->travel_link_block_reason(0, exit, kind);
    if (!reason.empty()) {
      if (reason != "NO_MP") clear_route_preview();
      _sfx("ui_error");
      _status(_travel_block_message(kind, reason));
      return;
    }
    if (!world_sim->use_travel_link(0, exit, kind)) {
      clear_route_preview();
      _sfx("ui_error");
      _status(_travel_block_message(kind, world_sim->travel_link_block_reason(0, exit, kind)));
      return;
    }
    _sfx("skill_maneuver");
    center_on_hero();
    if (!post.empty()) {
      const MoveResult r = world_sim->move_hero_along_path(0, post);
      _finalize_after_move(exit, post, r, goal);
    } else {
      clear_route_preview();
      emit map_updated();
    }
    return;
  }
  // Nothing to walk.
  if (preview_path.empty()) return;
  // The first step must be paid today.
  if (world_sim->hero_mp(0) + EPS < world_sim->hero_step_cost(0, preview_path.front(), start)) {
    _sfx("ui_error");
    _status(tk("UI_NO_MP"));
    return;
  }
  const std::vector<Cell> path = preview_path;
  const MoveResult r = world_sim->move_hero_along_path(0, path);
  // A link on the way is crossed when the hero reaches it with the points for it.
  if (!move_interrupted(r) && via_link && world_sim->get_hero_cell(0) == entry &&
      world_sim->hero_mp(0) + EPS >= LINK_COST && world_sim->use_travel_link(0, exit, kind)) {
    if (!post.empty()) {
      const MoveResult r2 = world_sim->move_hero_along_path(0, post);
      _finalize_after_move(exit, post, r2, goal);
      center_on_hero();
    } else {
      clear_route_preview();
      center_on_hero();
      _finish_hero_move(r);
    }
    return;
  }
  _finalize_after_move(start, path, r, goal);
}

void WorldMapCanvas::_finalize_after_move(Cell from, const std::vector<Cell>& walked, const MoveResult& result,
                                          Cell goal) {
  const Cell now = world_sim->get_hero_cell(0);
  const bool interrupted = move_interrupted(result);
  if (interrupted || now == goal) {
    clear_route_preview();
    const std::string kind = world_sim->travel_link_type(0);
    if (!interrupted && now == goal && !kind.empty()) {
      const std::string reason = world_sim->travel_link_block_reason(0, world_sim->travel_destination(0, kind), kind);
      _status(reason.empty() ? ui::tr_fmt(kind == "PORTAL" ? "UI_PORTAL_READY_FMT" : "UI_FERRY_READY_FMT",
                                          {WorldTurnSim::LINK_TRAVEL_COST})
                             : _travel_block_message(kind, reason));
    } else {
      _status(ui::tr_pointer("UI_WORLD_HINT"));
    }
  } else {
    // Stopped short: the rest of the route stays queued for another day.
    _set_route_plan(goal, world_sim->hero_route_plan(0, goal));
    if (pending_goal) _status(_analyze_route_preview(preview_path, *pending_goal).summary);
  }
  const Cell stop = world_sim->in_map(result.stopped_at) ? result.stopped_at : now;
  const auto it = std::find(walked.begin(), walked.end(), stop);
  if (it == walked.end()) {
    _finish_hero_move(result);
    return;
  }
  const std::vector<Cell> cells(walked.begin(), it + 1);
  _start_hero_walk(from, cells, [this, result] { _finish_hero_move(result); });
}

bool WorldMapCanvas::has_queued_route() {
  if (!world_sim || !_has_players() || !world_sim->has_living_hero(0) || !pending_goal) return false;
  if (preview_path.empty() && !_preview_via_link) return false;
  const Cell hero = world_sim->get_hero_cell(0);
  if (*pending_goal == hero) {
    clear_route_preview();
    return false;
  }
  const double mp = world_sim->hero_mp(0);
  if (_preview_via_link && preview_path.empty()) return mp + EPS >= LINK_COST;
  return mp + EPS >= world_sim->hero_step_cost(0, preview_path.front(), hero);
}

void WorldMapCanvas::continue_queued_route() {
  if (_input_on && has_queued_route()) _execute_pending_route();
}

// ---- the walk ----

void WorldMapCanvas::_start_hero_walk(Cell from, const std::vector<Cell>& cells, std::function<void()> done) {
  if (_walking) _end_hero_walk();
  _walk_points.clear();
  _walk_points.push_back(QPointF(from.c + 0.5, from.r + 0.5));
  const double eff = _eff();
  for (size_t i = 0; i < cells.size(); ++i) {
    const Cell c = cells[i];
    if (i + 1 == cells.size() || world_sim->map_objects.contains(c) || eff <= 0.0) {
      _walk_points.push_back(QPointF(c.c + 0.5, c.r + 0.5));
    } else {
      _walk_points.push_back(road_visual_point(c));
    }
  }
  _walk_done = std::move(done);
  _walk_progress = 0.0;
  _walk_elapsed = 0.0;
  _walking = true;
  _sfx("move_step");
  _redraw();
}

void WorldMapCanvas::_advance_hero_walk(double dt) {
  if (!_walking) return;
  const double segments = static_cast<double>(_walk_points.size()) - 1.0;
  const double duration = HERO_WALK_STEP_SEC * segments;
  _walk_elapsed += dt;
  if (duration <= 0.0 || _walk_elapsed >= duration - 1e-9) {
    _walk_progress = segments;
    _end_hero_walk();
    return;
  }
  _walk_progress = segments * (_walk_elapsed / duration);
  _redraw();
}

void WorldMapCanvas::_end_hero_walk() {
  _walk_progress = -1.0;
  _walk_points.clear();
  _walking = false;
  std::function<void()> done = std::move(_walk_done);
  _walk_done = nullptr;
  _redraw();
  if (done) done();
}

void WorldMapCanvas::_skip_hero_walk() {
  if (_walking) _end_hero_walk();
}

QPointF WorldMapCanvas::_walk_tile_pos() const {
  if (_walk_points.empty()) return {};
  const int last = static_cast<int>(_walk_points.size()) - 1;
  const int i = std::clamp(static_cast<int>(std::floor(std::max(0.0, _walk_progress))), 0, last);
  if (i >= last) return _walk_points.back();
  const double f = _walk_progress - i;
  return _walk_points[static_cast<size_t>(i)] +
         (_walk_points[static_cast<size_t>(i) + 1] - _walk_points[static_cast<size_t>(i)]) * f;
}

// ---- what the move ran into ----

void WorldMapCanvas::_finish_hero_move(const MoveResult& r) {
  _redraw();
  emit map_updated();
  if (!world_sim || !_has_players() || !world_sim->has_living_hero(0)) return;
  const MapObject* at = world_sim->in_map(r.stopped_at) ? world_sim->map_objects.at(r.stopped_at) : nullptr;
  const QString res_name = r.pickup_res_type ? tk(("RES_" + *r.pickup_res_type).c_str()) : QString();
  if (r.opened_town) {
    _sfx("move_step");
    emit open_town_requested(at ? QString::fromStdString(at->faction_id.value_or("")) : QString(),
                             at ? static_cast<int>(at->hub_id.value_or(-1)) : -1);
  } else if (r.encounter_sanctum_pid >= 0) {
    _sfx("move_step");
    emit enemy_hero_encounter_requested(static_cast<int>(r.encounter_sanctum_pid));
  } else if (r.encounter_hero_pid >= 0) {
    _sfx("move_step");
    emit enemy_hero_encounter_requested(static_cast<int>(r.encounter_hero_pid));
  } else if (!r.chest_key.empty()) {
    _sfx("sfx_world_chest");
    emit chest_requested(QString::fromStdString(r.chest_key));
  } else if (!r.encounter_key.empty()) {
    _sfx("move_step");
    emit map_encounter_requested(QString::fromStdString(r.encounter_key));
  } else if (r.pickup_res_type && !r.pickup_res_type->empty()) {
    _sfx("sfx_world_pickup");
    _status(format_text(QStringLiteral("+%d %s"), {r.pickup_res_amt.value_or(0), res_name}));
  } else if (r.pickup_msg == "WATCHTOWER") {
    _sfx("sfx_world_scan");
    _status(tk("UI_WATCHTOWER_REVEALED"));
  } else if (r.pickup_msg == "WILD_BARRACKS") {
    _sfx("sfx_world_capture");
    _status(tk("UI_WILD_BARRACKS_CAPTURED"));
  } else if (r.pickup_msg == "COMPUTE_MILL") {
    _sfx("sfx_world_capture");
    _status(tk("UI_COMPUTE_MILL_CAPTURED"));
  } else if (!r.pickup_msg.empty()) {
    _sfx(at && at->type == "COMPUTE_MILL" ? "sfx_world_pickup" : "sfx_world_charge");
    _status(QString::fromStdString(r.pickup_msg));
  } else if (!r.captured_mine.empty()) {
    _sfx("sfx_world_capture");
    _status(ui::tr_fmt("UI_MAP_MINE_CAPTURED", {tk(("RES_" + r.captured_mine).c_str())}));
  } else {
    _sfx("move_step");
  }
}

}  // namespace qdr
