// Settling a finished campaign battle: losses, experience, rewards by object kind, relics, the withdrawal
// and surrender roads, town captures and defences, rival assaults, sanctum duels and distillation.
// Nothing here draws a random number.

#include <algorithm>
#include <utility>
#include <cstdio>

#include "sim/whole_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

using whole_math::round_i64;
using whole_math::sat_add;
using whole_math::sat_mul;

namespace {

// Applies the outcome of fought battles to the campaign state and converts the results to JSON. A
// battle's survivors, losses and flags come in; player records, town states, map objects and hubs
// are changed to match, and a summary goes out where the caller needs one. Castle defences take
// two calls: get_castle_defense_info lists the defenders with their sources, and
// resolve_castle_defense writes the survivors back through that list. Battle, object and assault
// settlements end by evaluating the campaign result, as a loss or capture may have decided it.
ojson string_array(const std::vector<std::string>& v) {
  ojson a = ojson::array();
  for (const auto& s : v) a.push_back(s);
  return a;
}

// Anything but an array becomes an empty army, so hero_army keeps its array form.
ojson deep_army(const ojson& army) { return army.is_array() ? army : ojson::array(); }

// Saturating, so large sums stop at the limit instead of wrapping; a missing key starts from 0.
void add_to(ojson& rec, const char* key, int64_t amount) { rec[key] = sat_add(read_int(rec, key, 0), amount); }

void add_rare(ojson& rec, const std::string& code, int64_t amount) {
  if (!rec.contains("rare") || !rec["rare"].is_object()) rec["rare"] = ojson::object();
  rec["rare"][code] = sat_add(read_int(rec["rare"], code, 0), amount);
}

// The clue count stops at 3, however many obelisks are visited.
void raise_obelisk_clues(ojson& rec) { rec["obelisk_clues"] = std::min<int64_t>(3, sat_add(read_int(rec, "obelisk_clues", 0), 1)); }

// Sets a stack's count to its survivors, or removes it; sources are walked last to first so a removal
// never shifts an index still to be visited.
void write_back_survivors(ojson& army, const std::vector<int64_t>& indices, const SlotSurvivors& survivors) {
  if (!army.is_array()) return;
  for (size_t slot = indices.size(); slot-- > 0;) {
    const int64_t idx = indices[slot];
    if (idx < 0 || idx >= static_cast<int64_t>(army.size())) continue;
    // A slot absent from the survivors counts as wiped out. With indices 0, 1, 2 and survivors for
    // slots 0 and 2, stack 2 is updated first, then stack 1 is erased, then stack 0 is updated.
    auto it = survivors.find(static_cast<int64_t>(slot));
    const int64_t left = it == survivors.end() ? 0 : it->second;
    if (left > 0) {
      if (army[static_cast<size_t>(idx)].is_object()) army[static_cast<size_t>(idx)]["count"] = left;
    } else {
      army.erase(army.begin() + idx);
    }
  }
}

}  // namespace

ojson BattleSummary::to_json() const {
  ojson j{{"won", won},
          {"retreated", retreated},
          {"surrendered", surrendered},
          {"distilled", distilled},
          {"bounty_cap", bounty_cap},
          {"xp_gained", xp_gained},
          {"leveled_up", leveled_up},
          {"obelisk_found", obelisk_found},
          {"relics_dropped", string_array(relics_dropped)},
          {"campaign_result", campaign_result}};
  // The key is left out when no fee was charged, so its presence marks a withdrawal that was
  // carried out.
  if (withdrawal_fee) j["withdrawal_fee"] = *withdrawal_fee;
  return j;
}

// The pickup and chest keys appear just when the object kind set them; the first three are present
// in each result.
ojson ObjectVictoryResult::to_json() const {
  ojson j{{"relics_dropped", string_array(relics_dropped)}, {"obelisk_found", obelisk_found}, {"reward_cap", reward_cap}};
  if (pickup_res_type) j["pickup_res_type"] = *pickup_res_type;
  if (pickup_res_amt) j["pickup_res_amt"] = *pickup_res_amt;
  if (pickup_shrine_stat) j["pickup_shrine_stat"] = *pickup_shrine_stat;
  if (pending_chest_key) j["pending_chest_key"] = *pending_chest_key;
  return j;
}

