// Taps on the map and the two-tap route protocol, route execution through the campaign, the
// hero's walk along the drawn roads, and the report of what the move ran into.

#include <algorithm>
#include <cmath>

#include "sim/campaign/world_turn_sim.h"
#include "sim/world/world_map_gen.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_canvas.h"
#include "ui/world/world_route_controller.h"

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


void WorldRouteController::set_route_plan(Cell goal, const RoutePlan& plan) {
  if (!plan.reachable || (plan.path.empty() && !plan.via_link)) {
    _c.clear_route_preview();
    return;
  }
  _c.pending_goal = goal;
  _c.preview_path = plan.path;
  _c._preview_via_link = plan.via_link;
  _c._preview_link_entry = plan.link_entry;
  _c._preview_link_exit = plan.link_exit;
  _c._preview_link_kind = QString::fromStdString(plan.link_kind);
  _c._preview_post_path = plan.post_path;
}


bool WorldRouteController::is_hero_tap(QPointF pos, Cell tapped) const {
  const Cell hero = _c.world_sim->get_hero_cell(0);
  const bool other_object = !(tapped == hero) && _c.world_sim->map_objects.contains(tapped);
  const double eff = _c._eff();
  if (_c._is_silicon_theme()) {
    const bool narrow = _c._mobile_zoom || _c.width() < 1000;
    const WorldObjectsRenderer::HeroMetrics m = _c._objects.silicon_hero_visual_metrics(0, eff);
    const double badge_r = std::clamp(0.27 * eff, 13.0, 46.0);
    const QPointF badge = m.badge_center;
    if (std::hypot(pos.x() - badge.x(), pos.y() - badge.y()) <= std::max(badge_r + 5.0, narrow ? 22.0 : 18.0))
      return true;
    if (other_object) return false;
    return std::hypot(pos.x() - m.rig_center.x(), pos.y() - m.rig_center.y()) <=
           std::max(0.34 * eff, narrow ? 22.0 : 16.0);
  }
  if (other_object) return false;
  const QPointF c = _c._camera.offset() + _c._objects.hero_center_tiles(0) * eff;
  return std::hypot(pos.x() - c.x(), pos.y() - c.y()) < 0.28 * eff;
}


void WorldRouteController::tap_map(QPointF pos, bool touch, bool double_click) {
  if (!_c.world_sim || !_c._has_players()) return;
  const double eff = _c._eff();
  Cell cell = _c._pixel_to_cell(pos);
  // A repeat on the hero; any tap closes the window.
  const int64_t now = _c._clock.elapsed();
  const bool repeat = _c._hero_tap_until > 0 && (double_click || now < _c._hero_tap_until);
  _c._hero_tap_until = 0;
  // A walk under way only jumps to its end.
  if (_c._walking) {
    skip_hero_walk();
    return;
  }
  // The minimap.
  if (_c._minimap.rect().contains(pos)) {
    _c._sfx("ui_click");
    _c._pan_camera_from_minimap(pos);
    return;
  }
  // The hero's figure.
  if (_c.world_sim->has_living_hero(0) && is_hero_tap(pos, cell)) {
    tap_hero(repeat);
    return;
  }
  // The body of a castle overhangs the cells above and beside it.
  if (_c._is_silicon_theme()) {
    for (const auto& e : _c.world_sim->map_objects) {
      if (e.obj.type != "CASTLE" || !e.obj.pos || !_c.world_sim->is_revealed(*e.obj.pos)) continue;
      const Cell cc = *e.obj.pos;
      const QPointF centre = _c._cell_center(cc);
      const QRectF body(centre - QPointF(0.62, 0.72) * eff, QSizeF(1.24 * eff, 1.24 * eff));
      if (!body.contains(pos)) continue;
      if (cell == cc || (_c.pending_goal && cell == *_c.pending_goal)) break;
      const bool off_land = !_c.world_sim->in_map(cell) || _c._terrain.tile_at(cell.c, cell.r) == WorldMapGen::TILE_OBSTACLE ||
                            _c._terrain.is_water(static_cast<size_t>(cell.r) * _c.world_sim->map_width + cell.c);
      if (off_land) {
        cell = cc;
      } else if (!(cell == _c.world_sim->get_hero_cell(0)) && !_c.world_sim->map_objects.contains(cell)) {
        if (e.obj.owner_id.value_or(-1) == 0) {
          cell = cc;
        } else {
          _c._sfx("ui_click");
          emit _c.castle_tap_ambiguity(QPoint(cc.c, cc.r), QPoint(cell.c, cell.r),
                                    QString::fromStdString(e.obj.faction_id.value_or("")), false,
                                    static_cast<int>(e.obj.hub_id.value_or(-1)));
          return;
        }
      }
      break;
    }
  }
  // A tap on a free revealed cell cancels the shown route.
  if (_c._route_preview_exists() || _c._travel_preview) {
    const bool special = (_c.pending_goal && cell == *_c.pending_goal) || (_c._travel_preview && cell == *_c._travel_preview) ||
                         cell == _c.world_sim->get_hero_cell(0);
    if (!special && _c.world_sim->in_map(cell) && _c.world_sim->is_revealed(cell) &&
        !_c.world_sim->map_objects.contains(cell) && !rival_hero_on(cell)) {
      _c.clear_route_preview();
      _c._status(ui::tr_pointer("UI_WORLD_HINT"));
      return;
    }
  }
  handle_tile_tap(cell, touch, double_click);
}


