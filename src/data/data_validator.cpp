/*
 * Checks the loaded rule tables against fixed vocabularies, number ranges and cross-references,
 * and returns every finding as a list instead of stopping at the first. A Checker reads one
 * DataLoader, and its table passes append to a shared problem list, so the findings come out in
 * pass order. The passes change no table and need no particular order among themselves, but all
 * tables must be loaded beforehand because several passes look into others. The vocabularies are
 * built on first use and serve as the reference for which ids are accepted.
 */
#include "data/data_validator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace qdr {

namespace {

using Vocab = std::vector<std::string_view>;

// The empty case needs its own test because all_of is true for an empty range. Only ASCII
// capitals, digits and underscores pass: "P_INF_SLOW" does, "p_inf_slow" does not.
bool is_id_text(std::string_view s) {
  if (s.empty()) return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

bool ends_with(std::string_view s, std::string_view tail) {
  // The length test must come first, or the unsigned subtraction would wrap for a text shorter
  // than the tail.
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A whole number stored as a JSON integer or an integral real; nullopt otherwise.
std::optional<int64_t> whole(const ojson& rec, std::string_view key) {
  const ojson* v = read_any(rec, key);
  if (!v) return std::nullopt;
  if (v->is_number_integer()) return v->get<int64_t>();
  if (v->is_number_float()) {
    double d = v->get<double>();
    // 3.0 gives 3, while 3.5 gives nullopt. Below 9.0e15 a double still holds every whole number
    // exactly, so the cast neither rounds nor overflows; isfinite keeps NaN and infinities out.
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15) return static_cast<int64_t>(d);
  }
  return std::nullopt;
}

// Keeps a reference to the loader, which must outlive the checker. One bad record can add several
// problems, since a failed check seldom ends the checks on that record.
class Checker {
 public:
  explicit Checker(const DataLoader& d) : data(d) {}

  const DataLoader& data;
  std::vector<DataProblem> problems;

  void add(std::string table, std::string id, std::string what, std::string value = {}) {
    problems.push_back({std::move(table), std::move(id), std::move(what), std::move(value)});
  }

  void need_text(const char* table, const std::string& id, const ojson& rec, std::string_view key) {
    const ojson* v = read_any(rec, key);
    // Absent, of another type and empty all count as missing, so one label covers the three cases.
    if (!v || !v->is_string() || v->get<std::string>().empty()) add(table, id, "missing_" + std::string(key));
  }

  void need_bool(const char* table, const std::string& id, const ojson& rec, std::string_view key) {
    const ojson* v = read_any(rec, key);
    // Only a JSON true or false passes; a 1 or the text "true" is reported as missing.
    if (!v || !v->is_boolean()) add(table, id, "missing_" + std::string(key));
  }

  // Whole number within [lo, hi]; reports a missing key or a value out of range.
  void need_int(const char* table, const std::string& id, const ojson& rec, std::string_view key, int64_t lo,
                int64_t hi) {
    // Both bounds are inclusive. For tier with 1 to 7, the value 8 gives bad_tier with value 8,
    // 2.5 gives not_whole_tier, and no key at all gives missing_tier.
    auto v = whole(rec, key);
    if (!v) {
      add(table, id, (read_any(rec, key) ? "not_whole_" : "missing_") + std::string(key));
    } else if (*v < lo || *v > hi) {
      add(table, id, "bad_" + std::string(key), format_int(*v));
    }
  }

  void check_id(const char* table, const std::string& id) {
    if (!is_id_text(id)) add(table, id, "bad_id", id);
  }

  void factions();
  void heroes();
  void units();
  void protocols();
  void laws();
  void skills();
  void relics();
  void set_wide();
};

// Compares in both directions: each row must be a known faction, and each known faction must have
// a row.
void Checker::factions() {
  // Ids and records are read by the same index here and in the other passes, so the two lists must
  // stay in step.
  for (size_t i = 0; i < data.factions.size(); ++i) {
    const std::string& id = data.factions.ids()[i];
    const ojson& f = data.factions.records()[i];
    check_id("factions", id);
    if (!DataValidator::known(DataValidator::faction_ids(), id)) add("factions", id, "unknown_faction", id);
    need_text("factions", id, f, "name_zh");
    need_text("factions", id, f, "name_en");
    std::string primary = read_str(f, "primary_rare_resource", "");
    if (!DataValidator::known(DataValidator::rare_codes(), primary))
      add("factions", id, "bad_primary_rare_resource", primary);
    // The second resource is optional: absent or null is accepted. When given, it must be a known
    // code and differ from the primary one, so SIL beside a primary SIL is reported.
    const ojson* sec = read_any(f, "secondary_rare_resource");
    if (sec && !sec->is_null()) {
      std::string s = sec->is_string() ? sec->get<std::string>() : dump_json(*sec);
      if (!DataValidator::known(DataValidator::rare_codes(), s) || s == primary)
        add("factions", id, "bad_secondary_rare_resource", s);
    }
  }
  for (auto fid : DataValidator::faction_ids())
    if (!data.factions.has(fid)) add("factions", std::string(fid), "missing_faction");
}

void Checker::heroes() {
  // Gathers the sub-skills that the skills table really lists. A hero's sub-skill must be both in
  // the vocabulary and under some skill, so a known id that no skill offers is still reported.
  std::set<std::string, std::less<>> all_subs;
  for (const auto& s : data.skills.records())
    if (const ojson* subs = read_arr(s, "subs"))
      for (const auto& sub : *subs)
        if (sub.is_string()) all_subs.insert(sub.get<std::string>());

  for (size_t i = 0; i < data.heroes.size(); ++i) {
    const std::string& id = data.heroes.ids()[i];
    const ojson& h = data.heroes.records()[i];
    check_id("heroes", id);
    std::string faction = read_str(h, "faction_id", "");
    // NEUTRAL is accepted without a faction row. Other factions are looked up in the loaded table,
    // not the vocabulary, so a missing faction row also shows up on each of its heroes.
    if (faction != "NEUTRAL" && !data.factions.has(faction)) add("heroes", id, "unknown_faction", faction);
    need_text("heroes", id, h, "name_zh");
    need_text("heroes", id, h, "name_en");
    need_text("heroes", id, h, "portrait");
    const ojson* stats = read_obj(h, "stats");
    // Without the stats object a single problem is added, not one for each of the four values.
    if (!stats) {
      add("heroes", id, "missing_stats");
    } else {
      for (const char* k : {"atk", "def", "sp", "knw"}) need_int("heroes", id, *stats, k, 0, 20);
    }
    // Perks are optional: an absent one reads as empty and skips the vocabulary test. The world
    // perk below works the same way.
    std::string ap = read_str(h, "arena_perk", "");
    if (!ap.empty() && !DataValidator::known(DataValidator::arena_perks(), ap)) add("heroes", id, "unknown_arena_perk", ap);
    std::string wp = read_str(h, "world_perk", "");
    if (!wp.empty() && !DataValidator::known(DataValidator::world_perks(), wp)) add("heroes", id, "unknown_world_perk", wp);
    if (const ojson* skills = read_obj(h, "skills")) {
      for (auto it = skills->begin(); it != skills->end(); ++it) {
        // The key must be in the vocabulary and also have a row in the skills table; either gap
        // gives the same problem.
        if (!DataValidator::known(DataValidator::skill_ids(), it.key()) || !data.skills.has(it.key()))
          add("heroes", id, "unknown_skill", it.key());
        // The fallback 0 lies outside 1 to 3, so a value that cannot be converted is reported as a
        // bad level.
        int64_t lv = to_int64(it.value(), 0);
        if (lv < 1 || lv > 3) add("heroes", id, "bad_skill_level", it.key());
      }
    }
    if (const ojson* subs = read_arr(h, "sub_skills")) {
      for (const auto& s : *subs) {
        std::string sid = s.is_string() ? s.get<std::string>() : dump_json(s);
        if (!DataValidator::known(DataValidator::sub_skill_ids(), sid) || !all_subs.count(sid))
          add("heroes", id, "unknown_sub_skill", sid);
      }
    }
    // Read without a type filter so that a value of the wrong type can be reported; a hero with no
    // such key is accepted.
    if (const ojson* protos = read_any(h, "protocols")) {
      if (!protos->is_array()) {
        add("heroes", id, "bad_protocols");
      } else {
        for (const auto& p : *protos) {
          std::string pid = p.is_string() ? p.get<std::string>() : dump_json(p);
          const ojson* rec = data.protocols.find(pid);
          // The scope can be read only from a found record, so an unknown protocol gives one
          // problem and not two.
          if (!rec) add("heroes", id, "unknown_protocol", pid);
          else if (read_str(*rec, "scope", "") != "COMBAT") add("heroes", id, "not_a_combat_protocol", pid);
        }
      }
    }
  }
}

// Checks a unit's own fields first, then its id suffix and upgrade twin, and last the nested tags,
// skill and cost. Problems in nested parts are filed under the unit's id.
void Checker::units() {
  const auto& recs = data.units.records();
  for (size_t i = 0; i < recs.size(); ++i) {
    const std::string& id = data.units.ids()[i];
    const ojson& u = recs[i];
    check_id("units", id);
    std::string faction = read_str(u, "faction_id", "");
    if (faction != "NEUTRAL" && !data.factions.has(faction)) add("units", id, "unknown_faction", faction);
    need_int("units", id, u, "tier", 1, 7);
    need_bool("units", id, u, "upgraded");
    need_text("units", id, u, "name_zh");
    need_text("units", id, u, "name_en");
    need_int("units", id, u, "hp", 1, 100000);
    need_int("units", id, u, "atk", 0, 99);
    need_int("units", id, u, "def", 0, 99);
    need_int("units", id, u, "dmg_min", 1, 10000);
    need_int("units", id, u, "dmg_max", 1, 10000);
    need_int("units", id, u, "speed", 1, 11);
    need_int("units", id, u, "initiative", 1, 30);
    need_int("units", id, u, "cost_cap", 1, 1000000);
    need_int("units", id, u, "growth", 0, 100);
    for (const char* k : {"ranged", "flying", "mechanical"}) need_bool("units", id, u, k);
    // Equal bounds are fine. An absent value reads as 0, so a unit with dmg_min 5 and no dmg_max
    // gets this problem as well as missing_dmg_max.
    if (read_int(u, "dmg_min", 0) > read_int(u, "dmg_max", 0)) add("units", id, "dmg_min_above_max");

    bool upgraded = read_bool(u, "upgraded", false);
    if (faction != "NEUTRAL") {
      // True just when suffix and flag disagree: a _BASE id flagged upgraded, or an _UPG id not
      // flagged. An id with neither suffix never matches here and is caught by the next test
      // instead.
      if (ends_with(id, "_BASE") == upgraded && ends_with(id, "_UPG") != upgraded)
        add("units", id, "upgraded_flag_mismatch");
      if (!ends_with(id, "_BASE") && !ends_with(id, "_UPG")) add("units", id, "bad_unit_id_suffix");
    }
    if (ends_with(id, "_BASE")) {
      // The 5 is the length of "_BASE", so EM_T1_BASE looks for EM_T1_UPG. The twin must share
      // faction and tier. This block sits outside the neutral test, so a neutral unit with this
      // suffix needs a twin too.
      std::string twin = id.substr(0, id.size() - 5) + "_UPG";
      const ojson* up = data.units.find(twin);
      if (!up) add("units", id, "missing_upgrade", twin);
      else if (read_str(*up, "faction_id", "") != faction || read_int(*up, "tier", 0) != read_int(u, "tier", 0))
        add("units", id, "upgrade_mismatch", twin);
    }

    const ojson* tags = read_arr(u, "tags");
    if (!tags) {
      add("units", id, "missing_tags");
    } else {
      std::set<std::string> seen;
      for (const auto& t : *tags) {
        std::string tag = t.is_string() ? t.get<std::string>() : dump_json(t);
        if (!DataValidator::known(DataValidator::unit_tags(), tag)) add("units", id, "unknown_tag", tag);
        // insert reports false for a tag already seen, so every repeat adds a problem: a tag
        // listed three times gives two.
        if (!seen.insert(tag).second) add("units", id, "duplicate_tag", tag);
      }
    }
    // The key must be present even for a unit without such a skill, which is written as null. That
    // keeps a forgotten key apart from a deliberate none.
    const ojson* cs = read_any(u, "concentration_skill");
    if (!cs) {
      add("units", id, "missing_concentration_skill");
    } else if (!cs->is_null()) {
      if (!cs->is_object()) {
        add("units", id, "bad_concentration_skill");
      } else {
        std::string uid = read_str(*cs, "id", "");
        if (!DataValidator::known(DataValidator::ultimate_ids(), uid)) add("units", id, "unknown_ultimate", uid);
        // The nested object is passed as the record, so a missing count is reported under the
        // unit's id as missing_bars.
        need_int("units", id, *cs, "bars", 1, 3);
        need_int("units", id, *cs, "uses_per_battle", 1, 9);
      }
    }
    const ojson* rc = read_obj(u, "rare_cost");
    if (!rc) {
      add("units", id, "missing_rare_cost");
    } else {
      // An empty object passes and means no rare cost. A listed code needs an amount from 1 to 50,
      // so a zero amount has to be left out rather than written.
      for (auto it = rc->begin(); it != rc->end(); ++it) {
        if (!DataValidator::known(DataValidator::rare_codes(), it.key())) add("units", id, "bad_rare_code", it.key());
        // The fallback -1 is below 1, so an amount that cannot be converted is reported too.
        int64_t n = to_int64(it.value(), -1);
        if (n < 1 || n > 50) add("units", id, "bad_rare_amount", it.key());
      }
    }
  }
}

// Runs twice: first over the rows present, then over the ids the game names in code, to find those
// that have no row or the wrong scope.
void Checker::protocols() {
  for (size_t i = 0; i < data.protocols.size(); ++i) {
    const std::string& id = data.protocols.ids()[i];
    const ojson& p = data.protocols.records()[i];
    check_id("protocols", id);
    std::string scope = read_str(p, "scope", "");
    if (!DataValidator::known(DataValidator::protocol_scopes(), scope)) add("protocols", id, "bad_scope", scope);
    std::string effect = read_str(p, "effect", "");
    if (!DataValidator::known(DataValidator::protocol_effects(), effect)) add("protocols", id, "unknown_effect", effect);
    std::string school = read_str(p, "school", "");
    if (!DataValidator::known(DataValidator::protocol_schools(), school)) add("protocols", id, "bad_school", school);
    static const std::pair<std::string_view, std::string_view> PREFIX_SCHOOL[] = {
        {"P_INF_", "DISRUPT"}, {"P_DIF_", "MANEUVER"}, {"P_ALG_", "SUPPORT"}, {"P_RED_", "STRIKE"}};
    // rfind with position 0 can match only at the start, so it is a prefix test. P_INF_SLOW with
    // school SUPPORT is reported, while an id with none of the four prefixes may use any known
    // school.
    for (const auto& [prefix, sch] : PREFIX_SCHOOL)
      if (id.rfind(prefix, 0) == 0 && school != sch) add("protocols", id, "school_prefix_mismatch", school);
    need_int("protocols", id, p, "level", 1, 5);
    need_int("protocols", id, p, "token_cost", 1, 100);
    need_bool("protocols", id, p, "expert_mass");
    need_bool("protocols", id, p, "hard_cc");
    need_text("protocols", id, p, "name_zh");
    need_text("protocols", id, p, "name_en");
  }
  for (auto pid : DataValidator::named_protocols()) {
    const ojson* rec = data.protocols.find(pid);
    if (!rec) {
      add("protocols", std::string(pid), "missing_protocol");
      // With no record there is no scope to compare.
      continue;
    }
    // The two map protocols are cast on the campaign map; every other named one in battle.
    bool map_protocol = pid == "P_INF_TOWN_PORTAL" || pid == "P_DIF_DIM_DOOR";
    // An absent scope reads as empty and so counts as wrong; the problem then carries no value.
    if (read_str(*rec, "scope", "") != (map_protocol ? "ADVENTURE" : "COMBAT"))
      add("protocols", std::string(pid), "wrong_scope", read_str(*rec, "scope", ""));
  }
}

void Checker::laws() {
  for (size_t i = 0; i < data.laws.size(); ++i) {
    const std::string& id = data.laws.ids()[i];
    const ojson& l = data.laws.records()[i];
    check_id("laws", id);
    std::string faction = read_str(l, "faction_id", "");
    // Unlike heroes and units, laws have no exemption for NEUTRAL: the faction must have a row.
    if (!data.factions.has(faction)) add("laws", id, "unknown_faction", faction);
    std::string effect = read_str(l, "effect", "");
    if (!DataValidator::known(DataValidator::law_effects(), effect)) add("laws", id, "unknown_law_effect", effect);
    std::string branch = read_str(l, "branch", "");
    if (!DataValidator::known(DataValidator::law_branches(), branch)) add("laws", id, "bad_branch", branch);
    need_int("laws", id, l, "cost_pts", 1, 200);
    need_text("laws", id, l, "name_zh");
    need_text("laws", id, l, "name_en");
    need_text("laws", id, l, "desc_en");
  }
}

void Checker::skills() {
  // Spans all skills, since a sub-skill may belong to one skill only.
  std::map<std::string, std::string> owner;  // sub-skill -> skill listing it
  for (size_t i = 0; i < data.skills.size(); ++i) {
    const std::string& id = data.skills.ids()[i];
    const ojson& s = data.skills.records()[i];
    if (!DataValidator::known(DataValidator::skill_ids(), id)) add("skills", id, "unknown_skill", id);
    need_text("skills", id, s, "name_zh");
    need_text("skills", id, s, "name_en");
    const ojson* subs = read_arr(s, "subs");
    if (!subs || subs->size() < 2) {
      add("skills", id, "too_few_subs");
      // Skips the rest of this skill, so the sub-skills of a list that is too short are not
      // recorded as taken.
      continue;
    }
    for (const auto& sub : *subs) {
      std::string sid = sub.is_string() ? sub.get<std::string>() : dump_json(sub);
      if (!DataValidator::known(DataValidator::sub_skill_ids(), sid)) add("skills", id, "unknown_sub_skill", sid);
      // emplace keeps the first owner, so the problem is filed under the later skill. The same id
      // twice within one skill is caught this way as well.
      auto [it, fresh] = owner.emplace(sid, id);
      if (!fresh) add("skills", id, "sub_skill_listed_twice", sid);
    }
  }
}

void Checker::relics() {
  std::map<std::string, int> count;
  for (size_t i = 0; i < data.relics.size(); ++i) {
    const std::string& id = data.relics.ids()[i];
    const ojson& r = data.relics.records()[i];
    check_id("relics", id);
    std::string rarity = read_str(r, "rarity", "");
    if (!DataValidator::known(DataValidator::relic_rarities(), rarity)) add("relics", id, "bad_rarity", rarity);
    // Unknown rarities are counted too, but the minimum test below reads only its three named
    // ones.
    ++count[rarity];
    // These stats sit directly on the relic, not in a nested object as for heroes, and stop at 10
    // instead of 20.
    for (const char* k : {"atk", "def", "sp", "knw"}) need_int("relics", id, r, k, 0, 10);
    need_int("relics", id, r, "daily_cap", 0, 10000);
    need_int("relics", id, r, "bonus_conc", 0, 1);
    need_text("relics", id, r, "name_zh");
    need_text("relics", id, r, "name_en");
    need_text("relics", id, r, "desc_en");
  }
  const std::pair<const char*, int> need[] = {{"COMMON", DataValidator::MIN_COMMON_RELICS},
                                              {"RARE", DataValidator::MIN_RARE_RELICS},
                                              {"LEGENDARY", DataValidator::MIN_LEGENDARY_RELICS}};
  // A rarity with no relics is created with count 0 by the lookup, so it fails any positive
  // minimum. The problem has no id because it concerns the whole table.
  for (const auto& [rarity, n] : need)
    if (count[rarity] < n) add("relics", "", "too_few_relics", rarity);
}

// Covers what no single record can show. The faction's id stands in the id field of these
// problems, although the table named is heroes or units.
void Checker::set_wide() {
  for (auto fid : DataValidator::faction_ids()) {
    if (data.get_faction_heroes(std::string(fid)).empty()) add("heroes", std::string(fid), "faction_without_heroes");
    // Only the number counts, not the spread over tiers: two upgraded units of the same tier count
    // as two of the seven.
    if (data.get_faction_units(std::string(fid), true).size() < 7)
      add("units", std::string(fid), "faction_without_seven_upgraded_units");
  }
}

}  // namespace

// Gives, for example, "problem table=units id=EM_T1_BASE what=bad_tier value=8"; the value part is
// dropped when empty. Texts are inserted as they are, without quoting.
std::string DataProblem::line() const {
  std::string s = "problem table=" + table + " id=" + id + " what=" + what;
  if (!value.empty()) s += " value=" + value;
  return s;
}

// An exact, case-sensitive search. Fields that default to empty when absent fail it, which is how
// a missing scope or rarity gets reported without a test of its own.
bool DataValidator::known(const std::vector<std::string_view>& vocab, std::string_view id) {
  return std::find(vocab.begin(), vocab.end(), id) != vocab.end();
}

// An empty result means no check failed.
std::vector<DataProblem> DataValidator::check(const DataLoader& data) {
  Checker c(data);
  c.factions();
  c.heroes();
  c.units();
  c.protocols();
  c.laws();
  c.skills();
  c.relics();
  c.set_wide();
  // The list is a member of a local object, so without the move the return would copy it.
  return std::move(c.problems);
}

// Like the other vocabularies, built once on the first call and then shared by reference; the
// views point at string literals, so they never dangle. An id added here at once demands a faction
// row, a hero and seven upgraded units.
const Vocab& DataValidator::faction_ids() {
  static const Vocab v = {"FRONTIER_SCALE", "OPEN_DIFFUSION", "SOVEREIGN_INFRA", "EMBODIED_WORLD",
                          "SAFETY_GOVERNANCE"};
  return v;
}

const Vocab& DataValidator::rare_codes() {
  static const Vocab v = {"SIL", "DAT", "RAR"};
  return v;
}

// Matching is by the full text, numbers included, so a tag with a changed percentage is a new tag
// and needs its own entry.
const Vocab& DataValidator::unit_tags() {
  static const Vocab v = {
      // applied in strikes and damage
      "DOUBLE_SHOT", "DOUBLE_MELEE", "NO_RETALIATION", "EXTRA_ACTION_ON_KILL_ONCE", "EXTRA_ACTION_ON_LUCK_ONCE",
      "VERIFIABLE_CRIT", "ADJ_ENEMY_ATK_MINUS_20", "IGNORE_DEF_50", "IGNORE_DEF_40", "PLUGGABLE_MODE_ENHANCED",
      "PLUGGABLE_MODE", "CHARGE_5PCT_PER_HEX", "BONUS_30_VS_HIGH_OR_MARKED", "BONUS_25_VS_MARKED_OR_BUFFED",
      "MOVE_AND_SHOOT", "NO_RANGE_PENALTY", "NO_MELEE_PENALTY", "RANGED_DMG_TAKEN_MINUS_25", "REFLECT_MELEE_15",
      "SHIELD_20_FINE_SIPHON", "KNOCKBACK_LINE_2HEX", "CHAIN_SPLASH_2HEX", "CLEAVE_ADJ_6HEX", "PIERCE_LINE_2HEX",
      "MARK_VIOLATION_15", "SLOW_ON_HIT_35", "DISPEL_1_BUFF_ON_HIT", "BLIND_ON_HIT_30", "LIFE_DRAIN_28_NON_MECH",
      "STEAL_ATK_20_HIGH_TIER", "DRAIN_HERO_TOKENS_10", "API_BOUNTY_ON_HIGH_TIER", "POST_BATTLE_CAP_BONUS",
      "FIRST_DEATH_KEEP_15PCT_COUNTER", "ON_DEATH_HEAL_ADJ_15", "ON_DEATH_HEAL_ADJ_20", "MAGIC_RESIST_50",
      "MAGIC_RESIST_75", "AURA_T1_T5_SPEED_PLUS_2", "LEAP_OBSTACLES_2HEX", "UNBLOCKABLE_MOVE",
      // turn order, morale, control and protocol immunities
      "RETALIATE_TWICE", "WAIT_OVERCLOCK_25_PIERCE_20", "FAST_SHOT", "SWARM_DEPLOY", "ADJ_MORALE_MINUS_1",
      "IMMUNE_LOW_MORALE", "IMMUNE_MIND", "AURA_IMMUNE_JAILBREAK", "IMMUNE_OVERHEAT", "IMMUNE_SOFT_DEBUFF",
      // campaign: the open faction cannot distil these after a battle
      "IMMUNE_DISTILL"};
  return v;
}

const Vocab& DataValidator::ultimate_ids() {
  static const Vocab v = {"FORCED_KILLSWITCH",  "TERRAIN_REWRITE",     "TECH_LOCKOUT",       "TECH_LOCKOUT_OR_REVIVE",
                          "OPEN_WEIGHT_SHARE",  "NODE_FAILOVER",       "AIRGAP_FORTRESS",    "DEEP_REFLECT",
                          "DEEP_REFLECT_EX",    "AGENT_EXEC_SURGE",    "SPARSE_BURST",       "DISTILL_SIPHON",
                          "HBM_RAM_CHARGE",     "EUV_PIERCE_BEAM",     "COMPUTE_BEAM_OVERLOAD", "SUPPLY_LOCKDOWN",
                          "SEISMIC_WAFER_SHOCK", "LEAP_POUNCE",        "KINETIC_OVERDRIVE",  "KINETIC_BULLDOZE",
                          "PRECISION_JAILBREAK", "SANCTION_SIPHON"};
  return v;
}

// An effect's numbers are part of its id; nothing here parses them, so data and vocabulary must
// change together.
const Vocab& DataValidator::protocol_effects() {
  static const Vocab v = {"DIRECT_DMG_BASE_100_SP_75", "DIRECT_DMG_BASE_20_SP_25", "CHAIN_DMG_BASE_50_SP_40_BOUNCE_4",
                          "AOE_2HEX_BASE_40_SP_15", "ALL_UNITS_DMG_BASE_60_SP_40", "HEAL_REVIVE_BASE_40_SP_50",
                          "STUN_UNTIL_HIT", "ATTACK_NEAREST_UNIT", "COMBAT_TELEPORT_ALLY", "SPAWN_1HP_CLONE",
                          "SPEED_MINUS_25_TO_50", "SPEED_PLUS_3_TO_5", "FORCE_MAX_DMG", "FORCE_MIN_DMG",
                          "CLEANSE_STATUS", "DEF_PLUS_3_TO_6", "DEF_MINUS_3_TO_5_STACKABLE",
                          "MELEE_DMG_TAKEN_MINUS_15_TO_30", "RANGED_DMG_TAKEN_MINUS_25_TO_50", "DISABLE_RANGED",
                          "ATK_DEF_SPEED_PLUS_2_TO_4", "IMMUNE_LV1_LV4_PROTOCOLS", "SPAWN_BARRIER_2T"};
  return v;
}

// The prefix table in Checker::protocols repeats these names. After a rename here alone, no school
// could satisfy both checks for an id with the old prefix.
const Vocab& DataValidator::protocol_schools() {
  static const Vocab v = {"DISRUPT", "MANEUVER", "SUPPORT", "STRIKE"};
  return v;
}

const Vocab& DataValidator::protocol_scopes() {
  static const Vocab v = {"COMBAT", "ADVENTURE"};
  return v;
}

// Kept apart from the world perks: a hero's arena_perk is tested only against this list, so a
// world perk placed there is reported.
const Vocab& DataValidator::arena_perks() {
  static const Vocab v = {"ARMY_ATK_PLUS_2", "ARMY_ATK_PLUS_1", "MARK_TOP_ENEMY_VIOLATION_ROUND1",
                          "ARMY_MAGIC_RESIST_15_START_BLESS", "IMMUNE_MIND_MORALE_PLUS_1",
                          "FREE_TACTICS_ROUND1_INIT_PLUS_1", "MELEE_SPEED_PLUS_1_ROUND1",
                          "RANGED_NO_PENALTY_INIT_PLUS_1", "GUARANTEED_T6_HUMANOID_ATK_DEF_2",
                          "GUARANTEED_T5_WORLD_MODEL_FREE_COVER", "GUARANTEED_T4_REASONER_WAIT_BOOST",
                          "FREE_LOW_TIER_DRAFT_REROLL_2", "GUARANTEED_T5_EUV_DMG_PLUS_15", "START_EXTRA_TOKENS_40",
                          "START_CONCENTRATION_1_BAR", "REDTEAM_TOKEN_COST_MINUS_30",
                          "ONE_HIGH_TIER_DRAFT_DISCOUNT_20", "GUARANTEED_T4_MOE_COST_MINUS_15",
                          "ARMY_DAMAGE_TAKEN_MINUS_10", "EXTRA_DRAFT_BUDGET_10_PCT", "LOW_TIER_STACK_COUNT_PLUS_15"};
  return v;
}

const Vocab& DataValidator::world_perks() {
  static const Vocab v = {
      "DAILY_CAP_BONUS_350_T7_DISC_15", "DAILY_CAP_PLUS_500_AND_BUILD_DISCOUNT", "SPEC_T4_REASONER_WAIT_BOOST",
      "SPEC_T4_REASONER_AND_EXTRA_XP", "START_TACTICS_INIT_PLUS_1", "DOUBLE_TOKEN_POOL",
      "SPEC_T4_MOE_DISTILL_PLUS_15", "DISTILL_WEEKLY_BUDGET_PLUS_20", "T1_T3_GROWTH_PLUS_15",
      "SPEC_T4_MOE_AND_GROWTH_PLUS_10", "IMMUNE_FEAR_MORALE_PLUS_1", "LOGISTICS_SPECIALIST",
      "WORLD_MOVEMENT_PLUS_15_PCT", "DAILY_SIL_PLUS_1_ATK_AURA", "ARMORER_SPECIALIST", "SPEC_T5_EUV_ARTILLERY",
      "SPEC_T5_EUV_AND_RAR_BONUS", "ESTATES_MINE_BOOST", "MINE_OUTPUT_PLUS_20_PCT", "SPEC_T6_HUMANOID_BUILD_FAST",
      "SPEC_T6_HUMANOID_AND_RUSH_DISCOUNT", "SPEC_T5_WORLD_MODEL", "SPEC_T5_WORLD_MODEL_AND_VISION",
      "SPEC_T3_T4_SPEED_PLUS_2", "SPEC_T3_ARM_AND_WALL_BREAKER", "PATHFINDING_T2_NO_RANGE_PENALTY",
      "TIDE_SHIELD_KILLSWITCH_BOOST", "TIDE_MITIGATION_PLUS_20", "SPEC_T7_ARBITER_BLESS",
      "SPEC_T7_SINGULARITY_COST_MINUS_10", "COMPLIANCE_FINE_DOUBLE", "TRIBUNAL_FINE_PLUS_20",
      "SPEC_T2_SNIPER_REDTEAM_DISCOUNT", "DAILY_PWR_PLUS_3_CAP_PLUS_350", "DAILY_DAT_PLUS_3_LAW_PTS",
      "SPEC_T2_MIRROR_AND_AIRDROP_FREE"};
  return v;
}

const Vocab& DataValidator::skill_ids() {
  static const Vocab v = {"SK_LOGISTICS", "SK_PATHFIND", "SK_ESTATES", "SK_SCOUTING", "SK_OFFENSE", "SK_ARMORER",
                          "SK_ARCHERY", "SK_TACTICS", "SK_RESISTANCE", "SK_ARTILLERY", "SK_WISDOM", "SK_INTEL",
                          "SK_SORCERY", "SK_INFRA_M", "SK_DIFF_M", "SK_RED_ALIGN_M"};
  return v;
}

// Holds 32 ids for the 16 skills above. As each skill needs at least two and none may be shared, a
// table with all 16 skills passes only with exactly two each; a further skill needs two new ids
// here.
const Vocab& DataValidator::sub_skill_ids() {
  static const Vocab v = {
      "SUB_LOG_EXTRA_STEP", "SUB_LOG_AIRDROP_FAST", "SUB_PATH_NO_PENALTY", "SUB_PATH_SCOUT_BONUS",
      "SUB_EST_CAP_600", "SUB_EST_RARE_1", "SUB_SCOUT_INIT_1", "SUB_SCOUT_VISION",
      "SUB_OFF_CRIT_DMG", "SUB_OFF_PIERCE_10", "SUB_ARM_FIRST_HIT_25", "SUB_ARM_RANGED_SHIELD",
      "SUB_ARC_NO_PENALTY", "SUB_ARC_MARK_BONUS", "SUB_TAC_R1_SPEED_1", "SUB_TAC_R1_CONC_2",
      "SUB_RES_REFLECT_20", "SUB_RES_CC_IMMUNE", "SUB_ART_WALL_BREAK", "SUB_ART_DOUBLE_SHOT",
      "SUB_WIS_SP_2", "SUB_WIS_COST_MINUS_15", "SUB_INT_START_FULL", "SUB_INT_REGEN_10",
      "SUB_SOR_AOE_15", "SUB_SOR_PIERCE_RES", "SUB_INF_MASS_SLOW", "SUB_INF_SHIELD_PLUS",
      "SUB_DIF_MASS_HASTE", "SUB_DIF_CHAIN_5", "SUB_ALG_MASS_BLESS", "SUB_RED_CHEAP_CC"};
  return v;
}

const Vocab& DataValidator::law_effects() {
  static const Vocab v = {"DAILY_CAP_PLUS_500_T7_COST_MINUS_10", "T4_T7_ATK_PLUS_2_HEAT_PLUS_1", "TIDE_MITIGATION_50",
                          "TIDE_MITIGATION_55", "TIDE_MITIGATION_60", "TIDE_MITIGATION_70", "T1_T4_GROWTH_PLUS_15",
                          "DISTILL_WEEKLY_BUDGET_PLUS_25", "ALL_MINES_PLUS_15_PCT", "MECH_DEF_PLUS_2",
                          "RUSH_PREMIUM_115_INSTEAD_125", "ROCK_HP_220_MECH_SPEED_PLUS_1", "REDTEAM_DMG_PLUS_15",
                          "TRIBUNAL_CAP_PLUS_20_PCT"};
  return v;
}

const Vocab& DataValidator::law_branches() {
  static const Vocab v = {"ECON", "WAR", "DEF"};
  return v;
}

// The minimum counts in Checker::relics spell these names again, so a rarity added only here is
// accepted but has no minimum.
const Vocab& DataValidator::relic_rarities() {
  static const Vocab v = {"COMMON", "RARE", "LEGENDARY"};
  return v;
}

// Any id not matched, NEUTRAL included, gets the last list, so the result is never empty. Each id
// returned here also becomes a required protocol row through named_protocols.
std::vector<std::string_view> DataValidator::default_protocols(std::string_view faction_id) {
  if (faction_id == "FRONTIER_SCALE")
    return {"P_DIF_LIGHTNING", "P_INF_SLOW", "P_DIF_HASTE", "P_INF_IMPLOSION", "P_ALG_BLESS"};
  if (faction_id == "OPEN_DIFFUSION") return {"P_DIF_HASTE", "P_DIF_CHAIN_DIST", "P_INF_SHIELD", "P_DIF_PRUNE"};
  if (faction_id == "SOVEREIGN_INFRA") return {"P_INF_STONE_SKIN", "P_INF_SHIELD", "P_INF_RESURRECT", "P_INF_SLOW"};
  if (faction_id == "EMBODIED_WORLD") return {"P_DIF_LIGHTNING", "P_DIF_HASTE", "P_INF_STONE_SKIN", "P_ALG_PRAYER"};
  if (faction_id == "SAFETY_GOVERNANCE")
    return {"P_DIF_LIGHTNING", "P_RED_BLIND", "P_RED_INFERNO", "P_RED_BERSERK", "P_ALG_BLESS"};
  return {"P_INF_SLOW", "P_DIF_HASTE", "P_ALG_BLESS"};
}

// Merges the default lists with the ids below into one list without repeats, in order of first
// appearance. The faction lists give 14 distinct ids, the neutral list adds none, the academy list
// adds 5 and the map adds 2, which makes 21.
const Vocab& DataValidator::named_protocols() {
  static const Vocab v = [] {
    Vocab out;
    auto add = [&out](std::string_view id) {
      // Drops repeats: P_DIF_LIGHTNING is offered four times but stored once, so a missing row is
      // reported once.
      if (!known(out, id)) out.push_back(id);
    };
    for (auto f : faction_ids())
      for (auto p : default_protocols(f)) add(p);
    for (auto p : default_protocols("NEUTRAL")) add(p);
    // academy protocols, levels 2 to 5
    for (std::string_view p : {"P_DIF_LIGHTNING", "P_ALG_DISPEL", "P_INF_FORCE_FIELD", "P_ALG_TELEPORT", "P_ALG_CLONE",
                               "P_INF_RESURRECT", "P_ALG_LAW_VEIL"})
      add(p);
    // cast on the campaign map
    add("P_INF_TOWN_PORTAL");
    // Both map ids are also compared by name in Checker::protocols; another one added only here
    // would be expected to have scope COMBAT.
    add("P_DIF_DIM_DOOR");
    return out;
  }();
  return v;
}

}  // namespace qdr