ojson CastleDefenseInfo::to_json() const {
  ojson src = ojson::array();
  for (const auto& s : sources) src.push_back(ojson{{"army_key", s.army_key}, {"index", s.index}, {"hub_id", s.hub_id}});
  return ojson{{"owner_id", owner_id}, {"hero_present", hero_present}, {"fort_lv", fort_lv},
               {"garrison", garrison},  {"sources", src},            {"has_tower", has_tower},
               {"tower_hp", tower_hp},  {"gate_hp", gate_hp},        {"wall_hp", wall_hp}};
}

// Settles a hero's battle in one of three ways: withdrawal, victory or defeat. A withdrawal
// returns early and brings neither experience nor a hero's death. The summary starts with the
// present campaign result, so the early returns report a valid one too.
BattleSummary WorldTurnSim::apply_battle_result(int64_t pid, int64_t hub_id, int64_t node_id, bool won,
                                                const ojson& surviving_army, const ojson& enemy_dead, int64_t bounty,
                                                bool retreated, bool surrender, int64_t surrender_recipient) {
  BattleSummary sum;
  sum.won = won;
  sum.retreated = retreated;
  sum.bounty_cap = bounty;
  sum.campaign_result = campaign_result;
  if (!valid_player(pid)) return sum;

  if (retreated && !won) {
    const WithdrawalQuote q = quote_campaign_withdrawal(pid, surviving_army, surrender);
    // A reason in the quote means the withdrawal is refused. Nothing has been changed by then, and
    // withdrawal_fee stays unset.
    if (!q.reason.empty()) return sum;
    ojson& p = players[static_cast<size_t>(pid)];
    p["cap"] = whole_math::sat_sub(read_int(p, "cap", 0), q.fee);
    add_to(p, "weekly_op_expense", q.fee);
    // The ransom is credited to another valid player; against neutrals the fee is paid and nobody
    // receives it.
    if (surrender && surrender_recipient != pid && valid_player(surrender_recipient)) {
      ojson& r = players[static_cast<size_t>(surrender_recipient)];
      add_to(r, "cap", q.ransom);
      add_to(r, "weekly_op_income", q.ransom);
    }
    // Surrender buys the surviving army's freedom, while a plain retreat gives it up for a fresh
    // starter army.
    if (surrender) {
      p["hero_army"] = deep_army(surviving_army);
    } else {
      p["hero_army"] = _default_starter_army(read_str(p, "faction_id"), pid, 1);
    }
    // The hero is moved to the quoted hub, and the ground around them is revealed from the new
    // position, so the reveal has to follow the move.
    p["hero_hub_id"] = q.hub_id;
    if (const ojson* h = hub(q.hub_id); h && h->is_object() && h->contains("pos")) p["hero_pos"] = (*h)["pos"];
    _reveal_for(pid, get_hero_cell(pid), 5);
    sum.surrendered = surrender;
    sum.withdrawal_fee = q.fee;
    return sum;
  }

  // The survivors are stored before the rewards, because distilled units are added to this army
  // below.
  players[static_cast<size_t>(pid)]["hero_army"] = deep_army(surviving_army);

  if (won) {
    sum.xp_gained = battle_victory_xp(pid, enemy_dead);
    sum.leveled_up = grant_hero_xp(pid, sum.xp_gained);
    ojson& p = players[static_cast<size_t>(pid)];
    if (bounty > 0) {
      add_to(p, "cap", bounty);
      add_to(p, "weekly_op_income", bounty);
    }
    if (read_str(p, "faction_id") == "OPEN_DIFFUSION" && enemy_dead.is_array()) {
      // Distilled units rise no higher than the best town dwelling allows: a fallen tier 6 stack
      // with a dwelling level of 4 yields tier 4 units, and the energy is charged at tier 4 as
      // well.
      const int64_t tier_cap = std::clamp<int64_t>(get_max_town_dwelling_lv(pid), 1, 7);
      for (const auto& dead : enemy_dead) {
        if (!dead.is_object()) continue;
        bool immune = false;
        if (const ojson* tags = read_arr(dead, "tags")) {
          for (const auto& t : *tags) immune = immune || (t.is_string() && t.get<std::string>() == "IMMUNE_DISTILL");
        }
        if (immune) continue;
        const int64_t tier = std::min(std::clamp<int64_t>(read_int(dead, "tier", 1), 1, 7), tier_cap);
        char buf[32];
        std::snprintf(buf, sizeof buf, "OP_T%d_BASE", static_cast<int>(tier));
        std::string unit_id = buf;
        // An undefined unit falls back to the tier 1 one, while the budget is still charged at the
        // computed tier.
        if (!unit_def(unit_id)) unit_id = "OP_T1_BASE";
        // Units that find no room in the army are not distilled, so the budget is kept for later.
        ojson& rec = players[static_cast<size_t>(pid)];
        if (!can_add_army_stack(rec.contains("hero_army") ? rec["hero_army"] : ojson::array(), unit_id)) continue;
        // The budget is charged here, after the room check, and what comes back may be fewer units
        // than have fallen.
        const int64_t granted = spend_distillation_budget(pid, tier, read_int(dead, "count", 0));
        if (granted <= 0) continue;
        _add_units_to_hero_army(players[static_cast<size_t>(pid)], unit_id, granted);
        sum.distilled = sat_add(sum.distilled, granted);
      }
    }
    // A hub takes precedence over a node; negative ids mean that the battle concerned neither.
    if (hub_id >= 0) {
      capture_hub(hub_id, pid);
      record_entropy_event(1, 0, 0, 0);
    } else if (node_id >= 0 && node_id < static_cast<int64_t>(neutral_nodes.size())) {
      ojson& node = neutral_nodes[static_cast<size_t>(node_id)];
      // The flag is tested before it is set, so a node pays its reward once.
      if (node.is_object() && !read_bool(node, "cleared", false)) {
        ojson& rec = players[static_cast<size_t>(pid)];
        node["cleared"] = true;
        add_to(rec, "cap", read_int(node, "reward_cap", 1000));
        add_rare(rec, read_str(node, "reward_rare", "SIL"), read_int(node, "reward_rare_amt", 2));
        if (read_bool(node, "is_obelisk", false)) {
          raise_obelisk_clues(rec);
          sum.obelisk_found = true;
        }
        const std::string rarity = read_str(node, "relic_rarity");
        const int64_t drops = read_int(node, "relic_drops", 0);
        if (!rarity.empty() && drops > 0) sum.relics_dropped = _grant_vault_relics(rec, rarity, drops);
      }
    }
  } else {
    // A defeat costs the hero, and a player without a town is out of the campaign as well. With a
    // town left the record stays alive.
    ojson& p = players[static_cast<size_t>(pid)];
    p["hero_alive"] = false;
    p["hero_died_day"] = game_day;
    const ojson* towns = read_arr(p, "town_ids");
    if (!towns || towns->empty()) p["alive"] = false;
  }

  // Runs after captures and deaths are recorded, so the summary carries the result they lead to.
  _evaluate_campaign_result();
  sum.campaign_result = campaign_result;
  return sum;
}

