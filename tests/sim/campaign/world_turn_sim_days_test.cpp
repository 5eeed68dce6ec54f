/*
 * Plays days and weeks of a WorldTurnSim on a small map and checks what they do to the books:
 * income, week settlement, the tide, elimination, held days and weekly growth. begin_day_turn pays
 * the income; finalize_day_turn then steps game_day and, on days such as 7 and 14, settles the
 * week first. Tests write the players and hubs JSON directly and read it back, so their key
 * strings must match those the simulation uses. Player 0 is the human, the others are rivals.
 */
#include <gtest/gtest.h>

#include <limits>

#include "campaign_fixture.h"

namespace qdr {
namespace {

using test::factions;
using test::setup_small;

// Gathers a player's holdings into the same struct the forecast uses, so that two snapshots can be
// subtracted and compared with it. SIL, DAT and RAR sit one level deeper, under "rare".
DailyIncome stock_of(const ojson& p) {
  DailyIncome s;
  s.CAP = read_int(p, "cap", 0);
  s.PWR = read_int(p, "pwr", 0);
  s.STL = read_int(p, "stl", 0);
  s.SIL = read_int(p["rare"], "SIL", 0);
  s.DAT = read_int(p["rare"], "DAT", 0);
  s.RAR = read_int(p["rare"], "RAR", 0);
  return s;
}

DailyIncome minus(const DailyIncome& a, const DailyIncome& b) {
  return DailyIncome{a.CAP - b.CAP, a.PWR - b.PWR, a.STL - b.STL, a.SIL - b.SIL, a.DAT - b.DAT, a.RAR - b.RAR};
}

// Scans weeks 2 to 59 and returns -1 if none carries the event, so callers assert a positive
// result before turning it into a day.
int64_t first_week_with(const WorldTurnSim& sim, const std::string& event) {
  for (int64_t w = 2; w < 60; ++w) {
    if (sim.week_event(w) == event) return w;
  }
  return -1;
}

TEST(WorldTurnSimDays, EveryDaysChangeEqualsTheForecast) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(3), "HARD"));
  sim.enable_ai_turns = false;
  // Terms of every kind: a second town, a mine, a grail, a law bonus, a perk, a sub-skill, the tide and a fast game.
  sim.capture_hub(3, 0);
  // 1333 leaves fractions under the multipliers, for example 1333 x 0.85 = 1133.05, so forecast
  // and payment must round alike to agree.
  sim.hubs[3]["daily_cap"] = 1333;
  sim.hubs[3]["daily_pwr"] = 3;
  sim.hubs[1]["town_state"]["grail_built"] = true;
  sim.players[0]["law_daily_cap_bonus"] = 500;
  sim.players[0]["law_mine_mult"] = 1.15;
  sim.players[1]["hero_world_perk"] = "DAILY_DAT_PLUS_3_LAW_PTS";
  sim.players[2]["hero_sub_skills"] = ojson::array({"SUB_EST_RARE_1", "SUB_EST_CAP_600"});
  sim.players[2]["hero_skills"] = ojson{{"SK_ESTATES", 7}};
  sim.fast_multiplayer = true;
  MapObject mine;
  mine.type = "MINE";
  mine.pos = Cell{4, 4};
  mine.owner_id = 1;
  mine.res_type = "STL";
  mine.daily_amt = 2;
  sim.map_objects.set(Cell{4, 4}, mine);
  // Above the 65 that starts the warning in TideStagesAndPenalty. Warning, outbreak and active
  // days take 14 days there, which fits into the 24 played here.
  sim.singularity_heat = 70.0;
  const int64_t power_week = first_week_with(sim, "POWER");
  ASSERT_GT(power_week, 0);
  // Week w begins on day (w - 1) x 7 + 1. Starting 10 days earlier puts the whole POWER week
  // inside the loop, at day = 10 to 16, with ordinary days on both sides.
  sim.game_day = (power_week - 1) * 7 + 1 - 10;
  const int64_t points = read_int(sim.players[1], "law_points", 0);
  for (int day = 0; day < 24; ++day) {
    std::vector<DailyIncome> forecast, before;
    std::vector<int64_t> books;
    for (int64_t p = 0; p < 3; ++p) {
      // The forecast has to be read before begin_day_turn, while the state it is computed from is
      // still the one the payment will use.
      forecast.push_back(sim.get_daily_income(p));
      before.push_back(stock_of(sim.players[p]));
      books.push_back(read_int(sim.players[p], "weekly_op_income", 0));
    }
    sim.begin_day_turn();
    for (int64_t p = 0; p < 3; ++p) {
      EXPECT_EQ(minus(stock_of(sim.players[p]), before[p]), forecast[p]) << "day " << sim.game_day << " player " << p;
      // Compared before finalize_day_turn, because a week settlement sets weekly_op_income back to
      // 0 and can also change cap.
      EXPECT_EQ(read_int(sim.players[p], "weekly_op_income", 0) - books[p], forecast[p].CAP);
    }
    if (sim.week_event() == "POWER") {
      EXPECT_GE(forecast[0].PWR, 2);  // one per town
    }
    sim.finalize_day_turn();
  }
  // The perk's extra law point is paid but not forecast.
  EXPECT_EQ(read_int(sim.players[1], "law_points", 0), points + 24 * 3);
  // There is no player 9: an unknown id yields zero income.
  EXPECT_EQ(sim.get_daily_income(9), DailyIncome{});
}