bool WorldRouteController::rival_hero_on(Cell cell) const {
  for (int64_t p = 1; p < static_cast<int64_t>(_c.world_sim->players.size()); ++p) {
    if (_c.world_sim->player_view(p).hero_alive() && _c.world_sim->get_hero_cell(p) == cell) return true;
  }
  return false;
}


void WorldRouteController::tap_hero(bool again) {
  _c._sfx("ui_click");
  if (!again) {
    _c._hero_tap_until = _c._clock.elapsed() + WorldMapCanvas::HERO_DOUBLE_TAP_MS;
    return;
  }
  _c._fling_velocity = QPointF();
  _c._camera.set_zoom(_c._max_zoom());
  const double eff = _c._eff();
  QPointF at = _c._objects.hero_center_tiles(0);
  if (_c._is_silicon_theme()) at.ry() -= 0.25;
  _c._camera.set_offset(QPointF(_c.width() / 2.0, _c.height() / 2.0) - at * eff);
  _c._clamp_cam();
  _c._redraw(true);
}


void WorldRouteController::handle_tile_tap(Cell cell, bool touch, bool double_click) {
  if (!_c.world_sim || !_c._has_players() || !_c.world_sim->in_map(cell)) return;
  if (const MapObject* town = _c._town.own_town_at(cell)) {
    _c._town.select(cell, *town, touch, double_click);
    return;
  }
  _c._touch_town_route = false;
  _c._town.layout();
  if (!_c.world_sim->has_living_hero(0)) {
    _c.clear_route_preview();
    _c._status(tk("UI_MAP_HERO_FALLEN"));
    return;
  }
  const std::string kind = _c.world_sim->travel_link_type(0);
  const Cell hero = _c.world_sim->get_hero_cell(0);
  if (!kind.empty()) {
    if (cell == hero) {
      _c.select_travel_destination();
      return;
    }
    if (_c.world_sim->travel_destination(0, kind) == cell) {
      direct_crossing(cell, kind);
      return;
    }
  }
  _c._travel_preview.reset();
  _c.inspected_enemy_pid = -1;
  if (_c.world_sim->is_revealed(cell)) {
    for (int64_t p = 1; p < static_cast<int64_t>(_c.world_sim->players.size()); ++p) {
      if (_c.world_sim->player_view(p).hero_alive() && _c.world_sim->get_hero_cell(p) == cell) {
        _c.inspected_enemy_pid = static_cast<int>(p);
        break;
      }
    }
  }
  _c._redraw();
  if (_c.pending_goal && cell == *_c.pending_goal && _c._route_preview_exists()) {
    execute_pending_route();
    return;
  }
  first_tap_preview(cell);
}


