// The rivals' hidden battles: a real battle played by the battle AI for both sides, seeded from the
// campaign, with turn limits, a daily ration of forecasts and a small cache of finished forecasts.

#include <cstdio>

#include "data/digest.h"
#include "data/error_log.h"
#include "sim/battle/battle_ai.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/ai_turn_timers.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

namespace {

// Keeps only the unit id and the count of each stack; other stack fields, such as the growth
// carry, do not reach the result.
ojson stacks_json(const std::vector<ArmyStack>& army) {
  ojson a = ojson::array();
  for (const auto& s : army) a.push_back(ojson{{"unit_id", s.unit_id}, {"count", s.count}});
  return a;
}

// Gives the obstacles a JSON form, so that they can be part of a battle's signature.
ojson cells_json(const std::vector<Cell>& cells) {
  ojson a = ojson::array();
  for (Cell c : cells) a.push_back(cell_to_json(c));
  return a;
}

// Treats null or any other non-array value as an army without stacks, so callers need to test only
// for emptiness.
ojson army_or_empty(const ojson& army) { return army.is_array() ? army : ojson::array(); }

// Answer for an encounter where one side has no army and no battle is played. It has no
// "finished", "dead_units" or "seed" entry, so readers must supply defaults for these.
ojson short_result(bool won, const ojson& atk, const ojson& def) {
  return ojson{{"won", won}, {"atk_surviving", army_or_empty(atk)}, {"def_surviving", army_or_empty(def)}};
}

// Battle experience of a real, finished hidden battle: the attacker when it won, else the defending rival
// (`defender_pid` -1 when the defender earns none).
void award_hidden_battle_xp(WorldTurnSim& sim, const ojson& res, int64_t attacker_pid, int64_t defender_pid) {
  // An empty result means that a forecast was refused, and an unfinished battle has no winner to
  // reward.
  if (res.empty() || !read_bool(res, "finished", true)) return;
  const int64_t winner = read_int(res, "winner_side", -1);
  const ojson* dead = read_arr(res, "dead_units");
  // The lists are indexed by side, 0 for the attacker and 1 for the defender. The winner is paid
  // for the other side's dead, so an attacking winner reads list 1.
  if (!dead || dead->size() != 2) return;
  if (winner == 0) {
    sim._ai_award_battle_xp(attacker_pid, (*dead)[1]);
  } else if (winner == 1 && defender_pid > 0) {
    sim._ai_award_battle_xp(defender_pid, (*dead)[0]);
  }
}

}  // namespace

// With a key the seed depends on campaign, player and key, so the same target gives the same seed
// on every day. Without one the day is mixed in: world seed 1000, player 2, day 5 gives 1000 + 14
// + 155 = 1169. The sum is unsigned, so overflow wraps in a defined way, and the mask keeps the
// result within 31 bits and non-negative.
int64_t WorldTurnSim::_ai_battle_seed(int64_t pid, const std::string& key) const {
  uint64_t s = static_cast<uint64_t>(world_seed) + 7u * static_cast<uint64_t>(pid);
  if (!key.empty()) {
    s += static_cast<uint64_t>(fnv1a32(key));
  } else {
    s += 31u * static_cast<uint64_t>(game_day);
  }
  return static_cast<int64_t>(s & 0x7FFFFFFFu);
}

std::string WorldTurnSim::_ai_battle_cache_key(int64_t pid, const ojson& signature, int64_t seed) const {
  // The seed is part of the key: a battle between heroes changes its seed with the day while its
  // signature stays the same, and must not be answered by another day's forecast.
  std::string key = std::to_string(world_seed);
  // The separators keep neighbouring numbers apart: seed 1 with player 23 must not read the same
  // as seed 12 with player 3.
  key += ':';
  key += std::to_string(pid);
  key += ':';
  key += std::to_string(seed);
  key += ':';
  // The signature goes in as full text rather than as a hash, so two different signatures cannot
  // share an entry by collision.
  key += dump_json(signature);
  return key;
}

