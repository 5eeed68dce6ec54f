/*
 * Runs an AI rival's economy steps one at a time: swapping stacks between hero and town,
 * recruiting, spending level-ups, sending airdrops, building, choosing laws and buying rares. Most
 * tests set up a small campaign, write the rival's state straight into the players and hubs, call
 * one step and compare what was paid with what arrived. Player 1 is the rival and hub 1 its town
 * at (13, 9). The steps work on the sim itself, but the CAP reserve and the count of stacks
 * recruited per town are held by the caller and handed in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "campaign_fixture.h"

namespace qdr {
namespace {

using test::factions;
using test::setup_small;

using test::stack;

// The three hero stacks and seven garrison stacks hold nine different units, since FS_T2_BASE
// stands in both. An army takes seven, so two must stay behind, and the split has to go by stack
// value, not by the side a stack came from.
TEST(WorldTurnSimAiEconomy, ExchangeKeepsSevenMostValuableStacks) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  // Nine different units: values 100 .. 900 (all cost 100 CAP in the fixture unless listed).
  ojson hero = ojson::array({stack("FS_T1_BASE", 1), stack("FS_T2_BASE", 2), stack("FS_T3_BASE", 3)});  // 100, 400, 900
  ojson garrison = ojson::array({stack("OD_T1_BASE", 4), stack("OD_T2_BASE", 4), stack("OD_T3_BASE", 4),
                                 stack("OD_T4_BASE", 1), stack("FS_T1_UPG", 1), stack("FS_T2_BASE", 1),
                                 stack("FS_T6_UPG", 1)});
  AiReinforcement r = sim._ai_reinforce_from_town(hero, garrison);
  ASSERT_EQ(r.army.size(), 7u);
  // The minimum starts at the largest value and the maximum at 0, so the first stack looked at
  // replaces either. Each stack is wrapped in an array of one because _army_value prices a whole
  // army.
  int64_t kept_min = INT64_MAX, left_max = 0;
  for (const auto& s : r.army) kept_min = std::min(kept_min, sim._army_value(ojson::array({s})));
  for (const auto& s : r.garrison) left_max = std::max(left_max, sim._army_value(ojson::array({s})));
  EXPECT_EQ(r.garrison.size(), 2u);
  // Equality is allowed: a kept stack and one left behind may be worth the same, and then either
  // choice is right.
  EXPECT_GE(kept_min, left_max);
  // Counts of one unit from both armies are summed into one stack.
  bool summed = false;
  for (const auto& s : r.army) summed = summed || (s["unit_id"] == "FS_T2_BASE" && s["count"] == 3);
  EXPECT_TRUE(summed);
  // The exchange only moves units. A stack dropped or counted twice during the merge would change
  // the total even if both sizes above still came out right.
  EXPECT_EQ(sim._army_value(r.army) + sim._army_value(r.garrison), sim._army_value(hero) + sim._army_value(garrison));
}

TEST(WorldTurnSimAiEconomy, ExchangeLeavesAPettyStackHome) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  // 100 of 2100 total is under 15 %: it stays. With only two stacks nothing stays.
  AiReinforcement r = sim._ai_reinforce_from_town(ojson::array({stack("FS_T3_BASE", 4), stack("FS_T2_BASE", 2)}),
                                                  ojson::array({stack("FS_T1_BASE", 1)}));
  EXPECT_EQ(r.army, ojson::array({stack("FS_T3_BASE", 4), stack("FS_T2_BASE", 2)}));
  EXPECT_EQ(r.garrison, ojson::array({stack("FS_T1_BASE", 1)}));
  // The same single unit now marches, although it is still a small share of the total. With two
  // stacks the rule is off, so the hero does not end up with one stack.
  r = sim._ai_reinforce_from_town(ojson::array({stack("FS_T3_BASE", 4)}), ojson::array({stack("FS_T1_BASE", 1)}));
  EXPECT_EQ(r.army.size(), 2u);
  EXPECT_TRUE(r.garrison.empty());
  // A cheapest stack above 15 % marches on.
  r = sim._ai_reinforce_from_town(ojson::array({stack("FS_T1_BASE", 3), stack("FS_T2_BASE", 3), stack("FS_T3_BASE", 3)}),
                                  ojson::array());
  EXPECT_EQ(r.army.size(), 3u);
}

// Despite its name, the step is a full exchange that can also empty the town: the five garrison
// units join the hero as a third stack. It depends on the hero standing on the town's own cell;
// one cell away nothing moves in either direction.
TEST(WorldTurnSimAiEconomy, LeaveGarrisonOnlyInTheTownUnderTheHero) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  ojson& p = sim.players[1];
  p["hero_army"] = ojson::array({stack("OD_T3_BASE", 4), stack("OD_T2_BASE", 2)});
  sim.hubs[1]["town_state"]["town_garrison"] = ojson::array({stack("OD_T1_BASE", 5)});
  p["hero_pos"] = ojson::array({12, 9});  // next to its town at (13, 9)
  sim._ai_leave_garrison(1);
  EXPECT_EQ(sim.players[1]["hero_army"].size(), 2u);
  p["hero_pos"] = ojson::array({13, 9});
  // The second call differs from the first in the hero's cell alone, so the changed armies can be
  // put down to the position.
  sim._ai_leave_garrison(1);
  EXPECT_EQ(sim.players[1]["hero_army"].size(), 3u);
  EXPECT_TRUE(sim.hubs[1]["town_state"]["town_garrison"].empty());
}

// The limits are checked through what is left over. Two units at 100 CAP take 1000 down to 800 and
// the tier 1 pool from 10 to 8, while tier 2 stays untouched because the day's one stack is
// already used.
TEST(WorldTurnSimAiEconomy, CasualRecruitingLimits) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2), "CASUAL"));
  ojson& p = sim.players[1];
  ojson& pool = sim.hubs[1]["town_state"]["recruit_pool"];
  // The pool is a reference into the hub, so this assignment replaces the town's real pool. The
  // later checks read it through the hub again.
  pool = ojson{{"OD_T1_BASE", 10}, {"OD_T2_BASE", 10}};
  p["hero_army"] = ojson::array();
  p["cap"] = 1000;
  AiRecruitsByTown by_town;
  // Reserve 300: 700 spendable, above the 500 minimum; low tier first, at most 2 of a kind, one stack a day.
  sim._ai_recruit_in_owned_towns(1, 300, by_town);
  EXPECT_EQ(sim.players[1]["cap"], 800);
  EXPECT_EQ(sim.hubs[1]["town_state"]["recruit_pool"]["OD_T1_BASE"], 8);
  EXPECT_EQ(sim.hubs[1]["town_state"]["recruit_pool"]["OD_T2_BASE"], 10);
  // The map counts recruited stacks per town, not units: two units of one kind make 1.
  EXPECT_EQ(by_town[1], 1);
  // The second pass of the day shares the map: no second stack.
  sim._ai_recruit_in_owned_towns(1, 300, by_town);
  EXPECT_EQ(sim.players[1]["cap"], 800);
  // A new day, but only 499 above the reserve: nothing.
  by_town.clear();
  // 799 less the reserve of 300 leaves 499, one short of the minimum. The map had to be cleared
  // first, or the limit of one stack would stop the purchase and hide the minimum being tested.
  sim.players[1]["cap"] = 799;
  sim._ai_recruit_in_owned_towns(1, 300, by_town);
  EXPECT_EQ(sim.players[1]["cap"], 799);
}

// On this difficulty neither the two-unit limit nor the one-stack limit holds, so the reserve is
// what stops the buying. After 875 and 100 are spent, 25 CAP remain above the 1000 held back, too
// little for another unit, which gives 1025.
TEST(WorldTurnSimAiEconomy, NormalRecruitsHighTiersFirstWithinReserve) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2), "NORMAL"));
  ojson& p = sim.players[1];
  sim.hubs[1]["town_state"]["recruit_pool"] = ojson{{"OD_T1_BASE", 10}, {"OD_T2_BASE", 10}};
  p["hero_army"] = ojson::array();
  p["cap"] = 2000;
  AiRecruitsByTown by_town;
  // 1000 held back: 1000 spend on tier 2 first (5 x 175 = 875), the rest on tier 1 (1 x 100).
  sim._ai_recruit_in_owned_towns(1, 1000, by_town);
  EXPECT_EQ(sim.hubs[1]["town_state"]["recruit_pool"]["OD_T2_BASE"], 5);
  EXPECT_EQ(sim.hubs[1]["town_state"]["recruit_pool"]["OD_T1_BASE"], 9);
  EXPECT_EQ(sim.players[1]["cap"], 1025);
  EXPECT_EQ(by_town[1], 2);
}

// The offer is read before the level-up is spent, so the test relies on the spending step being
// dealt the same cards. The expected card is found with the same scoring method, which keeps this
// test valid when the scores themselves are retuned.
TEST(WorldTurnSimAiEconomy, LevelUpsTakeTheBestCardAtMostEightTimes) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  sim.players[1]["pending_level_ups"] = 1;
  const std::vector<LevelUpChoice> offered = sim.get_level_up_choices(1);
  ASSERT_FALSE(offered.empty());
  size_t best = 0;
  // The strict comparison keeps the earlier card on a tie, so the expectation follows the order of
  // the offer.
  for (size_t i = 1; i < offered.size(); ++i) {
    if (sim._ai_skill_value(offered[i], 0.0, false) > sim._ai_skill_value(offered[best], 0.0, false)) best = i;
  }
  sim._ai_spend_level_ups(1);
  EXPECT_EQ(sim.players[1]["pending_level_ups"], 0);
  EXPECT_EQ(sim.players[1]["hero_skills"][offered[best].skill_id], 1);
  // Ten pending level-ups: eight are spent in one go.
  sim.players[1]["pending_level_ups"] = 10;
  // The cap of eight applies to one call: 10 - 8 = 2 level-ups stay pending and are not lost.
  sim._ai_spend_level_ups(1);
  EXPECT_EQ(sim.players[1]["pending_level_ups"], 2);
}

// No campaign is set up here, so scoring a card must work without players, hubs or loaded data.
// Beyond the arguments, the loop changes only game_day. The last row fixes the fallback: an
// unknown skill still gets a score, 25, and is not an error.
TEST(WorldTurnSimAiEconomy, SkillValues) {
  WorldTurnSim sim;
  struct Case {
    int64_t day;
    LevelUpChoice choice;
    double share;
    bool caster;
    double value;
  };
  const Case cases[] = {
      {21, {"SKILL", "SK_LOGISTICS", 1, ""}, 0.0, false, 85.0},
      {22, {"SKILL", "SK_LOGISTICS", 3, ""}, 0.0, false, 71.0},
      {15, {"SKILL", "SK_ESTATES", 2, ""}, 0.0, false, 43.0},
      {1, {"SKILL", "SK_ARCHERY", 1, ""}, 0.5, false, 65.0},
      {1, {"SKILL", "SK_OFFENSE", 0, ""}, 1.0, false, 27.0},
      {1, {"SKILL", "SK_WISDOM", 1, ""}, 0.0, true, 66.0},
      {1, {"SKILL", "SK_DIFF_M", 1, ""}, 0.0, false, 34.0},
      {1, {"SUB", "SK_PATHFIND", 0, "SUB_PATH_NO_PENALTY"}, 0.0, false, 78.0},
      {1, {"SUB", "SK_ARMORER", 0, "SUB_ARM_OTHER"}, 0.0, false, 69.0},
      {1, {"SKILL", "SK_UNKNOWN", 1, ""}, 0.0, false, 25.0},
  };
  for (const auto& c : cases) {
    sim.game_day = c.day;
    EXPECT_DOUBLE_EQ(sim._ai_skill_value(c.choice, c.share, c.caster), c.value) << c.choice.skill_id << " day " << c.day;
  }
}

// Counts a player's entries whatever their status. An entry without a player_id reads as -1 and so
// is not credited to a real player.
int64_t airdrop_orders(const WorldTurnSim& sim, int64_t pid) {
  int64_t n = 0;
  for (const auto& o : sim.airdrops) n += o.value("player_id", int64_t{-1}) == pid ? 1 : 0;
  return n;
}

// The first row is the one that sends; each other row changes a single condition from it, so a
// failing name points at the condition that was missed.
TEST(WorldTurnSimAiEconomy, ReinforcementAirdropOnlyToAFarHeroWithNoOrderUnderway) {
  struct Case {
    const char* name;
    const char* difficulty;
    bool in_town;
    bool order_underway;
    int64_t sent;
  };
  const Case cases[] = {{"far hero", "NORMAL", false, false, 1},
                        {"hero in its town", "NORMAL", true, false, 0},
                        {"order in transit", "NORMAL", false, true, 0},
                        {"casual", "CASUAL", false, false, 0}};
  for (const Case& c : cases) {
    WorldTurnSim sim;
    ASSERT_TRUE(setup_small(sim, factions(2), c.difficulty));
    sim.players[0]["hero_alive"] = false;  // no threat anywhere
    ojson& p = sim.players[1];
    p["cap"] = 10000;
    p["hero_army"] = ojson::array({stack("OD_T1_BASE", 5)});
    p["hero_pos"] = c.in_town ? ojson::array({13, 9}) : ojson::array({1, 11});
    sim.hubs[1]["town_state"]["town_garrison"] = ojson::array({stack("OD_T2_BASE", 20)});
    if (!c.in_town) {
      // Guards the setup: from (1, 11) to (13, 9) is 12 columns and 2 rows, about 12.17 cells. If
      // the hero's movement limit grew past roughly 15.2, the hero would no longer lie beyond 0.8
      // of it and the row would test something else.
      ASSERT_GE(std::hypot(12.0, 2.0), 0.8 * static_cast<double>(sim.hero_mp_limit(1))) << c.name;
    }
    if (c.order_underway) {
      sim.airdrops.push_back(ojson{{"player_id", 1}, {"status", "IN_TRANSIT"}, {"unit_id", "OD_T1_BASE"}, {"count", 1},
                                   {"origin_hub", 1}, {"dest_hub", 1}, {"days_left", 1}});
    }
    // The row with an order in transit already holds one entry, so the check is on the difference
    // and not on the total.
    const int64_t before = airdrop_orders(sim, 1);
    sim._ai_send_reinforcements(1, 0);
    EXPECT_EQ(airdrop_orders(sim, 1) - before, c.sent) << c.name;
    if (c.sent > 0) {
      EXPECT_LT(sim.players[1]["cap"].get<int64_t>(), 10000) << c.name;
      // The garrison starts at 20 x 175 = 3500, so a lower value shows that the units sent really
      // left the town.
      EXPECT_LT(sim._army_value(sim.hubs[1]["town_state"]["town_garrison"]), 20 * 175) << c.name;
    }
  }
}

// The step must find the largest count whose fee, after perks, fits the spare CAP. With 200 to
// spare, 5 units cost 175 and 6 would cost 210. At 80 % of the fee, 7 units cost 196 and 8 would
// cost 224. With no fee the whole garrison of 20 goes.
TEST(WorldTurnSimAiEconomy, ReinforcementCountFitsTheFeeAfterTheHerosPerks) {
  // 20 units of 175 CAP in the garrison; the base fee of n units is max(150, round(35 n)).
  struct Case {
    const char* name;
    const char* world_perk;
    const char* sub;
    int64_t spare;
    int64_t sent;
    int64_t paid;
  };
  const Case cases[] = {{"no perk", "", "", 200, 5, 175},
                        {"fast airdrops pay 80 %", "", "SUB_LOG_AIRDROP_FAST", 200, 7, 196},
                        {"free airdrops", "SPEC_T2_MIRROR_AND_AIRDROP_FREE", "", 150, 20, 0}};
  for (const Case& c : cases) {
    WorldTurnSim sim;
    ASSERT_TRUE(setup_small(sim, factions(2)));
    sim.players[0]["hero_alive"] = false;  // no threat anywhere
    ojson& p = sim.players[1];
    // The step keeps 1500 CAP in hand, so only the spare part on top can pay the fee.
    p["cap"] = 1500 + c.spare;
    p["hero_world_perk"] = c.world_perk;
    p["hero_sub_skills"] = *c.sub ? ojson::array({c.sub}) : ojson::array();
    p["hero_army"] = ojson::array({stack("OD_T1_BASE", 5)});
    p["hero_pos"] = ojson::array({1, 11});
    sim.hubs[1]["town_state"]["town_garrison"] = ojson::array({stack("OD_T2_BASE", 20)});
    sim._ai_send_reinforcements(1, 0);
    ASSERT_EQ(airdrop_orders(sim, 1), 1) << c.name;
    EXPECT_EQ(sim.airdrops.back()["count"], c.sent) << c.name;
    EXPECT_EQ(sim.players[1]["cap"], 1500 + c.spare - c.paid) << c.name;
    EXPECT_EQ(sim._army_value(sim.hubs[1]["town_state"]["town_garrison"]), (20 - c.sent) * 175) << c.name;
  }
}

TEST(WorldTurnSimAiEconomy, SavesForTheFirstWishWhenOnlyALittleCapIsMissing) {
  struct Case {
    int64_t short_by;
    bool built;
    bool saves;
  };
  // Short by more than 2000, the hall is passed over for the next wish instead.
  for (const Case c : {Case{0, true, false}, Case{1000, false, true}, Case{2000, false, true}, Case{2001, false, false}}) {
    WorldTurnSim sim;
    ASSERT_TRUE(setup_small(sim, factions(2)));
    sim.game_day = 3;
    sim.players[0]["hero_alive"] = false;  // no threat, so no fort comes first
    ojson& st = sim.hubs[1]["town_state"];
    ASSERT_LT(st.value("hall_lv", int64_t{1}), 2);
    const BuildingCost cost = WorldTurnSim::building_cost(sim.get_town_context(1, 1), "HALL");
    // Keeps the setup valid: with a price above 2000, even the row that is 2001 short starts with
    // no less than 0 CAP.
    ASSERT_GT(cost.cap, 2000);
    ojson& p = sim.players[1];
    p["cap"] = cost.cap - c.short_by;
    // Everything but CAP is plentiful, so a missing hall can be put down to CAP alone.
    p["pwr"] = 999;
    p["stl"] = 999;
    p["rare"] = ojson{{"SIL", 99}, {"DAT", 99}, {"RAR", 99}};
    const int64_t reserve = sim._ai_build_in_town(1, 1);
    EXPECT_EQ(sim.hubs[1]["town_state"].value("hall_lv", int64_t{1}) >= 2, c.built) << c.short_by;
    EXPECT_EQ(reserve == cost.cap, c.saves) << c.short_by << " reserve " << reserve;
    if (c.built) {
      EXPECT_EQ(reserve, 0);
    }
  }
}

// With 1 point the rival could afford the CAP law, yet it enacts nothing and keeps the point,
// because the chosen law costs 2. The factions are listed in reverse here so that the rival,
// player 1, is the FRONTIER_SCALE one.
TEST(WorldTurnSimAiEconomy, LawChoiceWaitsForTheBestScoredLaw) {
  // Early on the growth law (2 points) and the CAP law (1 point) score alike; the first in the table wins.
  struct Case {
    int64_t points;
    const char* enacted;
  };
  for (const Case c : {Case{1, ""}, Case{2, "LAW_FS_GROWTH"}}) {
    WorldTurnSim sim;
    ASSERT_TRUE(setup_small(sim, {"OPEN_DIFFUSION", "FRONTIER_SCALE"}));
    sim.game_day = 3;
    sim.players[1]["law_points"] = c.points;
    sim.players[1]["enacted_laws"] = ojson::array();
    sim._ai_choose_law(1);
    const ojson& enacted = sim.players[1]["enacted_laws"];
    if (*c.enacted == '\0') {
      EXPECT_TRUE(enacted.empty()) << enacted.dump();
      EXPECT_EQ(sim.players[1]["law_points"], c.points);
    } else {
      EXPECT_EQ(enacted, ojson::array({c.enacted}));
    }
  }
}

// Buying is all or nothing. Three missing units lead to no purchase instead of two, and a missing
// DAT stops the SIL beside it as well. The limit for one unit is 3000 + 1000 + 2500 = 6500, so
// 6499 buys nothing.
TEST(WorldTurnSimAiEconomy, BuysAtMostTwoMissingRaresAndNeverItsPrimaryOne) {
  // Rival 1 plays OPEN_DIFFUSION, whose primary rare is DAT; it holds none of any rare.
  struct Case {
    const char* name;
    std::map<std::string, int64_t> rare;
    int64_t cap;
    int64_t cap_spent;
  };
  // The cost asks 3000 CAP; buying needs that plus 1000 a missing unit plus 2500 in hand.
  const Case cases[] = {{"two SIL", {{"SIL", 2}}, 20000, 2000},
                        {"one SIL one RAR", {{"RAR", 1}, {"SIL", 1}}, 20000, 2000},
                        {"just rich enough", {{"SIL", 1}}, 6500, 1000},
                        {"too poor", {{"SIL", 1}}, 6499, 0},
                        {"three in all", {{"RAR", 1}, {"SIL", 2}}, 20000, 0},
                        {"primary missing", {{"DAT", 1}, {"SIL", 1}}, 20000, 0}};
  for (const Case& c : cases) {
    WorldTurnSim sim;
    ASSERT_TRUE(setup_small(sim, factions(2)));
    sim.hubs[1]["town_state"]["audit_node_built"] = true;
    ojson& p = sim.players[1];
    p["cap"] = c.cap;
    p["rare"] = ojson{{"SIL", 0}, {"DAT", 0}, {"RAR", 0}};
    BuildingCost cost;
    cost.cap = 3000;
    cost.rare = c.rare;
    sim._ai_buy_building_rares(1, cost);
    // Only the rares are paid for: the building's own 3000 CAP is a condition here and stays in
    // hand.
    EXPECT_EQ(c.cap - sim.players[1]["cap"].get<int64_t>(), c.cap_spent) << c.name;
    if (c.cap_spent > 0) {
      // The stock began at zero, so it must now equal the cost exactly, with no unit bought beyond
      // the need.
      for (const auto& [code, n] : c.rare) EXPECT_EQ(sim.players[1]["rare"][code], n) << c.name << " " << code;
    }
  }
}

}  // namespace
}  // namespace qdr