void WorldRouteController::first_tap_preview(Cell cell) {
  set_route_plan(cell, _c.world_sim->hero_route_plan(0, cell));
  if (_c._route_preview_exists() || cell == _c.world_sim->get_hero_cell(0)) {
    _c._sfx("ui_click");
    _c._status(analyze_route_preview(_c.preview_path, cell).summary);
    _c._redraw();
    return;
  }
  const size_t i = static_cast<size_t>(cell.r) * _c.world_sim->map_width + cell.c;
  QString text;
  if (!_c.world_sim->is_revealed(cell)) {
    text = tk("UI_MAP_UNREACHABLE");
  } else if (_c._terrain.is_water(i)) {
    const Cell crossing = find_nearest_water_crossing(cell);
    if (_c.world_sim->in_map(crossing)) {
      const RoutePlan plan = _c.world_sim->hero_route_plan(0, crossing);
      if (plan.reachable) {
        set_route_plan(crossing, plan);
        if (_c._route_preview_exists()) {
          _c._sfx("ui_click");
          _c._status(format_text(QStringLiteral("%s (%s · %s)"), {tk("UI_MAP_BLOCKED_WATER_GUIDE"),
                                                               format_route_cost(_c.preview_path),
                                                               format_eta_tag(_c.preview_path)}));
          _c._redraw();
          return;
        }
      }
    }
    text = tk("UI_MAP_BLOCKED_WATER");
  } else if (_c._terrain.tile_at(cell.c, cell.r) == WorldMapGen::TILE_OBSTACLE) {
    text = tk("UI_MAP_BLOCKED_MOUNTAIN");
  } else {
    text = tk("UI_MAP_BLOCKED_DISCONNECTED");
  }
  _c._sfx("ui_error");
  _c._status(text);
  _c._redraw();
}


void WorldRouteController::direct_crossing(Cell cell, const std::string& kind) {
  _c.preview_path.clear();
  _c.pending_goal.reset();
  const std::string reason = _c.world_sim->travel_link_block_reason(0, cell, kind);
  const bool portal = kind == "PORTAL";
  if (!reason.empty()) {
    _c._travel_preview.reset();
    _c._sfx("ui_error");
    _c._status(travel_block_message(kind, reason));
    _c._redraw();
    return;
  }
  if (_c._travel_preview && *_c._travel_preview == cell) {
    _c._travel_preview.reset();
    if (_c.world_sim->use_travel_link(0, cell, kind)) {
      _c._sfx("skill_maneuver");
      _c.center_on_hero();
      emit _c.map_updated();
      _c._status(tk(portal ? "UI_PORTAL_ARRIVED" : "UI_FERRY_ARRIVED"));
    } else {
      _c._sfx("ui_error");
      _c._status(travel_block_message(kind, _c.world_sim->travel_link_block_reason(0, cell, kind)));
    }
    _c._redraw();
    return;
  }
  _c._sfx("ui_click");
  _c._travel_preview = cell;
  const Cell hero = _c.world_sim->get_hero_cell(0);
  if (portal && _c.width() > 0 && _c.height() > 0) {
    const double span_x = std::abs(cell.c - hero.c) + 2.0;
    const double span_y = std::abs(cell.r - hero.r) + 2.0;
    const double fit = std::min(_c.width() / (span_x * 48.0), _c.height() / (span_y * 48.0));
    _c._camera.set_zoom(std::min(_c._camera.zoom(), std::max(WorldMapCanvas::MIN_ZOOM, fit)));
  }
  const QPointF mid((hero.c + cell.c) / 2.0 + 0.5, (hero.r + cell.r) / 2.0 + 0.5);
  _c._camera.set_offset(QPointF(_c.width() / 2.0, _c.height() / 2.0) - mid * _c._eff());
  _c._clamp_cam();
  _c._status(ui::tr_pointer_fmt(portal ? "UI_PORTAL_PREVIEW" : "UI_FERRY_PREVIEW", {WorldTurnSim::LINK_TRAVEL_COST}));
  _c._redraw(true);
}