// Converts fallen units into granted ones as far as the stored energy goes. A tier 3 unit costs 2
// * 3 * 3 = 18, so a budget of 100 with 8 fallen grants 5 and leaves 10. Other factions and empty
// losses get 0, and the budget is not touched.
int64_t WorldTurnSim::spend_distillation_budget(int64_t pid, int64_t tier, int64_t dead_count) {
  ojson* p = player(pid);
  if (!p || read_str(*p, "faction_id") != "OPEN_DIFFUSION" || dead_count <= 0) return 0;
  const int64_t t = std::clamp<int64_t>(tier, 1, 7);
  const int64_t energy = std::max<int64_t>(2, 2 * t * t);
  const int64_t budget = std::max<int64_t>(0, read_int(*p, "distill_budget", 0));
  const int64_t granted = std::min(dead_count, budget / energy);
  (*p)["distill_budget"] = budget - granted * energy;
  return granted;
}

// Settles a won fight at a map object: marks it cleared, moves the hero there, then pays out by
// kind. An unknown key or player changes nothing and returns an empty result.
ObjectVictoryResult WorldTurnSim::resolve_map_object_victory(int64_t pid, const std::string& key) {
  ObjectVictoryResult res;
  MapObject* found = map_objects.find(key);
  if (!found || !valid_player(pid)) return res;
  MapObject& obj = *found;
  // Read before the flag is set, as the one-time rewards below depend on whether this is the first
  // clearing.
  const bool was_cleared = obj.is_cleared();
  obj.cleared = true;

  // The hero normally lands on the object's cell. For a guarded link whose battle was begun from
  // the far end, they land at that end instead.
  Cell landing = obj.pos.value_or(get_hero_cell(pid));
  if (obj.travel_guard.value_or(false) && obj.pos) {
    const Cell far = WorldGrid::travel_target(map_objects, *obj.pos);
    if (obj.battle_approach && *obj.battle_approach == far) landing = far;
  }
  // The approach belongs to this battle alone and is dropped so that it cannot steer a later
  // landing.
  obj.battle_approach.reset();
  players[static_cast<size_t>(pid)]["hero_pos"] = cell_to_json(landing);
  _reveal_for(pid, landing, 5);

  // The object may be erased below; copy what is read after that.
  const std::string type = obj.type;
  bool remove = false;
  auto pay_cap = [&](int64_t amount) {
    if (amount > 0) {
      add_to(players[static_cast<size_t>(pid)], "cap", amount);
      res.reward_cap = sat_add(res.reward_cap, amount);
    }
  };
  auto grant_relics = [&](const std::string& rarity, int64_t drops) {
    if (rarity.empty() || drops <= 0) return;
    for (auto& id : _grant_vault_relics(players[static_cast<size_t>(pid)], rarity, drops)) res.relics_dropped.push_back(id);
  };

  if (type == "CASTLE") {
    obj.owner_id = pid;
    // The old guard is emptied so that it does not defend the castle for its new owner.
    if (obj.guard_army) obj.guard_army->clear();
    const int64_t h = obj.hub_id.value_or(-1);
    capture_hub(h, pid);
  } else if (type == "MINE") {
    obj.owner_id = pid;
  } else if (type == "WILD_BARRACKS") {
    obj.owner_id = pid;
    if (!was_cleared) {
      const std::string unit_id = obj.unit_id.value_or("");
      // At least one unit is offered. The units go to the recruit pool of the player's first town,
      // and without a town they are not granted.
      const int64_t n = std::max<int64_t>(1, obj.weekly_count.value_or(2));
      const std::vector<int64_t> towns = get_ordered_town_ids(pid);
      if (!unit_id.empty() && !towns.empty()) {
        if (ojson* state = get_town_state(pid, towns.front())) {
          if (!state->contains("recruit_pool") || !(*state)["recruit_pool"].is_object()) {
            (*state)["recruit_pool"] = ojson::object();
          }
          ojson& pool = (*state)["recruit_pool"];
          pool[unit_id] = sat_add(read_int(pool, unit_id, 0), n);
        }
      }
    }
  } else if (type == "GATE_GUARD" || obj.travel_guard.value_or(false)) {
    // The toll guard pays on its first clearing, with 1200 when the object names no amount.
    if (!was_cleared) pay_cap(obj.reward_cap.value_or(1200));
  } else if (type == "PICKUP_RES") {
    const std::string code = obj.res_type.value_or("CAP");
    const int64_t amount = obj.amount.value_or(750);
    ojson& p = players[static_cast<size_t>(pid)];
    if (code == "CAP") {
      // CAP goes through pay_cap so that it also shows in reward_cap. Codes other than CAP, PWR
      // and STL are kept among the rare resources.
      pay_cap(amount);
    } else if (code == "PWR") {
      add_to(p, "pwr", amount);
    } else if (code == "STL") {
      add_to(p, "stl", amount);
    } else {
      add_rare(p, code, amount);
    }
    res.pickup_res_type = code;
    res.pickup_res_amt = amount;
    remove = true;
  } else if (type == "PICKUP_SHRINE") {
    const std::string stat = obj.stat.value_or("atk");
    ojson& p = players[static_cast<size_t>(pid)];
    if (!p.contains("hero_bonus_stats") || !p["hero_bonus_stats"].is_object()) {
      p["hero_bonus_stats"] = ojson{{"atk", 0}, {"def", 0}, {"sp", 0}, {"knw", 0}};
    }
    add_to(p["hero_bonus_stats"], stat.c_str(), 1);
    res.pickup_shrine_stat = stat;
    remove = true;
  } else if (type == "PICKUP_CHEST") {
    if (obj.guard_army) obj.guard_army->clear();
    // For player 0 the chest stays on the map and its key is returned, so that the choice can be
    // made later.
    if (pid == 0) {
      res.pending_chest_key = key;
    } else {
      // The rival chooses at once; the chest is erased, so the key is copied first.
      const std::string chest_key = key;
      _ai_open_treasure_chest(pid, chest_key);
    }
  } else if (type == "SANCTUM") {
    obj.owner_id = pid;
    // The reward fields are copied before trigger_sanctum_capture is called, so the payout does
    // not depend on what that call changes.
    const int64_t reward = obj.reward_cap.value_or(2500);
    const std::string rarity = obj.relic_rarity.value_or("LEGENDARY");
    const int64_t drops = obj.relic_drops.value_or(2);
    if (game_mode == "BLACK_BOX") trigger_sanctum_capture(pid);
    if (!was_cleared) {
      pay_cap(reward);
      grant_relics(rarity, drops);
    }
  } else {
    // Kinds without a branch of their own are paid by their fields alone, and a field that is not
    // set pays nothing.
    pay_cap(obj.reward_cap.value_or(0));
    const std::string rare = obj.reward_rare.value_or("");
    const int64_t rare_amt = obj.reward_rare_amt.value_or(0);
    if (!rare.empty() && rare_amt > 0) add_rare(players[static_cast<size_t>(pid)], rare, rare_amt);
    const bool obelisk = obj.is_obelisk.value_or(false);
    const std::string rarity = obj.relic_rarity.value_or("");
    const int64_t drops = obj.relic_drops.value_or(0);
    if (obelisk) {
      raise_obelisk_clues(players[static_cast<size_t>(pid)]);
      res.obelisk_found = true;
      // An obelisk shows player 0 the surroundings of the sanctum in BLACK_BOX. Rivals get the
      // clue but no reveal.
      if (pid == 0 && game_mode == "BLACK_BOX" && !map_tiles.empty()) _reveal_for(0, _sanctum_cell(), 3);
    }
    grant_relics(rarity, drops);
  }
  // Erasing comes last because obj refers to the entry, which is gone afterwards.
  if (remove) map_objects.erase(key);

  _evaluate_campaign_result();
  return res;
}

