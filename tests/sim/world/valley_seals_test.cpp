#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/world/world_map_gen.h"

using namespace qdr;
using W = WorldMapGen;

namespace {

struct Board {
  int width = 0;
  int height = 0;
  std::vector<int> tiles;
  MapObjects objects;
  std::vector<Cell> castles;
  std::vector<std::vector<Cell>> sites;
};

// '#' obstacle, '=' road, 'C' castle (seat in order of appearance), 'G' gate of seat 0, 'S' sanctum, 'h' home site of
// seat 0, anything else plain.
Board board(const std::vector<std::string>& rows) {
  Board b;
  b.height = static_cast<int>(rows.size());
  b.width = static_cast<int>(rows[0].size());
  b.sites.resize(1);
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      const char ch = rows[y][x];
      const Cell c{x, y};
      b.tiles.push_back(ch == '#' ? W::TILE_OBSTACLE : (ch == '=' || ch == 'G') ? W::TILE_ROAD : W::TILE_PLAIN);
      MapObject o;
      o.pos = c;
      if (ch == 'C') {
        o.type = "CASTLE";
        o.cleared = true;
        b.castles.push_back(c);
        b.objects.set(c, o);
      } else if (ch == 'G') {
        o.type = "GATE_GUARD";
        o.zoc = true;
        o.is_gate = true;
        o.owner_zone = 0;
        o.gate_role = "MAIN";
        o.cleared = false;
        b.objects.set(c, o);
      } else if (ch == 'S') {
        o.type = "SANCTUM";
        b.objects.set(c, o);
      } else if (ch == 'h') {
        b.sites[0].push_back(c);
      }
    }
  }
  return b;
}

void link(Board& b, Cell a, Cell c, const char* type = "PORTAL") {
  for (auto [from, to] : {std::pair{a, c}, std::pair{c, a}}) {
    MapObject o;
    o.type = type;
    o.pos = from;
    o.destination = to;
    o.cleared = true;
    b.objects.set(from, o);
  }
}

std::vector<std::string> audit(const Board& b) {
  return W::audit_home_seals(b.tiles, b.objects, b.castles, b.sites, b.width, b.height);
}

// A valley of ten home sites west of a rock wall whose only opening is a gate on the road.
const std::vector<std::string> SEALED = {
    "hh...#.........",  //
    "hh...#.........",  //
    "h....#.........",  //
    ".....#.........",  //
    ".....#.........",  //
    "..C==G=S.......",  //
    ".....#.........",  //
    ".....#.........",  //
    "h....#.........",  //
    "hh...#.........",  //
    "hh...#.........",  //
};

}  // namespace

TEST(ValleySeals, SealedValleyPassesTheAuditAndIsLeftAlone) {
  Board b = board(SEALED);
  ASSERT_EQ(b.sites[0].size(), 10u);
  EXPECT_TRUE(audit(b).empty());
  EXPECT_TRUE(W::_homes_intact(b.tiles, b.objects, b.castles, b.sites, b.width, b.height));
  const auto tiles = b.tiles;
  std::vector<Cell> gates{{5, 5}};
  W::_enforce_valley_gate_seals(b.tiles, b.objects, b.castles, gates, b.width, b.height, {7, 5}, 3.0, 3.2, b.sites);
  EXPECT_EQ(b.tiles, tiles);
  EXPECT_EQ(gates.size(), 1u);
}

TEST(ValleySeals, GapInTheWallIsPlugged) {
  std::vector<std::string> rows = SEALED;
  rows[8][5] = '.';
  Board b = board(rows);
  EXPECT_EQ(audit(b), (std::vector<std::string>{"Seat 0 can reach the center without breaking a gate"}));
  std::vector<Cell> gates{{5, 5}};
  W::_enforce_valley_gate_seals(b.tiles, b.objects, b.castles, gates, b.width, b.height, {7, 5}, 3.0, 3.2, b.sites);
  EXPECT_TRUE(audit(b).empty());
  EXPECT_EQ(gates.size(), 1u);  // plugs were enough
  EXPECT_TRUE(W::_homes_intact(b.tiles, b.objects, b.castles, b.sites, b.width, b.height));
}

TEST(ValleySeals, RoadOnlyLeakGetsAGateAndValleyGateLimit) {
  const std::vector<std::string> rows = {
      "#####################",  //
      "#####################",  //
      "hhh##################",  //
      "hC=========S=========",  //
      "hhh##################",  //
      "hhh##################",  //
      "#####################",  //
  };
  Board b = board(rows);
  ASSERT_EQ(b.sites[0].size(), 10u);
  Board limited = b;
  std::vector<Cell> gates;
  W::_enforce_valley_gate_seals(b.tiles, b.objects, b.castles, gates, b.width, b.height, {11, 3}, 4.0, 3.2, b.sites);
  EXPECT_EQ(b.tiles, limited.tiles);  // roads are never plugged
  ASSERT_EQ(gates, (std::vector<Cell>{{5, 3}}));
  const MapObject* g = b.objects.at(Cell{5, 3});
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->type, "GATE_GUARD");
  EXPECT_EQ(g->gate_role.value_or(""), "MAIN");
  EXPECT_EQ(g->owner_zone.value_or(-1), 0);
  EXPECT_TRUE(audit(b).empty());

  // A valley that already has three gates gets no fourth; the leak stays for the audit.
  for (int x = 12; x < 15; ++x) {
    MapObject old;
    old.type = "GATE_GUARD";
    old.pos = Cell{x, 0};
    old.owner_zone = 0;
    old.cleared = true;
    limited.objects.set(Cell{x, 0}, old);
  }
  std::vector<Cell> none;
  W::_enforce_valley_gate_seals(limited.tiles, limited.objects, limited.castles, none, limited.width, limited.height,
                                {11, 3}, 4.0, 3.2, limited.sites);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(audit(limited), (std::vector<std::string>{"Seat 0 can reach the center without breaking a gate"}));
}

