// The "battle_finish" record of a battle.

#include "ui/battle/battle_record.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

void BattleRecord::begin(const std::string& mode) {
  // The tier and the draft picks are wiped here, so they have to be filled in after this call, not
  // before it.
  mode_tag = mode;
  ai_tier.clear();
  draft_meta = ojson::object();
  started_unix = Clock::current().unix_seconds();
  used_auto = false;
}

ojson BattleRecord::finish_params(const HexCombatSim& battle, int player_side, const WorldTurnSim* world,
                                  const std::string& fallback_mode, int winner_side, bool won,
                                  const QString& reason) const {
  const int p0 = player_side;
  // The p0 and p1 fields mean the player and the opponent, not battle sides 0 and 1. `player_side`
  // must be 0 or 1, as both values index the battle's arrays.
  const int p1 = 1 - p0;
  std::string mode = mode_tag;
  if (mode.empty()) mode = fallback_mode;
  const bool retreated = battle.retreated_side == p0;
  std::string why = reason.toStdString();
  // A given reason wins, then the player's own retreat, then a draw for a winner side other than 0
  // or 1. An enemy retreat that leaves a winner therefore reads NORMAL.
  if (why.empty()) why = retreated ? "RETREAT" : (winner_side != 0 && winner_side != 1) ? "DRAW" : "NORMAL";
  int64_t duration = 0;
  // Without a start time the duration stays 0. The clamp turns a clock set back during the battle
  // into 0 and caps a battle left open for days at 86400 s, one day.
  if (started_unix > 0)
    duration = std::clamp<int64_t>(Clock::current().unix_seconds() - started_unix, 0, 86400);
  const auto& h = battle.heroes;
  ojson t = ojson::object();
  t["mode"] = mode;
  t["ai_tier"] = ai_tier;
  t["difficulty"] = world ? world->difficulty : std::string();
  // A curated map id goes before the template name; outside a campaign the field is present but
  // empty.
  t["map_id"] = world ? (!world->curated_map_id.empty() ? world->curated_map_id : world->map_template) : std::string();
  t["day"] = world ? world->game_day : int64_t{0};
  t["seed"] = battle.match_seed;
  t["fa"] = h[static_cast<size_t>(p0)].faction_id;
  t["fb"] = h[static_cast<size_t>(p1)].faction_id;
  t["ha"] = h[static_cast<size_t>(p0)].id;
  t["hb"] = h[static_cast<size_t>(p1)].id;
  t["won"] = won ? 1 : 0;
  t["retreated"] = retreated ? 1 : 0;
  t["used_auto"] = used_auto ? 1 : 0;
  t["reason"] = why;
  t["rounds"] = battle.round_num;
  t["duration_sec"] = duration;
  t["casts_p0"] = battle.telemetry_casts[static_cast<size_t>(p0)];
  t["casts_p1"] = battle.telemetry_casts[static_cast<size_t>(p1)];
  t["ults_p0"] = battle.telemetry_ults[static_cast<size_t>(p0)];
  t["ults_p1"] = battle.telemetry_ults[static_cast<size_t>(p1)];
  t["waits_p0"] = battle.telemetry_waits[static_cast<size_t>(p0)];
  t["p0_survive_pct"] = battle.get_surviving_power_pct(p0);
  t["p1_survive_pct"] = battle.get_surviving_power_pct(p1);
  t["p0_power"] = static_cast<int64_t>(std::llround(battle.initial_power[static_cast<size_t>(p0)]));
  t["p1_power"] = static_cast<int64_t>(std::llround(battle.initial_power[static_cast<size_t>(p1)]));
  t["draft_skill"] = read_str(draft_meta, "skill");
  t["draft_relic"] = read_str(draft_meta, "relic");
  t["draft_packs"] = read_str(draft_meta, "packs");
  // Unlike the fields above, this key is left out altogether when there is no campaign id.
  if (world && !world->campaign_id.empty()) t["campaign_id"] = world->campaign_id;
  return t;
}

}  // namespace qdr