// Adds an army's stacks to the defence until MAX_ARMY_STACKS places are filled, counting those
// already there. The two lists stay parallel: slot n of stacks came from entry n of sources. Empty
// stacks are skipped, but the index kept is the one in the original army, so counts of 5, 0 and 3
// give the indices 0 and 2.
void WorldTurnSim::_append_castle_defenders(ojson& stacks, std::vector<CastleDefenseSource>& sources,
                                            const ojson& army, const std::string& army_key, int64_t hub_id) {
  if (!army.is_array()) return;
  for (size_t i = 0; i < army.size() && stacks.size() < MAX_ARMY_STACKS; ++i) {
    const ojson& st = army[i];
    if (!st.is_object() || read_int(st, "count", 0) <= 0) continue;
    stacks.push_back(st);
    sources.push_back(CastleDefenseSource{army_key, static_cast<int64_t>(i), hub_id});
  }
}

namespace {

// A neutral castle's guard: its guard army's stacks with a count, or else guard_unit x guard_count.
ojson filtered_guard(const MapObject& castle) {
  ojson out = ojson::array();
  if (castle.guard_army) {
    for (const auto& st : *castle.guard_army) {
      if (st.count > 0) out.push_back(st.to_json());
    }
  }
  if (out.empty() && castle.guard_unit && !castle.guard_unit->empty() && castle.guard_count.value_or(0) > 0) {
    out.push_back(ojson{{"unit_id", *castle.guard_unit}, {"count", *castle.guard_count}});
  }
  return out;
}

const MapObject* first_castle_of(const MapObjects& objects, int64_t hub_id) {
  for (const auto& e : objects) {
    if (e.obj.type == "CASTLE" && e.obj.hub_id.value_or(-1) == hub_id) return &e.obj;
  }
  return nullptr;
}

MapObject* first_castle_of(MapObjects& objects, int64_t hub_id) {
  // Reuses the const search. The cast is well defined, as the objects passed in are not const.
  return const_cast<MapObject*>(first_castle_of(std::as_const(objects), hub_id));
}

}  // namespace

