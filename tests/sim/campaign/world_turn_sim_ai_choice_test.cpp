#include <gtest/gtest.h>

#include "campaign_fixture.h"

namespace qdr {
namespace {

using test::factions;
using test::setup_small;

using test::stack;

TEST(WorldTurnSimAiGoalChoice, HumanCapitalSparedBeforeTheAggressionDay) {
  struct Case {
    const char* difficulty;
    int64_t aggression_day;
  };
  for (const Case c : {Case{"CASUAL", 22}, Case{"NORMAL", 15}, Case{"HARD", 8}, Case{"SINGULARITY", 5}}) {
    for (const int64_t day : {c.aggression_day - 1, c.aggression_day}) {
      WorldTurnSim sim;
      ASSERT_TRUE(setup_small(sim, factions(2), c.difficulty, "CONQUEST"));
      sim.game_day = day;
      // The human's hero is far from its capital at (2, 2); the rival stands next to it, far stronger.
      sim.players[0]["hero_pos"] = ojson::array({14, 10});
      sim.players[0]["hero_army"] = ojson::array({stack("FS_T1_BASE", 1)});
      sim.hubs[0]["town_state"]["town_garrison"] = ojson::array();
      sim.players[1]["hero_pos"] = ojson::array({4, 2});
      sim.players[1]["hero_army"] = ojson::array({stack("OD_T4_BASE", 60)});
      const AiGoal g = sim._ai_pick_goal(1);
      const bool capital = g.kind == "CASTLE" && g.hub_id == 0;
      EXPECT_EQ(capital, day >= c.aggression_day)
          << c.difficulty << " day " << day << " kind " << g.kind << " hub " << g.hub_id;
    }
  }
}

TEST(WorldTurnSimAiGoalChoice, TownlessRivalGoesForATown) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2), "NORMAL", "CONQUEST"));
  sim.game_day = 3;
  // The rival lost its town; the neutral castle at (10, 5) is the one in reach.
  sim.capture_hub(1, 0);
  ASSERT_TRUE(sim.players[1]["town_ids"].empty());
  sim.players[1]["townless_days"] = 1;
  sim.players[1]["hero_pos"] = ojson::array({8, 5});
  sim.players[1]["hero_army"] = ojson::array({stack("OD_T4_BASE", 20)});
  sim.players[0]["hero_pos"] = ojson::array({1, 11});
  const AiGoal g = sim._ai_pick_goal(1);
  EXPECT_EQ(g.kind, "CASTLE");
}

TEST(WorldTurnSimAiGoalChoice, TownlessRivalNeedsOnlyTheSmallerMarginOverATown) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2), "NORMAL", "CONQUEST"));
  sim.game_day = 3;
  sim.capture_hub(1, 0);
  sim.players[1]["townless_days"] = 1;
  sim.players[1]["hero_pos"] = ojson::array({8, 5});
  sim.players[1]["hero_army"] = ojson::array({stack("OD_T4_BASE", 20)});  // power 10000
  sim.players[0]["hero_pos"] = ojson::array({1, 11});
  for (const size_t hub : {0u, 1u}) {
    sim.hubs[hub]["town_state"]["town_garrison"] = ojson::array({stack("FS_T1_BASE", 500)});
  }
  // The neutral castle defends with 138 x 40 x 1.25 = 6900: too weak for a forecast (below 0.7 of the power),
  // and 10000 clears 6900 x 1.1 though not 6900 x 1.35.
  ArmyStack crawlers;
  crawlers.unit_id = "NEU_T1_CRAWLER";
  crawlers.count = 138;
  sim.map_objects.find("10,5")->guard_army = Army{crawlers};
  ASSERT_EQ(sim._ai_castle_power(2), 6900);
  const AiGoal g = sim._ai_pick_goal(1);
  EXPECT_EQ(g.kind, "CASTLE");
  EXPECT_EQ(g.hub_id, 2);
}

