// The canvas's face of the routes: direct selections, the confirm, the queued route, the tutorial's
// targets and what the preview tells (the work is the route controller's).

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
// Added to the movement points before they are compared with a cost, so a tiny rounding loss does
// not refuse a step the hero can just afford.
constexpr double EPS = WorldTurnSim::MP_EPS;
constexpr double LINK_COST = static_cast<double>(WorldTurnSim::LINK_TRAVEL_COST);

}  // namespace

void WorldMapCanvas::_sfx(const char* kind) const { CyberTheme::play_sfx(this, QString::fromLatin1(kind)); }

// ---- taps ----

void WorldMapCanvas::select_tile_direct(Cell cell) { _routes.handle_tile_tap(cell); }

// Goes straight to the crossing without a preview. An empty kind means there is no link to take,
// and a destination outside the map is dropped too.
void WorldMapCanvas::select_travel_destination() {
  if (!world_sim || !_has_players() || !_input_on) return;
  const std::string kind = world_sim->travel_link_type(0);
  if (kind.empty()) return;
  const Cell dest = world_sim->travel_destination(0, kind);
  if (!world_sim->in_map(dest)) return;
  _routes.direct_crossing(dest, kind);
}

void WorldMapCanvas::confirm_route_preview() {
  if (!world_sim || !_has_players() || !_input_on) return;
  // A previewed crossing comes first, but only if the link still leads to the previewed cell. A
  // stale one falls through to the ordinary route preview below.
  if (_travel_preview) {
    const std::string kind = world_sim->travel_link_type(0);
    if (!kind.empty() && world_sim->travel_destination(0, kind) == *_travel_preview) {
      _routes.direct_crossing(*_travel_preview, kind);
      return;
    }
  }
  if (_route_preview_exists()) _routes.execute_pending_route();
}

// Returns screen coordinates, not canvas ones. Step 0 gives the goal, or the hero's tile without
// one; step 1 gives up to two tiles, the nearest ferry and the nearest portal; other steps give an
// empty list.
QList<QRect> WorldMapCanvas::tutorial_targets(int step) const {
  QList<QRect> out;
  if (!world_sim || !_has_players()) return out;
  const double eff = _eff();
  auto cell_rect = [&](Cell c) {
    return QRectF(_camera.offset() + QPointF(c.c * eff, c.r * eff), QSizeF(eff, eff)).toAlignedRect();
  };
  // The tile needs four pixels of canvas to spare on every side, so one cut by the edge or
  // touching it is not offered.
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
        // Squared distance is enough for comparing: 3 across and 4 down gives 25. On a tie the
        // object met first stays.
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

bool WorldMapCanvas::has_queued_route() {
  // Tells whether the route can go on right now. It is not a pure query: a goal the hero already
  // stands on clears the preview.
  if (!world_sim || !_has_players() || !world_sim->has_living_hero(0) || !pending_goal) return false;
  // An empty path is valid only when the route begins with a link crossing.
  if (preview_path.empty() && !_preview_via_link) return false;
  const Cell hero = world_sim->get_hero_cell(0);
  if (*pending_goal == hero) {
    clear_route_preview();
    return false;
  }
  const double mp = world_sim->hero_mp(0);
  if (_preview_via_link && preview_path.empty()) return mp + EPS >= LINK_COST;
  // Only the first step has to be affordable, not the whole route.
  return mp + EPS >= world_sim->hero_step_cost(0, preview_path.front(), hero);
}

void WorldMapCanvas::continue_queued_route() {
  // The input check belongs here because has_queued_route does not make it.
  if (_input_on && has_queued_route()) _routes.execute_pending_route();
}

// ---- the walk ----

// ---- what the move ran into ----

// ---- what the preview tells ----

std::optional<WorldMapCanvas::RouteCard> WorldMapCanvas::route_card(const QString& message) const {
  if (!_route_preview_exists()) return std::nullopt;
  RouteCard a = _routes.analyze_route_preview(preview_path, *pending_goal);
  // The card is only for the message that sums up the current preview. Any other text gets none.
  if (message != a.summary) return std::nullopt;
  // An untitled analysis that ends in the confirm prompt is replaced by a card holding just the
  // travel time tag and the cost.
  if (!a.title && message.endsWith(ui::tr_pointer("UI_MAP_CONFIRM"))) {
    RouteCard plain;
    plain.title = _routes.format_eta_tag(preview_path);
    plain.cost_label = _routes.format_route_cost(preview_path);
    return plain;
  }
  return a;
}

QString WorldMapCanvas::get_route_action() const {
  if (!world_sim || !_has_players() || !world_sim->has_living_hero(0)) return {};
  if (_travel_preview) {
    const std::string kind = world_sim->travel_link_type(0);
    if (!kind.empty() && world_sim->travel_destination(0, kind) == *_travel_preview)
      return tk(kind == "FERRY" ? "UI_FERRY_DOCK" : "UI_PORTAL_GATE");
  }
  if (!_route_preview_exists()) return {};
  // No steps before or after the link: the action is the crossing itself and takes the link's
  // name. With steps on either side the analysis below decides.
  if (_preview_via_link && preview_path.empty() && _preview_post_path.empty())
    return tk(_preview_link_kind == "FERRY" ? "UI_FERRY_DOCK" : "UI_PORTAL_GATE");
  const RouteCard a = _routes.analyze_route_preview(preview_path, *pending_goal);
  return a.action.isEmpty() ? tk("UI_MAP_MOVE_ACTION") : a.action;
}

}  // namespace qdr