// Gathers who defends a hub and how strong its walls are. A hero at the castle joins first and the
// town garrison fills the places left. A castle without an owner is held by its neutral guard
// until it is cleared.
CastleDefenseInfo WorldTurnSim::get_castle_defense_info(int64_t hub_id) const {
  ojson scratch;
  CastleDefenseInfo info;
  const ojson* h = hub(hub_id);
  int64_t owner = h && h->is_object() ? read_int(*h, "owner_id", -1) : -1;
  const MapObject* castle = first_castle_of(map_objects, hub_id);
  std::optional<Cell> castle_cell;
  if (castle) {
    // The hub's own record decides; the map object's owner is used when the hub reads -1.
    if (owner == -1) owner = castle->owner_id.value_or(-1);
    castle_cell = castle->pos;
  }
  info.owner_id = owner;
  if (valid_player(owner)) {
    // With no castle object to compare positions with, the hero counts as present when the hub id
    // equals the owner's index.
    const bool stationed = castle ? (castle_cell && get_hero_cell(owner) == *castle_cell) : hub_id == owner;
    info.hero_present = has_living_hero(owner) && stationed;
    if (info.hero_present) {
      const ojson& p = players[static_cast<size_t>(owner)];
      if (const ojson* army = read_arr(p, "hero_army")) {
        _append_castle_defenders(info.garrison, info.sources, *army, "hero_army", hub_id);
      }
    }
    if (const ojson* state = _town_state_or(owner, hub_id, scratch)) {
      info.fort_lv = std::max<int64_t>(1, read_int(*state, "fort_lv", 1));
      if (const ojson* gar = read_arr(*state, "town_garrison")) {
        _append_castle_defenders(info.garrison, info.sources, *gar, "town_garrison", hub_id);
      }
    }
  } else if (owner < 0 && castle && !castle->is_cleared()) {
    info.fort_lv = 1;
    const ojson guard = filtered_guard(*castle);
    // These indices point into the filtered guard, not into guard_army. resolve_castle_defense
    // filters in the same way before it writes back, so the two must stay in step.
    for (size_t i = 0; i < guard.size() && info.garrison.size() < MAX_ARMY_STACKS; ++i) {
      info.garrison.push_back(guard[i]);
      info.sources.push_back(CastleDefenseSource{"neutral_guard", static_cast<int64_t>(i), hub_id});
    }
  }
  // Level 2 adds the tower, and level 3 strengthens the gate from 150 to 170 and the wall from 220
  // to 260.
  info.has_tower = info.fort_lv >= 2;
  info.tower_hp = info.fort_lv >= 2 ? 160 : 0;
  info.gate_hp = info.fort_lv >= 3 ? 170 : 150;
  info.wall_hp = info.fort_lv >= 3 ? 260 : 220;
  return info;
}

