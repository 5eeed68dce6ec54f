/*
 * Checks what a player can buy for a town or the whole faction: buildings, resource trades and
 * laws. Each action tests its conditions first and then changes the player record, the town's
 * town_state and sometimes the shared singularity_heat. Many refusals are checked with plenty of
 * resources and the daily limit lifted, so that only the rule under test can be the cause. In
 * build_town_building the third argument set to false lifts the daily limit, and the fourth names
 * the town.
 */
#include <gtest/gtest.h>

#include "campaign_fixture.h"
#include "sim/whole_math.h"

namespace qdr {
namespace {

using test::factions;
using test::setup_small;

// Sets the balances instead of adding to them, so calling it again in mid-test restores the full
// amounts and rules out poverty as the reason for a refusal.
void rich(ojson& p) {
  p["cap"] = 100000;
  p["pwr"] = 100;
  p["stl"] = 100;
  p["rare"] = ojson{{"SIL", 20}, {"DAT", 20}, {"RAR", 20}};
}

TEST(WorldTurnSimBuildings, PriceTable) {
  struct Case {
    const char* kind;
    ojson levels;
    int64_t cap, pwr, stl, rare_each;
  };
  // The levels are the ones already reached, and the price is for the next one. A missing level
  // field is accepted, as the rows with an empty object show.
  const std::vector<Case> cases{
      {"HALL", ojson{{"hall_lv", 2}}, 2500, 5, 0, 0},
      {"HALL", ojson{{"hall_lv", 3}}, 2500, 5, 3, 1},
      {"FORT", ojson::object(), 3000, 0, 5, 0},
      {"FORT", ojson{{"fort_lv", 2}}, 3000, 0, 5, 1},
      {"DWELLING", ojson{{"dwelling_lv", 2}}, 1500, 0, 4, 0},
      {"DWELLING", ojson{{"dwelling_lv", 5}}, 3000, 0, 4, 1},
      {"DWELLING", ojson{{"dwelling_lv", 6}}, 3500, 0, 5, 2},
      {"ACADEMY", ojson{{"academy_lv", 1}}, 1800, 0, 5, 0},
      {"ACADEMY", ojson{{"academy_lv", 4}}, 1800, 0, 5, 1},
      {"AUDIT_NODE", ojson::object(), 1500, 2, 0, 1},
      {"UNIQUE", ojson::object(), 3500, 5, 3, 0},
      {"GRAIL", ojson::object(), 0, 0, 0, 0},
      {"MOAT", ojson::object(), 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const BuildingCost cost = WorldTurnSim::building_cost(c.levels, c.kind);
    EXPECT_EQ(cost.cap, c.cap) << c.kind << c.levels;
    EXPECT_EQ(cost.pwr, c.pwr) << c.kind;
    EXPECT_EQ(cost.stl, c.stl) << c.kind;
    // A building without a rare cost has an empty map, not three zero entries.
    EXPECT_EQ(cost.rare.size(), c.rare_each > 0 ? 3u : 0u) << c.kind;
    for (const auto& [code, v] : cost.rare) EXPECT_EQ(v, c.rare_each) << c.kind << code;
    // The perk takes 15 % off CAP only, for example 2500 x 0.85 = 2125. Steel and rare resources
    // keep their full price.
    ojson discounted = c.levels;
    discounted["hero_world_perk"] = "DAILY_CAP_PLUS_500_AND_BUILD_DISCOUNT";
    const BuildingCost d = WorldTurnSim::building_cost(discounted, c.kind);
    EXPECT_EQ(d.cap, whole_math::round_i64(static_cast<double>(c.cap) * 0.85)) << c.kind;
    EXPECT_EQ(d.stl, cost.stl);
    EXPECT_EQ(d.rare, cost.rare);
  }
  EXPECT_EQ(WorldTurnSim::building_cap_cost(ojson{{"hero_world_perk", "DAILY_CAP_PLUS_500_AND_BUILD_DISCOUNT"}}, "HALL"),
            2125);
}

TEST(WorldTurnSimBuildings, OneBuildPerTownPerDayAndFailuresChangeNothing) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  sim.enable_ai_turns = false;
  rich(sim.players[0]);
  ASSERT_TRUE(sim.build_town_building(0, "HALL"));
  EXPECT_EQ(read_int(sim.players[0], "cap", 0), 97500);
  EXPECT_EQ(read_int(sim.players[0], "weekly_op_expense", 0), 2500);
  EXPECT_EQ(read_int(sim.hubs[0], "daily_cap", 0), 1000);
  const ojson before = sim.players[0];
  EXPECT_FALSE(sim.build_town_building(0, "FORT"));
  // The price table gives 0 for this unknown kind, so the build itself must refuse it or it would
  // be had for free.
  EXPECT_FALSE(sim.build_town_building(0, "MOAT", false));
  EXPECT_EQ(sim.players[0], before);
  EXPECT_TRUE(sim.build_town_upgrade(0, "FORT"));  // the upgrade form has no daily limit
  sim.advance_day();
  // Set after advance_day, because the new day may pay income.
  sim.players[0]["cap"] = 100;
  const ojson poor = sim.players[0];
  EXPECT_FALSE(sim.build_town_building(0, "ACADEMY"));
  EXPECT_EQ(sim.players[0], poor);
  // A refused build does not use up the day's build.
  EXPECT_TRUE(sim.town_can_build_today(0, 0));
  // The free grail needs three clues and still uses the day.
  sim.players[0]["obelisk_clues"] = 3;
  EXPECT_TRUE(sim.build_town_building(0, "GRAIL"));
  // The daily limit is lifted here, so the refusal means that the grail already stands.
  EXPECT_FALSE(sim.build_town_building(0, "GRAIL", false));
  rich(sim.players[0]);
  // Resources are full again, so it is the grail built today that blocks this one.
  EXPECT_FALSE(sim.build_town_building(0, "ACADEMY"));
  EXPECT_FALSE(sim.build_town_building(7, "HALL"));
}

TEST(WorldTurnSimBuildings, CapitolOncePerWorld) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  for (int p = 0; p < 2; ++p) {
    rich(sim.players[p]);
    // Level 3 is one step below the capitol, which is hall level 4.
    sim.hubs[p]["town_state"]["hall_lv"] = 3;
  }
  ASSERT_TRUE(sim.build_town_building(1, "HALL"));
  EXPECT_TRUE(sim.capitol_built_global);
  EXPECT_EQ(read_int(sim.hubs[1], "daily_cap", 0), 4000);
  // The flag is shared by all players: once one capitol stands, nobody else can build it.
  EXPECT_FALSE(sim.build_town_building(0, "HALL", false));
  sim.capture_hub(0, 1);
  // Even the capitol's owner cannot raise a second one in a captured town whose hall is at level
  // 3.
  EXPECT_FALSE(sim.build_town_building(1, "HALL", false, 0));
  EXPECT_FALSE(sim.build_town_building(1, "HALL", false, 1));  // already at 4
}

TEST(WorldTurnSimBuildings, EffectsOfDwellingFortAuditAndUnique) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  rich(sim.players[0]);
  ojson& st = sim.hubs[0]["town_state"];
  st["dwelling_lv"] = 5;
  // The pool is emptied so that whatever appears in it must come from the build below.
  st["recruit_pool"] = ojson::object();
  sim.singularity_heat = 10.0;
  ASSERT_TRUE(sim.build_town_building(0, "DWELLING", false));
  EXPECT_DOUBLE_EQ(sim.singularity_heat, 16.0);  // 3 x m, m = 4 / 2
  // Going from level 5 to 6 costs 4 steel and one of each rare resource, 100 - 4 = 96 and 20 - 1 =
  // 19. The next step costs two of each, which leaves 17.
  EXPECT_EQ(read_int(sim.players[0], "stl", 0), 96);
  EXPECT_EQ(read_int(sim.players[0]["rare"], "RAR", 0), 19);
  EXPECT_EQ(read_int(sim.hubs[0]["town_state"]["recruit_pool"], "FS_T6_UPG", 0), 1);  // that tier's week at once
  EXPECT_FALSE(sim.hubs[0]["town_state"]["recruit_pool"].contains("FS_T1_UPG"));
  ASSERT_TRUE(sim.build_town_building(0, "DWELLING", false));
  EXPECT_EQ(read_int(sim.players[0]["rare"], "RAR", 0), 17);
  EXPECT_FALSE(sim.build_town_building(0, "DWELLING", false));  // tier 7 is the top