TEST(WorldTurnSimDays, TownIncomeTerms) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, {"FRONTIER_SCALE", "SOVEREIGN_INFRA"}, "HARD"));
  sim.hubs[1]["daily_cap"] = 1000;
  sim.hubs[1]["daily_pwr"] = 2;
  sim.hubs[1]["daily_stl"] = 3;
  sim.players[1]["law_mine_mult"] = 1.15;
  // Any positive count of active days switches the penalty on; with no mitigation it is 0.15,
  // hence the factor 0.85 below.
  sim.tide_active_days_left = 3;
  const DailyIncome inc = sim.get_daily_income(1);
  // floor(1000 x 1.2 x 0.85); round(2 x 1.2 x 1.15 x 1.2) = round(3.312); round(3 x 1.38 x 1.2) = round(4.968)
  EXPECT_EQ(inc.CAP, 1020);
  // The tide's 0.85 is absent from this product and the next: the penalty reaches CAP but not PWR
  // or STL, while the mine multiplier 1.15 does the reverse.
  EXPECT_EQ(inc.PWR, 3);
  EXPECT_EQ(inc.STL, 5);
}

TEST(WorldTurnSimDays, WeekBonusOnlyInPowerAndDataWeeks) {
  // Used just to look up week numbers. It gets the same setup as each sim below, so a week found
  // here carries the same event there.
  WorldTurnSim probe;
  ASSERT_TRUE(setup_small(probe, factions(2)));
  struct Case {
    int64_t week;
    int64_t pwr, dat;
  };
  const Case cases[] = {{1, 0, 0},
                        {first_week_with(probe, "POWER"), 2, 0},
                        {first_week_with(probe, "MECH"), 0, 0},
                        {first_week_with(probe, "DATA"), 0, 2}};
  for (const Case& c : cases) {
    // A failed search would give -1 and so game_day (-1 - 1) x 7 + 1 = -13.
    ASSERT_GT(c.week, 0);
    WorldTurnSim sim;
    ASSERT_TRUE(setup_small(sim, factions(2)));
    sim.capture_hub(2, 0);  // two towns: one bonus each
    for (int64_t h : {0, 2}) {
      // With the towns' own PWR and rare output at zero, whatever the forecast still shows for PWR
      // and DAT is the week's bonus.
      sim.hubs[static_cast<size_t>(h)]["daily_pwr"] = 0;
      sim.hubs[static_cast<size_t>(h)]["daily_rare"] = 0;
    }
    sim.players[0]["hero_world_perk"] = "";
    sim.game_day = (c.week - 1) * 7 + 1;
    const DailyIncome forecast = sim.get_daily_income(0);
    EXPECT_EQ(forecast.PWR, c.pwr) << "week " << c.week;
    EXPECT_EQ(forecast.DAT, c.dat) << "week " << c.week;
    const DailyIncome before = stock_of(sim.players[0]);
    sim.begin_day_turn();
    EXPECT_EQ(minus(stock_of(sim.players[0]), before), forecast) << "week " << c.week;
  }
}