// Writes the outcome back to the defenders listed in info. The armies must not be changed between
// the two calls, because the stored indices would then point at other stacks.
void WorldTurnSim::resolve_castle_defense(int64_t hub_id, const CastleDefenseInfo& info,
                                          const SlotSurvivors& survivors, bool captured) {
  if (info.owner_id < 0) {
    MapObject* castle = first_castle_of(map_objects, hub_id);
    if (!castle) return;
    if (captured) {
      castle->guard_army = Army{};
      castle->cleared = true;
    } else {
      // Rebuilds the same filtered list that the source indices were taken from.
      ojson guard = filtered_guard(*castle);
      std::vector<int64_t> indices;
      for (const auto& s : info.sources) indices.push_back(s.index);
      write_back_survivors(guard, indices, survivors);
      castle->guard_army = army_from_json(guard);
    }
    // The pair is dropped in either case; otherwise filtered_guard would fall back on it and bring
    // a beaten guard back.
    castle->guard_unit.reset();
    castle->guard_count.reset();
    return;
  }
  const ojson* h = hub(hub_id);
  // The hub must still belong to the owner recorded in info, so this has to run before the capture
  // hands it over. After that the losses would no longer be written.
  if (!valid_player(info.owner_id) || !h || !h->is_object() || read_int(*h, "owner_id", -1) != info.owner_id) return;

  bool hero_took_part = info.hero_present;
  // Going from the last slot to the first means that erasing a stack does not shift the indices
  // still to be handled.
  for (size_t slot = info.sources.size(); slot-- > 0;) {
    const CastleDefenseSource& src = info.sources[slot];
    ojson* army = nullptr;
    if (src.army_key == "town_garrison") {
      ojson* state = get_town_state(info.owner_id, hub_id);
      if (state && state->contains("town_garrison")) army = &(*state)["town_garrison"];
    } else {
      ojson& p = players[static_cast<size_t>(info.owner_id)];
      if (src.army_key == "hero_army") hero_took_part = true;
      if (p.contains(src.army_key)) army = &p[src.army_key];
    }
    if (!army || !army->is_array()) continue;
    if (src.index < 0 || src.index >= static_cast<int64_t>(army->size())) continue;
    auto it = survivors.find(static_cast<int64_t>(slot));
    const int64_t left = it == survivors.end() ? 0 : it->second;
    if (left > 0) {
      if ((*army)[static_cast<size_t>(src.index)].is_object()) (*army)[static_cast<size_t>(src.index)]["count"] = left;
    } else {
      army->erase(army->begin() + src.index);
    }
  }
  // A captured town loses its garrison even where survivors were reported.
  if (captured) {
    if (ojson* state = get_town_state(info.owner_id, hub_id)) (*state)["town_garrison"] = ojson::array();
  }
  ojson& p = players[static_cast<size_t>(info.owner_id)];
  const ojson* army = read_arr(p, "hero_army");
  // The hero falls when they took part and no stack is left. A hero who was elsewhere with an
  // empty army is not affected.
  if (hero_took_part && (!army || army->empty())) {
    p["hero_alive"] = false;
    p["hero_died_day"] = game_day;
  }
}