// Looks in the cache, then charges the forecast ration, then plays the battle with BattleAI moving
// both sides. An empty object means that the attacker's forecasts for the day are used up, which
// differs from a lost battle. A real battle may also be answered from the cache, and then ends
// exactly as its forecast did.
ojson WorldTurnSim::_ai_simulate_encounter(int64_t attacker_pid, const ojson& signature, int64_t seed,
                                           const ojson& atk_hero, const ojson& atk_army, const ojson& def_hero,
                                           const ojson& def_army, const std::vector<Cell>& obstacles,
                                           int64_t fort_lv, bool sanctum, bool forecast) {
  const AiTimerScope timer(forecast ? AiTimerKind::FORECAST : AiTimerKind::BATTLE);
  const std::string cache_key = _ai_battle_cache_key(attacker_pid, signature, seed);
  if (auto it = _ai_battle_forecasts.find(cache_key); it != _ai_battle_forecasts.end()) {
    // A copy is marked, so the stored entry keeps its "cached" value of false.
    ojson hit = it.value();
    hit["cached"] = true;
    return hit;
  }
  // The ration is charged after the cache lookup, so a repeated forecast costs nothing. Counts are
  // kept per attacker and are dropped at the first uncached forecast of a new day. A forecast that
  // later runs into its turn limit has still used up one.
  if (forecast) {
    if (_ai_preview_day != game_day) {
      _ai_preview_day = game_day;
      _ai_preview_counts = ojson::object();
    }
    const std::string who = std::to_string(attacker_pid);
    const int64_t used = read_int(_ai_preview_counts, who, 0);
    if (used >= AI_PREVIEWS_PER_TURN) return ojson::object();
    _ai_preview_counts[who] = used + 1;
  }

  // These values describe a battle that was not fought. Without game data they are returned
  // unchanged, and "finished" being false keeps anyone from earning experience.
  ojson res{{"won", false},
            {"finished", false},
            {"winner_side", -1},
            {"dead_units", ojson::array({ojson::array(), ojson::array()})},
            {"atk_surviving", ojson::array()},
            {"def_surviving", ojson::array()},
            {"def_slots", ojson::object()},
            {"seed", seed},
            {"turns", 0},
            {"cached", false}};
  if (!data) {
    log_error("hidden battle without game data: not fought");
    return res;
  }

  HexCombatSim b;
  b.setup_battle(*data, seed, atk_hero, army_or_empty(atk_army), def_hero, army_or_empty(def_army), obstacles,
                 tide_active_days_left > 0, false, true);
  // A fort level above zero is what makes this a siege: it adds the castle defences, selects the
  // siege turn limit and fills "def_slots" below. Defences are added before the tactics phase is
  // closed and the first turn is taken.
  if (fort_lv > 0) b.add_castle_defenses(fort_lv, false);
  if (sanctum) b.add_sanctum_defenses(1);
  b.finish_tactics_phase();

  int64_t limit = fort_lv > 0 ? AI_SIEGE_TURN_LIMIT : AI_BATTLE_TURN_LIMIT;
  // A forecast can only shorten the limit, never extend it.
  if (forecast) limit = std::min(limit, AI_FORECAST_TURN_LIMIT);
  int64_t turns = 0;
  while (!b.finished && turns < limit) {
    BattleAI::take_turn(b);
    ++turns;
  }

  // A battle stopped by the limit has winner -1 and counts as not won, however far ahead the
  // attacker is. The dead and the survivors are still reported as they stood at that moment.
  res["finished"] = b.finished;
  res["winner_side"] = b.finished ? b.winner_side : -1;
  res["won"] = b.finished && b.winner_side == 0;
  ojson dead = ojson::array();
  for (int side = 0; side < 2; ++side) {
    ojson list = ojson::array();
    for (const auto& d : b.dead_units_log[static_cast<size_t>(side)]) list.push_back(dead_unit_to_json(d));
    dead.push_back(std::move(list));
  }
  res["dead_units"] = std::move(dead);
  res["atk_surviving"] = stacks_json(b.get_surviving_army(0));
  res["def_surviving"] = stacks_json(b.get_surviving_army(1));
  if (fort_lv > 0) {
    ojson slots = ojson::object();
    for (const auto& s : b.stacks) {
      // Keyed by slot, so the losses can be matched to garrison positions. Clones are left out.
      if (s.side == 1 && s.alive && s.count > 0 && !s.is_clone) slots[std::to_string(s.slot)] = s.count;
    }
    res["def_slots"] = std::move(slots);
  }
  res["turns"] = turns;

  // An unfinished forecast is not stored, because the same key would then answer a real battle
  // that may be allowed more turns. Results of real battles are not stored either.
  if (forecast && b.finished) {
    if (_ai_battle_forecasts.size() >= AI_FORECAST_CACHE_SIZE) {
      _ai_battle_forecasts.erase(_ai_battle_forecasts.begin());
    }
    _ai_battle_forecasts[cache_key] = res;
  }
  return res;
}

