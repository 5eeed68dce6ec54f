// Battle set-up: hero states, army spawn, boss fields, round-one hero bonuses, rock layouts.

#include <algorithm>
#include <cmath>

#include "sim/battle/hex_combat_sim.h"

#include "data/data_validator.h"

namespace qdr {

namespace {

// Two values at this bound multiply to just under 2^62, which still fits in int64_t, so a count
// times hit points stays in range.
constexpr int64_t I32_MAX = 2147483647;

// Whole number from a record, kept in the 32-bit range so later sums and products cannot overflow.
int64_t read_small(const ojson& obj, std::string_view key, int64_t def) {
  return std::clamp<int64_t>(read_int(obj, key, def), -I32_MAX, I32_MAX);
}

// Ids and tags that are not strings are kept as their JSON text, so the number 7 becomes "7".
std::string text_of(const ojson& v) {
  if (v.is_string()) return v.get<std::string>();
  return dump_json(v);
}

struct PerkPackage {
  std::string_view perk;
  int atk, def, sp;
};

// Hero stats that come with an arena perk. Some of these perks act again in
// _apply_round_one_bonuses: ARMY_ATK_PLUS_1 gives 1 attack here and 1 more there.
constexpr PerkPackage SETUP_PACKAGES[] = {
    {"START_CONCENTRATION_1_BAR", 0, 1, 1},
    {"GUARANTEED_T4_MOE_COST_MINUS_15", 1, 0, 1},
    {"IMMUNE_MIND_MORALE_PLUS_1", 1, 1, 1},
    {"ONE_HIGH_TIER_DRAFT_DISCOUNT_20", 1, 0, 0},
    {"FREE_TACTICS_ROUND1_INIT_PLUS_1", 0, 1, 0},
    {"ARMY_ATK_PLUS_1", 1, 0, 0},
    {"GUARANTEED_T6_HUMANOID_ATK_DEF_2", 1, 0, 0},
    {"MARK_TOP_ENEMY_VIOLATION_ROUND1", 1, 0, 0},
    {"ARMY_MAGIC_RESIST_15_START_BLESS", 0, 1, 0},
    {"GUARANTEED_T5_WORLD_MODEL_FREE_COVER", 0, 1, 0},
};

}  // namespace

std::vector<std::string> HexCombatSim::_default_hero_protocols(std::string_view faction_id) {
  // One table serves the rules and the data check.
  std::vector<std::string> out;
  for (std::string_view id : DataValidator::default_protocols(faction_id)) out.emplace_back(id);
  return out;
}

// Reads the hero record into battle state and hands the starting concentration back through
// start_bars. Skill, sub-skill and army bonuses are not added here, since _apply_round_one_bonuses
// does that once the armies stand.
BattleHeroState HexCombatSim::_build_hero_state(const BattleHero& hero, int64_t& start_bars) {
  // Stands in for a missing hero or stats block, so every read below falls to its default. It is
  // static because references to it are held.
  static const ojson EMPTY = ojson::object();
  const ojson& h = hero.is_object() ? hero : EMPTY;
  const ojson* stats_p = read_obj(h, "stats");
  const ojson& stats = stats_p ? *stats_p : EMPTY;
  BattleHeroState st;
  st.id = read_str(h, "id", "H_NONE");
  st.faction_id = read_str(h, "faction_id", "");
  st.name_zh = read_str(h, "name_zh", "Hero");
  st.level = read_small(h, "level", 0);
  st.arena_perk = read_str(h, "arena_perk", "");
  st.world_perk = read_str(h, "world_perk", "");

  st.knw = read_small(stats, "knw", 2);
  st.max_tokens = st.knw * 10;
  if (st.arena_perk == "START_EXTRA_TOKENS_40") st.max_tokens += 5;
  // Doubled after the extra 5, so those are doubled as well: knw 3 with both perks goes 30, 35,
  // 70.
  if (st.world_perk == "DOUBLE_TOKEN_POOL") st.max_tokens *= 2;
  st.tokens = st.max_tokens;

  // A negative relic value counts as none. Having both perks still gives one bonus bar, and the
  // sum is capped.
  int64_t relic = std::max<int64_t>(0, read_small(h, "relic_concentration_bars", 0));
  int64_t bonus =
      (st.arena_perk == "START_CONCENTRATION_1_BAR" || st.world_perk == "TIDE_SHIELD_KILLSWITCH_BOOST") ? 1 : 0;
  start_bars = std::min<int64_t>(MAX_CONCENTRATION_BARS, relic + bonus);

  st.atk = read_small(stats, "atk", 1);
  st.def = read_small(stats, "def", 1);
  st.sp = read_small(stats, "sp", 1);
  for (const auto& p : SETUP_PACKAGES) {
    if (st.arena_perk == p.perk) {
      st.atk += p.atk;
      st.def += p.def;
      st.sp += p.sp;
    }
  }
  st.morale = 1;
  st.luck = 1;

  if (const ojson* v = read_obj(h, "skills")) st.skills = *v;
  if (const ojson* v = read_arr(h, "sub_skills")) st.sub_skills = *v;
  if (const ojson* v = read_obj(h, "law_bonuses")) st.law_bonuses = *v;
  normalize_whole_numbers(st.skills);
  normalize_whole_numbers(st.law_bonuses);
  // The faction's default protocols step in only when the record has no protocol list of its own.
  if (const ojson* v = read_arr(h, "protocols")) {
    st.protocols = *v;
  } else {
    st.protocols = ojson::array();
    for (const auto& id : _default_hero_protocols(st.faction_id)) st.protocols.push_back(id);
  }
  if (const ojson* v = read_any(h, "portrait")) st.portrait = *v;
  if (const ojson* v = read_any(h, "force_name_key")) st.force_name_key = *v;
  return st;
}

// Turns the typed armies into JSON so that both forms go through one set-up path.
void HexCombatSim::setup_battle(const DataLoader& loader, int64_t seed, const BattleHero& attacker_hero,
                                const std::vector<ArmyStack>& attacker_army, const BattleHero& defender_hero,
                                const std::vector<ArmyStack>& defender_army, const std::vector<Cell>& preset_obstacles,
                                bool tide, bool allow_defender_tactics, bool allow_attacker_tactics) {
  setup_battle(loader, seed, attacker_hero, army_to_json(attacker_army), defender_hero, army_to_json(defender_army),
               preset_obstacles, tide, allow_defender_tactics, allow_attacker_tactics);
}

// Resets all battle state, then builds it in a fixed order: heroes, rocks, armies, round-one
// bonuses, turn queue. Later steps read what earlier ones made, so moving one changes the battle.
void HexCombatSim::setup_battle(const DataLoader& loader, int64_t seed, const BattleHero& attacker_hero,
                                const ojson& attacker_army, const BattleHero& defender_hero,
                                const ojson& defender_army, const std::vector<Cell>& preset_obstacles, bool tide,
                                bool allow_defender_tactics, bool allow_attacker_tactics) {
  // Only the address is kept, so the loader must live as long as the battle uses it.
  data = &loader;
  match_seed = seed;
  // A negative seed wraps to a large unsigned number, which is well defined and the same on every
  // machine.
  rng.seed(static_cast<uint64_t>(seed));
  round_num = 1;
  finished = false;
  winner_side = -1;
  retreated_side = -1;
  // Deployment order.
  auto tactics_level = [](const BattleHero& h) -> int64_t {
    const ojson* sk = read_obj(h, "skills");
    return sk ? read_int(*sk, "SK_TACTICS", 0) : 0;
  };
  _tactics_queue.clear();
  // With both sides entitled, the attacker is first in the queue.
  if (allow_attacker_tactics && tactics_level(attacker_hero) > 0) _tactics_queue.push_back(0);
  if (allow_defender_tactics && tactics_level(defender_hero) > 0) _tactics_queue.push_back(1);
  tactics_phase = !_tactics_queue.empty();
  tactics_side = tactics_phase ? _tactics_queue.front() : -1;
  tide_active = tide;
  // From here everything left over from an earlier battle is put back to its start, so one object
  // can be set up again. A new battle field needs its reset here too.
  active_from_extra_or_wait = false;
  conc_points = {0, 0};
  conc_bars = {0, 0};
  hero_cast_used_round = {false, false};
  post_battle_bounty_cap = {0, 0};
  dead_units_log = {};
  telemetry_casts = {0, 0};
  protocol_tokens_spent = {0, 0};
  telemetry_ults = {0, 0};
  telemetry_waits = {0, 0};
  last_combat_events.clear();
  action_log.clear();
  obstacles.clear();
  siege_rubble.clear();
  stacks.clear();
  normal_queue.clear();
  wait_queue.clear();
  extra_queue.clear();
  active_stack_idx = -1;
  siege_mode = false;
  horizontal_siege = false;
  siege_fort_lv = 1;
  siege_drone_ready = false;
  siege_tower_cell = Cell{-1, -1};
  siege_tower_dmg = 35;
  siege_tower_fired_round = 0;
  // Heroes.
  heroes.clear();
  int64_t bars0 = 0, bars1 = 0;
  heroes.push_back(_build_hero_state(attacker_hero, bars0));
  heroes.push_back(_build_hero_state(defender_hero, bars1));
  conc_bars = {bars0, bars1};
  // Fixed rocks.
  for (Cell c : preset_obstacles) {
    // Cells off the board are skipped without notice. These rocks cannot be destroyed, unlike the
    // cover rocks of the bonuses.
    if (!HexGrid::is_valid(c)) continue;
    BattleObstacle rock;
    rock.hp = 9999;
    rock.turns_left = 999;
    rock.destructible = false;
    obstacles.set(c, rock);
  }
  // Armies.
  _spawn_army(0, attacker_army);
  _spawn_army(1, defender_army);
  // Boss.
  sovereign_lv = (read_str(defender_hero, "id", "H_NONE") == "H_BLACKBOX_VOID") ? heroes[1].level : 0;
  sovereign_start_hp = 0;
  // The total is kept only for the boss hero at level 20 or more; otherwise it stays 0. It is
  // summed before the bonuses and saturates instead of overflowing.
  if (sovereign_lv >= 20) {
    for (const auto& s : stacks)
      if (s.side == 1 && !s.is_clone) sovereign_start_hp = sat_add(sovereign_start_hp, _stack_total_hp(s));
  }
  pulse_center = Cell{-1, -1};
  awakened_round = 0;
  // Taken before the round-one bonuses. The floor of 1.0 keeps the value above zero even for a
  // side with no stacks.
  for (int side = 0; side < 2; ++side) initial_power[side] = std::max(1.0, _compute_side_power(side));
  // Both armies must already stand, because a bonus may mark the enemy's highest tier or place a
  // rock on a free cell. The queue is built afterwards, since the bonuses change initiative.
  _apply_round_one_bonuses(0);
  _apply_round_one_bonuses(1);
  _build_round_queue();
  _advance();
}

// Adds one stack per usable entry and skips those that are not objects, have no positive count or
// name an unknown unit. Entries beyond MAX_ARMY_STACKS are ignored.
void HexCombatSim::_spawn_army(int side, const ojson& army) {
  if (!army.is_array() || data == nullptr) return;
  int column = side == 0 ? 0 : HexGrid::COLS - 1;
  size_t n = std::min<size_t>(army.size(), MAX_ARMY_STACKS);
  for (size_t i = 0; i < n; ++i) {
    const ojson& entry = army[i];
    if (!entry.is_object()) continue;
    const ojson* id_v = read_any(entry, "unit_id");
    std::string unit_id = id_v ? text_of(*id_v) : std::string("null");
    // Only the upper end is capped, as zero and negative counts are dropped next.
    int64_t count = std::min<int64_t>(read_int(entry, "count", 1), I32_MAX);
    if (count <= 0) continue;
    const ojson* unit = data->units.find(unit_id);
    if (unit == nullptr) continue;
    BattleStack s;
    // The index into stacks, which other methods use to find the stack. It has no gaps, while slot
    // and row follow the army entry: if entry 1 is skipped, entries 0 and 2 get idx 0 and 1 on
    // side 0 but stand in rows 0 and 2.
    s.idx = static_cast<int>(stacks.size());
    s.side = side;
    s.slot = static_cast<int>(i);
    s.unit_id = unit_id;
    s.name_zh = read_str(*unit, "name_zh", unit_id);
    s.tier = read_small(*unit, "tier", 1);
    s.count = count;
    s.initial_count = count;
    // A unit of no hit points would divide by zero everywhere; it counts as 1.
    s.max_hp = std::max<int64_t>(1, read_small(*unit, "hp", 10));
    s.top_hp = s.max_hp;
    s.atk = read_small(*unit, "atk", 5);
    s.def = read_small(*unit, "def", 5);
    s.dmg_min = read_small(*unit, "dmg_min", 1);
    s.dmg_max = read_small(*unit, "dmg_max", 2);
    s.speed = read_small(*unit, "speed", 5);
    s.initiative = read_small(*unit, "initiative", 5);
    s.cost_cap = std::max<int64_t>(0, read_small(*unit, "cost_cap", 100));
    s.ranged = read_bool(*unit, "ranged", false);
    s.flying = read_bool(*unit, "flying", false);
    s.mechanical = read_bool(*unit, "mechanical", false);
    if (const ojson* tags = read_arr(*unit, "tags"))
      for (const auto& t : *tags) s.tags.push_back(text_of(t));
    // Must follow the last change to tags and come before has_tag is asked below.
    s.refresh_tag_bits();
    if (const ojson* cs = read_obj(*unit, "concentration_skill")) {
      s.concentration_skill = *cs;
      normalize_whole_numbers(s.concentration_skill);
      // A skill without a stated limit can be used once; a unit without a skill gets 0 uses.
      s.skill_uses_left = read_small(*cs, "uses_per_battle", 1);
    } else {
      s.concentration_skill = nullptr;
      s.skill_uses_left = 0;
    }
    s.pos = Cell{column, static_cast<int>(i)};
    s.alive = true;
    s.retaliations_left = s.has_tag(Tag::RETALIATE_TWICE) ? 2 : 1;
    stacks.push_back(std::move(s));
  }
}

// The strict comparison gives a tie to the earliest stack. Returns -1 when the side has no living
// stack, so callers must test before indexing.
int HexCombatSim::_highest_tier_stack(int side) const {
  int best = -1;
  for (const auto& s : stacks) {
    if (s.side != side || !s.alive) continue;
    if (best < 0 || s.tier > stacks[static_cast<size_t>(best)].tier) best = s.idx;
  }
  return best;
}

// Does nothing when the cell is taken, so an existing rock or stack is never replaced.
void HexCombatSim::_place_cover_rock(int side, Cell cell) {
  if (obstacles.has(cell) || get_occupied_map().has(cell)) return;
  BattleObstacle rock;
  rock.hp = std::clamp<int64_t>(heroes[static_cast<size_t>(side)].law_int("rock_hp", 150), -I32_MAX, I32_MAX);
  rock.turns_left = 3;
  rock.destructible = true;
  obstacles.set(cell, rock);
}

// Meant to run once per side: nearly every step adds to a current value, so a second run would add
// the bonuses again.
void HexCombatSim::_apply_round_one_bonuses(int side) {
  BattleHeroState& hero = heroes[static_cast<size_t>(side)];
  const int enemy = 1 - side;
  auto own = [&](auto&& fn) {
    for (auto& s : stacks)
      if (s.side == side) fn(s);
  };
  // Marks one enemy stack, the first of the highest tier, and does nothing against an empty side.
  auto mark_top_enemy = [&]() {
    int t = _highest_tier_stack(enemy);
    if (t >= 0) stacks[static_cast<size_t>(t)].statuses.set("VIOLATION", 3);
  };

  // Arena perk.
  const std::string& ap = hero.arena_perk;
  if (ap == "ARMY_ATK_PLUS_2") {
    hero.atk += 2;
  } else if (ap == "ARMY_ATK_PLUS_1") {
    hero.atk += 1;
  } else if (ap == "MARK_TOP_ENEMY_VIOLATION_ROUND1") {
    mark_top_enemy();
  } else if (ap == "ARMY_MAGIC_RESIST_15_START_BLESS") {
    std::vector<int> order;
    for (const auto& s : stacks)
      if (s.side == side && s.alive) order.push_back(s.idx);
    // Stable: equal tiers keep stack order, the same on every peer.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return stacks[static_cast<size_t>(a)].tier > stacks[static_cast<size_t>(b)].tier;
    });
    // At most three stacks are blessed: with tiers 2, 5, 5, 1 these are the two of tier 5 and then
    // the one of tier 2.
    for (size_t i = 0; i < order.size() && i < 3; ++i) stacks[static_cast<size_t>(order[i])].statuses.set("BLESS", 2);
  } else if (ap == "IMMUNE_MIND_MORALE_PLUS_1") {
    hero.morale += 1;
  } else if (ap == "FREE_TACTICS_ROUND1_INIT_PLUS_1") {
    own([](BattleStack& s) { s.initiative += 1; });
  } else if (ap == "MELEE_SPEED_PLUS_1_ROUND1") {
    own([](BattleStack& s) {
      if (!s.ranged) s.speed_buff += 1;
    });
  } else if (ap == "RANGED_NO_PENALTY_INIT_PLUS_1") {
    own([](BattleStack& s) {
      if (s.ranged) s.initiative += 1;
    });
  } else if (ap == "GUARANTEED_T6_HUMANOID_ATK_DEF_2") {
    own([](BattleStack& s) {
      if (s.tier == 6) {
        s.atk_buff += 3;
        s.def_buff += 3;
      }
    });
  } else if (ap == "GUARANTEED_T5_WORLD_MODEL_FREE_COVER") {
    // The two cells mirror each other about column 5, so neither side gains by its place.
    _place_cover_rock(side, side == 0 ? Cell{1, 3} : Cell{9, 3});
  } else if (ap == "GUARANTEED_T4_REASONER_WAIT_BOOST") {
    own([](BattleStack& s) {
      if (s.tier == 4) s.atk_buff += 2;
    });
  } else if (ap == "FREE_LOW_TIER_DRAFT_REROLL_2") {
    own([](BattleStack& s) {
      if (s.tier <= 3) {
        s.speed_buff += 1;
        s.initiative += 1;
      }
    });
  } else if (ap == "GUARANTEED_T5_EUV_DMG_PLUS_15") {
    own([](BattleStack& s) {
      if (s.tier == 5) s.atk_buff += 2;
    });
  }

  // World perk, only without an arena perk.
  if (ap.empty()) {
    const std::string& wp = hero.world_perk;
    if (wp == "START_TACTICS_INIT_PLUS_1") {
      own([](BattleStack& s) { s.initiative += 1; });
    } else if (wp == "IMMUNE_FEAR_MORALE_PLUS_1") {
      hero.morale += 1;
    } else if (wp == "DAILY_SIL_PLUS_1_ATK_AURA") {
      hero.atk += 1;
    } else if (wp == "SPEC_T3_T4_SPEED_PLUS_2") {
      own([](BattleStack& s) {
        if (s.tier == 3 || s.tier == 4) s.speed_buff += 2;
      });
    } else if (wp == "PATHFINDING_T2_NO_RANGE_PENALTY") {
      own([](BattleStack& s) {
        if (s.tier == 2) s.initiative += 1;
      });
    } else if (wp == "SPEC_T6_HUMANOID_BUILD_FAST") {
      own([](BattleStack& s) {
        if (s.tier == 6) {
          s.atk_buff += 1;
          s.def_buff += 1;
        }
      });
    } else if (wp == "SPEC_T5_WORLD_MODEL") {
      _place_cover_rock(side, side == 0 ? Cell{3, 3} : Cell{7, 3});
    } else if (wp == "SPEC_T7_ARBITER_BLESS") {
      int t = _highest_tier_stack(side);
      if (t >= 0) stacks[static_cast<size_t>(t)].statuses.set("BLESS", 2);
    } else if (wp == "COMPLIANCE_FINE_DOUBLE") {
      mark_top_enemy();
    }
  }

  // Skills (present counts, even at level 0). Levels are kept small so the sums stay defined.
  auto lvl = [&](std::string_view id) { return std::clamp<int64_t>(hero.skill_level(id), -I32_MAX, I32_MAX); };
  // Levels scale these bonuses: level 3 adds 6, and a skill present at level 0 adds nothing.
  if (hero.has_skill("SK_OFFENSE")) hero.atk += 2 * lvl("SK_OFFENSE");
  if (hero.has_skill("SK_ARMORER")) hero.def += 2 * lvl("SK_ARMORER");
  if (hero.has_skill("SK_WISDOM")) hero.sp += 2 * lvl("SK_WISDOM");
  if (hero.has_skill("SK_INTEL")) {
    // Pool and tokens rise together, so a full pool stays full: level 2 adds 50 to each.
    hero.max_tokens += 25 * lvl("SK_INTEL");
    hero.tokens += 25 * lvl("SK_INTEL");
  }
  // Having the skill is enough here; its level does not change the bonus.
  if (hero.has_skill("SK_TACTICS")) own([](BattleStack& s) { s.speed_buff += 1; });

  // Sub-skills.
  if (hero.has_sub("SUB_TAC_R1_CONC_2")) _add_concentration(side, 2);
  // Each source gives one point, so initiative rises by 0, 1 or 2.
  int64_t scouting = (hero.has_skill("SK_SCOUTING") ? 1 : 0) + (hero.has_sub("SUB_SCOUT_INIT_1") ? 1 : 0);
  if (scouting > 0) own([&](BattleStack& s) { s.initiative += scouting; });
  if (hero.has_sub("SUB_WIS_SP_2")) hero.sp += 2;
  // Comes after the SK_INTEL step so that the refill reaches the final size of the pool.
  if (hero.has_sub("SUB_INT_START_FULL")) {
    hero.max_tokens += 10;
    hero.tokens = hero.max_tokens;
  }

  // Laws and unit tags.
  int64_t atk_t4_t7 = std::clamp<int64_t>(hero.law_int("atk_t4_t7", 0), -I32_MAX, I32_MAX);
  int64_t mech_def = std::clamp<int64_t>(hero.law_int("mech_def", 0), -I32_MAX, I32_MAX);
  int64_t mech_speed = std::clamp<int64_t>(hero.law_int("mech_speed", 0), -I32_MAX, I32_MAX);
  own([&](BattleStack& s) {
    // Only a positive law value counts here, while the two mechanical values below are added as
    // they are, negative ones included.
    if (atk_t4_t7 > 0 && s.tier >= 4) s.atk_buff += atk_t4_t7;
    if (s.mechanical) {
      s.def_buff += mech_def;
      s.speed_buff += mech_speed;
    }
    if (s.has_tag(Tag::FAST_SHOT)) s.initiative += 1;
    if (s.tier == 1 && s.has_tag(Tag::SWARM_DEPLOY)) s.speed_buff += 1;
  });
}