// Tower damage scales with the attacker's toughest stack, measured as count times hit points: 40
// units of 20 give 800, and 0.065 of that is 52. The result stays between 25 and 90, so an unknown
// attacker gives 25.
int64_t WorldTurnSim::estimate_castle_tower_damage(int64_t attacker_pid) const {
  const ojson* p = player(attacker_pid);
  int64_t best = 0;
  if (p) {
    if (const ojson* army = read_arr(*p, "hero_army")) {
      int used = 0;
      for (const auto& st : *army) {
        // Stacks with a known unit count towards the limit; unreadable or undefined ones are
        // passed over without using a place.
        if (used >= MAX_ARMY_STACKS) break;
        if (!st.is_object()) continue;
        const ojson* u = unit_def(read_str(st, "unit_id"));
        if (!u) continue;
        ++used;
        best = std::max(best, sat_mul(read_int(st, "count", 0), read_int(*u, "hp", 10)));
      }
    }
  }
  return std::clamp<int64_t>(round_i64(0.065 * static_cast<double>(best)), 25, 90);
}

// Settles the stored assault of a rival. Without a pending one it does nothing, so a repeated call
// has no effect.
void WorldTurnSim::resolve_ai_assault(bool player_won, const ojson& rival_survivors) {
  if (!pending_ai_assault.is_object() || pending_ai_assault.empty()) return;
  const int64_t pid = read_int(pending_ai_assault, "pid", -1);
  const std::string kind = read_str(pending_ai_assault, "kind");
  const int64_t hub_id = read_int(pending_ai_assault, "hub_id", -1);
  // Cleared once its fields have been copied, so the assault is used up even if the checks below
  // stop here.
  pending_ai_assault = ojson::object();
  // Player 0 is the defender, so a valid rival has an index above 0.
  if (pid <= 0 || !valid_player(pid)) return;
  if (player_won) {
    _ai_kill_hero(pid);
  } else {
    players[static_cast<size_t>(pid)]["hero_army"] = deep_army(rival_survivors);
    const ojson* h = hub(hub_id);
    // The castle changes hands just when it still belongs to player 0. With a map object the
    // capture runs through the object's own settlement, which also moves the rival's hero there;
    // without one the hub is taken directly.
    if (kind == "CASTLE" && h && h->is_object() && read_int(*h, "owner_id", -1) == 0) {
      const std::string key = _ai_castle_key(hub_id);
      if (!key.empty()) {
        resolve_map_object_victory(pid, key);
      } else {
        capture_hub(hub_id, pid);
      }
    }
  }
  // Needed for the branches that did not go through resolve_map_object_victory, such as the rival
  // hero's death.
  _evaluate_campaign_result();
}

