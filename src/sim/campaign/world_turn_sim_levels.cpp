// Hero levels: the experience curve, experience grants, chests and level-up choices.

#include <algorithm>
#include <limits>
#include <set>

#include "sim/whole_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

using whole_math::round_i64;
using whole_math::sat_add;
using whole_math::sat_mul;

namespace {

constexpr int64_t I64_MAX = std::numeric_limits<int64_t>::max();
// The order is part of the rules: grant_hero_xp() picks the stat to raise by its index here.
const std::array<const char*, 4> STAT_ROTATION{"atk", "def", "sp", "knw"};

}  // namespace

// Only the fields that the kind uses are written. from_json() fills the others with zero or an
// empty string, so a choice survives the round trip.
ojson LevelUpChoice::to_json() const {
  if (kind == "SUB") return ojson{{"kind", kind}, {"skill_id", skill_id}, {"sub_id", sub_id}};
  return ojson{{"kind", kind}, {"skill_id", skill_id}, {"next_lv", next_lv}};
}

LevelUpChoice LevelUpChoice::from_json(const ojson& rec) {
  LevelUpChoice c;
  c.kind = read_str(rec, "kind", "SKILL");
  c.skill_id = read_str(rec, "skill_id");
  c.next_lv = read_int(rec, "next_lv", 0);
  c.sub_id = read_str(rec, "sub_id");
  return c;
}

ojson ChestReward::to_json() const { return ojson{{"cap", cap}, {"xp", xp}, {"leveled_up", leveled_up}}; }

// Total experience needed to reach a level, not the step from the one before. The pieces join up:
// level 4 needs 1800, level 5 needs 3000, level 7 needs 5400 and level 8 needs 7700. Level 17
// needs 32500; the first step after it is (3400 * 108 + 50) / 100 = 3672, so level 18 needs 36172.
int64_t WorldTurnSim::hero_level_xp(int64_t level) {
  if (level <= 4) return std::max<int64_t>(0, level - 1) * 600;
  if (level <= 7) return 1800 + (level - 4) * 1200;
  if (level <= 10) return 5400 + (level - 7) * 2300;
  if (level <= 13) return 12300 + (level - 10) * 2600;
  if (level <= 16) return 20100 + (level - 13) * 3000;
  int64_t total = 32500;
  int64_t step = 3400;
  // Each step grows by 8 %, so the total saturates after a few hundred levels whatever level is asked.
  for (int64_t l = 18; l <= level; ++l) {
    step = sat_add(sat_mul(step, 108), 50) / 100;
    total = sat_add(total, step);
    if (total == I64_MAX) break;
  }
  return total;
}

// Adds the experience, then climbs one level at a time until the next threshold is out of reach.
// From level 1 with no experience, 2000 points pass 600, 1200 and 1800 but not 3000: the hero
// reaches level 4 with three choices pending. Returns true only if a level was gained.
bool WorldTurnSim::grant_hero_xp(int64_t pid, int64_t amount) {
  ojson* p = player(pid);
  if (!p || amount <= 0) return false;
  ojson& rec = *p;
  int64_t xp = sat_add(read_int(rec, "hero_xp", 0), amount);
  rec["hero_xp"] = xp;
  // Levels start at 1; a corrupted save below that would index the stat rotation out of range or climb for ages.
  int64_t level = std::max<int64_t>(1, read_int(rec, "hero_level", 1));
  int64_t pending = read_int(rec, "pending_level_ups", 0);
  bool gained = false;
  while (level < I64_MAX) {
    const int64_t next = hero_level_xp(level + 1);
    if (next == I64_MAX || xp < next) break;  // a saturated threshold can never be reached
    ++level;
    pending = sat_add(pending, 1);
    if (!rec.contains("hero_bonus_stats") || !rec["hero_bonus_stats"].is_object()) {
      rec["hero_bonus_stats"] = ojson{{"atk", 0}, {"def", 0}, {"sp", 0}, {"knw", 0}};
    }
    // Uses the level just reached, shifted by the player, so players start at different stats: at
    // level 2 player 0 gets index 2, "sp", and player 1 index 3, "knw". Both parts are reduced
    // first, so the sum cannot overflow.
    int64_t idx = (level % 4 + pid % 4) % 4;
    ojson& stats = rec["hero_bonus_stats"];
    const char* stat = STAT_ROTATION[static_cast<size_t>(idx)];
    stats[stat] = sat_add(read_int(stats, stat, 0), 1);
    gained = true;
  }
  rec["hero_level"] = level;
  rec["pending_level_ups"] = pending;
  return gained;
}

