// The campaign's outcome, re-read from the current state.

#include "sim/campaign/world_turn_sim.h"

namespace qdr {

void WorldTurnSim::_evaluate_campaign_result() {
  if (players.empty()) return;
  bool any_alive = false;
  for (const auto& p : players) any_alive = any_alive || read_bool(p, "alive", true);
  if (!any_alive) {
    campaign_result = "DRAW";
    return;
  }
  if (!read_bool(players[0], "alive", true)) {
    campaign_result = "DEFEAT";
    return;
  }
  if (game_mode == "CONQUEST") {
    if (const ojson* towns = read_arr(players[0], "town_ids")) {
      for (const auto& t : *towns) {
        auto h = to_opt_int(t);
        if (!h) continue;
        ojson* state = get_town_state(0, *h);
        if (state && read_bool(*state, "grail_built", false)) {
          campaign_result = "VICTORY_GRAIL";
          return;
        }
      }
    }
  }
  if (players.size() > 1 && _living_player_count() == 1) {
    campaign_result = game_mode == "BLACK_BOX" ? "VICTORY_LAST_STANDING" : "VICTORY_ELIMINATION";
    return;
  }
  campaign_result = "ONGOING";
}

}  // namespace qdr