void WorldRouteController::execute_pending_route() {
  // Nothing walks while the rivals take their turns.
  if (!_c._input_on) return;
  if (!_c.world_sim || !_c._has_players() || !_c.world_sim->has_living_hero(0) || !_c.pending_goal) return;
  const Cell goal = *_c.pending_goal;
  const bool via_link = _c._preview_via_link;
  const Cell entry = _c._preview_link_entry;
  const Cell exit = _c._preview_link_exit;
  const std::string kind = _c._preview_link_kind.toStdString();
  const std::vector<Cell> post = _c._preview_post_path;
  const Cell start = _c.world_sim->get_hero_cell(0);
  // Already on the link entry.
  if (via_link && _c.preview_path.empty() && start == entry) {
    const std::string reason = _c.world_sim->travel_link_block_reason(0, exit, kind);
    if (!reason.empty()) {
      if (reason != "NO_MP") _c.clear_route_preview();
      _c._sfx("ui_error");
      _c._status(travel_block_message(kind, reason));
      return;
    }
    if (!_c.world_sim->use_travel_link(0, exit, kind)) {
      _c.clear_route_preview();
      _c._sfx("ui_error");
      _c._status(travel_block_message(kind, _c.world_sim->travel_link_block_reason(0, exit, kind)));
      return;
    }
    _c._sfx("skill_maneuver");
    _c.center_on_hero();
    if (!post.empty()) {
      const MoveResult r = _c.world_sim->move_hero_along_path(0, post);
      finalize_after_move(exit, post, r, goal);
    } else {
      _c.clear_route_preview();
      emit _c.map_updated();
    }
    return;
  }
  // Nothing to walk.
  if (_c.preview_path.empty()) return;
  // The first step must be paid today.
  if (_c.world_sim->hero_mp(0) + EPS < _c.world_sim->hero_step_cost(0, _c.preview_path.front(), start)) {
    _c._sfx("ui_error");
    _c._status(tk("UI_NO_MP"));
    return;
  }
  const std::vector<Cell> path = _c.preview_path;
  const MoveResult r = _c.world_sim->move_hero_along_path(0, path);
  // A link on the way is crossed when the hero reaches it with the points for it.
  if (!move_interrupted(r) && via_link && _c.world_sim->get_hero_cell(0) == entry &&
      _c.world_sim->hero_mp(0) + EPS >= LINK_COST && _c.world_sim->use_travel_link(0, exit, kind)) {
    if (!post.empty()) {
      const MoveResult r2 = _c.world_sim->move_hero_along_path(0, post);
      finalize_after_move(exit, post, r2, goal);
      _c.center_on_hero();
    } else {
      _c.clear_route_preview();
      _c.center_on_hero();
      finish_hero_move(r);
    }
    return;
  }
  finalize_after_move(start, path, r, goal);
}


void WorldRouteController::finalize_after_move(Cell from, const std::vector<Cell>& walked, const MoveResult& result,
                                          Cell goal) {
  const Cell now = _c.world_sim->get_hero_cell(0);
  const bool interrupted = move_interrupted(result);
  if (interrupted || now == goal) {
    _c.clear_route_preview();
    const std::string kind = _c.world_sim->travel_link_type(0);
    if (!interrupted && now == goal && !kind.empty()) {
      const std::string reason = _c.world_sim->travel_link_block_reason(0, _c.world_sim->travel_destination(0, kind), kind);
      _c._status(reason.empty() ? ui::tr_fmt(kind == "PORTAL" ? "UI_PORTAL_READY_FMT" : "UI_FERRY_READY_FMT",
                                          {WorldTurnSim::LINK_TRAVEL_COST})
                             : travel_block_message(kind, reason));
    } else {
      _c._status(ui::tr_pointer("UI_WORLD_HINT"));
    }
  } else {
    // Stopped short: the rest of the route stays queued for another day.
    set_route_plan(goal, _c.world_sim->hero_route_plan(0, goal));
    if (_c.pending_goal) _c._status(analyze_route_preview(_c.preview_path, *_c.pending_goal).summary);
  }
  const Cell stop = _c.world_sim->in_map(result.stopped_at) ? result.stopped_at : now;
  const auto it = std::find(walked.begin(), walked.end(), stop);
  if (it == walked.end()) {
    finish_hero_move(result);
    return;
  }
  const std::vector<Cell> cells(walked.begin(), it + 1);
  start_hero_walk(from, cells, [this, result] { finish_hero_move(result); });
}


void WorldRouteController::start_hero_walk(Cell from, const std::vector<Cell>& cells, std::function<void()> done) {
  if (_c._walking) end_hero_walk();
  _c._walk_points.clear();
  _c._walk_points.push_back(QPointF(from.c + 0.5, from.r + 0.5));
  const double eff = _c._eff();
  for (size_t i = 0; i < cells.size(); ++i) {
    const Cell c = cells[i];
    if (i + 1 == cells.size() || _c.world_sim->map_objects.contains(c) || eff <= 0.0) {
      _c._walk_points.push_back(QPointF(c.c + 0.5, c.r + 0.5));
    } else {
      _c._walk_points.push_back(_c.road_visual_point(c));
    }
  }
  _c._walk_done = std::move(done);
  _c._walk_progress = 0.0;
  _c._walk_elapsed = 0.0;
  _c._walking = true;
  _c._sfx("move_step");
  _c._redraw();
}


