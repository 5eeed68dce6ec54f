// The campaign's outcome, re-read from the current state, and the score of its end.

#include <algorithm>

#include "sim/whole_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

// Works out the campaign's outcome from the player records and turns the current state into a
// bounded score. Both sides share campaign_result: the evaluation rewrites it whenever there are
// players, and the score reads its VICTORY prefix, so evaluate first. The order of checks decides
// ties: nobody alive is a draw, then a dead player 0 is a defeat, then a grail town of player 0
// wins CONQUEST, and last comes the sole survivor. With no players the old result stays as it was.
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

ojson CampaignScore::to_json() const {
  return ojson{{"score", score},         {"days_taken", days_taken},         {"difficulty", difficulty},
               {"faction_id", faction_id}, {"game_mode", game_mode},       {"player_count", player_count},
               {"curated_map_id", curated_map_id}, {"is_victory", is_victory}};
}

CampaignScore WorldTurnSim::compute_campaign_score(int64_t pid) const {
  using namespace whole_math;
  static const ojson EMPTY = ojson::object();
  // An unknown pid scores against an empty record: no towns and hero level 1.
  const ojson& p = valid_player(pid) ? players[static_cast<size_t>(pid)] : EMPTY;
  CampaignScore s;
  s.days_taken = std::max<int64_t>(2, game_day);
  s.difficulty = difficulty;
  s.faction_id = read_str(p, "faction_id");
  s.game_mode = game_mode;
  // The range 2 to 5 also keeps the index into OPPONENTS between 0 and 3.
  s.player_count = std::clamp<int64_t>(static_cast<int64_t>(players.size()), 2, 5);
  s.curated_map_id = curated_map_id;
  s.is_victory = campaign_result.rfind("VICTORY", 0) == 0;

  const int64_t par = map_size_preset == "STANDARD" ? 24 : map_size_preset == "EPIC" ? 55 : 38;
  // On STANDARD, day 10 gives 1600 + 14 * 45 = 2230, while day 60 gives 1600 - 36 * 45 = -20,
  // which is raised to 400.
  const int64_t speed = std::clamp<int64_t>(sat_add(1600, sat_mul(sat_sub(par, s.days_taken), 45)), 400, 3200);
  const ojson* towns_arr = read_arr(p, "town_ids");
  const int64_t town_count = towns_arr ? static_cast<int64_t>(towns_arr->size()) : 0;
  const int64_t towns = std::min<int64_t>(sat_mul(240, town_count), 1440);
  const int64_t hero = std::min<int64_t>(sat_mul(60, std::max<int64_t>(1, read_int(p, "hero_level", 1))), 900);
  const int64_t bonus = s.is_victory ? 300 : 0;
  const int64_t raw = speed + towns + hero + bonus;

  static constexpr double OPPONENTS[4] = {0.9, 1.0, 1.12, 1.25};
  const double opponents = OPPONENTS[s.player_count - 2];
  double diff_mult = 1.0;
  if (difficulty == "CASUAL") diff_mult = 0.75;
  if (difficulty == "HARD") diff_mult = 1.35;
  if (difficulty == "SINGULARITY") diff_mult = 1.75;
  // A raw 3310 with two players on HARD gives 3310 * 0.9 * 1.35, about 4022.
  s.score = std::clamp<int64_t>(round_i64(static_cast<double>(raw) * opponents * diff_mult), 100, 25000);
  return s;
}

std::string WorldTurnSim::_week_resource() const {
  const std::string event = week_event();
  if (event == "POWER") return "PWR";
  if (event == "DATA") return "DAT";
  return "";
}

}  // namespace qdr