// Values the defeated stacks by count times unit cost and turns that into experience on top of a
// base amount. An unknown unit costs 100, so ten of them are worth 1000. An empty list still earns
// the base.
int64_t WorldTurnSim::battle_victory_xp(int64_t pid, const ojson& defeated) const {
  int64_t value = 0;
  if (defeated.is_array()) {
    for (const auto& rec : defeated) {
      if (!rec.is_object()) continue;
      const ojson* u = unit_def(read_str(rec, "unit_id"));
      const int64_t cost = u ? read_int(*u, "cost_cap", 100) : 100;
      value = sat_add(value, sat_mul(read_int(rec, "count", 0), cost));
    }
  }
  int64_t xp = std::min<int64_t>(BATTLE_XP_MAX, sat_add(BATTLE_XP_BASE, round_i64(static_cast<double>(value) * BATTLE_XP_PER_VALUE)));
  if (const ojson* p = player(pid)) {
    const std::string perk = read_str(*p, "hero_world_perk");
    if (perk == "SPEC_T4_REASONER_WAIT_BOOST" || perk == "SPEC_T4_REASONER_AND_EXTRA_XP") {
      // Applied after the cap, so a hero with one of these perks can exceed BATTLE_XP_MAX.
      xp = round_i64(static_cast<double>(xp) * 1.25);
    }
  }
  return xp;
}

// A refused chest returns an untouched ChestReward and stays on the map. Otherwise the chest is
// used up, whichever reward is taken.
ChestReward WorldTurnSim::resolve_treasure_chest(int64_t pid, const std::string& key, bool take_xp) {
  ChestReward r;
  const MapObject* chest = map_objects.find(key);
  if (!valid_player(pid) || !chest || chest->type != "PICKUP_CHEST") return r;
  // Both rewards are read before the erase, because the chest pointer must not be used once its
  // object is gone.
  const int64_t reward_xp = chest->reward_xp.value_or(1000);
  const int64_t reward_cap = chest->reward_cap.value_or(1500);
  map_objects.erase(key);
  if (take_xp) {
    r.xp = reward_xp;
    r.leveled_up = grant_hero_xp(pid, reward_xp);
  } else {
    ojson& p = *player(pid);
    p["cap"] = sat_add(read_int(p, "cap", 0), reward_cap);
    r.cap = reward_cap;
  }
  return r;
}

