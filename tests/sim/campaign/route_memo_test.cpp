// The rivals' shared route searches (RouteMemo) and the threat reach memo only spare work: every route and
// every reach must come out as without them, on real generated maps with links and blockers.

#include <gtest/gtest.h>

#include "campaign_fixture.h"
#include "sim/world/world_map_gen.h"

namespace qdr {
namespace {

bool setup_generated(WorldTurnSim& sim, int64_t seed, std::string_view tmpl, int width, int height) {
  const std::vector<std::string> fs = test::factions(4);
  const GeneratedWorld world = WorldMapGen::generate(seed, fs, width, height, 1.0, tmpl, "NORMAL");
  if (world.empty()) return false;
  return sim._setup_on_world(test::campaign_data(), fs, true, false, true, seed, "BLACK_BOX", "NORMAL",
                             std::string(tmpl), "EPIC", "", world, "");
}

TEST(RouteMemo, SameRoutesAsSearchingEachAlone) {
  struct Case {
    int64_t seed;
    std::string_view tmpl;
    int width, height;
  };
  const std::vector<Case> cases{{3, "DUAL_CONTINENT", 68, 54}, {20, "OUTER_FRONTIER", 52, 42}, {5, "RICH_CORE", 52, 42}};
  for (const Case& c : cases) {
    WorldTurnSim sim;
    ASSERT_TRUE(setup_generated(sim, c.seed, c.tmpl, c.width, c.height)) << c.tmpl;
    size_t links = 0, via_link = 0, unreachable = 0, compared = 0;
    for (const auto& e : sim.map_objects) links += e.obj.type == "PORTAL" || e.obj.type == "FERRY";
    for (int64_t pid = 1; pid < static_cast<int64_t>(sim.players.size()); ++pid) {
      const Cell start = sim.get_hero_cell(pid);
      const ZocMap zoc = sim.get_active_zoc_map();
      const MapCellSet blockers = sim._ai_route_blockers(pid, zoc);
      WorldTurnSim::RouteMemo memo;
      // Goals of every kind: objects (some behind blockers or guards), far corners, the start itself.
      std::vector<std::pair<Cell, std::string>> goals{{start, ""}, {Cell{0, 0}, ""},
                                                      {Cell{c.width - 1, c.height - 1}, ""}};
      for (const auto& e : sim.map_objects) {
        if (e.obj.pos) goals.emplace_back(*e.obj.pos, "");
      }
      for (const auto& [cell, key] : zoc) goals.emplace_back(cell, key);
      // The rival's blockers, and none at all (the home gates open), where routes cross the map and take links.
      for (const MapCellSet& avoid : {blockers, MapCellSet{}}) {
        for (const auto& [goal, guard] : goals) {
          for (const bool allow : {false, true}) {
            const RoutePlan alone = sim._ai_route_to_goal(pid, start, goal, avoid, zoc, allow, guard);
            const RoutePlan shared = sim._ai_route_to_goal(pid, start, goal, avoid, zoc, allow, guard, &memo);
            ASSERT_EQ(alone.to_json(), shared.to_json()) << c.tmpl << " pid " << pid << " goal " << cell_text(goal)
                                                         << " allow " << allow << " guard " << guard;
            via_link += alone.via_link;
            unreachable += !alone.reachable;
            ++compared;
          }
        }
      }
    }
    // The maps exercise what the memo spares: link routes and goals no search reaches.
    EXPECT_GT(links, 0u) << c.tmpl;
    EXPECT_GT(unreachable, 0u) << c.tmpl;
    EXPECT_GT(compared, 100u) << c.tmpl;
    EXPECT_GT(via_link, 0u) << c.tmpl;
  }
}

TEST(RouteMemo, ThreatReachFollowsTheHeroes) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_generated(sim, 11, "STANDARD_RING", 68, 54));
  // A fresh campaign from the same state has no remembered reaches.
  auto fresh_reach = [&](int64_t enemy, int64_t pid) {
    WorldTurnSim other;
    std::string error;
    EXPECT_TRUE(other.load_save_json(sim.to_save_json(), &error)) << error;
    return other._ai_threat_travel_costs(enemy, pid)->cost;
  };
  const auto before = sim._ai_threat_travel_costs(2, 1);
  EXPECT_EQ(before->cost, fresh_reach(2, 1));
  EXPECT_EQ(sim._ai_threat_travel_costs(2, 1), before);  // asked again: the same answer, not searched again
  // The enemy moves, another hero stands in its way, its skills change: each is a new reach.
  const Cell at = sim.get_hero_cell(2);
  for (const Cell d : WorldGrid::DIRS_8) {
    const Cell nb{at.c + d.c, at.r + d.r};
    if (!sim.in_map(nb) || sim.map_tiles[static_cast<size_t>(nb.r) * sim.map_width + nb.c] == WorldGrid::TILE_OBSTACLE)
      continue;
    sim.players[2]["hero_pos"] = cell_to_json(nb);
    break;
  }
  EXPECT_EQ(sim._ai_threat_travel_costs(2, 1)->cost, fresh_reach(2, 1));
  sim.players[3]["hero_pos"] = cell_to_json(at);
  EXPECT_EQ(sim._ai_threat_travel_costs(2, 1)->cost, fresh_reach(2, 1));
  sim.players[2]["hero_skills"] = ojson{{"SK_PATHFIND", 3}};
  EXPECT_EQ(sim._ai_threat_travel_costs(2, 1)->cost, fresh_reach(2, 1));
  EXPECT_NE(sim._ai_threat_travel_costs(2, 1)->cost, before->cost);
}

}  // namespace
}  // namespace qdr