  sim.hubs[0]["town_state"]["fort_lv"] = 2;
  ASSERT_TRUE(sim.build_town_building(0, "FORT", false));
  EXPECT_DOUBLE_EQ(read_real(sim.players[0], "tide_mitigation", 0.0), 0.6);

  sim.singularity_heat = 1.0;
  ASSERT_TRUE(sim.build_town_building(0, "AUDIT_NODE", false));
  // The node lowers the heat by more than the 1.0 present, and the result stops at zero instead of
  // going negative.
  EXPECT_EQ(sim.singularity_heat, 0.0);
  EXPECT_TRUE(read_bool(sim.players[0], "audit_node_built", false));
  EXPECT_FALSE(sim.build_town_building(0, "AUDIT_NODE", false));

  // A captured SOVEREIGN_INFRA town brings the treasury to a FRONTIER_SCALE owner.
  sim.capture_hub(2, 0);
  EXPECT_FALSE(read_bool(sim.players[0], "has_treasury", false));
  // The fourth argument picks the captured town, and that town's faction decides which unique
  // building is gained.
  ASSERT_TRUE(sim.build_town_building(0, "UNIQUE", false, 2));
  EXPECT_TRUE(read_bool(sim.players[0], "has_treasury", false));
  EXPECT_TRUE(read_bool(sim.players[0], "unique_built", false));
}

