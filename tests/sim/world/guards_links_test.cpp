/*
 * Pins down, with fixed inputs and mostly exact results, how guard armies are built, scaled and
 * given to gates and pickups, and how ferries and portals are placed as linked pairs. Most tests
 * fill a MapObjects by hand, pass it to one step of W that changes it in place, and read the
 * objects back by cell. One test runs the whole generator instead and recomputes the expected gate
 * guards from outside. Order matters within the tests: gate armies follow key order, while docks
 * and portals are checked in insertion order.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/world/world_map_gen.h"

using namespace qdr;
using W = WorldMapGen;

namespace {

MapObject obj(const std::string& type, Cell pos) {
  MapObject o;
  o.type = type;
  o.pos = pos;
  return o;
}

// Keeps only unit id and count, in stack order, so the tables below do not depend on the other
// fields of a stack.
std::vector<std::pair<std::string, int64_t>> stacks(const Army& a) {
  std::vector<std::pair<std::string, int64_t>> out;
  for (const auto& s : a) out.push_back({s.unit_id, s.count});
  return out;
}

}  // namespace

TEST(GuardArmies, MultipliersAndScaling) {
  EXPECT_DOUBLE_EQ(W::clamp_guard_mult(0.3), 0.5);
  EXPECT_DOUBLE_EQ(W::clamp_guard_mult(2.5), 2.0);
  // Gates have a higher floor than the plain clamp: 0.3 gives 0.5 above but 0.85 here on NORMAL,
  // while 2.5 stops at 2.0 in both.
  EXPECT_DOUBLE_EQ(W::_effective_gate_mult(0.3, "NORMAL"), 0.85);
  EXPECT_DOUBLE_EQ(W::_effective_gate_mult(2.5, "HARD"), 2.0);
  EXPECT_DOUBLE_EQ(W::_effective_gate_mult(1.2), 1.2);
  // 1 x 0.5 x 0.8 = 0.4 would round to 0; a stack must keep at least one unit.
  EXPECT_EQ(W::scaled_count(1, 0.5, 0.8), 1);
  EXPECT_EQ(W::scaled_count(10, 1.25), 13);  // 12.5 rounds away from zero
  EXPECT_EQ(W::scaled_count(24, 0.85, 0.95), 19);
  Rng rng(9);
  Army a = W::build_gate_guard_base_army("STANDARD_RING", "MAIN", 0);
  W::_scale_gate_army(a, 1.0, "NORMAL", rng);
  for (const auto& s : a) EXPECT_GE(s.count, 1);
  // Rounding sets these bounds: 24 x 0.95 = 22.8 gives 23, and a factor just under 1.08 gives
  // nearly 25.92, so 26.
  EXPECT_GE(a[0].count, 23);  // 24 x [0.95, 1.08)
  EXPECT_LE(a[0].count, 26);
}

TEST(GuardArmies, GateBaseArmies) {
  using S = std::vector<std::pair<std::string, int64_t>>;
  EXPECT_EQ(stacks(W::build_gate_guard_base_army("STANDARD_RING", "BORDER", 2)),
            (S{{"NEU_T5_WORM", 9}, {"NEU_T3_SYNTH", 6}, {"NEU_T4_HALLUCINATION", 1}}));
  // A negative index must still select an army.
  EXPECT_EQ(stacks(W::build_gate_guard_base_army("RICH_CORE", "BORDER", -1)),
            (S{{"NEU_T6_WRAITH", 4}, {"NEU_T3_SYNTH", 11}, {"NEU_T5_WORM", 1}}));
  EXPECT_EQ(stacks(W::build_gate_guard_base_army("RICH_CORE", "MAIN", 4)),
            (S{{"NEU_T3_SYNTH", 25}, {"NEU_T5_WORM", 2}, {"NEU_T4_HALLUCINATION", 2}}));
  // The role here is neither MAIN nor BORDER, and an army must still come back.
  EXPECT_EQ(stacks(W::build_gate_guard_base_army("DUAL_CONTINENT", "anything", 3)),
            (S{{"NEU_T4_HALLUCINATION", 12}, {"NEU_T3_SYNTH", 6}, {"NEU_T5_WORM", 1}}));
  EXPECT_EQ(stacks(W::_build_travel_guard_base_army("RICH_CORE")),
            (S{{"NEU_T3_SYNTH", 13}, {"NEU_T4_HALLUCINATION", 7}, {"NEU_T5_WORM", 3}}));
}

TEST(GuardArmies, LandGateArmiesWalkKeysInTextOrder) {
  MapObjects objs;
  // gate_role stays unset on the first two gates, which counts as MAIN. Both belong to seat 0, so
  // they share one running index, and the key order decides which of them gets 0.
  MapObject g = obj("GATE_GUARD", {2, 3});
  g.owner_zone = 0;
  objs.set(Cell{2, 3}, g);  // text order: "10,5" comes first
  g.pos = Cell{10, 5};
  objs.set(Cell{10, 5}, g);
  g.pos = Cell{3, 1};
  g.owner_zone = 1;
  g.gate_role = "BORDER";
  objs.set(Cell{3, 1}, g);
  W::assign_land_gate_armies(objs, "STANDARD_RING");
  EXPECT_EQ(objs.at(Cell{10, 5})->guard_unit.value_or(""), "NEU_T3_SYNTH");           // MAIN index 0
  EXPECT_EQ(objs.at(Cell{2, 3})->guard_unit.value_or(""), "NEU_T4_HALLUCINATION");    // MAIN index 1
  // Index 1 again, as for "2,3", but the BORDER role leads to another unit. Gates are counted per
  // seat and role, so the two MAIN gates do not push this index up.
  EXPECT_EQ(objs.at(Cell{3, 1})->guard_unit.value_or(""), "NEU_T6_WRAITH");           // BORDER seat 1 + 0
  EXPECT_EQ(objs.at(Cell{3, 1})->guard_army->at(1).count, 8);
}

TEST(GuardArmies, PickupGuardsByPlaceAndDifficulty) {
  // Builds a fresh map for each run. apply_pickup_guards changes its argument and keeps guards it
  // finds, so a reused map would carry the guards of one difficulty into the next.
  auto make = [] {
    MapObjects objs;
    MapObject chest = obj("PICKUP_CHEST", {4, 4});  // near the castle
    objs.set(Cell{4, 4}, chest);
    MapObject rare = obj("PICKUP_RES", {5, 3});
    rare.res_type = "DAT";
    objs.set(Cell{5, 3}, rare);
    MapObject cap = obj("PICKUP_RES", {3, 5});
    cap.res_type = "CAP";
    objs.set(Cell{3, 5}, cap);
    objs.set(Cell{2, 4}, obj("PICKUP_SHRINE", {2, 4}));
    objs.set(Cell{30, 20}, obj("PICKUP_SHRINE", {30, 20}));  // far away: frontier
    // Only three steps from the castle at (3, 4), so it is the frontier tag, not the distance,
    // that must bring the guard on every difficulty.
    MapObject tagged = obj("PICKUP_RES", {4, 2});
    tagged.zone = "frontier";
    objs.set(Cell{4, 2}, tagged);
    MapObject guarded = obj("PICKUP_CHEST", {3, 3});
    guarded.guard_army = Army{ArmyStack{"NEU_T1_CRAWLER", 2, std::nullopt, ojson::object()}};
    objs.set(Cell{3, 3}, guarded);
    objs.set(Cell{6, 6}, obj("MINE", {6, 6}));
    return objs;
  };
  const std::vector<Cell> castles{{3, 4}};
  struct Case {
    const char* diff;
    bool chest, rare, cap, shrine;
  };
  // The lower-case "hard" checks that difficulty names match in any case. CAP stays unguarded near
  // home throughout, unlike the rare DAT.
  const Case cases[] = {{"NORMAL", false, false, false, false},
                        {"CASUAL", false, false, false, false},
                        {"hard", true, true, false, false},
                        {"SINGULARITY", true, true, false, true}};
  for (const Case& c : cases) {
    MapObjects objs = make();
    W::apply_pickup_guards(objs, castles, c.diff, 1.0, 77, 36, 28);
    EXPECT_EQ(objs.at(Cell{4, 4})->has_guard(), c.chest) << c.diff;
    EXPECT_EQ(objs.at(Cell{5, 3})->has_guard(), c.rare) << c.diff;
    EXPECT_EQ(objs.at(Cell{3, 5})->has_guard(), c.cap) << c.diff;
    EXPECT_EQ(objs.at(Cell{2, 4})->has_guard(), c.shrine) << c.diff;
    EXPECT_TRUE(objs.at(Cell{30, 20})->has_guard()) << c.diff;
    EXPECT_EQ(objs.at(Cell{30, 20})->guard_unit.value_or(""), "NEU_T3_SYNTH");
    EXPECT_TRUE(objs.at(Cell{4, 2})->has_guard()) << c.diff;
    EXPECT_EQ(objs.at(Cell{3, 3})->guard_army->size(), 1u);  // an existing guard is kept
    EXPECT_FALSE(objs.at(Cell{6, 6})->has_guard());
  }
  // Same seed, same counts; the counts lie in the random factor's range.
  MapObjects a = make(), b = make();
  W::apply_pickup_guards(a, castles, "SINGULARITY", 1.0, 5, 36, 28);
  W::apply_pickup_guards(b, castles, "SINGULARITY", 1.0, 5, 36, 28);
  EXPECT_TRUE(a == b);
  const Army& far = *a.at(Cell{30, 20})->guard_army;
  EXPECT_EQ(far[0].unit_id, "NEU_T2_THIEF");
  EXPECT_GE(far[0].count, 6);
  EXPECT_LE(far[0].count, 10);
}

TEST(GuardArmies, SealingGatesInGeneratedMapsFollowTheirGroupIndex) {
  // Main gates use index seat, extra MAIN gates seat + 1, ..., BORDER gates seat, seat + 1, ...
  int checked = 0;
  for (int64_t seed = 1; seed <= 6; ++seed) {
    std::vector<std::string> f(W::FACTION_ORDER.begin(), W::FACTION_ORDER.end());
    GeneratedWorld w = W::generate(seed, f, 36, 28, 1.0, "STANDARD_RING", "NORMAL");
    ASSERT_FALSE(w.empty());
    // Counts the gates met so far per seat and role. It must start empty for each map, since the
    // index restarts there.
    std::map<std::pair<int64_t, std::string>, int64_t> seen;
    for (Cell c : w.gate_cells) {
      const MapObject* g = w.objects.at(c);
      ASSERT_NE(g, nullptr);
      const std::string role = g->gate_role.value_or("MAIN");
      const int64_t seat = g->owner_zone.value_or(0);
      // A new key starts at 0 and is raised after use: the first MAIN gate of seat 2 gets index 2,
      // its second gets 3. This relies on gate_cells listing the gates in the order they were
      // counted.
      const int64_t index = seat + seen[{seat, role}]++;
      EXPECT_EQ(g->guard_unit.value_or(""), W::build_gate_guard_base_army("STANDARD_RING", role, index)[0].unit_id);
      ++checked;
    }
  }
  // Keeps the loop from passing on too few gates. More than 30 over six maps of at most five seats
  // means that at least one map has more gates than seats.
  EXPECT_GT(checked, 30);
}

TEST(TravelLinks, FerryAtTheRiverMouth) {
  const int w = 20, h = 10;
  std::vector<int> biomes(w * h, 0);
  // The river is column 10 over the full height. The sea flag is added to it in the two bottom
  // rows, so the mouth cells carry both flags.
  for (int y = 0; y < h; ++y) biomes[y * w + 10] |= W::WATER_BIOME_FLAG;
  for (int x = 0; x < w; ++x) {
    biomes[9 * w + x] |= W::OCEAN_BIOME_FLAG;
    biomes[8 * w + x] |= W::OCEAN_BIOME_FLAG;
  }
  // Dry cells only: rows 0 to 7 without column 10. Row 7 is thus the last row where a dock can
  // stand.
  std::vector<Cell> reach;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (!(biomes[y * w + x] & (W::OCEAN_BIOME_FLAG | W::WATER_BIOME_FLAG))) reach.push_back({x, y});
  MapObjects objs;
  W::_place_ferry(biomes, objs, {{0, 0}}, w, h, reach, "STANDARD_RING", 3.0);
  ASSERT_EQ(objs.size(), 2u);
  // The docks lie three columns either side of the river: 10 - 3 = 7 and 10 + 3 = 13.
  EXPECT_EQ(objs.entry(0).key, "7,7");  // west end first
  EXPECT_EQ(objs.entry(1).key, "13,7");
  EXPECT_EQ(W::travel_target(objs, {7, 7}), (Cell{13, 7}));
  EXPECT_EQ(objs.entry(0).obj.name_key.value_or(""), "UI_FERRY_DOCK");
  EXPECT_TRUE(objs.entry(0).obj.is_cleared());
  // A dock too near a castle is passed over for the next offset.
  MapObjects near;
  // Distance is measured in a straight line: from (8, 3) to (7, 7) it is sqrt(17) = 4.12, to (6,
  // 7) sqrt(20) = 4.47.
  W::_place_ferry(biomes, near, {{8, 3}}, w, h, reach, "STANDARD_RING", 3.0);
  ASSERT_EQ(near.size(), 2u);
  EXPECT_EQ(near.entry(0).key, "6,7");  // offset 3 lies within 4.2 of the castle, offset 4 does not
  // No water in the bottom row: no mouth ferry.
  std::vector<int> dry = biomes;
  // Clears the river bit alone; the cell stays sea, and the river still runs through row 8. The
  // bottom row by itself decides whether there is a mouth.
  dry[9 * w + 10] &= ~W::WATER_BIOME_FLAG;
  MapObjects none;
  W::_place_ferry(dry, none, {{0, 0}}, w, h, reach, "STANDARD_RING", 3.0);
  EXPECT_TRUE(none.empty());
}

TEST(TravelLinks, PortalsNearTheirAnchors) {
  const int w = 36, h = 28;
  std::vector<int> biomes(w * h, 0);
  std::vector<int> tiles(w * h, W::TILE_PLAIN);
  std::vector<Cell> reach = W::_bfs_reachable(tiles, w, h, {18, 14});
  MapObjects objs;
  W::_place_portals(biomes, objs, {{3, 14}, {32, 14}}, w, h, reach, "DUAL_CONTINENT", false, 6.16);
  ASSERT_EQ(objs.size(), 4u);
  // On open ground each portal lands exactly on its anchor. The two ends of a pair are inserted
  // one after the other, so entries 0 and 1 belong together, as do 2 and 3.
  EXPECT_EQ(objs.entry(0).key, "9,7");
  EXPECT_EQ(objs.entry(1).key, "26,19");
  EXPECT_EQ(objs.entry(2).key, "9,20");
  EXPECT_EQ(objs.entry(3).key, "26,7");
  // Water all around an anchor drops that pair; the others are still placed.
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 18; ++x) biomes[y * w + x] |= W::WATER_BIOME_FLAG;
  MapObjects some;
  // reach is not recomputed and still lists the flooded cells, so the pair must be dropped because
  // of the biome flags. The dry end at (26, 19) may not be left without its partner.
  W::_place_portals(biomes, some, {{3, 14}, {32, 14}}, w, h, reach, "DUAL_CONTINENT", false, 6.16);
  ASSERT_EQ(some.size(), 2u);
  EXPECT_EQ(some.entry(0).key, "9,20");
  // The nearer castle counts: 6 + 6 = 12 to (3, 14) against 23 + 6 = 29 to (32, 14).
  EXPECT_EQ(W::_min_castle_manhattan({9, 20}, {{3, 14}, {32, 14}}), 12);
  // Without castles the result is a large number, so a minimum-distance test passes.
  EXPECT_EQ(W::_min_castle_manhattan({9, 20}, {}), 9999);
}
