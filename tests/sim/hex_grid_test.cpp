/*
 * Checks the hex board's distances, neighbour order, reach, paths and connectivity on hand-picked
 * cells of an 11 by 7 grid in which odd rows sit half a cell to the right. Each case builds its
 * own sets of occupied and obstacle cells and passes them to static queries, so the cases share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include "sim/hex_grid.h"

using namespace qdr;

namespace {
// Linear search that leaves steps untouched when the cell is absent, so callers must check the
// result before reading it.
bool reach_has(const CellSteps& reach, Cell c, int* steps = nullptr) {
  for (const auto& [cell, s] : reach)
    if (cell == c) {
      if (steps) *steps = s;
      return true;
    }
  return false;
}
}  // namespace

TEST(HexGrid, Distances) {
  // From (0,0) to (10,6), six diagonal steps down also gain three columns, and the seven columns
  // left make 13.
  struct Case { Cell a, b; int d; } cases[] = {
      {{0, 0}, {0, 1}, 1}, {{0, 0}, {1, 1}, 2}, {{0, 1}, {1, 0}, 1}, {{0, 1}, {1, 2}, 1},
      {{0, 0}, {0, 2}, 2}, {{0, 0}, {10, 6}, 13}, {{5, 3}, {5, 3}, 0}, {{10, 0}, {0, 6}, 13},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HexGrid::hex_distance(c.a, c.b), c.d) << cell_text(c.a) << "-" << cell_text(c.b);
    EXPECT_EQ(HexGrid::hex_distance(c.b, c.a), c.d);
  }
}

TEST(HexGrid, NeighboursInFixedOrderClippedAtEdges) {
  // The order is part of the contract: east, then counter-clockwise to south-east, with off-board
  // cells dropped. Diagonal columns depend on the row's parity, hence one interior case for each.
  struct Case { Cell cell; std::vector<Cell> want; } cases[] = {
      {{0, 0}, {{1, 0}, {0, 1}}},
      {{10, 1}, {{10, 0}, {9, 1}, {10, 2}}},
      {{5, 2}, {{6, 2}, {5, 1}, {4, 1}, {4, 2}, {4, 3}, {5, 3}}},
      {{5, 3}, {{6, 3}, {6, 2}, {5, 2}, {4, 3}, {5, 4}, {6, 4}}},
      {{10, 6}, {{10, 5}, {9, 5}, {9, 6}}},
  };
  for (const auto& c : cases) EXPECT_EQ(HexGrid::get_neighbors(c.cell), c.want) << cell_text(c.cell);
}

TEST(HexGrid, WalkingReachRespectsBlockersAndUnblockable) {
  CellSet occ, obs;
  occ.add({1, 0});
  auto r1 = HexGrid::get_reachable_cells({0, 0}, 1, false, false, occ, obs);
  EXPECT_FALSE(reach_has(r1, {1, 0}));
  EXPECT_TRUE(reach_has(r1, {0, 1}));
  auto u1 = HexGrid::get_reachable_cells({0, 0}, 1, false, true, occ, obs);
  EXPECT_FALSE(reach_has(u1, {1, 0}));
  EXPECT_FALSE(reach_has(u1, {2, 0}));
  // An unblockable walker may cross the occupied (1,0) but not end there, so (2,0) appears only
  // with a second step.
  auto u2 = HexGrid::get_reachable_cells({0, 0}, 2, false, true, occ, obs);
  int steps = 0;
  EXPECT_TRUE(reach_has(u2, {2, 0}, &steps));
  EXPECT_EQ(steps, 2);
  EXPECT_FALSE(reach_has(u2, {0, 0}));
  EXPECT_TRUE(HexGrid::get_reachable_cells({0, 0}, 0, false, false, occ, obs).empty());
  // Discovery order: the east neighbour comes first.
  auto r2 = HexGrid::get_reachable_cells({5, 2}, 1, false, false, CellSet{}, CellSet{});
  ASSERT_EQ(r2.size(), 6u);
  EXPECT_EQ(r2[0].first, (Cell{6, 2}));
}

TEST(HexGrid, FlyingReachIgnoresWallsAndIsRowMajor) {
  CellSet occ, obs;
  for (int r = 0; r < 7; ++r) obs.add({1, r});
  auto walk = HexGrid::get_reachable_cells({0, 3}, 3, false, false, occ, obs);
  EXPECT_FALSE(reach_has(walk, {2, 3}));
  auto fly = HexGrid::get_reachable_cells({0, 3}, 3, true, false, occ, obs);
  EXPECT_TRUE(reach_has(fly, {2, 3}));
  EXPECT_FALSE(reach_has(fly, {1, 3}));
  // Strict ordering also rules out duplicates.
  for (size_t i = 1; i < fly.size(); ++i) EXPECT_TRUE(fly[i - 1].first < fly[i].first);
}

TEST(HexGrid, TracePath) {
  CellSet occ, obs;
  occ.add({3, 0});
  auto p = HexGrid::trace_path({0, 0}, {3, 0}, false, false, occ, obs);
  // An occupied goal still gets a path, and both ends are counted: three steps give four cells.
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p.front(), (Cell{0, 0}));
  EXPECT_EQ(p.back(), (Cell{3, 0}));
  // A goal ringed by obstacles cannot be reached.
  CellSet ring;
  for (Cell n : HexGrid::get_neighbors({5, 3})) ring.add(n);
  EXPECT_TRUE(HexGrid::trace_path({0, 0}, {5, 3}, false, false, CellSet{}, ring).empty());
  // A flyer's path is just start and goal, whatever lies between.
  EXPECT_EQ(HexGrid::trace_path({0, 0}, {5, 3}, true, false, CellSet{}, ring).size(), 2u);
  EXPECT_EQ(HexGrid::trace_path({2, 2}, {2, 2}, false, false, occ, obs), (std::vector<Cell>{{2, 2}}));
  EXPECT_TRUE(HexGrid::trace_path({-1, 0}, {2, 2}, false, false, occ, obs).empty());
  EXPECT_TRUE(HexGrid::trace_path({0, 0}, {11, 0}, true, false, occ, obs).empty());
}

TEST(HexGrid, BestApproachCell) {
  CellSet occ, obs;
  for (Cell n : HexGrid::get_neighbors({0, 0})) occ.add(n);
  // With every neighbour occupied, the start itself is the answer.
  EXPECT_EQ(HexGrid::find_best_approach_cell({0, 0}, {10, 6}, 3, false, false, occ, obs), (Cell{0, 0}));
  Cell best = HexGrid::find_best_approach_cell({0, 3}, {10, 3}, 4, false, false, CellSet{}, CellSet{});
  EXPECT_EQ(best, (Cell{4, 3}));
}

TEST(HexGrid, WouldDisconnectBoard) {
  CellSet none;
  for (int i = 0; i < HexGrid::CELL_COUNT; ++i) EXPECT_FALSE(HexGrid::would_disconnect_board(HexGrid::cell_at(i), none));
  CellSet wall;
  // The gap at (5,4) is the only link between the two halves, so filling it splits the board,
  // while filling a corner cuts nothing off.
  for (int r = 0; r < 7; ++r)
    if (r != 4) wall.add({5, r});
  EXPECT_TRUE(HexGrid::would_disconnect_board({5, 4}, wall));
  EXPECT_FALSE(HexGrid::would_disconnect_board({0, 0}, wall));
}