// Picks a fixed layout from the arguments alone and draws nothing from rng, so the same seed and
// terrain give the same rocks every time. A gate battle ignores the terrain.
std::vector<Cell> HexCombatSim::generate_field_obstacles(int64_t seed, int64_t terrain_code, bool gate_battle) {
  using Layout = std::vector<Cell>;
  static const std::vector<Layout> GATE = {{{5, 0}, {5, 1}, {5, 5}, {5, 6}}, {{4, 0}, {6, 1}, {6, 5}, {4, 6}}};
  static const std::vector<Layout> T04 = {{{4, 1}, {6, 5}}, {{5, 1}, {5, 5}}, {{4, 5}, {6, 1}}};
  static const std::vector<Layout> T13 = {
      {{4, 2}, {5, 3}, {6, 4}}, {{4, 1}, {5, 4}, {6, 2}, {5, 6}}, {{3, 3}, {5, 2}, {7, 3}}};
  static const std::vector<Layout> T5 = {{{4, 2}, {6, 2}, {4, 4}, {6, 4}}, {{5, 1}, {5, 3}, {5, 5}}};
  static const std::vector<Layout> OTHER = {
      {{4, 1}, {6, 5}}, {{4, 5}, {6, 1}}, {{5, 1}, {5, 5}}, {{4, 2}, {6, 4}, {5, 0}}, {{3, 3}, {7, 3}}};
  const std::vector<Layout>* set = &OTHER;
  if (gate_battle) {
    set = &GATE;
  } else {
    // Only the low three bits choose the set: code 12 becomes 4 and uses T04. Negative codes and
    // the values 2, 6 and 7 stay with OTHER.
    int64_t t = terrain_code < 0 ? -1 : (terrain_code & 7);
    if (t == 0 || t == 4) set = &T04;
    else if (t == 1 || t == 3) set = &T13;
    else if (t == 5) set = &T5;
  }
  // The magnitude is taken in unsigned arithmetic because negating the smallest int64_t would
  // overflow. Seed -7 becomes 7, which picks index 2 of five layouts.
  uint64_t mag = seed < 0 ? 0u - static_cast<uint64_t>(seed) : static_cast<uint64_t>(seed);
  return (*set)[static_cast<size_t>(mag % set->size())];
}

}  // namespace qdr
