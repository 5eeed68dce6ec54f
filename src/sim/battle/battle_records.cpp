/*
 * Turns the battle's plain records (obstacles, heroes, stacks, events, previews, losses) into JSON
 * objects, and answers small lookups on a hero's skills and laws. Each converter reads a const
 * record and returns a fresh value, so no state is shared and the converters can run in any order.
 * Small helpers write tags and cells for several of them. Some keys appear only when set, so a
 * reader must treat a missing key as unset or false. normalize_whole_numbers stands apart: it
 * edits a JSON tree in place, and no converter here calls it.
 */
#include "sim/battle/battle_records.h"

#include <cmath>

namespace qdr {

ojson obstacle_to_json(const BattleObstacle& o) {
  ojson j = ojson::object();
  j["hp"] = o.hp;
  j["turns_left"] = o.turns_left;
  j["destructible"] = o.destructible;
  // The optionals are dereferenced only after the test; an unset one leaves its key out instead of
  // writing null.
  if (o.max_hp) j["max_hp"] = *o.max_hp;
  if (o.siege_art) j["siege_art"] = *o.siege_art;
  if (o.is_tower) j["is_tower"] = true;
  return j;
}

int64_t BattleHeroState::skill_level(std::string_view skill, int64_t def) const {
  return read_int(skills, skill, def);
}

// Presence alone decides; the stored level is not compared here.
bool BattleHeroState::has_skill(std::string_view skill) const { return read_any(skills, skill) != nullptr; }

// Exact, case-sensitive match. Entries that are not strings are skipped, since get_ref would throw
// on them.
bool BattleHeroState::has_sub(std::string_view sub) const {
  // Iterating a bare JSON string would visit the string itself as one element, so without this
  // test a non-array could match.
  if (!sub_skills.is_array()) return false;
  for (const auto& e : sub_skills)
    if (e.is_string() && e.get_ref<const std::string&>() == sub) return true;
  return false;
}

int64_t BattleHeroState::law_int(std::string_view key, int64_t def) const { return read_int(law_bonuses, key, def); }
double BattleHeroState::law_real(std::string_view key, double def) const { return read_real(law_bonuses, key, def); }

// The skill, law and protocol members are copied as they stand, with no check of their shape.
ojson hero_state_to_json(const BattleHeroState& h) {
  ojson j = ojson::object();
  j["id"] = h.id;
  j["faction_id"] = h.faction_id;
  j["name_zh"] = h.name_zh;
  j["level"] = h.level;
  j["atk"] = h.atk;
  j["def"] = h.def;
  j["sp"] = h.sp;
  j["knw"] = h.knw;
  j["tokens"] = h.tokens;
  j["max_tokens"] = h.max_tokens;
  j["morale"] = h.morale;
  j["luck"] = h.luck;
  j["arena_perk"] = h.arena_perk;
  j["world_perk"] = h.world_perk;
  j["skills"] = h.skills;
  j["sub_skills"] = h.sub_skills;
  j["law_bonuses"] = h.law_bonuses;
  j["protocols"] = h.protocols;
  if (h.portrait) j["portrait"] = *h.portrait;
  if (h.force_name_key) j["force_name_key"] = *h.force_name_key;
  return j;
}

// Rebuilds the mask from zero, so a tag removed from the list also loses its bit. Call it after
// changing tags; duplicates do no harm because the bits are OR-ed.
void BattleStack::refresh_tag_bits() {
  tag_bits = 0;
  for (const auto& t : tags) tag_bits |= tag_bit_of(t);
}

// Starts from an explicit array so that a stack without tags gives [] and not null.
static ojson tags_json(const std::vector<std::string>& tags) {
  ojson a = ojson::array();
  for (const auto& t : tags) a.push_back(t);
  return a;
}

// tag_bits is not written: it is derived from tags, and refresh_tag_bits can rebuild it.
ojson stack_to_json(const BattleStack& s) {
  ojson j = ojson::object();
  j["idx"] = s.idx;
  j["side"] = s.side;
  j["slot"] = s.slot;
  j["unit_id"] = s.unit_id;
  j["name_zh"] = s.name_zh;
  j["tier"] = s.tier;
  j["count"] = s.count;
  j["initial_count"] = s.initial_count;
  j["max_hp"] = s.max_hp;
  j["top_hp"] = s.top_hp;
  j["atk"] = s.atk;
  j["def"] = s.def;
  j["dmg_min"] = s.dmg_min;
  j["dmg_max"] = s.dmg_max;
  j["speed"] = s.speed;
  j["initiative"] = s.initiative;
  j["cost_cap"] = s.cost_cap;
  j["ranged"] = s.ranged;
  j["flying"] = s.flying;
  j["mechanical"] = s.mechanical;
  j["tags"] = tags_json(s.tags);
  j["concentration_skill"] = s.concentration_skill;
  j["skill_uses_left"] = s.skill_uses_left;
  // A text form here, unlike the [c, r] pairs used in combat events.
  j["pos"] = cell_text(s.pos);
  j["alive"] = s.alive;
  j["retaliations_left"] = s.retaliations_left;
  j["waited_this_round"] = s.waited_this_round;
  j["wait_overclock_ready"] = s.wait_overclock_ready;
  j["atk_conc_this_round"] = s.atk_conc_this_round;
  j["dmg_conc_this_round"] = s.dmg_conc_this_round;
  j["extra_used_this_round"] = s.extra_used_this_round;
  j["failover_used"] = s.failover_used;
  // Created as an object up front so that no statuses gives {} and not null; cc_history below does
  // the same.
  ojson st = ojson::object();
  for (const auto& [k, v] : s.statuses.items()) st[k] = v;
  j["statuses"] = std::move(st);
  ojson cc = ojson::object();
  for (const auto& [k, v] : s.cc_history.items()) {
    ojson e = ojson::object();
    e["last_round"] = v.last_round;
    e["count"] = v.count;
    cc[k] = std::move(e);
  }
  j["cc_history"] = std::move(cc);
  j["shield_hp"] = s.shield_hp;
  j["atk_buff"] = s.atk_buff;
  j["def_buff"] = s.def_buff;
  j["speed_buff"] = s.speed_buff;
  if (s.first_strike_received) j["first_strike_received"] = true;
  // This key has a leading underscore, unlike the field; readers must use that spelling.
  if (s.pending_failover_counter) j["_pending_failover_counter"] = true;
  if (s.is_clone) j["is_clone"] = true;
  return j;
}

ojson dead_unit_to_json(const DeadUnitRecord& d) {
  ojson j = ojson::object();
  j["unit_id"] = d.unit_id;
  j["tier"] = d.tier;
  j["count"] = d.count;
  j["tags"] = tags_json(d.tags);
  return j;
}

ojson cell_pair_json(Cell c) { return ojson::array({c.c, c.r}); }

// The type string selects which fields are written. A field set on an event whose branch does not
// list it is dropped, and an unknown type yields an object holding only "type". A new event type
// therefore needs its own branch here.
ojson combat_event_to_json(const CombatEvent& e) {
  ojson j = ojson::object();
  j["type"] = e.type;
  const std::string& t = e.type;
  if (t == "MOVE" || t == "PUSH") {
    j["from"] = cell_pair_json(e.from);
    j["to"] = cell_pair_json(e.to);
    j["idx"] = e.idx;
  } else if (t == "ATTACK") {
    j["from"] = cell_pair_json(e.from);
    j["to"] = cell_pair_json(e.to);
    j["dmg"] = e.dmg;
    j["luck"] = e.luck;
    j["ranged"] = e.ranged;
    j["idx"] = e.idx;
  } else if (t == "COUNTER") {
    j["from"] = cell_pair_json(e.from);
    j["to"] = cell_pair_json(e.to);
    j["idx"] = e.idx;
  } else if (t == "HIT") {
    j["to"] = cell_pair_json(e.to);
    j["idx"] = e.idx;
    j["dmg"] = e.dmg;
  } else if (t == "OBS_HIT" || t == "TOWER_SHOT" || t == "DRONE_STRIKE") {
    j["from"] = cell_pair_json(e.from);
    j["to"] = cell_pair_json(e.to);
    j["dmg"] = e.dmg;
  } else if (t == "DEFEAT") {
    // Carries unit_id and side but no idx, so the stack index cannot be read back from this event.
    j["to"] = cell_pair_json(e.to);
    j["unit_id"] = e.unit_id;
    j["side"] = e.side;
  } else if (t == "SHIELD_GAIN" || t == "SHIELD_BREAK" || t == "CONTROL") {
    j["to"] = cell_pair_json(e.to);
  } else if (t == "HEAL") {
    j["to"] = cell_pair_json(e.to);
    j["amount"] = e.amount;
  } else if (t == "CAST" || t == "PROTOCOL_TARGET") {
    j["to"] = cell_pair_json(e.to);
    j["pid"] = e.pid;
  } else if (t == "ULT") {
    j["from"] = cell_pair_json(e.from);
    j["to"] = cell_pair_json(e.to);
    j["sid"] = e.sid;
    j["tier"] = e.tier;
    j["faction"] = e.faction;
    j["idx"] = e.idx;
    ojson r = ojson::array();
    // Keeps the recipients' order; an empty list still gives [].
    for (Cell c : e.recipients) r.push_back(cell_pair_json(c));
    j["recipients"] = std::move(r);
    j["preceding_count"] = e.preceding_count;
  }
  return j;
}

// The two shapes share no key: a separator for round 3 is just {"separator_round": 3}, while a
// stack's entry uses "round".
ojson turn_order_entry_to_json(const TurnOrderEntry& e) {
  ojson j = ojson::object();
  if (e.separator) {
    j["separator_round"] = e.round;
  } else {
    j["stack_idx"] = e.stack_idx;
    j["round"] = e.round;
    j["active"] = e.active;
  }
  return j;
}

ojson attack_preview_to_json(const AttackPreview& p) {
  ojson j = ojson::object();
  j["dmg_min"] = p.dmg_min;
  j["dmg_max"] = p.dmg_max;
  j["kills_min"] = p.kills_min;
  j["kills_max"] = p.kills_max;
  j["strikes"] = p.strikes;
  j["lethal"] = p.lethal;
  j["will_retaliate"] = p.will_retaliate;
  j["ret_dmg_min"] = p.ret_dmg_min;
  j["ret_dmg_max"] = p.ret_dmg_max;
  j["ret_kills_min"] = p.ret_kills_min;
  j["ret_kills_max"] = p.ret_kills_max;
  return j;
}

// Keyed by the summary's id. Losses are left to the reader: initial 10 and survived 7 mean 3 lost.
ojson unit_loss_summary_to_json(const UnitLossSummary& s) {
  ojson j = ojson::object();
  for (const auto& [id, l] : s) {
    ojson e = ojson::object();
    e["initial"] = l.initial;
    e["survived"] = l.survived;
    j[id] = std::move(e);
  }
  return j;
}

// Turns whole floats into integers throughout the tree: 3.0 becomes 3 and -0.0 becomes 0, while
// 2.5, NaN, infinities and 1e19 stay floats.
void normalize_whole_numbers(ojson& v) {
  if (v.is_number_float()) {
    double d = v.get<double>();
    // Strictly inside the int64 range so the conversion is exact and defined.
    if (std::isfinite(d) && d == std::trunc(d) && d > -9.2e18 && d < 9.2e18) v = static_cast<int64_t>(d);
    return;
  }
  // Recurses by reference so that nested values change in place. For objects the loop visits
  // values, so keys are untouched; strings, booleans, null and integers fall through unchanged.
  if (v.is_structured()) {
    for (auto& e : v) normalize_whole_numbers(e);
  }
}

}  // namespace qdr