// Builds the cards in three passes: the branches of a mastered skill, one owned skill to raise,
// then other skills until there are three. The result depends only on the player's record, the
// skill data and the seed, so asking again without a change gives the same cards.
std::vector<LevelUpChoice> WorldTurnSim::get_level_up_choices(int64_t pid) const {
  std::vector<LevelUpChoice> out;
  const ojson* p = player(pid);
  if (!data || !p) return out;
  const ojson empty_obj = ojson::object();
  const ojson* skills_p = read_obj(*p, "hero_skills");
  const ojson& owned = skills_p ? *skills_p : empty_obj;
  std::set<std::string> owned_subs;
  if (const ojson* subs = read_arr(*p, "hero_sub_skills")) {
    for (const auto& s : *subs) {
      if (s.is_string()) owned_subs.insert(s.get<std::string>());
    }
  }
  // The branches of the first freshly mastered skill.
  for (const auto& [skill_id, lv] : owned.items()) {
    // A skill offers its branches at level 3, and only while none of them is owned; taking one
    // closes the others for good.
    if (to_int64(lv, 0) < 3) continue;
    const ojson* def = data->skills.find(skill_id);
    if (!def) continue;
    const ojson* subs = read_arr(*def, "subs");
    if (!subs || subs->size() < 2) continue;
    bool any_owned = false;
    for (const auto& s : *subs) any_owned = any_owned || (s.is_string() && owned_subs.count(s.get<std::string>()));
    if (any_owned) continue;
    for (const auto& s : *subs) {
      if (!s.is_string()) continue;
      LevelUpChoice c;
      c.kind = "SUB";
      c.skill_id = skill_id;
      c.sub_id = s.get<std::string>();
      out.push_back(c);
    }
    break;
  }
  // A rotation of all skills that changes with the level and the campaign's seed.
  std::vector<std::string> ids = data->skills.ids();
  if (ids.empty()) return out;
  // Sorted first, so that the rotation does not depend on the order in which the data lists the
  // skills.
  std::sort(ids.begin(), ids.end());
  const int64_t n = static_cast<int64_t>(ids.size());
  const int64_t level = read_int(*p, "hero_level", 1);
  // With ten skills, level 3 and seed 12 this is 21 % 10 + 2 = 3, so the order starts at the
  // fourth id. A negative seed can make the remainder negative, which the next line corrects.
  int64_t offset = ((level % n) * 7 % n + world_seed % n) % n;
  if (offset < 0) offset += n;
  std::vector<std::string> order(ids.begin() + offset, ids.end());
  order.insert(order.end(), ids.begin(), ids.begin() + offset);
  auto level_of = [&](const std::string& id) { return read_int(owned, id, 0); };
  // One owned skill to raise.
  for (size_t i = 0; i < order.size(); ++i) {
    const int64_t lv = level_of(order[i]);
    if (lv == 1 || lv == 2) {
      out.push_back(LevelUpChoice{"SKILL", order[i], lv + 1, ""});
      // Removed from the order, so the last pass cannot offer the same skill twice.
      order.erase(order.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  // New or further skills up to three cards.
  for (const auto& id : order) {
    // Two branch cards and a raised skill already make three, and then this pass adds nothing.
    if (out.size() >= 3) break;
    const int64_t lv = level_of(id);
    if (lv < 3) out.push_back(LevelUpChoice{"SKILL", id, std::max<int64_t>(0, lv) + 1, ""});
  }
  return out;
}

// Writes the chosen card into the player's record and uses up one pending level-up.
bool WorldTurnSim::apply_level_up_choice(int64_t pid, const LevelUpChoice& choice) {
  ojson* pp = player(pid);
  if (!pp) return false;
  ojson& p = *pp;
  if (choice.kind == "SUB") {
    if (!p.contains("hero_sub_skills") || !p["hero_sub_skills"].is_array()) p["hero_sub_skills"] = ojson::array();
    ojson& subs = p["hero_sub_skills"];
    bool owned = false;
    for (const auto& s : subs) owned = owned || (s.is_string() && s.get<std::string>() == choice.sub_id);
    if (!choice.sub_id.empty() && !owned) {
      subs.push_back(choice.sub_id);
      // Added only with a newly gained branch, so choosing it again gives no further movement.
      if (choice.sub_id == "SUB_LOG_EXTRA_STEP") p["hero_mp"] = snap_mp(read_real(p, "hero_mp", 12.0) + 1.0);
    }
  } else {
    if (choice.skill_id.empty()) return false;
    if (!p.contains("hero_skills") || !p["hero_skills"].is_object()) p["hero_skills"] = ojson::object();
    ojson& skills = p["hero_skills"];
    // The new level comes from the stored one, not from next_lv on the card, and stops at 3.
    skills[choice.skill_id] = std::min<int64_t>(3, sat_add(read_int(skills, choice.skill_id, 0), 1));
    if (choice.skill_id == "SK_LOGISTICS") {
      // Maximum and current points rise together, so the hero can use the gain on the same day.
      p["hero_max_mp"] = sat_add(read_int(p, "hero_max_mp", 12), 2);
      p["hero_mp"] = snap_mp(read_real(p, "hero_mp", 12.0) + 2.0);
    }
  }
  p["pending_level_ups"] = std::max<int64_t>(0, read_int(p, "pending_level_ups", 0) - 1);
  return true;
}

}  // namespace qdr
