#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/digest.h"
#include "sim/world/world_map_gen.h"

using namespace qdr;
using W = WorldMapGen;

namespace {

std::vector<std::string> factions(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.emplace_back(W::FACTION_ORDER[i % 5]);
  return out;
}

}  // namespace

TEST(MapGenPieces, CastleAnchors) {
  struct Case {
    int w, h, n;
    std::vector<Cell> want;
  };
  const Case cases[] = {
      {36, 28, 2, {{3, 14}, {32, 14}}},
      {36, 28, 3, {{3, 14}, {28, 3}, {28, 24}}},
      {36, 28, 4, {{3, 3}, {32, 3}, {32, 24}, {3, 24}}},
      {36, 28, 5, {{5, 8}, {20, 3}, {31, 12}, {23, 23}, {7, 21}}},
      {52, 42, 2, {{4, 21}, {47, 21}}},
      {52, 42, 3, {{4, 21}, {41, 3}, {41, 38}}},
      {52, 42, 4, {{4, 3}, {47, 3}, {47, 38}, {4, 38}}},
      {52, 42, 5, {{8, 13}, {30, 5}, {46, 19}, {34, 35}, {10, 31}}},
      {68, 54, 2, {{5, 27}, {62, 27}}},
      {68, 54, 3, {{5, 27}, {54, 4}, {54, 49}}},
      {68, 54, 4, {{5, 4}, {62, 4}, {62, 49}, {5, 49}}},
      {68, 54, 5, {{11, 16}, {39, 6}, {60, 24}, {44, 45}, {14, 40}}},
  };
  for (const Case& c : cases) {
    for (auto tpl : W::VALID_TEMPLATES) {
      EXPECT_EQ(W::_compute_castle_anchors(c.n, c.w, c.h, tpl), c.want) << c.w << "x" << c.h << " n=" << c.n;
    }
  }
}

TEST(MapGenPieces, RidgeCountsAndPortalAnchors) {
  EXPECT_EQ(W::_ridge_count(5, 36, 28), 32);
  EXPECT_EQ(W::_ridge_count(5, 52, 42), 69);
  EXPECT_EQ(W::_ridge_count(5, 68, 54), 117);
  EXPECT_EQ(W::_ridge_count(5, 12, 12), 10);  // at least two per seat
  using Pairs = std::vector<std::pair<Cell, Cell>>;
  EXPECT_EQ(W::_portal_anchor_pairs(36, 28, "STANDARD_RING", false), (Pairs{{{9, 7}, {26, 19}}}));
  EXPECT_EQ(W::_portal_anchor_pairs(36, 28, "DUAL_CONTINENT", false),
            (Pairs{{{9, 7}, {26, 19}}, {{9, 20}, {26, 7}}}));
  EXPECT_EQ(W::_portal_anchor_pairs(68, 54, "STANDARD_RING", true).size(), 4u);
}

