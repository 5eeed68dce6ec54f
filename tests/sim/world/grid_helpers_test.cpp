#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/world/world_map_gen.h"

using namespace qdr;
using W = WorldMapGen;

namespace {

// '#' obstacle, '=' road, anything else plain.
struct TinyMap {
  int width = 0;
  int height = 0;
  std::vector<int> tiles;
};

TinyMap tiny(const std::vector<std::string>& rows) {
  TinyMap m;
  m.height = static_cast<int>(rows.size());
  m.width = static_cast<int>(rows[0].size());
  for (const auto& row : rows) {
    for (char ch : row) m.tiles.push_back(ch == '#' ? W::TILE_OBSTACLE : ch == '=' ? W::TILE_ROAD : W::TILE_PLAIN);
  }
  return m;
}

MapObject obj(const std::string& type, Cell pos) {
  MapObject o;
  o.type = type;
  o.pos = pos;
  return o;
}

}  // namespace

TEST(GridHelpers, StepCosts) {
  struct Case {
    int tile;
    bool diag;
    int biome;
    int own;
    double non_road;
    double want;
  };
  const Case cases[] = {
      {W::TILE_ROAD, false, 0, 1, 1.0, 0.75},  {W::TILE_ROAD, true, 2, 1, 1.0, 1.05},
      {W::TILE_PLAIN, false, -1, -1, 1.0, 1.0}, {W::TILE_PLAIN, true, -1, -1, 1.0, 1.4},
      {W::TILE_PLAIN, true, -1, -1, 0.92, 1.29}, {W::TILE_PLAIN, true, -1, -1, 0.85, 1.19},
      {W::TILE_PLAIN, true, -1, -1, 0.8, 1.12}, {W::TILE_PLAIN, true, -1, -1, 0.75, 1.05},
      // Own zone 1: zones 0, 2, 3 are harsh; 1, 4 and the core are not.
      {W::TILE_PLAIN, false, 0, 1, 1.0, 1.2},   {W::TILE_PLAIN, true, 2 | 8, 1, 1.0, 1.68},
      {W::TILE_PLAIN, false, 3, 1, 1.0, 1.2},   {W::TILE_PLAIN, false, 1, 1, 1.0, 1.0},
      {W::TILE_PLAIN, false, 4, 1, 1.0, 1.0},   {W::TILE_PLAIN, false, 5, 1, 1.0, 1.0},
      {W::TILE_PLAIN, false, 0, 1, 0.92, 0.92},  // no harsh rule below 1.0
      {W::TILE_PLAIN, false, 0, 0, 1.0, 1.0},   {W::TILE_PLAIN, false, 2, -1, 1.0, 1.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(W::terrain_step_cost(c.tile, c.diag, c.biome, c.own, c.non_road), c.want, 1e-12)
        << c.tile << " " << c.diag << " " << c.biome << " " << c.own << " " << c.non_road;
  }
}

TEST(GridHelpers, FindPathFailuresAndBlockedGoal) {
  TinyMap m = tiny({"...#.", "...#.", "...#."});
  EXPECT_TRUE(W::find_path(m.tiles, m.width, m.height, {1, 1}, {1, 1}).empty());
  EXPECT_TRUE(W::find_path(m.tiles, m.width, m.height, {1, 1}, {3, 1}).empty());   // obstacle goal
  EXPECT_TRUE(W::find_path(m.tiles, m.width, m.height, {1, 1}, {9, 1}).empty());   // off the map
  EXPECT_TRUE(W::find_path(m.tiles, m.width, m.height, {-4, 1}, {0, 0}).empty());  // start off the map
  EXPECT_TRUE(W::find_path(m.tiles, m.width, m.height, {1, 1}, {4, 1}).empty());   // no way through
  EXPECT_TRUE(W::find_path({0, 0}, m.width, m.height, {0, 0}, {1, 0}).empty());    // tiles of the wrong size
  // A made-up huge size with no tiles allocates nothing and finds nothing.
  const MapCellSet some{{1, 1}};
  EXPECT_TRUE(W::find_path({}, 1 << 30, 1 << 30, {0, 0}, {5, 5}, false, some).empty());
  EXPECT_TRUE(W::reachable_cells({}, 1 << 30, 1 << 30, {0, 0}, some).empty());
  EXPECT_TRUE(W::_gate_blockers(MapObjects{}, {}, 1 << 30, 1 << 30).empty());

  MapCellSet avoid{{2, 1}};
  auto with = W::find_path(m.tiles, m.width, m.height, {0, 1}, {2, 1}, false, avoid, {}, -1, 1.0, true);
  ASSERT_FALSE(with.empty());
  EXPECT_EQ(with.back(), (Cell{2, 1}));
  EXPECT_TRUE(W::find_path(m.tiles, m.width, m.height, {0, 1}, {2, 1}, false, avoid, {}, -1, 1.0, false).empty());
}

TEST(GridHelpers, DiagonalRule) {
  // One obstacle corner: refused everywhere.
  TinyMap corner = tiny({".#", ".."});
  EXPECT_FALSE(W::can_step_diagonal(corner.tiles, 2, 2, {0, 0}, {1, 1}));
  EXPECT_TRUE(W::can_step_diagonal(corner.tiles, 2, 2, {0, 0}, {0, 1}));
  EXPECT_EQ(W::find_path(corner.tiles, 2, 2, {0, 0}, {1, 1}), (std::vector<Cell>{{0, 1}, {1, 1}}));
  CellMask flood = W::_flood(corner.tiles, 2, 2, {0, 0}, {}, {}, {}, true);
  EXPECT_EQ(flood, (CellMask{1, 0, 1, 1}));

  // Two avoided corners that are not obstacles.
  TinyMap open = tiny({"..", ".."});
  MapCellSet both{{1, 0}, {0, 1}};
  EXPECT_FALSE(W::can_step_diagonal(open.tiles, 2, 2, {0, 0}, {1, 1}, both));
  EXPECT_TRUE(W::can_step_diagonal(open.tiles, 2, 2, {0, 0}, {1, 1}, MapCellSet{{1, 0}}));
  EXPECT_TRUE(W::find_path(open.tiles, 2, 2, {0, 0}, {1, 1}, false, both, {}, -1, 1.0, true).empty());
  EXPECT_EQ(W::find_path(open.tiles, 2, 2, {0, 0}, {1, 1}, false, both, {}, -1, 1.0, false),
            (std::vector<Cell>{{1, 1}}));
  MapCellSet reach = W::reachable_cells(open.tiles, 2, 2, {0, 0}, both);
  EXPECT_EQ(reach, (MapCellSet{{0, 0}, {1, 1}}));
  // Off the board: a diagonal needs both side cells on the map.
  EXPECT_FALSE(W::can_step_diagonal(open.tiles, 2, 2, {1, 1}, {1, -1}));
}

TEST(GridHelpers, PathsOnHandMadeMaps) {
  // The road costs 0.75 a step: up onto it and down again (1.05 + 0.75 + 0.75 + 1.4) beats 4 plain steps.
  TinyMap m = tiny({"=====", ".....", "....."});
  auto p = W::find_path(m.tiles, m.width, m.height, {0, 1}, {4, 1});
  EXPECT_EQ(p, (std::vector<Cell>{{1, 0}, {2, 0}, {3, 0}, {4, 1}}));
  auto r = W::find_path(m.tiles, m.width, m.height, {0, 0}, {4, 0});
  EXPECT_EQ(r, (std::vector<Cell>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  // Around a wall, no corner cutting; going over or under costs the same and the heap discipline picks over.
  TinyMap wall = tiny({".....", "..#..", "..#..", "..#..", "....."});
  auto w = W::find_path(wall.tiles, 5, 5, {1, 2}, {3, 2});
  EXPECT_EQ(w, (std::vector<Cell>{{1, 1}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}}));
  // Harsh foreign ground: a mover of zone 1 skirts the zone-0 row (6.8 against 7.0); zone 0 goes straight.
  TinyMap plain = tiny({".......", ".......", "......."});
  std::vector<int> biomes = {4, 4, 4, 4, 4, 4, 4, 4, 0, 0, 0, 0, 0, 4, 4, 4, 4, 4, 4, 4, 4};
  auto skirt = W::find_path(plain.tiles, 7, 3, {0, 1}, {6, 1}, false, {}, biomes, 1, 1.0, true);
  // Over or under tie; down-right comes before up-right among the neighbours.
  EXPECT_EQ(skirt, (std::vector<Cell>{{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 1}}));
  auto straight = W::find_path(plain.tiles, 7, 3, {0, 1}, {6, 1}, false, {}, biomes, 0, 1.0, true);
  EXPECT_EQ(straight, (std::vector<Cell>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}));
  // Without biomes covering the map the harsh rule is off.
  auto nobiome = W::find_path(plain.tiles, 7, 3, {0, 1}, {6, 1}, false, {}, {4, 4}, 1, 1.0, true);
  EXPECT_EQ(nobiome, straight);
}

TEST(GridHelpers, FloodGoalsLinksAndBfs) {
  TinyMap m = tiny({"..#..", "..#..", "..#.."});
  LinkMap links{{{0, 0}, {4, 2}}};
  CellMask none = W::_flood(m.tiles, 5, 3, {0, 0}, {}, {}, {}, true);
  EXPECT_EQ(none[4], 0);
  CellMask linked = W::_flood(m.tiles, 5, 3, {0, 0}, {}, links, {}, true);
  EXPECT_EQ(linked[4], 1);
  // A blocked far end is not entered.
  CellMask blk(15, 0);
  blk[2 * 5 + 4] = 1;
  EXPECT_EQ(W::_flood(m.tiles, 5, 3, {0, 0}, blk, links, {}, true)[4], 0);
  // Start blocked, off the map or an obstacle: nothing reached.
  blk[0] = 1;
  EXPECT_EQ(W::_flood(m.tiles, 5, 3, {0, 0}, blk, {}, {}, true), CellMask(15, 0));
  EXPECT_EQ(W::_flood(m.tiles, 5, 3, {2, 0}, {}, {}, {}, true), CellMask(15, 0));
  EXPECT_EQ(W::_flood(m.tiles, 5, 3, {7, 0}, {}, {}, {}, true), CellMask(15, 0));
  // With goals the fill stops once the last goal is taken.
  CellMask early = W::_flood(m.tiles, 5, 3, {0, 0}, {}, {}, {1}, false);
  EXPECT_EQ(early[1], 1);
  EXPECT_EQ(early[5 + 1], 0);
  auto bfs = W::_bfs_reachable(m.tiles, 5, 3, {1, 1});
  EXPECT_EQ(bfs, (std::vector<Cell>{{1, 1}, {0, 1}, {1, 2}, {1, 0}, {0, 2}, {0, 0}}));
  EXPECT_TRUE(W::_bfs_reachable(m.tiles, 5, 3, {9, 9}).empty());
}

TEST(GridHelpers, FogDisc) {
  ojson fog = ojson::object();
  W::reveal_fog(fog, {5, 5}, 0, 10, 10);
  EXPECT_EQ(dump_json(fog), R"({"5,5":true})");
  fog = ojson::object();
  W::reveal_fog(fog, {5, 5}, 1, 10, 10);
  EXPECT_EQ(dump_json(fog), R"({"5,4":true,"4,5":true,"5,5":true,"6,5":true,"5,6":true})");
  EXPECT_EQ(W::fog_cells({0, 0}, 1, 10, 10).size(), 3u);
  EXPECT_TRUE(W::fog_cells({5, 5}, -1, 10, 10).empty());
  // Huge radii and far centres are clipped to the map, never looped over.
  EXPECT_EQ(W::fog_cells({5, 5}, INT_MAX, 10, 10).size(), 100u);
  EXPECT_EQ(W::fog_cells({INT_MIN, INT_MAX}, INT_MAX, 10, 10).size(), 0u);
  ojson keep = ojson::object();
  keep["1,1"] = true;
  W::reveal_fog(keep, {0, 0}, 2, 3, 3);
  EXPECT_EQ(keep.begin().key(), "1,1");  // existing keys keep their place
}

TEST(GridHelpers, ZoneOfControlAndGateBlockers) {
  TinyMap m = tiny({".....", "..#..", ".....", "....."});
  MapObjects objs;
  MapObject gate = obj("GATE_GUARD", {2, 2});
  gate.zoc = true;
  gate.cleared = false;
  objs.set(Cell{2, 2}, gate);
  objs.set(Cell{3, 2}, obj("CASTLE", {3, 2}));
  MapObject edge = obj("GATE_GUARD", {0, 3});
  edge.zoc = true;
  objs.set(Cell{0, 3}, edge);
  MapObject beaten = obj("GATE_GUARD", {4, 0});
  beaten.zoc = true;
  beaten.cleared = true;
  objs.set(Cell{4, 0}, beaten);
  ZocMap zoc = W::get_zoc_map(objs, m.tiles, m.width, m.height);
  // (2,2): right is a castle, up an obstacle; (0,3): left and down are off the map.
  ZocMap want{{{1, 2}, "2,2"}, {{2, 3}, "2,2"}, {{1, 3}, "0,3"}, {{0, 2}, "0,3"}};
  EXPECT_EQ(zoc, want);  // (1,3) was covered by both: the later guard wins
  MapCellSet blockers = W::_gate_blockers(objs, m.tiles, m.width, m.height);
  EXPECT_EQ(blockers, (MapCellSet{{1, 2}, {2, 3}, {1, 3}, {0, 2}, {2, 2}, {0, 3}}));
}

TEST(GridHelpers, TravelLinks) {
  MapObjects objs;
  MapObject a = obj("PORTAL", {1, 1});
  a.destination = Cell{8, 8};
  MapObject b = obj("PORTAL", {8, 8});
  b.destination = Cell{1, 1};
  objs.set(Cell{1, 1}, a);
  objs.set(Cell{8, 8}, b);
  EXPECT_EQ(W::travel_target(objs, {1, 1}), (Cell{8, 8}));
  EXPECT_EQ(W::travel_target(objs, {8, 8}), (Cell{1, 1}));
  EXPECT_EQ(W::travel_guard_key(objs, {1, 1}), "");
  objs.find("8,8")->travel_guard = true;
  EXPECT_EQ(W::travel_guard_key(objs, {1, 1}), "8,8");
  EXPECT_EQ(W::travel_guard_key(objs, {8, 8}), "8,8");
  TinyMap m = tiny(std::vector<std::string>(10, ".........."));
  EXPECT_EQ(W::_gate_blockers(objs, m.tiles, 10, 10), (MapCellSet{{1, 1}, {8, 8}}));
  objs.find("8,8")->cleared = true;
  EXPECT_EQ(W::travel_guard_key(objs, {1, 1}), "");

  // A far end of the other kind, or pointing elsewhere, is no link; a guard then counts only on its own end.
  MapObject f = obj("FERRY", {2, 2});
  f.destination = Cell{5, 5};
  f.travel_guard = true;
  MapObject g = obj("PORTAL", {5, 5});
  g.destination = Cell{2, 2};
  g.travel_guard = true;
  objs.set(Cell{2, 2}, f);
  objs.set(Cell{5, 5}, g);
  EXPECT_EQ(W::travel_target(objs, {2, 2}), (Cell{-1, -1}));
  EXPECT_EQ(W::travel_guard_key(objs, {2, 2}), "2,2");
  objs.find("2,2")->travel_guard = false;
  EXPECT_EQ(W::travel_guard_key(objs, {2, 2}), "");
  objs.find("5,5")->type = "FERRY";
  objs.find("5,5")->destination = Cell{3, 3};
  EXPECT_EQ(W::travel_target(objs, {2, 2}), (Cell{-1, -1}));
  EXPECT_EQ(W::travel_target(objs, {0, 0}), (Cell{-1, -1}));
}

TEST(GridHelpers, NearnessAndClamp) {
  MapObjects objs;
  objs.set(Cell{5, 5}, obj("MINE", {5, 5}));
  EXPECT_TRUE(W::_is_near_any_object(objs, {5, 5}, 1));
  EXPECT_FALSE(W::_is_near_any_object(objs, {6, 6}, 1));
  EXPECT_TRUE(W::_is_near_any_object(objs, {6, 6}, 2));
  EXPECT_FALSE(W::_is_near_any_object(objs, {7, 5}, 2));
  EXPECT_TRUE(W::_is_near_any_object(objs, {8, 2}, 4));
  EXPECT_TRUE(W::_is_near_any_object(objs, {900, 5}, 1000));  // wide radius scans the objects instead
  EXPECT_EQ(W::_clamp_cell({0, 40}, 36, 28), (Cell{1, 26}));
  EXPECT_EQ(W::_clamp_cell({40, -3}, 36, 28), (Cell{34, 1}));
  EXPECT_NEAR(W::_octile_h({0, 0}, {3, 1}), 2.55, 1e-12);
}

TEST(WorldModel, TemplatesPresetsAndRares) {
  EXPECT_EQ(W::normalize_template("OUTER_FRONTIER"), "OUTER_FRONTIER");
  EXPECT_EQ(W::normalize_template("rich_core"), "STANDARD_RING");
  EXPECT_EQ(W::normalize_template(""), "STANDARD_RING");
  EXPECT_EQ(W::normalize_template("NOPE"), "STANDARD_RING");
  EXPECT_EQ(W::size_for_preset("EPIC"), (std::pair<int, int>{68, 54}));
  EXPECT_EQ(W::size_for_preset("LARGE"), (std::pair<int, int>{52, 42}));
  EXPECT_EQ(W::size_for_preset("huge"), (std::pair<int, int>{36, 28}));
  EXPECT_TRUE(W::is_large_map(52, 42));
  EXPECT_FALSE(W::is_epic_map(52, 42));
  EXPECT_TRUE(W::is_large_map(62, 30));
  EXPECT_TRUE(W::is_epic_map(62, 30));
  EXPECT_EQ(W::primary_rare("EMBODIED_WORLD"), "RAR");
  EXPECT_EQ(W::vault_rare("EMBODIED_WORLD"), "SIL");
  EXPECT_EQ(W::primary_rare("SAFETY_GOVERNANCE"), "SIL");
  EXPECT_EQ(W::vault_rare("SAFETY_GOVERNANCE"), "DAT");
  EXPECT_EQ(W::primary_rare("OPEN_DIFFUSION"), "DAT");
  EXPECT_EQ(W::vault_rare("SOVEREIGN_INFRA"), "RAR");
  EXPECT_EQ(W::primary_rare("WHO"), "SIL");
  struct R {
    int w, h;
    const char* t;
    double home;
    double core;
  };
  const R radii[] = {{36, 28, "STANDARD_RING", 6.16, 4.8}, {52, 42, "STANDARD_RING", 7.98, 6.4},
                     {68, 54, "OUTER_FRONTIER", 9.18, 8.0}, {36, 28, "RICH_CORE", 5.6, 6.0},
                     {52, 42, "RICH_CORE", 7.14, 7.6},      {68, 54, "RICH_CORE", 8.1, 9.5},
                     {36, 28, "DUAL_CONTINENT", 5.88, 4.4}, {52, 42, "DUAL_CONTINENT", 7.56, 5.6},
                     {68, 54, "DUAL_CONTINENT", 8.64, 7.0}, {20, 20, "STANDARD_RING", 5.0, 4.8}};
  for (const R& r : radii) {
    EXPECT_NEAR(W::_home_radius_for(r.w, r.h, r.t), r.home, 1e-9) << r.w << " " << r.t;
    EXPECT_NEAR(W::_core_radius_for(r.w, r.h, r.t), r.core, 1e-9) << r.w << " " << r.t;
  }
}