TEST(WorldTurnSimDays, TideStagesAndPenalty) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  sim.enable_ai_turns = false;
  // Just under the threshold: 64.9 leaves the stage quiet, 65.0 starts the warning.
  sim.singularity_heat = 64.9;
  sim.advance_day();
  EXPECT_EQ(sim.tide_stage(), TideStage::QUIET);
  sim.singularity_heat = 65.0;
  std::string seq;
  for (int i = 0; i < 30; ++i) {
    sim.advance_day();
    if (i == 1) sim.singularity_heat = 10.0;  // falling back changes nothing
    // One letter per day, taken from the stage's name, so the whole cycle reads as a string. The
    // first outbreak falls on i = 7, the cleared day on i = 14 and the second outbreak on i = 21.
    seq += tide_stage_name(sim.tide_stage())[0];
  }
  // 7 warning days, outbreak, 6 active, cleared, 6 warning, outbreak again.
  EXPECT_EQ(seq, "WWWWWWWOAAAAAACWWWWWWOAAAAAACW");

  sim.players[1]["tide_mitigation"] = 0.9;
  sim.tide_active_days_left = 2;
  EXPECT_DOUBLE_EQ(sim.tide_income_penalty(0), 0.15);
  // Mitigation counts up to 0.7 at most: 0.15 x (1 - 0.7) = 0.045, where the full 0.9 would have
  // left 0.015.
  EXPECT_NEAR(sim.tide_income_penalty(1), 0.045, 1e-12);
  EXPECT_EQ(sim.tide_income_penalty(5), 0.0);

  WorldTurnSim off;
  ASSERT_TRUE(setup_small(off, factions(2)));
  off.enable_tide = false;
  off.singularity_heat = 90.0;
  // With the tide disabled neither an entropy event nor ten days may move the heat, so it is
  // compared exactly.
  off.record_entropy_event(5, 5, 5, 0);
  for (int i = 0; i < 10; ++i) off.advance_day();
  EXPECT_EQ(off.singularity_heat, 90.0);
  EXPECT_EQ(off.tide_stage(), TideStage::QUIET);
  EXPECT_FALSE(off.tide_critical_reached);
}

TEST(WorldTurnSimDays, WeekSettlesOnDaySevenOnly) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, {"SOVEREIGN_INFRA", "OPEN_DIFFUSION"}));
  sim.enable_ai_turns = false;
  sim.players[0]["has_treasury"] = true;
  sim.players[1]["distill_budget"] = 5;
  sim.players[1]["distill_weekly_cap"] = 150;
  sim.game_day = 7;
  sim.players[0]["cap"] = 1000000;
  sim.players[0]["rush_used_this_week"] = true;
  sim.finalize_day_turn();
  EXPECT_EQ(sim.game_day, 8);
  EXPECT_EQ(read_int(sim.players[0], "cap", 0), 1010000);  // 8 % capped at 10000
  EXPECT_FALSE(read_bool(sim.players[0], "rush_used_this_week", true));
  // The budget is set to the weekly cap, not added to: 5 left over becomes 150, not 155.
  EXPECT_EQ(read_int(sim.players[1], "distill_budget", 0), 150);
  // The default of -1 tells a book reset to 0 from a missing key.
  EXPECT_EQ(read_int(sim.players[0], "weekly_op_income", -1), 0);
  sim.players[0]["cap"] = 1999;
  sim.finalize_day_turn();  // day 8: no settlement
  EXPECT_EQ(read_int(sim.players[0], "cap", 0), 1999);
  sim.game_day = 14;
  sim.finalize_day_turn();
  // 8 % of 1999 is 159.92, and the fraction is dropped.
  EXPECT_EQ(read_int(sim.players[0], "cap", 0), 1999 + 159);
}