TEST(MapGenPieces, CarveRoad) {
  std::vector<int> tiles(10 * 6, W::TILE_PLAIN);
  // Horizontal first: along the row to 54 % of the way, down, then along again; the corner is listed twice.
  auto h = W::_carve_road(tiles, 10, 6, {0, 1}, {5, 3}, true);
  EXPECT_EQ(h, (std::vector<Cell>{{0, 1}, {1, 1}, {2, 1}, {2, 2}, {2, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}));
  for (Cell c : h) EXPECT_EQ(tiles[c.r * 10 + c.c], W::TILE_ROAD);
  auto v = W::_carve_road(tiles, 10, 6, {9, 5}, {6, 0}, false);
  EXPECT_EQ(v, (std::vector<Cell>{{9, 5}, {9, 4}, {9, 3}, {8, 3}, {7, 3}, {6, 3}, {6, 3}, {6, 2}, {6, 1}, {6, 0}}));
  EXPECT_TRUE(W::_carve_road(tiles, 10, 6, {0, 0}, {12, 0}, true).empty());
}

TEST(MapGenPieces, RoadThinningKeepsTheNetworkJoined) {
  // A 2x3 block of road: one cell of each 2x2 block can go, the network stays connected.
  std::vector<int> tiles = {1, 1, 1, 1,  //
                            1, 1, 1, 0,  //
                            0, 0, 0, 0};
  MapObjects none;
  W::_simplify_road_blocks(tiles, {}, 4, 3, none);
  EXPECT_EQ(tiles, (std::vector<int>{0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}));
  // Cells with objects are never thinned.
  std::vector<int> kept = {1, 1, 1, 1};
  MapObjects objs;
  for (Cell c : {Cell{0, 0}, Cell{1, 0}, Cell{0, 1}, Cell{1, 1}}) {
    MapObject o;
    o.type = "MINE";
    o.pos = c;
    objs.set(c, o);
  }
  W::_simplify_road_blocks(kept, {}, 2, 2, objs);
  EXPECT_EQ(kept, (std::vector<int>{1, 1, 1, 1}));
}

TEST(MapGenPieces, ThinnedBridgeBecomesWaterNotGround) {
  // The same 2x3 road block; the cell that goes at (0, 0) is a bridge on a river, (1, 0) on the sea,
  // and the thinning of a second block takes a dry cell.
  const int R = W::WATER_BIOME_FLAG;
  const int O = W::OCEAN_BIOME_FLAG;
  struct Case {
    std::vector<int> biomes;
    std::vector<int> want;
  };
  const std::vector<Case> cases = {
      {{R, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {2, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}},
      {{O, O, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {2, 2, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}},
      {{0, R, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 2, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<int> tiles = {1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
    W::_simplify_road_blocks(tiles, c.biomes, 4, 3, MapObjects{});
    EXPECT_EQ(tiles, c.want);
    EXPECT_TRUE(W::audit_walkable_water(tiles, c.biomes, 4, 3).empty());
    // The road that is left stays one network: every road cell is reached from (2, 0) over road.
    std::vector<int> road_only = tiles;
    for (int& t : road_only) t = t == W::TILE_ROAD ? W::TILE_PLAIN : W::TILE_OBSTACLE;
    EXPECT_EQ(W::_bfs_reachable(road_only, 4, 3, Cell{2, 0}).size(),
              static_cast<size_t>(std::count(tiles.begin(), tiles.end(), W::TILE_ROAD)));
  }
  // The audit names a plain cell on water; a bridge (road on water) is fine.
  std::vector<int> tiles = {0, 1, 2, 0};
  std::vector<int> biomes = {R, R, R, O};
  EXPECT_EQ(W::audit_walkable_water(tiles, biomes, 2, 2),
            (std::vector<std::string>{"walkable_water cell=0,0", "walkable_water cell=1,1"}));
}

TEST(MapGen, GeneratedMapsNeverWalkOnWater) {
  // Seeds whose thinning used to leave plain river cells; every template keeps water unwalkable.
  for (auto tpl : W::VALID_TEMPLATES) {
    for (int64_t seed : {1, 2, 3, 4}) {
      GeneratedWorld w = W::generate(seed, factions(5), 36, 28, 1.0, tpl, "NORMAL");
      ASSERT_FALSE(w.empty()) << tpl << " " << seed;
      EXPECT_TRUE(W::audit_walkable_water(w.tiles, w.biomes, w.width, w.height).empty()) << tpl << " " << seed;
    }
  }
}

TEST(MapGen, SameArgumentsSameMapAndObjectOrder) {
  for (auto tpl : W::VALID_TEMPLATES) {
    GeneratedWorld a = W::generate(42, factions(4), 36, 28, 1.0, tpl, "HARD");
    GeneratedWorld b = W::generate(42, factions(4), 36, 28, 1.0, tpl, "HARD");
    ASSERT_FALSE(a.empty()) << tpl;
    EXPECT_EQ(dump_json(a.to_json()), dump_json(b.to_json())) << tpl;
    // Insertion order: sanctum first, then the central ring, then seat 0's castle.
    EXPECT_EQ(a.objects.entry(0).obj.type, "SANCTUM");
    EXPECT_EQ(a.objects.entry(0).key, cell_key({18, 14}));
    EXPECT_EQ(a.objects.entry(1).obj.type, "OBELISK");
  }
}

TEST(MapGen, SeatsFactionsAndShape) {
  GeneratedWorld w = W::generate(7, factions(6), 36, 28);
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(w.castle_cells.size(), 5u);  // six factions: five seats
  EXPECT_EQ(w.home_sites.size(), 5u);
  EXPECT_EQ(w.tiles.size(), 36u * 28u);
  EXPECT_EQ(w.template_id, "STANDARD_RING");
  for (size_t i = 0; i < w.castle_cells.size(); ++i) {
    const MapObject* c = w.objects.at(w.castle_cells[i]);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, "CASTLE");
    EXPECT_EQ(c->hub_id.value_or(-9), static_cast<int64_t>(i));
    EXPECT_EQ(c->owner_id.value_or(-9), static_cast<int64_t>(i));
    EXPECT_EQ(c->faction_id.value_or(""), std::string(W::FACTION_ORDER[i]));
    EXPECT_EQ(w.home_sites[i].size(), 10u);
    // Seat i's zone covers its castle.
    EXPECT_EQ(w.biomes[w.castle_cells[i].r * 36 + w.castle_cells[i].c] & W::ZONE_MASK, static_cast<int>(i));
  }
  // The castle cells are the anchors in some order.
  auto anchors = W::_compute_castle_anchors(5, 36, 28, "STANDARD_RING");
  auto sorted = w.castle_cells;
  std::sort(sorted.begin(), sorted.end());
  std::sort(anchors.begin(), anchors.end());
  EXPECT_EQ(sorted, anchors);
  // Home pickups of seat 3 (EMBODIED_WORLD): shrine knw; primary rare RAR; vault rewards SIL.
  const auto& sites = w.home_sites[3];
  EXPECT_EQ(w.objects.at(sites[2])->res_type.value_or(""), "RAR");
  EXPECT_EQ(w.objects.at(sites[3])->reward_rare.value_or(""), "SIL");
  EXPECT_EQ(w.objects.at(sites[6])->stat.value_or(""), "knw");
  EXPECT_EQ(w.objects.at(w.home_sites[4][6])->stat.value_or(""), "atk");
  // Sanctum guard: the leviathan stack is never scaled.
  const MapObject* s = w.objects.at(Cell{18, 14});
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->guard_army->at(0).unit_id, "NEU_T7_LEVIATHAN");
  EXPECT_EQ(s->guard_army->at(0).count, 1);
  // Every tile code is valid; water and ocean are obstacles unless road (a bridge), and some road crosses water.
  bool bridge = false;
  for (size_t i = 0; i < w.tiles.size(); ++i) {
    ASSERT_GE(w.tiles[i], 0);
    ASSERT_LE(w.tiles[i], 2);
    if (w.biomes[i] & (W::WATER_BIOME_FLAG | W::OCEAN_BIOME_FLAG)) {
      EXPECT_NE(w.tiles[i], W::TILE_PLAIN) << i;
      bridge = bridge || ((w.biomes[i] & W::WATER_BIOME_FLAG) && w.tiles[i] == W::TILE_ROAD);
    }
  }
  EXPECT_TRUE(bridge);
  EXPECT_TRUE(W::audit_home_seals(w.tiles, w.objects, w.castle_cells, w.home_sites, 36, 28).empty());
}

TEST(MapGen, RetriedSeedKeepsRequestedSeed) {
  // Seed 10 with two seats fails its first attempt.
  int attempt = -1;
  GeneratedWorld w = W::generate_counted(10, factions(2), 36, 28, 1.0, "STANDARD_RING", "NORMAL", attempt);
  ASSERT_FALSE(w.empty());
  EXPECT_EQ(attempt, 1);
  EXPECT_EQ(w.seed, 10 + 7919);
  EXPECT_EQ(w.requested_seed.value_or(-1), 10);
  EXPECT_TRUE(W::_generate_attempt(10, factions(2), 36, 28, 1.0, "STANDARD_RING", "NORMAL").empty());
  // Seeds wrap in 64 bits.
  GeneratedWorld big = W::generate(INT64_MAX, factions(3), 36, 28);
  if (!big.empty() && big.seed != INT64_MAX) {
    EXPECT_LT(big.seed, 0);
  }
}

TEST(MapGen, OuterFrontierBarracksOnePerSeat) {
  for (int n = 3; n <= 5; ++n) {
    GeneratedWorld w = W::generate(3, factions(n), 36, 28, 1.0, "OUTER_FRONTIER", "NORMAL");
    ASSERT_FALSE(w.empty()) << n;
    std::vector<int64_t> seats;
    for (const auto& e : w.objects) {
      if (e.obj.type != "WILD_BARRACKS") continue;
      ASSERT_TRUE(e.obj.frontier_seat.has_value());  // no scattered barracks on 36 x 28
      seats.push_back(*e.obj.frontier_seat);
      EXPECT_EQ(e.obj.guard_army->at(0).count, 10);
    }
    std::sort(seats.begin(), seats.end());
    std::vector<int64_t> want;
    for (int i = 0; i < n; ++i) want.push_back(i);
    EXPECT_EQ(seats, want);
  }
}

TEST(MapGen, DifficultyGuardsHomePickups) {
  // Home pickups: none guarded on NORMAL; chest and rare on HARD; also the shrine on SINGULARITY.
  struct Case {
    const char* diff;
    bool chest, cap, shrine, rare;
  };
  const Case cases[] = {{"NORMAL", false, false, false, false},
                        {"HARD", true, false, false, true},
                        {"singularity", true, false, true, true}};
  for (const Case& c : cases) {
    GeneratedWorld w = W::generate(5, factions(2), 36, 28, 1.0, "STANDARD_RING", c.diff);
    ASSERT_FALSE(w.empty());
    const auto& sites = w.home_sites[0];
    EXPECT_EQ(w.objects.at(sites[4])->has_guard(), c.chest) << c.diff;
    EXPECT_EQ(w.objects.at(sites[5])->has_guard(), c.cap) << c.diff;
    EXPECT_EQ(w.objects.at(sites[6])->has_guard(), c.shrine) << c.diff;
    EXPECT_EQ(w.objects.at(sites[9])->has_guard(), c.rare) << c.diff;
    for (const auto& e : w.objects) {
      if (e.obj.zone.value_or("") == "frontier") {
        EXPECT_TRUE(e.obj.has_guard()) << e.key;
      }
    }
  }
}

// The two set-ups of seeds 1 to 100 that fail eight attempts generate on a later one.
TEST(MapGen, SetUpsThatFailEightAttemptsGenerateLater) {
  for (auto [seed, preset] : {std::pair<int64_t, const char*>{60, "LARGE"}, {83, "STANDARD"}}) {
    auto [w, h] = W::size_for_preset(preset);
    int attempt = -1;
    GeneratedWorld world = W::generate_counted(seed, factions(5), w, h, 1.0, "DUAL_CONTINENT", "NORMAL", attempt);
    ASSERT_FALSE(world.empty()) << seed;
    EXPECT_GE(attempt, 8) << seed;
    EXPECT_EQ(world.requested_seed.value_or(-1), seed);
    EXPECT_TRUE(W::audit_home_seals(world.tiles, world.objects, world.castle_cells, world.home_sites, world.width,
                                    world.height)
                    .empty());
  }
}

TEST(MapGen, SweepSampleHasNoAuditFailures) {
  for (auto tpl : W::VALID_TEMPLATES) {
    for (const auto& p : W::SIZE_PRESETS) {
      for (int n = 2; n <= 5; ++n) {
        GeneratedWorld w = W::generate(1, factions(n), p.width, p.height, 1.0, tpl, "NORMAL");
        ASSERT_FALSE(w.empty()) << tpl << " " << p.name << " " << n;
        EXPECT_TRUE(W::audit_home_seals(w.tiles, w.objects, w.castle_cells, w.home_sites, w.width, w.height).empty());
        EXPECT_EQ(w.width, p.width);
        // Every object is stored under its own cell.
        for (const auto& e : w.objects) EXPECT_EQ(e.key, cell_key(*e.obj.pos));
        // Without an ocean fringe there is no mouth ferry (only the channel pair of DUAL_CONTINENT).
        bool ocean = false;
        for (int b : w.biomes) ocean = ocean || (b & W::OCEAN_BIOME_FLAG);
        size_t ferries = 0;
        for (const auto& e : w.objects) ferries += e.obj.type == "FERRY" ? 1 : 0;
        EXPECT_LE(ferries, std::string(tpl) == "DUAL_CONTINENT" ? 4u : 2u);
        if (!ocean && std::string(tpl) != "DUAL_CONTINENT") {
          EXPECT_EQ(ferries, 0u);
        }
        // Every link end names its partner.
        for (const auto& e : w.objects) {
          if (e.obj.type == "FERRY" || e.obj.type == "PORTAL") {
            EXPECT_EQ(W::travel_target(w.objects, W::travel_target(w.objects, *e.obj.pos)), *e.obj.pos);
          }
        }
      }
    }
  }
}

// Any change to generation shows here; update the digests only on purpose.
TEST(MapGen, GoldenMaps) {
  struct Case {
    int64_t seed;
    const char* tpl;
    const char* preset;
    int players;
    double mult;
    const char* diff;
    const char* sha;
  };
  const Case cases[] = {
      {1, "STANDARD_RING", "STANDARD", 5, 1.0, "NORMAL", "2486326e3f0ecbf548ee83cfc1787f99dfd0f22a0b011e96a0aefa16029d0bd2"},
      {2, "RICH_CORE", "LARGE", 3, 1.3, "HARD", "8427470fa2f4ef99643e6ae55b7513bcd1b4bf63880bb10e7b9b90f3ee238f8d"},
      {3, "DUAL_CONTINENT", "STANDARD", 4, 0.8, "CASUAL", "54e6d6850bc1a32f3a06d00742a7d9976e4f50787888d0b73700e8c7ec374c1d"},
      {4, "OUTER_FRONTIER", "EPIC", 5, 1.6, "SINGULARITY", "bdc0a836cc1b774c4516e620fffed413d5b8216544f5401ba4197c58c6b5953a"},
  };
  for (const Case& c : cases) {
    auto [w, h] = W::size_for_preset(c.preset);
    GeneratedWorld world = W::generate(c.seed, factions(c.players), w, h, c.mult, c.tpl, c.diff);
    ASSERT_FALSE(world.empty());
    EXPECT_EQ(sha256_hex(dump_json(world.to_json())), c.sha) << c.seed << " " << c.tpl;
  }
}