// Builds both sides for a fight over a map object or against another player's hero, then hands
// them to _ai_simulate_encounter(). A valid defender_pid makes the defender a player, whose own
// hero army is used and guard_army ignored.
ojson WorldTurnSim::_run_ai_sanctum_combat(int64_t attacker_pid, int64_t defender_pid, const ojson& guard_army,
                                           bool sanctum_barrier, bool forecast, const std::string& object_key,
                                           const ojson& forecast_army) {
  const ojson atk_hero = get_campaign_battle_hero(attacker_pid);
  ojson atk_army = ojson::array();
  // A supplied army replaces the hero's own only in a forecast; a real battle is always fought
  // with the army in the player's record.
  if (forecast && forecast_army.is_array() && !forecast_army.empty()) {
    atk_army = forecast_army;
  } else if (const ojson* p = player(attacker_pid); p && p->contains("hero_army")) {
    atk_army = army_or_empty((*p)["hero_army"]);
  }
  const bool defender_is_player = valid_player(defender_pid);
  ojson def_army = ojson::array();
  if (defender_is_player) {
    const ojson& dp = players[static_cast<size_t>(defender_pid)];
    if (dp.contains("hero_army")) def_army = army_or_empty(dp["hero_army"]);
  } else {
    def_army = army_or_empty(guard_army);
  }
  // The attacker is tested first, so when both armies are empty the attacker does not win. These
  // early answers use no ration and award no experience.
  if (atk_army.empty()) return short_result(false, ojson::array(), def_army);
  if (def_army.empty()) return short_result(true, atk_army, ojson::array());

  ojson def_hero = defender_is_player
                       ? get_campaign_battle_hero(defender_pid)
                       : ojson{{"id", "H_SANCTUM"},
                               {"faction_id", "NEUTRAL"},
                               {"stats", ojson{{"atk", 3}, {"def", 3}, {"sp", 2}, {"knw", 2}}}};
  const MapObject* obj = object_key.empty() ? nullptr : map_objects.find(object_key);
  // Against a neutral defender the barrier also needs an object of type SANCTUM; against a player
  // the caller's flag is enough.
  const bool barrier = sanctum_barrier && (defender_is_player || (obj && obj->type == "SANCTUM"));
  const int64_t seed = _ai_battle_seed(attacker_pid, object_key);
  std::vector<Cell> obstacles;
  if (obj) {
    int64_t biome = -1;
    if (obj->pos) {
      // Cells are stored row by row: with a map width of 40, row 2 and column 5 give index 85.
      // Biome -1 stays when the object has no position or the index falls outside the list.
      const int64_t idx = static_cast<int64_t>(obj->pos->r) * map_width + obj->pos->c;
      if (obj->pos->c >= 0 && obj->pos->r >= 0 && idx >= 0 && idx < static_cast<int64_t>(map_biomes.size())) {
        biome = map_biomes[static_cast<size_t>(idx)];
      }
    }
    // Obstacles come from the battle seed, so a forecast and the real battle for the same object
    // use the same field. Without an object the field has none.
    obstacles = HexCombatSim::generate_field_obstacles(seed, biome, obj->type == "GATE_GUARD");
    if (!defender_is_player) {
      def_hero = obj->type == "SANCTUM"
                     ? sovereign_hero()
                     : battle_force(obj->name_key.value_or("UI_MAP_ROUTE_GUARD"), "NEUTRAL", def_army);
    }
  }
  // Whatever can change the outcome must be listed here; otherwise a cached forecast could answer
  // for a different battle. The battle seed is added by the cache key itself.
  const ojson signature = ojson::array(
      {object_key, atk_army, def_army, atk_hero, def_hero, barrier, tide_active_days_left > 0, cells_json(obstacles)});
  ojson res = _ai_simulate_encounter(attacker_pid, signature, seed, atk_hero, atk_army, def_hero, def_army, obstacles,
                                     0, barrier, forecast);
  if (!forecast) award_hidden_battle_xp(*this, res, attacker_pid, defender_is_player ? defender_pid : -1);
  return res;
}

