/*
 * Reads the kept match parameters into two complete sides, then hands them to a battle. Both
 * heroes, both armies and the seed are filled first. A swap may then exchange the sides, and setup
 * passes the result on unchanged. The seed drives both the balanced armies and the obstacles, so
 * equal parameters over equal data give an equal start.
 */
#include "sim/arena/arena_match_setup.h"

#include <utility>

#include "data/data_loader.h"
#include "sim/arena/arena_draft_sim.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/whole_math.h"

namespace qdr {

ArenaBattleSides ArenaMatchSetup::sides_from_params(const DataLoader& data, const ojson& params) {
  ArenaBattleSides out;
  const ojson empty = ojson::object();
  const ojson& m = params.is_object() ? params : empty;
  out.fa = read_str(m, "fa");
  out.fb = read_str(m, "fb");
  const ojson* ha = read_obj(m, "ha");
  const ojson* hb = read_obj(m, "hb");
  out.ha = ha ? *ha : ojson::object();
  out.hb = hb ? *hb : ojson::object();
  const ojson* sk_ptr = read_obj(m, "sk");
  const ojson& sk = sk_ptr ? *sk_ptr : empty;
  out.seed = read_int(m, "seed", 1);

  // The drafted talent once more, at the level the extras name.
  const std::string skill = read_str(sk, "skill_id");
  // Done before the armies are built, because a balanced army is computed from the hero with this
  // level in place. It replaces any level the hero already had for the skill.
  if (!skill.empty()) {
    if (!read_obj(out.ha, "skills")) out.ha["skills"] = ojson::object();
    out.ha["skills"][skill] = read_int(sk, "next_level", 1);
  }

  // With no army drafted for A, both sides take balanced armies, whatever B's holds.
  const ojson* drafted_a = read_arr(sk, "drafted_army_a");
  if (drafted_a && !drafted_a->empty()) {
    out.army_a = army_from_json(*drafted_a);
    if (const ojson* drafted_b = read_arr(sk, "drafted_army_b")) out.army_b = army_from_json(*drafted_b);
  }
  if (out.army_a.empty()) out.army_a = ArenaDraftSim::build_balanced_arena_army(data, out.fa, out.ha, out.seed);
  // B's seed is one above A's: with seed 7, A draws from 7 and B from 8. The saturating add keeps
  // the largest seed from overflowing.
  if (out.army_b.empty())
    out.army_b = ArenaDraftSim::build_balanced_arena_army(data, out.fb, out.hb, whole_math::sat_add(out.seed, 1));

  out.ai_tier = read_str(sk, "ai_tier", "STANDARD");
  out.draft_meta = ojson{{"skill", skill}, {"relic", read_str(sk, "draft_relic")}, {"packs", read_str(sk, "draft_packs")}};
  out.obstacles = HexCombatSim::generate_field_obstacles(out.seed);
  return out;
}

// Seed, obstacles, tier and draft_meta stay as they are, so both halves of a check share one
// field.
void ArenaMatchSetup::swap_sides(ArenaBattleSides& sides) {
  std::swap(sides.fa, sides.fb);
  std::swap(sides.ha, sides.hb);
  std::swap(sides.army_a, sides.army_b);
}

void ArenaMatchSetup::setup(HexCombatSim& battle, const DataLoader& data, const ArenaBattleSides& sides, bool online) {
  battle.set_match_options(SUDDEN_DEATH_ROUND, online ? "MASTER" : sides.ai_tier);
  battle.setup_battle(data, sides.seed, sides.ha, sides.army_a, sides.hb, sides.army_b, sides.obstacles, false,
                      online, true);
}

}  // namespace qdr