TEST(ValleySeals, TravelGuardsOnlyOnLinksLeavingTheValley) {
  Board b = board(SEALED);
  link(b, {1, 3}, {3, 8});     // both ends inside
  link(b, {0, 4}, {12, 2});    // valley to frontier
  link(b, {10, 9}, {13, 9});   // both outside
  W::_guard_home_travel_links(b.tiles, b.objects, b.castles, b.width, b.height, "STANDARD_RING", 1.0, "NORMAL");
  for (Cell c : {Cell{1, 3}, Cell{3, 8}, Cell{12, 2}, Cell{10, 9}, Cell{13, 9}})
    EXPECT_FALSE(b.objects.at(c)->travel_guard.value_or(false)) << cell_key(c);
  const MapObject* g = b.objects.at(Cell{0, 4});
  ASSERT_TRUE(g->travel_guard.value_or(false));
  EXPECT_FALSE(g->is_cleared());
  EXPECT_EQ(g->owner_zone.value_or(-1), 0);
  EXPECT_EQ(g->guard_unit.value_or(""), "NEU_T5_WORM");
  EXPECT_EQ(g->guard_army->size(), 3u);
  EXPECT_EQ(g->guard_army->at(0).count, 12);
  EXPECT_EQ(W::travel_guard_key(b.objects, {12, 2}), "0,4");
  EXPECT_TRUE(audit(b).empty());  // the guarded link does not let the seat out
}

TEST(ValleySeals, AuditMessages) {
  Board b = board(SEALED);
  b.tiles[2 * b.width + 0] = W::TILE_OBSTACLE;  // a home site on rock cannot be reached
  link(b, {3, 1}, {9, 1});
  b.tiles[1 * b.width + 9] = W::TILE_OBSTACLE;  // far end on rock
  b.sites[0].pop_back();
  auto msgs = audit(b);
  EXPECT_EQ(msgs, (std::vector<std::string>{"Invalid travel link at (3, 1)", "Seat 0 does not have ten starting sites",
                                            "Seat 0 cannot reach home site (0, 2)"}));
  // A home site in a gate's zone of control breaks the homes.
  Board z = board(SEALED);
  z.sites[0][9] = Cell{4, 5};
  EXPECT_FALSE(W::_homes_intact(z.tiles, z.objects, z.castles, z.sites, z.width, z.height));
  // With the gate beaten the seat walks to the centre; two seats that see each other are reported.
  Board open = board(SEALED);
  open.objects.find("5,5")->cleared = true;
  open.castles.push_back({12, 8});
  EXPECT_EQ(audit(open), (std::vector<std::string>{"Seat 0 can reach the center without breaking a gate",
                                                   "Seat 0 can reach rival seat 1 without breaking a gate",
                                                   "Seat 1 can reach the center without breaking a gate",
                                                   "Seat 1 can reach rival seat 0 without breaking a gate",
                                                   "Seat 1 does not have ten starting sites"}));
}

TEST(ValleySeals, PlugTest) {
  struct Case {
    std::vector<std::string> rows;  // 3x3 around the plug at the centre
    bool want;
  };
  const Case cases[] = {
      {{"...", "...", "..."}, true},   // all around open
      {{"###", "...", "###"}, false},  // corridor: left and right only joined through the plug
      {{"#..", "#..", "###"}, true},   // up and right joined by the corner
      {{"#.#", "#..", "###"}, false},  // the same with the corner closed
      {{"#.#", "#.#", "#.#"}, false},  // vertical corridor
      {{"###", "#.#", "###"}, true},   // no open straight neighbour
      {{"..#", "...", "###"}, false},  // left and up joined, right cut off by the closed corners
  };
  for (const Case& c : cases) {
    std::vector<int> tiles;
    for (const auto& r : c.rows)
      for (char ch : r) tiles.push_back(ch == '#' ? W::TILE_OBSTACLE : W::TILE_PLAIN);
    EXPECT_EQ(W::_neighbors_connected_around_plug(tiles, 3, 3, {1, 1}), c.want) << c.rows[0] << "/" << c.rows[1];
  }
  // Cells off the map count as closed.
  EXPECT_TRUE(W::_neighbors_connected_around_plug(std::vector<int>(4, 0), 2, 2, {0, 0}));
}