TEST(WorldTurnSimDays, TribunalFinesKeepTheirCaps) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, {"SAFETY_GOVERNANCE", "FRONTIER_SCALE", "OPEN_DIFFUSION", "EMBODIED_WORLD", "SOVEREIGN_INFRA"}));
  sim.singularity_heat = 0.0;
  for (int p = 0; p < 5; ++p) {
    sim.players[p]["has_tribunal"] = p == 0;
    // Without treasuries no interest is paid, so every change in cap below comes from the fines.
    sim.players[p]["has_treasury"] = false;
    sim.players[p]["has_high_tier_units"] = p != 4;
    sim.players[p]["weekly_op_income"] = 45000;
    sim.players[p]["weekly_op_expense"] = 5000;
    sim.players[p]["cap"] = 10000;
  }
  sim.players[1]["cap"] = 300;  // pays at most what it holds
  sim.players[4]["weekly_op_income"] = 900000;  // not liable: no high tiers, heat below 40
  sim._settle_week();
  EXPECT_EQ(read_int(sim.players[1], "cap", 0), 0);
  // Each fine stops at 2500 and one settlement collects 5000 in all. Player 1 pays 300, player 2
  // pays 2500, and player 3 the remaining 2200, so the order of players matters.
  EXPECT_EQ(read_int(sim.players[2], "cap", 0), 7500);
  EXPECT_EQ(read_int(sim.players[3], "cap", 0), 7800);  // what is left of the 5000 cap
  EXPECT_EQ(read_int(sim.players[4], "cap", 0), 10000);
  // The tribunal's owner receives what was collected: 300 + 2500 + 2200 = 5000.
  EXPECT_EQ(read_int(sim.players[0], "cap", 0), 15000);

  // Heat of 40 makes everyone liable; an audit node halves the fine; the law lifts the caps.
  for (int p = 0; p < 5; ++p) {
    // The books are filled again, since a settlement leaves weekly_op_income at 0. The cap values
    // carry over from the first round.
    sim.players[p]["weekly_op_income"] = 45000;
    sim.players[p]["weekly_op_expense"] = 5000;
    sim.players[p]["has_high_tier_units"] = false;
  }
  sim.players[2]["audit_node_built"] = true;
  sim.players[0]["law_tribunal_mult"] = 1.2;
  sim.singularity_heat = 40.0;
  sim._settle_week();
  // The law raises the caps by 1.2, to 3000 each and 6000 in all. Halving comes before the cap:
  // 4000 / 2 = 2000, whereas capping first would give 1500. Player 3 then pays 3000 and player 4
  // the last 1000.
  EXPECT_EQ(read_int(sim.players[2], "cap", 0), 7500 - 2000);
  EXPECT_EQ(read_int(sim.players[3], "cap", 0), 7800 - 3000);
  EXPECT_EQ(read_int(sim.players[4], "cap", 0), 10000 - 1000);
}

TEST(WorldTurnSimDays, TownlessPlayersAreOutAfterSevenDays) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(3)));
  sim.enable_ai_turns = false;
  sim.capture_hub(1, 0);
  sim.capture_hub(2, 0);
  sim.players[2]["hero_alive"] = true;
  sim.players[2]["alive"] = true;
  for (int i = 0; i < 6; ++i) sim.advance_day();
  EXPECT_TRUE(read_bool(sim.players[1], "alive", false));
  EXPECT_EQ(read_int(sim.players[1], "townless_days", 0), 6);
  // Getting a town back on the seventh day clears the count entirely instead of pausing it.
  sim.capture_hub(1, 1);
  sim.advance_day();
  EXPECT_EQ(read_int(sim.players[1], "townless_days", -1), 0);
  // Player 2 never regained a town, so the next advance ends its eighth townless day, now with a
  // dead hero as well.
  sim.players[2]["hero_alive"] = false;
  sim.advance_day();
  EXPECT_FALSE(read_bool(sim.players[2], "alive", true));
}

TEST(WorldTurnSimDays, HeldDayPaysOnceAndClosesWhenNoBattleFollows) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(3)));
  EXPECT_EQ(sim.count_alive_ai_players(), 2);
  sim.begin_day_turn();
  AiTurnStep s = sim.step_next_ai_turn();
  EXPECT_FALSE(s.done);
  EXPECT_EQ(s.pid, 1);
  EXPECT_EQ(s.step, 1);
  EXPECT_EQ(s.total, 2);
  // The first rival's turn left an assault on the human pending.
  sim.pending_ai_assault = ojson{{"pid", 1}};
  // An open battle stops the rivals' turns: the step reports done and names no player, although
  // the second rival has not moved.
  EXPECT_TRUE(sim.step_next_ai_turn().done);
  EXPECT_FALSE(sim.step_next_ai_turn().pid.has_value());
  const int64_t day = sim.game_day;
  sim.finalize_day_turn();
  // Closing the day is postponed, not refused: the flag remembers it and game_day stays put until
  // the battle is settled.
  EXPECT_TRUE(sim.pending_day_settlement);
  EXPECT_EQ(sim.game_day, day);
  const ojson before = sim.players;
  sim.begin_day_turn();  // held: nothing is paid again
  EXPECT_EQ(sim.players, before);
  // While the battle is open this returns the attacker's pid and closes nothing. Once the record
  // is empty it closes the day and returns -1, as it also does when no day is held.
  EXPECT_EQ(sim.complete_pending_day_settlement(), 1);
  sim.pending_ai_assault = ojson::object();  // the battle was settled
  EXPECT_EQ(sim.complete_pending_day_settlement(), -1);
  EXPECT_FALSE(sim.pending_day_settlement);
  EXPECT_EQ(sim.game_day, day + 1);
  EXPECT_EQ(sim._pending_ai_next_pid, 1);
  EXPECT_EQ(sim.complete_pending_day_settlement(), -1);

  sim.enable_ai_turns = false;
  EXPECT_TRUE(sim.step_next_ai_turn().done);
  EXPECT_FALSE(sim.step_next_ai_turn().pid.has_value());
}

