// What happens when a rival's hero reaches what it came to fight: another hero, a town or the sanctum.
// Battles between rivals and against neutral towns are fought at once as hidden battles; an attack on
// the human waits for the player's own battle unless nobody defends interactively.

#include "sim/campaign/world_turn_sim.h"

namespace qdr {

namespace {

// A missing list gives an empty army, so callers can store the result directly.
ojson army_of(const ojson& res, const char* key) {
  const ojson* a = read_arr(res, key);
  return a ? *a : ojson::array();
}

// Turns the text keys of def_slots into slot numbers: "12" becomes 1 * 10 + 2 = 12, while "3a" or
// an empty key is skipped. Keys have at most 9 digits, so the number cannot overflow.
SlotSurvivors slots_of(const ojson& res) {
  SlotSurvivors out;
  const ojson* slots = read_obj(res, "def_slots");
  if (!slots) return out;
  for (const auto& [k, v] : slots->items()) {
    int64_t slot = 0;
    bool ok = !k.empty() && k.size() < 10;
    for (char ch : k) {
      if (ch < '0' || ch > '9') {
        ok = false;
        break;
      }
      slot = slot * 10 + (ch - '0');
    }
    if (ok) out[slot] = to_int64(v, 0);
  }
  return out;
}

// A battle that ran out of turns without a winner changes nothing.
bool finished(const ojson& res) { return !res.empty() && read_bool(res, "finished", true); }

}  // namespace

// Serves rivals and the human alike. The army is lost with the hero.
void WorldTurnSim::_ai_kill_hero(int64_t pid) {
  ojson* p = player(pid);
  if (!p) return;
  (*p)["hero_army"] = ojson::array();
  (*p)["hero_alive"] = false;
  (*p)["hero_died_day"] = game_day;
  const ojson* towns = read_arr(*p, "town_ids");
  // A player who still holds a town stays in the game without a hero; without one, this death is
  // the end.
  if (!towns || towns->empty()) (*p)["alive"] = false;
}

void WorldTurnSim::_ai_engage_hero(int64_t pid, int64_t target_pid) {
  if (!valid_player(pid) || !valid_player(target_pid) || pid == target_pid) return;
  // The human's battle is only noted here. step_next_ai_turn stops while it waits and
  // finalize_day_turn holds the day, unless it is resolved at once below.
  if (target_pid == 0) {
    pending_ai_assault = ojson{{"pid", pid}, {"kind", "HERO"}, {"hub_id", -1}};
    if (!interactive_defense) auto_resolve_ai_assault();
    return;
  }
  const ojson res = _run_ai_sanctum_combat(pid, target_pid, ojson::array(), false);
  if (!finished(res)) return;
  // The winner keeps its surviving units and moves onto the loser's cell.
  if (read_bool(res, "won", false)) {
    const Cell target_cell = get_hero_cell(target_pid);
    players[static_cast<size_t>(pid)]["hero_army"] = army_of(res, "atk_surviving");
    players[static_cast<size_t>(pid)]["hero_pos"] = cell_to_json(target_cell);
    _ai_kill_hero(target_pid);
  } else {
    // The defender stays where it is with what is left of its army, and the attacker's hero dies.
    players[static_cast<size_t>(target_pid)]["hero_army"] = army_of(res, "def_surviving");
    _ai_kill_hero(pid);
  }
}

void WorldTurnSim::_ai_assault_castle(int64_t pid, const std::string& castle_key) {
  const MapObject* castle = map_objects.find(castle_key);
  if (!valid_player(pid) || !castle || castle->type != "CASTLE") return;
  const int64_t hub_id = castle->hub_id.value_or(-1);
  // The owner and garrison are taken before anything changes; the code below still needs the
  // former owner after the castle has been handed over.
  const CastleDefenseInfo info = get_castle_defense_info(hub_id);
  if (info.owner_id == pid) return;
  // An empty town falls without a battle. The alert is raised when the human was the owner.
  if (info.garrison.empty()) {
    resolve_map_object_victory(pid, castle_key);
    if (info.owner_id == 0) {
      ai_alerts.push_back(ojson{{"day", game_day}, {"kind", "TOWN_LOST"}, {"pid", pid}, {"hub_id", hub_id}});
    }
    _evaluate_campaign_result();
    return;
  }
  if (info.owner_id == 0) {
    pending_ai_assault = ojson{{"pid", pid}, {"kind", "CASTLE"}, {"hub_id", hub_id}};
    if (!interactive_defense) auto_resolve_ai_assault();
    return;
  }
  const ojson res = _run_ai_siege_combat(pid, hub_id, info);
  if (!finished(res)) return;
  const bool won = read_bool(res, "won", false);
  // The defenders' losses are settled first, while the info still describes the castle; the
  // capture below comes after that.
  resolve_castle_defense(hub_id, info, slots_of(res), won);
  if (won) {
    // The surviving army is stored before the victory is resolved, so that step sees the
    // attacker's real strength.
    players[static_cast<size_t>(pid)]["hero_army"] = army_of(res, "atk_surviving");
    resolve_map_object_victory(pid, castle_key);
  } else {
    _ai_kill_hero(pid);
  }
  _evaluate_campaign_result();
}

// Fights the waiting assault as a hidden battle. Each way out with an assault pending either
// clears it or passes it to resolve_ai_assault.
void WorldTurnSim::auto_resolve_ai_assault() {
  if (!pending_ai_assault.is_object() || pending_ai_assault.empty()) return;
  const int64_t pid = read_int(pending_ai_assault, "pid", -1);
  // An assault without a valid rival behind it is dropped, since it would otherwise keep the day
  // held.
  if (pid <= 0 || !valid_player(pid)) {
    pending_ai_assault = ojson::object();
    return;
  }
  if (read_str(pending_ai_assault, "kind") == "CASTLE") {
    const int64_t hub_id = read_int(pending_ai_assault, "hub_id", -1);
    const CastleDefenseInfo info = get_castle_defense_info(hub_id);
    const ojson res = _run_ai_siege_combat(pid, hub_id, info);
    // A battle without a decision changes neither side, but the assault must still be cleared so
    // the day can go on.
    if (!finished(res)) {
      pending_ai_assault = ojson::object();
      return;
    }
    const bool won = read_bool(res, "won", false);
    resolve_castle_defense(hub_id, info, slots_of(res), won);
    // The flag is from the defender's side, hence the negation: true means that the attack was
    // beaten off.
    resolve_ai_assault(!won, army_of(res, "atk_surviving"));
    return;
  }
  const ojson res = _run_ai_sanctum_combat(pid, 0, ojson::array(), false);
  if (!finished(res)) {
    pending_ai_assault = ojson::object();
    return;
  }
  const bool won = read_bool(res, "won", false);
  if (won) {
    _ai_kill_hero(0);
  } else {
    // The human's hero survives with the remaining units; the attacker's side is left to the call
    // below.
    players[0]["hero_army"] = army_of(res, "def_surviving");
  }
  resolve_ai_assault(!won, army_of(res, "atk_surviving"));
}

void WorldTurnSim::_auto_resolve_sanctum_challenge() {
  const int64_t rival = pending_ai_sanctum_challenge_pid;
  // Cleared before the fight, so the day is not held whatever the battle brings, even if it ends
  // undecided.
  pending_ai_sanctum_challenge_pid = -1;
  if (rival <= 0 || !valid_player(rival)) return;
  const ojson res = _run_ai_sanctum_combat(rival, 0);
  if (!finished(res)) return;
  resolve_sanctum_duel(rival, 0, read_bool(res, "won", false), army_of(res, "atk_surviving"),
                       army_of(res, "def_surviving"));
}

void WorldTurnSim::_ai_attempt_sanctum_challenge(int64_t pid) {
  if (!valid_player(pid)) return;
  const Cell sanctum = _sanctum_cell();
  int64_t defender = get_sanctum_garrison_pid();
  if (defender == pid) return;
  // No garrison holds the sanctum, but another hero may still stand on its cell and must be fought
  // first. If none does, the rival takes it without a battle.
  if (defender < 0) {
    defender = _hero_at_cell(sanctum, pid);
    if (defender < 0) {
      sanctum_owner_id = pid;
      // The owner is kept in two places, the simulation and the map object, and both must change
      // together.
      if (MapObject* obj = map_objects.at(sanctum); obj && obj->type == "SANCTUM") obj->owner_id = pid;
      players[static_cast<size_t>(pid)]["hero_pos"] = cell_to_json(sanctum);
      return;
    }
  }
  // As with assaults, a duel with the human is noted by the challenger's id and holds the day
  // until it is settled.
  if (defender == 0) {
    pending_ai_sanctum_challenge_pid = pid;
    // Nobody will fight it on the board: fight the duel now instead of holding the day open.
    if (!interactive_defense) _auto_resolve_sanctum_challenge();
    return;
  }
  const ojson res = _run_ai_sanctum_combat(pid, defender);
  // An undecided duel leaves the sanctum, both heroes and their armies as they were.
  if (!finished(res)) return;
  resolve_sanctum_duel(pid, defender, read_bool(res, "won", false), army_of(res, "atk_surviving"),
                       army_of(res, "def_surviving"));
}

}  // namespace qdr