TEST(WorldTurnSimAiGoalChoice, HoldsItsTownAgainstAStrongerRivalFromTheSecondWeek) {
  for (const int64_t day : {7, 8}) {
    WorldTurnSim sim;
    ASSERT_TRUE(setup_small(sim, factions(3), "NORMAL", "CONQUEST"));
    sim.game_day = day;
    sim.players[0]["hero_pos"] = ojson::array({2, 2});
    sim.players[0]["hero_army"] = ojson::array({stack("FS_T1_BASE", 1)});
    // Rival 1 stands in its empty town (13, 9); rival 2's stronger hero is four cells away, not in a town.
    sim.players[1]["hero_pos"] = ojson::array({13, 9});
    sim.players[1]["hero_army"] = ojson::array({stack("OD_T4_BASE", 20)});
    sim.hubs[1]["town_state"]["town_garrison"] = ojson::array();
    sim.players[2]["hero_pos"] = ojson::array({13, 5});
    sim.players[2]["hero_army"] = ojson::array({stack("OD_T4_BASE", 30)});
    const AiGoal g = sim._ai_pick_goal(1);
    // In the first week only the human's hero counts as a threat.
    EXPECT_EQ(g.kind == "HOLD", day == 8) << "day " << day << " kind " << g.kind;
    if (day == 8) {
      EXPECT_EQ(g.hub_id, 1);
    }
  }
}

TEST(WorldTurnSimAiGoalChoice, GuardThatNeedsAForecastIsSkippedOnceTheDaysForecastsAreUsed) {
  for (const bool used_up : {false, true}) {
    WorldTurnSim sim;
    ASSERT_TRUE(setup_small(sim, factions(2), "NORMAL", "CONQUEST"));
    sim.game_day = 3;
    sim.players[0]["hero_army"] = ojson::array({stack("FS_T1_BASE", 1)});
    sim.players[1]["hero_pos"] = ojson::array({13, 9});
    sim.players[1]["hero_army"] = ojson::array({stack("OD_T4_BASE", 4)});  // power 2000
    // A mine two cells away whose guard (2200) is at threat level 3: only a forecast may clear it.
    MapObject mine;
    mine.type = "MINE";
    mine.pos = Cell{11, 9};
    mine.cleared = false;
    ArmyStack crawlers;
    crawlers.unit_id = "NEU_T1_CRAWLER";
    crawlers.count = 55;
    mine.guard_army = Army{crawlers};
    sim.map_objects.set(Cell{11, 9}, mine);
    ASSERT_EQ(sim.estimate_guard_threat(1, army_to_json(*mine.guard_army)), 3);
    sim._ai_preview_day = sim.game_day;
    sim._ai_preview_counts = ojson{{"1", used_up ? WorldTurnSim::AI_PREVIEWS_PER_TURN : 0}};
    const AiGoal g = sim._ai_pick_goal(1);
    const int64_t used = sim._ai_preview_counts.value("1", int64_t{0});
    if (used_up) {
      EXPECT_FALSE(g.cell == (Cell{11, 9})) << g.kind;
      EXPECT_EQ(used, WorldTurnSim::AI_PREVIEWS_PER_TURN);
    } else {
      EXPECT_GE(used, 1) << "the mine's guard was not forecast";
    }
  }
}

TEST(WorldTurnSimAiGoalChoice, HumanHeroNearItsCapitalSparedBeforeTheAggressionDay) {
  struct Case {
    int day;
    int hero_col;  // the human's hero stands at (col, 6); its capital is at (2, 2)
    bool towns_held;  // else the human's hero threatens the rival's empty towns
    bool hunted;
  };
  const Case cases[] = {{14, 4, true, false}, {14, 4, false, false}, {14, 9, true, true}, {15, 4, true, true}};
  for (const Case& c : cases) {
    WorldTurnSim sim;
    ASSERT_TRUE(setup_small(sim, factions(2), "NORMAL", "CONQUEST"));
    sim.game_day = c.day;
    // No town worth a siege: the neutral castle is the rival's, the capital too strong.
    sim.capture_hub(2, 1);
    sim.map_objects.find("10,5")->owner_id = 1;
    sim.hubs[0]["town_state"]["town_garrison"] = ojson::array({stack("FS_T1_BASE", 250)});
    for (const size_t hub : {1u, 2u}) {
      sim.hubs[hub]["town_state"]["town_garrison"] =
          c.towns_held ? ojson::array({stack("OD_T1_BASE", 5)}) : ojson::array();
    }
    sim.players[0]["hero_pos"] = ojson::array({c.hero_col, 6});
    sim.players[0]["hero_army"] = ojson::array({stack("FS_T1_BASE", 1)});
    sim.players[1]["hero_pos"] = ojson::array({c.hero_col + 3, 7});
    sim.players[1]["hero_army"] = ojson::array({stack("OD_T4_BASE", 10)});
    const AiGoal g = sim._ai_pick_goal(1);
    const bool hunted = g.kind == "HERO" && g.target_pid == 0;
    EXPECT_EQ(hunted, c.hunted) << "day " << c.day << " col " << c.hero_col << " held " << c.towns_held << " kind "
                                << g.kind;
  }
}

}  // namespace
}  // namespace qdr