TEST(WorldTurnSimGrowth, GuardsGrowWithCarriedFractions) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  auto guard = [&](const std::string& type, Cell at, std::vector<int64_t> counts, bool cleared) {
    MapObject o;
    o.type = type;
    o.pos = at;
    o.cleared = cleared;
    Army a;
    // Stacks start with no carry, so the first growth has to create it.
    for (int64_t c : counts) a.push_back(ArmyStack{"NEU_T1_CRAWLER", c, std::nullopt, ojson::object()});
    o.guard_army = a;
    sim.map_objects.set(at, o);
  };
  // Growth is a tenth of the count: 5 becomes 5.5 and 28 becomes 30.8, stored as whole units plus
  // a carry. An empty stack stays empty without a carry, and the last one stops at the int64_t
  // maximum instead of overflowing.
  guard("MINE", Cell{3, 3}, {5, 28, 0, std::numeric_limits<int64_t>::max() - 1}, false);
  guard("MINE", Cell{3, 4}, {5}, true);
  guard("CASTLE", Cell{3, 5}, {5}, false);
  sim._grow_neutral_guards();
  const Army& a = *sim.map_objects.at(Cell{3, 3})->guard_army;
  EXPECT_EQ(a[0].count, 5);
  EXPECT_DOUBLE_EQ(*a[0].growth_carry, 0.5);
  EXPECT_EQ(a[1].count, 30);
  EXPECT_DOUBLE_EQ(*a[1].growth_carry, 0.8);
  EXPECT_EQ(a[2].count, 0);
  EXPECT_FALSE(a[2].growth_carry.has_value());
  EXPECT_EQ(a[3].count, std::numeric_limits<int64_t>::max());
  sim._grow_neutral_guards();
  const Army& b = *sim.map_objects.at(Cell{3, 3})->guard_army;
  // The carry is added to the new growth: 5 + 0.5 + 0.5 = 6 with nothing left, and 30 + 3 + 0.8 =
  // 33 with 0.8 left.
  EXPECT_EQ(b[0].count, 6);
  EXPECT_DOUBLE_EQ(*b[0].growth_carry, 0.0);
  EXPECT_EQ(b[1].count, 33);
  EXPECT_NEAR(*b[1].growth_carry, 0.8, 1e-9);
  // A cleared mine and a castle keep their 5 units through both rounds.
  EXPECT_EQ(sim.map_objects.at(Cell{3, 4})->guard_army->at(0).count, 5);
  EXPECT_EQ(sim.map_objects.at(Cell{3, 5})->guard_army->at(0).count, 5);
}

TEST(WorldTurnSimGrowth, WildBarracksFeedTheFirstTown) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  MapObject b;
  b.type = "WILD_BARRACKS";
  b.pos = Cell{6, 6};
  b.unit_id = "NEU_T3_SYNTH";
  b.weekly_count = 4;
  b.owner_id = 0;
  b.cleared = true;
  sim.map_objects.set(Cell{6, 6}, b);
  sim.hubs[0]["town_state"]["recruit_pool"]["NEU_T3_SYNTH"] = 1;
  sim.game_day = 7;
  sim.enable_ai_turns = false;
  sim.finalize_day_turn();
  // The weekly 4 are added to the 1 already waiting in the pool.
  EXPECT_EQ(read_int(sim.hubs[0]["town_state"]["recruit_pool"], "NEU_T3_SYNTH", 0), 5);
  // A townless owner gets nothing.
  sim.capture_hub(1, 0);
  sim._inject_wild_barracks_units(1, b);
  EXPECT_EQ(read_int(sim.hubs[1]["town_state"]["recruit_pool"], "NEU_T3_SYNTH", 0), 0);
}

}  // namespace
}  // namespace qdr
