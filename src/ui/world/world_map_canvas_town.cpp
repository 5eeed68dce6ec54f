// The player's own towns on the map: a tap either opens the town or plans the march to it, and
// after a touch selection a small panel beside the town offers to enter or to march.

#include <QHBoxLayout>
#include <QPushButton>

#include <algorithm>
#include <functional>

#include "platform/thermal_guard.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/box_panel.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/pointer_pass.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {

namespace {
constexpr double EPS = WorldTurnSim::MP_EPS;
}  // namespace

MapObject WorldMapCanvas::get_selected_own_town() const {
  if (!world_sim || !_has_players() || !pending_goal) return {};
  const MapObject* town = _town.own_town_at(*pending_goal);
  return town ? *town : MapObject{};
}

void WorldMapCanvas::manage_selected_town() {
  if (!_input_on || !world_sim || !_has_players() || !pending_goal) return;
  if (const MapObject* town = _town.own_town_at(*pending_goal)) _town.open(*town);
}

bool WorldMapCanvas::uses_touch_town_actions() const {
  return _touch_town_route && world_sim && _has_players() && world_sim->has_living_hero(0) && pending_goal &&
         _town.own_town_at(*pending_goal);
}

QString WorldMapCanvas::get_town_march_action() {
  if (!world_sim || !pending_goal || !_town.own_town_at(*pending_goal) || !has_queued_route()) return {};
  const QString action = get_route_action();
  if (action == ui::tr_key("UI_MAP_ENTER_TOWN") || action == ui::tr_key("UI_MAP_MOVE_ACTION"))
    return ui::tr_key("UI_MAP_MARCH_TOWN_BTN");
  return action;
}

void WorldMapCanvas::refresh_town_actions() {
  if (!_town_actions) return;
  _town_march->setText(get_town_march_action());
  _town.layout();
}

}  // namespace qdr