void WorldRouteController::advance_hero_walk(double dt) {
  if (!_c._walking) return;
  const double segments = static_cast<double>(_c._walk_points.size()) - 1.0;
  const double duration = WorldMapCanvas::HERO_WALK_STEP_SEC * segments;
  _c._walk_elapsed += dt;
  if (duration <= 0.0 || _c._walk_elapsed >= duration - 1e-9) {
    _c._walk_progress = segments;
    end_hero_walk();
    return;
  }
  _c._walk_progress = segments * (_c._walk_elapsed / duration);
  _c._redraw();
}


void WorldRouteController::end_hero_walk() {
  _c._walk_progress = -1.0;
  _c._walk_points.clear();
  _c._walking = false;
  std::function<void()> done = std::move(_c._walk_done);
  _c._walk_done = nullptr;
  _c._redraw();
  if (done) done();
}


void WorldRouteController::skip_hero_walk() {
  if (_c._walking) end_hero_walk();
}


QPointF WorldRouteController::walk_tile_pos() const {
  if (_c._walk_points.empty()) return {};
  const int last = static_cast<int>(_c._walk_points.size()) - 1;
  const int i = std::clamp(static_cast<int>(std::floor(std::max(0.0, _c._walk_progress))), 0, last);
  if (i >= last) return _c._walk_points.back();
  const double f = _c._walk_progress - i;
  return _c._walk_points[static_cast<size_t>(i)] +
         (_c._walk_points[static_cast<size_t>(i) + 1] - _c._walk_points[static_cast<size_t>(i)]) * f;
}


void WorldRouteController::finish_hero_move(const MoveResult& r) {
  _c._redraw();
  emit _c.map_updated();
  if (!_c.world_sim || !_c._has_players() || !_c.world_sim->has_living_hero(0)) return;
  const MapObject* at = _c.world_sim->in_map(r.stopped_at) ? _c.world_sim->map_objects.at(r.stopped_at) : nullptr;
  const QString res_name = r.pickup_res_type ? tk(("RES_" + *r.pickup_res_type).c_str()) : QString();
  if (r.opened_town) {
    _c._sfx("move_step");
    emit _c.open_town_requested(at ? QString::fromStdString(at->faction_id.value_or("")) : QString(),
                             at ? static_cast<int>(at->hub_id.value_or(-1)) : -1);
  } else if (r.encounter_sanctum_pid >= 0) {
    _c._sfx("move_step");
    emit _c.enemy_hero_encounter_requested(static_cast<int>(r.encounter_sanctum_pid));
  } else if (r.encounter_hero_pid >= 0) {
    _c._sfx("move_step");
    emit _c.enemy_hero_encounter_requested(static_cast<int>(r.encounter_hero_pid));
  } else if (!r.chest_key.empty()) {
    _c._sfx("sfx_world_chest");
    emit _c.chest_requested(QString::fromStdString(r.chest_key));
  } else if (!r.encounter_key.empty()) {
    _c._sfx("move_step");
    emit _c.map_encounter_requested(QString::fromStdString(r.encounter_key));
  } else if (r.pickup_res_type && !r.pickup_res_type->empty()) {
    _c._sfx("sfx_world_pickup");
    _c._status(format_text(QStringLiteral("+%d %s"), {r.pickup_res_amt.value_or(0), res_name}));
  } else if (r.pickup_msg == "WATCHTOWER") {
    _c._sfx("sfx_world_scan");
    _c._status(tk("UI_WATCHTOWER_REVEALED"));
  } else if (r.pickup_msg == "WILD_BARRACKS") {
    _c._sfx("sfx_world_capture");
    _c._status(tk("UI_WILD_BARRACKS_CAPTURED"));
  } else if (r.pickup_msg == "COMPUTE_MILL") {
    _c._sfx("sfx_world_capture");
    _c._status(tk("UI_COMPUTE_MILL_CAPTURED"));
  } else if (!r.pickup_msg.empty()) {
    _c._sfx(at && at->type == "COMPUTE_MILL" ? "sfx_world_pickup" : "sfx_world_charge");
    _c._status(QString::fromStdString(r.pickup_msg));
  } else if (!r.captured_mine.empty()) {
    _c._sfx("sfx_world_capture");
    _c._status(ui::tr_fmt("UI_MAP_MINE_CAPTURED", {tk(("RES_" + r.captured_mine).c_str())}));
  } else {
    _c._sfx("move_step");
  }
}

}  // namespace qdr
