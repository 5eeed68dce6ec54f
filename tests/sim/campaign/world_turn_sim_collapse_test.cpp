#include <gtest/gtest.h>

#include "campaign_fixture.h"
#include "movement_fixture.h"

namespace qdr {
namespace {

using test::place_hero;
using test::put;
using test::tiny_campaign;

// A 28 x 22 campaign with the sanctum at (14, 11) held by player 0.
WorldTurnSim collapse_campaign(int player_count = 3) {
  WorldTurnSim sim = tiny_campaign(28, 22, player_count);
  MapObject& s = put(sim, Cell{14, 11}, "SANCTUM");
  s.cleared = true;
  sim.game_mode = "BLACK_BOX";
  sim.game_day = 10;
  place_hero(sim, 0, Cell{14, 11});
  return sim;
}

TEST(WorldTurnSimCollapse, ScheduleFitsTheSlowestRival) {
  WorldTurnSim sim = collapse_campaign();
  place_hero(sim, 1, Cell{9, 11});  // 5 points away
  place_hero(sim, 2, Cell{3, 11});  // 11 points away
  EXPECT_EQ(sim.compute_sanctum_collapse_days(0), 2);
  EXPECT_DOUBLE_EQ(sim.outer_supply_safe_radius(), 999.0);
  EXPECT_FALSE(sim.is_cell_in_outer_supply_zone(Cell{0, 0}));
  EXPECT_TRUE(sim.next_collapse_info().empty());

  sim.trigger_sanctum_capture(0);
  EXPECT_EQ(sim.sanctum_owner_id, 0);
  ASSERT_TRUE(sim.collapse_active);
  EXPECT_EQ(sim.collapse_stage, 1);
  ASSERT_EQ(sim.collapse_schedule.size(), 4u);
  const std::vector<int64_t> days{10, 12, 14, 16};
  const std::vector<double> radii{10.64, 6.72, 1.6, -1.0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(read_int(sim.collapse_schedule[i], "stage", 0), static_cast<int64_t>(i + 1));
    EXPECT_EQ(read_int(sim.collapse_schedule[i], "effective_day", 0), days[i]);
    EXPECT_NEAR(read_real(sim.collapse_schedule[i], "radius", 0), radii[i], 1e-9);
  }
  EXPECT_EQ(sim.collapse_total_days, 6);
  EXPECT_EQ(sim.collapse_days_left, 6);
  EXPECT_EQ(read_int(sim.next_collapse_info(), "stage", 0), 2);
  EXPECT_TRUE(sim._is_cell_outside_next_ring(Cell{14, 3}));  // 8 > 6.72
  EXPECT_FALSE(sim.is_cell_in_outer_supply_zone(Cell{14, 3}));

  // A later holder inherits the running schedule.
  sim.game_day = 11;
  sim.trigger_sanctum_capture(2);
  EXPECT_EQ(sim.sanctum_owner_id, 2);
  EXPECT_EQ(read_int(sim.collapse_schedule[3], "effective_day", 0), 16);

  // A slow rival stretches every stage: 11 points at 4 a day gives k = 4, stage 4 on D + 12.
  WorldTurnSim slow = collapse_campaign();
  place_hero(slow, 1, Cell{9, 11});
  place_hero(slow, 2, Cell{3, 11});
  slow.players[2]["hero_max_mp"] = 4;
  slow.players[1]["alive"] = false;
  slow.trigger_sanctum_capture(0);
  EXPECT_EQ(read_int(slow.collapse_schedule[3], "effective_day", 0), 22);
  EXPECT_EQ(slow.collapse_total_days, 12);

  // Nothing starts outside BLACK_BOX.
  WorldTurnSim conquest = collapse_campaign();
  conquest.game_mode = "CONQUEST";
  conquest.trigger_sanctum_capture(1);
  EXPECT_EQ(conquest.sanctum_owner_id, 1);
  EXPECT_FALSE(conquest.collapse_active);
  conquest.trigger_sanctum_capture(7);
  EXPECT_EQ(conquest.sanctum_owner_id, 1);
}

// Runs one end-of-day settlement the way the day cycle does.
void end_day(WorldTurnSim& sim) {
  sim._settle_collapse_round();
  sim._evaluate_campaign_result();
  sim.game_day += 1;
}

TEST(WorldTurnSimCollapse, RingEliminatesThoseOutside) {
  WorldTurnSim sim = collapse_campaign(2);
  place_hero(sim, 0, Cell{15, 12});  // diagonal neighbour: 1.41 < 1.6
  place_hero(sim, 1, Cell{16, 11});  // two cells away
  sim.trigger_sanctum_capture(0);    // stages on 10, 12, 14, 16
  for (int i = 0; i < 4; ++i) end_day(sim);  // days 10 to 13
  EXPECT_EQ(sim.collapse_stage, 3);
  EXPECT_FALSE(sim.players[1].contains("outside_zone_days"));  // no count before stage 3
  EXPECT_EQ(sim.collapse_days_left, 2);
  end_day(sim);  // day 14: first settlement outside
  EXPECT_EQ(read_int(sim.players[1], "outside_zone_days", -1), 1);
  EXPECT_TRUE(read_bool(sim.players[1], "alive", false));
  EXPECT_EQ(sim.campaign_result, "ONGOING");
  end_day(sim);  // day 15: second one
  EXPECT_FALSE(read_bool(sim.players[1], "alive", true));
  EXPECT_FALSE(read_bool(sim.players[1], "hero_alive", true));
  EXPECT_EQ(read_int(sim.players[0], "outside_zone_days", -1), 0);
  EXPECT_EQ(sim.campaign_result, "VICTORY_LAST_STANDING");
  // No round runs once the campaign has ended.
  const int64_t stage = sim.collapse_stage;
  end_day(sim);
  EXPECT_EQ(sim.collapse_stage, stage);
}

TEST(WorldTurnSimCollapse, StageFourEndsInVictoryOrDraw) {
  // The holder inside at the end of stage 3, the rival outside: the rival goes first.
  WorldTurnSim sim = collapse_campaign(2);
  place_hero(sim, 1, Cell{20, 11});
  sim.trigger_sanctum_capture(0);  // stages on 10, 12, 14, 16
  sim.game_day = 15;               // the last day of stage 3
  sim.collapse_stage = 3;
  end_day(sim);  // day 15: rival outside once; stage 4 from day 16
  EXPECT_EQ(sim.collapse_stage, 4);
  EXPECT_EQ(sim.collapse_days_left, 0);
  EXPECT_TRUE(sim.next_collapse_info().empty());
  EXPECT_TRUE(sim.is_cell_in_outer_supply_zone(Cell{14, 11}));  // nothing is safe
  end_day(sim);  // day 16: holder outside once, rival out
  EXPECT_TRUE(read_bool(sim.players[0], "alive", false));
  EXPECT_EQ(sim.campaign_result, "VICTORY_LAST_STANDING");

  // Both inside until stage 4: they leave together.
  WorldTurnSim tie = collapse_campaign(2);
  place_hero(tie, 1, Cell{14, 12});
  tie.trigger_sanctum_capture(0);
  tie.game_day = 16;
  tie.collapse_stage = 4;
  end_day(tie);
  EXPECT_EQ(tie.campaign_result, "ONGOING");
  end_day(tie);
  EXPECT_FALSE(read_bool(tie.players[0], "alive", true));
  EXPECT_FALSE(read_bool(tie.players[1], "alive", true));
  EXPECT_EQ(tie.campaign_result, "DRAW");
}

TEST(WorldTurnSimCollapse, SupplyZoneAndSafeCells) {
  WorldTurnSim sim = collapse_campaign(2);
  MapObject& far_town = put(sim, Cell{1, 1}, "CASTLE");
  far_town.owner_id = 1;
  far_town.hub_id = 1;
  MapObject& near_town = put(sim, Cell{12, 11}, "CASTLE");
  near_town.owner_id = 0;
  near_town.hub_id = 0;
  sim.trigger_sanctum_capture(0);
  place_hero(sim, 1, Cell{14, 12});
  EXPECT_TRUE(sim.is_player_in_outer_supply_zone(1));
  EXPECT_FALSE(sim.is_player_outer_supply_halted(1));  // only from stage 2
  sim.collapse_stage = 2;
  EXPECT_TRUE(sim.is_player_outer_supply_halted(1));  // its hero inside does not help
  EXPECT_FALSE(sim.is_player_outer_supply_halted(0));
  EXPECT_TRUE(sim.is_hub_in_outer_supply_zone(1, 1));
  EXPECT_FALSE(sim.is_hub_in_outer_supply_zone(0, 0));
  EXPECT_TRUE(sim.is_hub_in_outer_supply_zone(-1, 1));  // by owner
  EXPECT_TRUE(sim.is_hub_in_outer_supply_zone(9, 1));   // no castle: the owner decides

  // Already inside the target ring (and not on the sanctum): stay.
  place_hero(sim, 1, Cell{16, 13});
  EXPECT_EQ(sim._find_nearest_safe_cell(1, false), (Cell{16, 13}));
  // Outside: the search walks toward the ring. The next ring (stage 3, 1.6) is the target.
  const Cell safe = sim._find_nearest_safe_cell(1, true);
  EXPECT_FALSE(safe == sim.get_sanctum_cell());
  EXPECT_LE(WorldGrid::_dist(safe, Cell{14, 11}), 1.6);
  // On the sanctum cell itself the nearest safe cell is a neighbour.
  place_hero(sim, 1, Cell{14, 11});
  EXPECT_LE(WorldGrid::_dist(sim._find_nearest_safe_cell(1, true), Cell{14, 11}), 1.5);
  EXPECT_EQ(sim._find_nearest_safe_cell(8), sim.get_sanctum_cell());
}

TEST(WorldTurnSimProtocols, DoorJumpAndTownPortal) {
  WorldTurnSim sim = tiny_campaign(20, 10, 2);
  sim.hubs = {ojson{{"id", 0}, {"owner_id", 0}, {"pos", ojson::array({13, 3})}},
              ojson{{"id", 1}, {"owner_id", 1}, {"pos", ojson::array({3, 5})}}};
  put(sim, Cell{13, 3}, "CASTLE").owner_id = 0;
  place_hero(sim, 0, Cell{3, 5});
  place_hero(sim, 1, Cell{18, 9});
  AdventureProtocolQuote q = sim.quote_adventure_protocol(0, "P_DIF_DIM_DOOR", 0);
  EXPECT_EQ(q.reason, "");
  EXPECT_EQ(q.target, (Cell{7, 3}));  // 10 east and 2 north: 4 east, 2 north
  EXPECT_DOUBLE_EQ(q.mp_cost, 2.0);
  // A rival always gets hidden_landing; the human needs the landing revealed.
  EXPECT_EQ(sim.quote_adventure_protocol(1, "P_DIF_DIM_DOOR", 0).reason, "hidden_landing");
  sim.fog_revealed.erase("7,3");
  EXPECT_EQ(sim.quote_adventure_protocol(0, "P_DIF_DIM_DOOR", 0).reason, "hidden_landing");
  sim.fog_revealed["7,3"] = true;
  // Guarded landings, foreign towns and cells cut off by a wall are refused.
  MapObject& loot = put(sim, Cell{7, 3}, "PICKUP_RES");
  loot.guard_army = test::guard_of(2);
  EXPECT_EQ(sim.quote_adventure_protocol(0, "P_DIF_DIM_DOOR", 0).reason, "invalid_landing");
  put(sim, Cell{7, 3}, "CASTLE").owner_id = -1;
  EXPECT_EQ(sim.quote_adventure_protocol(0, "P_DIF_DIM_DOOR", 0).reason, "invalid_landing");
  sim.map_objects.erase("7,3");
  for (int r = 0; r < 10; ++r) sim.map_tiles[static_cast<size_t>(r * 20 + 5)] = WorldGrid::TILE_OBSTACLE;
  EXPECT_EQ(sim.quote_adventure_protocol(0, "P_DIF_DIM_DOOR", 0).reason, "invalid_landing");
  for (int r = 0; r < 10; ++r) sim.map_tiles[static_cast<size_t>(r * 20 + 5)] = WorldGrid::TILE_PLAIN;
  // A target 0 cells away, too few points, an unknown protocol, a fallen hero.
  EXPECT_EQ(sim.quote_adventure_protocol(0, "P_DIF_DIM_DOOR", 1).reason, "invalid_landing");
  place_hero(sim, 0, Cell{3, 5}, 1.99);
  EXPECT_EQ(sim.quote_adventure_protocol(0, "P_DIF_DIM_DOOR", 0).reason, "no_mp");
  EXPECT_EQ(sim.quote_adventure_protocol(0, "P_OTHER", 0).reason, "unavailable");
  EXPECT_FALSE(sim.cast_adventure_protocol(0, "P_DIF_DIM_DOOR", 0));
  EXPECT_EQ(sim.get_hero_cell(0), (Cell{3, 5}));

  place_hero(sim, 0, Cell{3, 5}, 12.0);
  sim.fog_revealed = ojson{{"7,3", true}};
  EXPECT_TRUE(sim.cast_adventure_protocol(0, "P_DIF_DIM_DOOR", 0));
  EXPECT_EQ(sim.get_hero_cell(0), (Cell{7, 3}));
  EXPECT_DOUBLE_EQ(sim.hero_mp(0), 10.0);
  EXPECT_TRUE(sim.fog_revealed.contains("12,3"));  // radius 5
  EXPECT_FALSE(sim.fog_revealed.contains("13,3"));

  // The town portal goes to an own town for free.
  EXPECT_EQ(sim.quote_adventure_protocol(0, "P_INF_TOWN_PORTAL", 1).reason, "no_owned_town");
  EXPECT_EQ(sim.quote_adventure_protocol(0, "P_INF_TOWN_PORTAL", -1).reason, "no_owned_town");
  EXPECT_TRUE(sim.cast_adventure_protocol(0, "P_INF_TOWN_PORTAL", 0));
  EXPECT_EQ(sim.get_hero_cell(0), (Cell{13, 3}));
  EXPECT_EQ(sim.players[0]["hero_hub_id"], 0);
  EXPECT_DOUBLE_EQ(sim.hero_mp(0), 10.0);
  sim.players[0]["hero_alive"] = false;
  EXPECT_EQ(sim.quote_adventure_protocol(0, "P_INF_TOWN_PORTAL", 0).reason, "hero_fallen");
}

TEST(WorldTurnSimProtocols, ReviveAndWithdraw) {
  WorldTurnSim sim = tiny_campaign(12, 8, 2);
  sim.data = &test::campaign_data();
  sim.hubs = {ojson{{"id", 0}, {"owner_id", 0}, {"pos", ojson::array({4, 4})}},
              ojson{{"id", 1}, {"owner_id", 1}, {"pos", ojson::array({9, 4})}}};
  sim.players[0]["town_ids"] = ojson::array({0});
  ojson& p = sim.players[0];
  p["hero_alive"] = false;
  p["hero_died_day"] = 5;
  p["hero_army"] = ojson::array();
  sim.game_day = 5;
  EXPECT_EQ(sim.hero_recovery_days_left(0), 1);
  EXPECT_FALSE(sim.can_revive_hero(0));
  sim.game_day = 6;
  p["cap"] = 1499;
  EXPECT_FALSE(sim.can_revive_hero(0));
  p["cap"] = 1500;
  EXPECT_TRUE(sim.can_revive_hero(0));
  EXPECT_TRUE(sim.revive_hero(0));
  EXPECT_EQ(p["cap"], 0);
  EXPECT_TRUE(read_bool(p, "hero_alive", false));
  EXPECT_TRUE(read_bool(p, "revive_used", false));
  EXPECT_EQ(sim.get_hero_cell(0), (Cell{4, 4}));
  ASSERT_FALSE(p["hero_army"].empty());
  for (const auto& st : p["hero_army"]) EXPECT_EQ(sim.unit_def(read_str(st, "unit_id"))->value("tier", 0), 1);
  EXPECT_FALSE(sim.revive_hero(0));
  EXPECT_FALSE(sim.revive_hero(-1));
  EXPECT_EQ(sim.hero_recovery_days_left(9), 0);

  // Flee and surrender quotes.
  p["cap"] = 2000;
  const ojson army = ojson::array({ojson{{"unit_id", "FS_T1_BASE"}, {"count", 3}},
                                   ojson{{"unit_id", "UNKNOWN_UNIT"}, {"count", 2}}});  // 300 + 200
  WithdrawalQuote flee = sim.quote_campaign_withdrawal(0, army, false);
  EXPECT_EQ(flee, (WithdrawalQuote{"", 0, 1500, 0}));
  const ojson odd = ojson::array({ojson{{"unit_id", "FS_T1_BASE"}, {"count", 3}}, ojson{{"unit_id", "SG_T1_UPG"}, {"count", 1}}});
  ASSERT_EQ(sim._army_value(odd), 415);
  EXPECT_EQ(sim.quote_campaign_withdrawal(0, odd, true), (WithdrawalQuote{"", 0, 1708, 208}));
  EXPECT_EQ(sim.quote_campaign_withdrawal(0, ojson::array(), true).reason, "no_survivors");
  p["cap"] = 1499;
  EXPECT_EQ(sim.quote_campaign_withdrawal(0, army, false).reason, "insufficient_cap");
  // The only town lost: no return town either way.
  sim.hubs[0]["owner_id"] = 1;
  EXPECT_EQ(sim.quote_campaign_withdrawal(0, army, false), (WithdrawalQuote{}));
  EXPECT_EQ(sim.quote_campaign_withdrawal(0, army, true).reason, "no_owned_town");
}

TEST(WorldTurnSimResult, FirstRuleThatAppliesWins) {
  struct Case {
    const char* mode;
    int players;
    bool grail;
    bool human_out;
    bool rival_out;
    const char* want;
  };
  const Case cases[] = {
      {"CONQUEST", 2, true, false, false, "VICTORY_GRAIL"},
      {"BLACK_BOX", 2, true, false, false, "ONGOING"},  // a grail does not end the end game
      {"CONQUEST", 2, true, true, false, "DEFEAT"},
      {"CONQUEST", 2, true, true, true, "DRAW"},
      {"CONQUEST", 3, true, false, true, "VICTORY_GRAIL"},
      {"CONQUEST", 2, false, false, true, "VICTORY_ELIMINATION"},
      {"BLACK_BOX", 2, false, false, true, "VICTORY_LAST_STANDING"},
      {"CONQUEST", 1, false, false, false, "ONGOING"},  // no one to eliminate
  };
  for (const Case& c : cases) {
    WorldTurnSim sim = tiny_campaign(12, 8, c.players);
    sim.game_mode = c.mode;
    sim.hubs = {ojson{{"id", 0}, {"owner_id", 0}, {"town_state", ojson{{"grail_built", c.grail}}}}};
    sim.players[0]["town_ids"] = ojson::array({0});
    if (c.human_out) sim.players[0]["alive"] = false;
    if (c.rival_out) {
      for (size_t i = 1; i < sim.players.size(); ++i) sim.players[i]["alive"] = false;
    }
    sim.campaign_result = "ONGOING";
    sim._evaluate_campaign_result();
    EXPECT_EQ(sim.campaign_result, c.want) << c.mode << " players " << c.players << " grail " << c.grail;
  }
  WorldTurnSim empty;
  empty.campaign_result = "DEFEAT";
  empty._evaluate_campaign_result();
  EXPECT_EQ(empty.campaign_result, "DEFEAT");
}

TEST(WorldTurnSimResult, Score) {
  WorldTurnSim sim = tiny_campaign(12, 8, 4);
  sim.map_size_preset = "STANDARD";
  sim.difficulty = "HARD";
  sim.game_day = 20;
  sim.campaign_result = "VICTORY_ELIMINATION";
  sim.players[0]["town_ids"] = ojson::array({0, 4, 5});
  sim.players[0]["hero_level"] = 10;
  CampaignScore s = sim.compute_campaign_score(0);
  // (1780 + 720 + 600 + 300) x 1.12 x 1.35 = 5140.8
  EXPECT_EQ(s.score, 5141);
  EXPECT_EQ(s.days_taken, 20);
  EXPECT_TRUE(s.is_victory);
  EXPECT_EQ(s.player_count, 4);
  EXPECT_EQ(s.faction_id, "FRONTIER_SCALE");
  // A defeat late on an epic map: speed 400, no bonus.
  sim.map_size_preset = "EPIC";
  sim.difficulty = "NORMAL";
  sim.game_day = 100;
  sim.campaign_result = "DEFEAT";
  EXPECT_EQ(sim.compute_campaign_score(0).score, static_cast<int64_t>(std::llround((400 + 720 + 600) * 1.12)));
  // Day 1 reports 2 days; an invalid player scores on an empty record; caps hold.
  sim.game_day = 1;
  sim.map_size_preset = "LARGE";
  s = sim.compute_campaign_score(9);
  EXPECT_EQ(s.days_taken, 2);
  EXPECT_EQ(s.faction_id, "");
  EXPECT_EQ(s.score, static_cast<int64_t>(std::llround((1600 + 36 * 45 > 3200 ? 3200 : 1600 + 36 * 45) * 1.12 + 60 * 1.12)));
  sim.players[0]["town_ids"] = ojson::array({0, 1, 2, 3, 4, 5, 6, 7});
  sim.players[0]["hero_level"] = 99;
  sim.players.resize(1);
  sim.difficulty = "SINGULARITY";
  EXPECT_EQ(sim.compute_campaign_score(0).score, static_cast<int64_t>(std::llround((3200 + 1440 + 900) * 0.9 * 1.75)));
}

}  // namespace
}  // namespace qdr