TEST(WorldTurnSimMarket, Exchanges) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  ojson& p = sim.players[0];
  p["cap"] = 2500;
  p["pwr"] = 0;
  p["rare"] = ojson{{"SIL", 6}, {"DAT", 0}, {"RAR", 0}};
  EXPECT_FALSE(sim.has_resource_market(0));
  // The CAP would be enough; what is missing is the audit node, which opens the market.
  EXPECT_FALSE(sim.exchange_resource(0, "CAP", "PWR", 2000));
  sim.hubs[0]["town_state"]["audit_node_built"] = true;
  EXPECT_TRUE(sim.has_resource_market(0));
  EXPECT_FALSE(sim.has_resource_market(0, 1));  // not its town
  // CAP is traded in lots of 1000 for 4 PWR each. 2500 holds two lots, so 2000 is taken, 8 PWR is
  // paid out and the odd 500 stays with the player.
  EXPECT_TRUE(sim.exchange_resource(0, "CAP", "PWR", 2500));
  EXPECT_EQ(read_int(sim.players[0], "cap", 0), 500);
  EXPECT_EQ(read_int(sim.players[0], "pwr", 0), 8);
  EXPECT_FALSE(sim.exchange_resource(0, "CAP", "STL", 500));  // no whole lot
  // Eight PWR are in stock, so this fails because the pair cannot be traded in that direction.
  EXPECT_FALSE(sim.exchange_resource(0, "PWR", "CAP", 4));
  EXPECT_FALSE(sim.exchange_resource(0, "SIL", "SIL", 1));
  EXPECT_FALSE(sim.exchange_resource(0, "SIL", "GOLD", 1));
  EXPECT_FALSE(sim.exchange_resource(0, "SIL", "CAP", 0));
  EXPECT_FALSE(sim.exchange_resource(0, "SIL", "CAP", 7));
  EXPECT_TRUE(sim.exchange_resource(0, "SIL", "DAT", 1));
  EXPECT_EQ(read_int(sim.players[0]["rare"], "DAT", 0), 1);
  // Five SIL bring two RAR, half rounded down. Unlike the CAP trade, the odd unit is used up as
  // well, since 6 - 1 - 5 leaves 0.
  EXPECT_TRUE(sim.exchange_resource(0, "SIL", "RAR", 5));
  EXPECT_EQ(read_int(sim.players[0]["rare"], "RAR", 0), 2);
  EXPECT_EQ(read_int(sim.players[0]["rare"], "SIL", -1), 0);
  // One rare unit sells for 500 CAP, which brings the balance to 1000.
  EXPECT_TRUE(sim.exchange_resource(0, "DAT", "CAP", 1));
  EXPECT_EQ(read_int(sim.players[0], "cap", 0), 1000);
  EXPECT_EQ(read_int(sim.players[0], "weekly_op_expense", 0), 0);  // trades are not booked
}