// Siege counterpart of _run_ai_sanctum_combat(): the defenders come from the garrison in info, no
// field obstacles are passed, and the result carries "def_slots".
ojson WorldTurnSim::_run_ai_siege_combat(int64_t attacker_pid, int64_t hub_id, const CastleDefenseInfo& info,
                                         bool forecast) {
  const ojson atk_hero = get_campaign_battle_hero(attacker_pid);
  ojson atk_army = ojson::array();
  if (const ojson* p = player(attacker_pid); p && p->contains("hero_army")) atk_army = army_or_empty((*p)["hero_army"]);
  const ojson def_army = army_or_empty(info.garrison);
  const bool owned = valid_player(info.owner_id);
  ojson def_hero;
  // The owner's hero defends only when present. Otherwise battle_force() supplies a leader from
  // the garrison, under the owner's faction or as NEUTRAL.
  if (owned && info.hero_present) {
    def_hero = get_campaign_battle_hero(info.owner_id);
  } else {
    const std::string faction = owned ? read_str(players[static_cast<size_t>(info.owner_id)], "faction_id") : "NEUTRAL";
    def_hero = battle_force("UI_TOWN_GARRISON", faction, def_army, owned);
  }
  const std::string key = "CASTLE:" + std::to_string(hub_id);
  // Raised to at least 1, since the simulation takes level 0 for a field battle and would leave
  // out the castle defences.
  const int64_t fort_lv = std::max<int64_t>(1, info.fort_lv);
  const int64_t seed = _ai_battle_seed(attacker_pid, key);
  const ojson signature =
      ojson::array({key, atk_army, def_army, atk_hero, def_hero, fort_lv, tide_active_days_left > 0});
  ojson res = _ai_simulate_encounter(attacker_pid, signature, seed, atk_hero, atk_army, def_hero, def_army, {},
                                     fort_lv, false, forecast);
  // An absent hero earns nothing from a successful defence, hence the -1.
  if (!forecast) award_hidden_battle_xp(*this, res, attacker_pid, info.hero_present ? info.owner_id : -1);
  return res;
}

// Two kinds of battle can be waiting: an assault record with content, or a sanctum challenge,
// where a pid of 0 or less means none.
bool WorldTurnSim::has_pending_ai_battle() const {
  return (pending_ai_assault.is_object() && !pending_ai_assault.empty()) || pending_ai_sanctum_challenge_pid > 0;
}

// Returns {-1, -1} when the hub is unknown, has no position or has one that cannot be read.
Cell WorldTurnSim::_hub_cell(int64_t hub_id) const {
  const ojson* h = hub(hub_id);
  if (!h || !h->is_object()) return Cell{-1, -1};
  Cell c{-1, -1};
  if (h->contains("pos") && read_cell((*h)["pos"], c)) return c;
  return Cell{-1, -1};
}

// Scans the map objects and returns the key of the first castle tied to this hub, or an empty
// string.
std::string WorldTurnSim::_ai_castle_key(int64_t hub_id) const {
  for (const auto& e : map_objects) {
    if (e.obj.type == "CASTLE" && e.obj.hub_id.value_or(-1) == hub_id) return e.key;
  }
  return "";
}

// Player 0 and fallen players get nothing here; a record without "alive" counts as living.
// Level-ups are spent right after the grant, so none waits for a choice by hand.
void WorldTurnSim::_ai_award_battle_xp(int64_t pid, const ojson& defeated) {
  const ojson* p = player(pid);
  if (pid <= 0 || !p || !read_bool(*p, "alive", true)) return;
  grant_hero_xp(pid, battle_victory_xp(pid, defeated));
  _ai_spend_level_ups(pid);
}

}  // namespace qdr