void WorldTurnSim::drop_pending_ai_assault() { pending_ai_assault = ojson::object(); }

// Hands over the waiting challenger once and resets the field, so a second call returns -1.
int64_t WorldTurnSim::take_sanctum_challenge() {
  const int64_t pid = pending_ai_sanctum_challenge_pid > 0 ? pending_ai_sanctum_challenge_pid : -1;
  pending_ai_sanctum_challenge_pid = -1;
  return pid;
}

bool WorldTurnSim::drop_sanctum_challenge(int64_t pid) {
  // Drops the challenge of this very rival and leaves one from another rival standing.
  if (pid <= 0 || pending_ai_sanctum_challenge_pid != pid) return false;
  pending_ai_sanctum_challenge_pid = -1;
  return true;
}

void WorldTurnSim::mark_rival_hero_fallen(int64_t pid) {
  ojson* rec = player(pid);
  if (!rec || !rec->is_object()) return;
  (*rec)["hero_alive"] = false;
  (*rec)["hero_died_day"] = game_day;
}

// Settles a duel between two heroes over the sanctum. A won attack transfers the ownership and
// places the attacker on the cell, while a won defence leaves both as they were. The loser's hero
// dies unless withdrawn_pid names that player.
void WorldTurnSim::resolve_sanctum_duel(int64_t attacker, int64_t defender, bool attacker_won,
                                        const ojson& attacker_survivors, const ojson& defender_survivors,
                                        int64_t withdrawn_pid) {
  if (!valid_player(attacker) || !valid_player(defender)) return;
  if (attacker_won) {
    // An empty or unreadable survivor list leaves the winner's army as it was instead of wiping it
    // out.
    if (attacker_survivors.is_array() && !attacker_survivors.empty()) {
      players[static_cast<size_t>(attacker)]["hero_army"] = attacker_survivors;
    }
    if (defender != withdrawn_pid) _ai_kill_hero(defender);
    sanctum_owner_id = attacker;
    const Cell sc = _sanctum_cell();
    // The owner is kept in the campaign field and on the map object, so both are set together.
    if (MapObject* obj = map_objects.at(sc); obj && obj->type == "SANCTUM") obj->owner_id = attacker;
    players[static_cast<size_t>(attacker)]["hero_pos"] = cell_to_json(sc);
  } else {
    if (defender_survivors.is_array() && !defender_survivors.empty()) {
      players[static_cast<size_t>(defender)]["hero_army"] = defender_survivors;
    }
    if (attacker != withdrawn_pid) _ai_kill_hero(attacker);
  }
}

// Moves the hero by hub id and charges a flat price, 2 with SK_LOGISTICS and 3 without. hero_pos
// is not changed here.
bool WorldTurnSim::move_hero_to_hub(int64_t pid, int64_t hub_id) {
  ojson* p = player(pid);
  if (!p || !has_living_hero(pid)) return false;
  // Staying at the same hub succeeds and costs nothing.
  if (read_int(*p, "hero_hub_id", -1) == hub_id) return true;
  bool logistics = false;
  if (const ojson* skills = read_obj(*p, "hero_skills")) logistics = read_int(*skills, "SK_LOGISTICS", 0) > 0;
  const double cost = logistics ? 2.0 : 3.0;
  const double mp = read_real(*p, "hero_mp", 0.0);
  // The tolerance forgives rounding: 2.9995 points still pay for a move of 3, and the remainder is
  // then held at 0 instead of going negative.
  if (mp + 0.001 < cost) return false;
  (*p)["hero_mp"] = snap_mp(std::max(0.0, mp - cost));
  (*p)["hero_hub_id"] = hub_id;
  return true;
}

}  // namespace qdr