TEST(WorldTurnSimLaws, EnactmentAndEffects) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  ojson& p = sim.players[0];
  p["law_points"] = 12;
  // Twelve points are available, so the faction is what rules this law out.
  EXPECT_FALSE(sim.enact_law(0, "LAW_OD_DISTILL"));  // another faction's
  EXPECT_FALSE(sim.enact_law(0, "LAW_NONE"));
  EXPECT_FALSE(sim.enact_law(5, "LAW_FS_TIDE60"));
  ASSERT_TRUE(sim.enact_law(0, "LAW_FS_TIDE60"));
  ASSERT_TRUE(sim.enact_law(0, "LAW_FS_TIDE50"));
  // The weaker law enacted second does not lower the value: the higher mitigation is kept, and the
  // two are not added. Together they cost 12 - 4 = 8 points.
  EXPECT_DOUBLE_EQ(read_real(sim.players[0], "tide_mitigation", 0.0), 0.6);
  EXPECT_EQ(read_int(sim.players[0], "law_points", 0), 4);
  const ojson before = sim.players[0];
  EXPECT_FALSE(sim.enact_law(0, "LAW_FS_TIDE60"));  // already enacted
  EXPECT_FALSE(sim.enact_law(0, "LAW_FS_HEAT"));    // 10 points by default
  EXPECT_EQ(sim.players[0], before);
  sim.players[0]["law_growth_mult"] = 1.15;  // as a hero perk leaves it
  ASSERT_TRUE(sim.enact_law(0, "LAW_FS_GROWTH"));
  // The bonus is added, 1.15 + 0.15 = 1.3. Multiplying would give 1.3225, which the tolerance
  // rejects.
  EXPECT_NEAR(read_real(sim.players[0], "law_growth_mult", 0.0), 1.3, 1e-12);
  ASSERT_TRUE(sim.enact_law(0, "LAW_FS_ODD"));  // paid and listed, no modifier
  ASSERT_TRUE(sim.enact_law(0, "LAW_FS_CAP"));
  EXPECT_EQ(read_int(sim.players[0], "law_daily_cap_bonus", 0), 500);
  EXPECT_DOUBLE_EQ(read_real(sim.players[0], "t7_cost_mult", 0.0), 0.9);
  EXPECT_EQ(sim.players[0]["enacted_laws"],
            ojson::array({"LAW_FS_TIDE60", "LAW_FS_TIDE50", "LAW_FS_GROWTH", "LAW_FS_ODD", "LAW_FS_CAP"}));
  EXPECT_EQ(read_int(sim.players[0], "law_points", 0), 0);

  sim.players[1]["law_points"] = 5;
  sim.players[1]["distill_weekly_cap"] = 138;
  sim.players[1]["distill_budget"] = 10;
  ASSERT_TRUE(sim.enact_law(1, "LAW_OD_DISTILL"));
  // The new cap fits a quarter more, 138 x 1.25 = 172.5, rounded up to 173. The current budget
  // gains 30 and is not refilled to the cap.
  EXPECT_EQ(read_int(sim.players[1], "distill_weekly_cap", 0), 173);
  EXPECT_EQ(read_int(sim.players[1], "distill_budget", 0), 40);

  sim.players[0]["law_points"] = 10;
  sim.singularity_heat = 0.0;
  // Exactly 10 points are enough for the law refused earlier. Enacting it also raises the shared
  // heat by 2.
  ASSERT_TRUE(sim.enact_law(0, "LAW_FS_HEAT"));
  EXPECT_DOUBLE_EQ(sim.singularity_heat, 2.0);
  EXPECT_EQ(read_int(sim.players[0], "law_atk_t4_t7", 0), 2);
}

}  // namespace
}  // namespace qdr
