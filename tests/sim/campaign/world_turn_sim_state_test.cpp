/*
 * Checks the campaign state of WorldTurnSim: the values of a new object, the difficulty and week
 * lookups, what setup builds on a small fixed world, and how saving and loading behave. The setup
 * and save tests first build a campaign, mostly through setup_small, and then read its fields or
 * the JSON from to_save_json. The dumped save text also serves as a fingerprint: a refused setup
 * or load must leave it byte for byte as it was. Tests that need a broken world or payload copy a
 * good one and damage one part.
 */
#include <gtest/gtest.h>

#include "campaign_fixture.h"
#include "data/error_log.h"

namespace qdr {
namespace {

using test::campaign_data;
using test::factions;
using test::setup_small;

TEST(WorldTurnSimState, FreshObjectHasInitialValues) {
  WorldTurnSim sim;
  EXPECT_EQ(sim.game_day, 1);
  EXPECT_EQ(sim.game_mode, "BLACK_BOX");
  EXPECT_EQ(sim.difficulty, "NORMAL");
  EXPECT_EQ(sim.world_seed, 2026);
  EXPECT_EQ(sim.map_width, 28);
  EXPECT_EQ(sim.map_height, 22);
  EXPECT_TRUE(sim.players.empty());
  EXPECT_TRUE(sim.map_tiles.empty());
  // (-1, -1) lies outside the map, so an unset sanctum cannot be taken for a real cell.
  EXPECT_EQ(sim.sanctum_cell, (Cell{-1, -1}));
  EXPECT_EQ(sim._pending_ai_next_pid, 1);
}

TEST(WorldTurnSimState, DifficultyProfilesAndUnknownIds) {
  EXPECT_DOUBLE_EQ(WorldTurnSim::profile_for("CASUAL").guard_mult, 0.75);
  EXPECT_EQ(WorldTurnSim::profile_for("HARD").sanctum_garrison[1], (std::array<int64_t, 3>{5, 6, 8}));
  EXPECT_EQ(WorldTurnSim::profile_for("SINGULARITY").ai_aggression_day, 5);
  // Ids match by exact case: "hard" is unknown and gets the NORMAL profile, not HARD.
  EXPECT_EQ(WorldTurnSim::profile_for("hard").id, "NORMAL");
  WorldTurnSim sim;
  // Writing the field directly skips the replacement of unknown ids that loading does, so the
  // lookup itself has to fall back.
  sim.difficulty = "NIGHTMARE";
  EXPECT_EQ(sim.difficulty_profile().id, "NORMAL");
  // The count covers the profile's whole JSON form, so adding or removing a key there means
  // changing this number.
  EXPECT_EQ(WorldTurnSim::profile_for("CASUAL").to_json().size(), 12u);
}

TEST(WorldTurnSimState, WeekCalendar) {
  WorldTurnSim sim;
  sim.world_seed = 4;  // 4 mod 3 = 1: week 2 starts at MECH
  // Days count from 1 and weeks have seven: day 7 still belongs to week 1, which has no event, and
  // day 8 is day 1 of week 2.
  sim.game_day = 7;
  EXPECT_EQ(sim.current_week(), 1);
  EXPECT_EQ(sim.week_event(), "");
  sim.game_day = 8;
  EXPECT_EQ(sim.current_week(), 2);
  EXPECT_EQ(sim.week_day(), 1);
  // With the week passed in, the answer does not depend on game_day, which stays at 8 while weeks
  // 2 to 4 step through the rotation.
  EXPECT_EQ(sim.week_event(2), "MECH");
  EXPECT_EQ(sim.week_event(3), "DATA");
  EXPECT_EQ(sim.week_event(4), "POWER");
  // Adding a week number to this seed before taking the remainder would overflow a signed 64-bit
  // integer, so the largest seed must still yield an event.
  sim.world_seed = INT64_MAX;
  EXPECT_FALSE(sim.week_event(5).empty());
}

// Starting resources: human by player_start_mult, rivals by ai_econ_mult.
TEST(WorldTurnSimSetup, StartingResourcesPerDifficulty) {
  struct Case {
    const char* difficulty;
    int64_t cap0, pwr0, cap1, pwr1;
  };
  // NORMAL shows the base of 5000 cap and 15 pwr. CASUAL gives the human 1.3 times that, and 15 x
  // 1.3 = 19.5 becomes 20; SINGULARITY gives 0.7 times, and 10.5 becomes 11, so halves round up
  // rather than to the even number. An unknown difficulty must match the NORMAL row.
  const Case cases[] = {{"CASUAL", 6500, 20, 4000, 12},
                        {"NORMAL", 5000, 15, 5000, 15},
                        {"HARD", 4250, 13, 6000, 18},
                        {"SINGULARITY", 3500, 11, 7000, 21},
                        {"UNHEARD_OF", 5000, 15, 5000, 15}};
  for (const auto& c : cases) {
    WorldTurnSim sim;
    // Both seats play the same faction, so any difference between them comes from the difficulty
    // multipliers alone.
    ASSERT_TRUE(setup_small(sim, {"SOVEREIGN_INFRA", "SOVEREIGN_INFRA"}, c.difficulty)) << c.difficulty;
    EXPECT_EQ(read_int(sim.players[0], "cap", 0), c.cap0) << c.difficulty;
    EXPECT_EQ(read_int(sim.players[0], "pwr", 0), c.pwr0) << c.difficulty;
    // stl starts at the same amount as pwr and therefore shares its column.
    EXPECT_EQ(read_int(sim.players[0], "stl", 0), c.pwr0) << c.difficulty;
    EXPECT_EQ(read_int(sim.players[1], "cap", 0), c.cap1) << c.difficulty;
    EXPECT_EQ(read_int(sim.players[1], "pwr", 0), c.pwr1) << c.difficulty;
  }
}

TEST(WorldTurnSimSetup, PlayersTownsAndHubs) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(3)));
  ASSERT_EQ(sim.players.size(), 3u);
  ASSERT_EQ(sim.hubs.size(), 4u);  // three capitals and the neutral castle
  const ojson& p0 = sim.players[0];
  EXPECT_EQ(read_str(p0, "hero_id"), "H_FS_A");
  EXPECT_EQ(p0["hero_pos"], ojson::array({2, 2}));
  EXPECT_EQ(p0["town_ids"], ojson::array({0}));
  EXPECT_EQ(read_int(p0, "law_points", 0), 12);
  EXPECT_EQ(p0["rare"], (ojson{{"SIL", 4}, {"DAT", 2}, {"RAR", 3}}));
  // Starter army: 1170, 1400, 1500 CAP worth of tiers 1 to 3.
  EXPECT_EQ(p0["hero_army"], ojson::array({ojson{{"unit_id", "FS_T1_BASE"}, {"count", 12}},
                                           ojson{{"unit_id", "FS_T2_BASE"}, {"count", 7}},
                                           ojson{{"unit_id", "FS_T3_BASE"}, {"count", 5}}}));
  EXPECT_EQ(sim.players[1]["hero_army"][0], (ojson{{"unit_id", "OD_T1_BASE"}, {"count", 15}}));
  EXPECT_EQ(sim.players[1]["hero_army"][2], (ojson{{"unit_id", "OD_T3_BASE"}, {"count", 8}}));
  // SOVEREIGN_INFRA has no hero in the table: the fallback definition.
  EXPECT_EQ(read_str(sim.players[2], "hero_id"), "H_DEFAULT");
  EXPECT_TRUE(read_bool(sim.players[2], "has_treasury", false));
  const ojson& capital = sim.hubs[0];
  EXPECT_EQ(read_int(capital, "daily_cap", 0), 500);
  EXPECT_EQ(read_str(capital, "rare_type"), "SIL");
  EXPECT_EQ(read_int(capital["town_state"], "dwelling_lv", 0), 2);
  // The starting pool holds the upgraded tiers 1 and 2 only.
  EXPECT_EQ(capital["town_state"]["recruit_pool"], (ojson{{"FS_T1_UPG", 10}, {"FS_T2_UPG", 4}}));
  // Capitals take the first hub ids in player order, so with three players the neutral castle is
  // hub 3.
  const ojson& neutral = sim.hubs[3];
  // Owner -1 means nobody. The fallback of 0 would be the human's id, so a missing field fails
  // here instead of passing as neutral.
  EXPECT_EQ(read_int(neutral, "owner_id", 0), -1);
  EXPECT_EQ(read_str(neutral, "rare_type"), "RAR");
  EXPECT_EQ(read_int(neutral, "daily_pwr", 0), 1);
  // The pool stays empty although the dwelling level is 2; a neutral town is filled when someone
  // captures it.
  EXPECT_TRUE(neutral["town_state"]["recruit_pool"].empty());
  EXPECT_EQ(read_int(neutral["town_state"], "dwelling_lv", 0), 2);
}

TEST(WorldTurnSimSetup, OnlyTheHumanHasFog) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  // Radius 7 around (2, 2) clipped by the map's top and left edges.
  int expected = 0;
  // Counts the disc cell by cell, adding each comparison as 0 or 1. A set of equal size leaves no
  // room for cells revealed around a rival.
  for (int y = 0; y < sim.map_height; ++y) {
    for (int x = 0; x < sim.map_width; ++x) expected += (x - 2) * (x - 2) + (y - 2) * (y - 2) <= 49;
  }
  EXPECT_EQ(static_cast<int>(sim.fog_revealed.size()), expected);
  // Keys are "x,y". This cell is exactly 7 away from (2, 2), so the edge of the radius counts as
  // revealed; (13, 9) has a squared distance of 121 + 49 = 170, well over 49.
  EXPECT_TRUE(sim.fog_revealed.contains("2,9"));
  EXPECT_FALSE(sim.fog_revealed.contains("13,9"));
}

TEST(WorldTurnSimSetup, SanctumGuardByMode) {
  WorldTurnSim black_box;
  // An unknown mode is not an error: setup succeeds and stores BLACK_BOX.
  ASSERT_TRUE(setup_small(black_box, factions(2), "HARD", "SOMETHING"));
  EXPECT_EQ(black_box.game_mode, "BLACK_BOX");
  EXPECT_EQ(test::object_json(black_box, "8,6")["guard_army"],
            ojson::array({ojson{{"unit_id", "NEU_T7_LEVIATHAN"}, {"count", 2}},
                          ojson{{"unit_id", "NEU_T6_WRAITH"}, {"count", 4}},
                          ojson{{"unit_id", "NEU_T5_WORM"}, {"count", 6}}}));
  WorldTurnSim conquest;
  ASSERT_TRUE(setup_small(conquest, factions(2), "HARD", "CONQUEST"));
  // On the same difficulty, CONQUEST guards the sanctum with two stacks instead of three.
  EXPECT_EQ(test::object_json(conquest, "8,6")["guard_army"].size(), 2u);
}

TEST(WorldTurnSimSetup, SameInputsSameCampaignButNewId) {
  WorldTurnSim a, b;
  ASSERT_TRUE(setup_small(a, factions(4), "HARD"));
  ASSERT_TRUE(setup_small(b, factions(4), "HARD"));
  EXPECT_EQ(a.campaign_id.size(), 32u);
  EXPECT_NE(a.campaign_id, b.campaign_id);
  ojson ja = a.to_save_json(), jb = b.to_save_json();
  // The id is new for each setup, even with equal inputs, so it has to go before the two saves can
  // be compared as text.
  ja.erase("campaign_id");
  jb.erase("campaign_id");
  EXPECT_EQ(dump_json(ja), dump_json(jb));
}

TEST(WorldTurnSimSetup, RandomHeroIsDrawnFromTheSeed) {
  std::string first;
  for (int i = 0; i < 2; ++i) {
    WorldTurnSim sim;
    ASSERT_TRUE(setup_small(sim, factions(2), "NORMAL", "BLACK_BOX", 99, "RANDOM"));
    const std::string hero = read_str(sim.players[0], "hero_id");
    // The first pass only records the hero, so the real check is the second pass, where a new
    // object with the same seed must draw the same one.
    if (i == 0) first = hero;
    EXPECT_EQ(hero, first);
  }
  // A random draw for a faction without heroes in the table ends at the fallback hero instead of
  // failing.
  WorldTurnSim none;
  ASSERT_TRUE(setup_small(none, {"SOVEREIGN_INFRA", "FRONTIER_SCALE"}, "NORMAL", "BLACK_BOX", 99, "RANDOM"));
  EXPECT_EQ(read_str(none.players[0], "hero_id"), "H_DEFAULT");
}

TEST(WorldTurnSimSetup, BadWorldLeavesTheRunningCampaignWhole) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(3)));
  // Moves the campaign away from its starting state, so a setup that reset the day before refusing
  // the world would show up in the comparison.
  sim.game_day = 9;
  const std::string before = dump_json(sim.to_save_json());
  auto bad = [](auto mutate) {
    ojson w = test::small_world(3);
    mutate(w);
    return w;
  };
  // Each record breaks one rule: tile rows must be complete and be strings, an object's key must
  // agree with its pos and lie on the map, and castles must stand on distinct, passable cells. A
  // single castle is refused too, not cut down to a one-player game.
  const std::vector<ojson> world_records{
      ojson::object(),
      bad([](ojson& w) { w["tiles"].erase(0); }),
      bad([](ojson& w) { w["tiles"][5] = 7; }),
      bad([](ojson& w) { w["biomes"] = ojson::array({1, 2}); }),
      bad([](ojson& w) { w["objects"]["5,5"]["pos"] = ojson::array({5, 6}); }),
      bad([](ojson& w) { w["objects"]["40,5"] = test::object_at(40, 5, ojson{{"type", "MINE"}}); }),
      bad([](ojson& w) { w["castle_cells"] = ojson::array({ojson::array({2, 2})}); }),
      bad([](ojson& w) { w["castle_cells"][1] = ojson::array({0, 4}); }),  // an obstacle column
      bad([](ojson& w) { w["castle_cells"][1] = ojson::array({2, 2}); }),
      bad([](ojson& w) { w["width"] = 500; }),
  };
  for (size_t i = 0; i < world_records.size(); ++i) {
    ErrorLogCapture capture;
    EXPECT_FALSE(sim._setup_on_world(campaign_data(), factions(3), true, false, true, 1, "BLACK_BOX", "NORMAL",
                                     "STANDARD_RING", "STANDARD", "", GeneratedWorld::from_json(world_records[i]), ""))
        << i;
    // The same object goes through all the cases, so the state must survive each refusal.
    // EXPECT_TRUE keeps a failure short, where EXPECT_EQ would print both full saves.
    EXPECT_TRUE(dump_json(sim.to_save_json()) == before) << i;
  }
  ErrorLogCapture capture;
  // The world is sound here and only the second faction is unknown. Unlike an unknown difficulty
  // or mode, that has no fallback and stops the setup.
  EXPECT_FALSE(sim._setup_on_world(campaign_data(), {"FRONTIER_SCALE", "NOT_A_FACTION"}, true, false, true, 1,
                                   "BLACK_BOX", "NORMAL", "STANDARD_RING", "STANDARD", "",
                                   GeneratedWorld::from_json(test::small_world(2)), ""));
  EXPECT_TRUE(dump_json(sim.to_save_json()) == before);
}

TEST(WorldTurnSimSetup, FactionsAreCutToTheCastles) {
  WorldTurnSim sim;
  // Five factions meet three castles: the surplus is dropped without an error, leaving three
  // capitals plus the neutral castle.
  ASSERT_TRUE(sim._setup_on_world(campaign_data(), factions(5), true, false, true, 1, "BLACK_BOX", "NORMAL",
                                  "STANDARD_RING", "STANDARD", "", GeneratedWorld::from_json(test::small_world(3)), ""));
  EXPECT_EQ(sim.players.size(), 3u);
  EXPECT_EQ(sim.hubs.size(), 4u);
}

TEST(WorldTurnSimSave, RoundTripIsByteIdentical) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(3)));
  sim.singularity_heat = 12.5;
  sim.players[0]["hero_mp"] = 7.25;
  // 6.08 has no exact binary form, unlike 12.5 and 7.25, so it also tests that number formatting
  // survives a parse and a second dump.
  sim.collapse_schedule.push_back(ojson{{"stage", 1}, {"effective_day", 3}, {"radius", 6.08}});
  sim.pending_ai_assault = ojson{{"pid", 2}, {"kind", "CASTLE"}, {"hub_id", 0}};
  for (int i = 0; i < 25; ++i) {
    sim.ai_alerts.push_back(ojson{{"day", i}, {"kind", "TOWN_LOST"}, {"pid", 1}, {"hub_id", 0}});
  }
  const std::string first = dump_json(sim.to_save_json());
  bool ok = false;
  ojson parsed = parse_json(first, ok);
  ASSERT_TRUE(ok);
  // A save keeps only the newest 20 alerts: of days 0 to 24, the first five are dropped and day 5
  // comes first.
  EXPECT_EQ(parsed["ai_alerts"].size(), 20u);
  EXPECT_EQ(read_int(parsed["ai_alerts"][0], "day", -1), 5);
  WorldTurnSim loaded;
  std::string error;
  ASSERT_TRUE(loaded.load_save_json(parsed, &error)) << error;
  EXPECT_TRUE(dump_json(loaded.to_save_json()) == first);
  // Objects keep their insertion order, not text order.
  EXPECT_EQ(loaded.map_objects.begin()->key, "8,6");
}

TEST(WorldTurnSimSave, UnreadablePayloadLeavesTheCampaign) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  const ojson good = sim.to_save_json();
  const std::string before = dump_json(good);
  auto bad = [&](auto mutate) {
    ojson p = good;
    mutate(p);
    return p;
  };
  // Loading refuses a payload that is not an object, has missing or non-string tile rows, a
  // fractional width, an object off the map, two players with one id, an army stack without a
  // count, no players, hubs of the wrong type, or schema version 3.
  const std::vector<ojson> payloads{
      ojson::array(),
      bad([](ojson& p) { p["map_tiles"].erase(0); }),
      bad([](ojson& p) { p["map_tiles"][0] = 3; }),
      bad([](ojson& p) { p["map_width"] = 2.5; }),
      bad([](ojson& p) { p["map_objects"]["5,5"]["pos"] = ojson::array({99, 1}); }),
      bad([](ojson& p) { p["players"][1]["id"] = 0; }),
      bad([](ojson& p) { p["players"][0]["hero_army"][0].erase("count"); }),
      bad([](ojson& p) { p["players"] = ojson::array(); }),
      bad([](ojson& p) { p["hubs"] = ojson::object(); }),
      bad([](ojson& p) { p["schema_version"] = 3; }),
  };
  for (size_t i = 0; i < payloads.size(); ++i) {
    // Declared inside the loop so that each refusal has to supply its own message and cannot pass
    // on an earlier one.
    std::string error;
    EXPECT_FALSE(sim.load_save_json(payloads[i], &error)) << i;
    EXPECT_FALSE(error.empty()) << i;
    EXPECT_TRUE(dump_json(sim.to_save_json()) == before) << i;
  }
}

TEST(WorldTurnSimSave, LoadDefaultsAndConversions) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  ojson p = sim.to_save_json();
  p["difficulty"] = "IMPOSSIBLE";
  p["map_template"] = "rich_core";
  // A whole number stored as a float is accepted and becomes 12, whereas a fractional value such
  // as a width of 2.5 makes the load fail.
  p["game_day"] = 12.0;
  p.erase("pending_ai_next_pid");
  // Only known keys survive: junk is dropped, and the absent kind and hub_id are filled with ""
  // and -1.
  p["pending_ai_assault"] = ojson{{"pid", 1}, {"junk", true}};
  // Both flags are set after the payload was taken and must still hold after the load, because
  // they belong to the running object and not to the save.
  sim.interactive_defense = true;
  sim.enable_ai_turns = false;
  ASSERT_TRUE(sim.load_save_json(p));
  EXPECT_EQ(sim.difficulty, "NORMAL");
  EXPECT_EQ(sim.map_template, "STANDARD_RING");
  EXPECT_EQ(sim.game_day, 12);
  EXPECT_EQ(sim._pending_ai_next_pid, 1);
  EXPECT_EQ(sim.pending_ai_assault, (ojson{{"pid", 1}, {"kind", ""}, {"hub_id", -1}}));
  EXPECT_TRUE(sim.interactive_defense);
  EXPECT_FALSE(sim.enable_ai_turns);
}

}  // namespace
}  // namespace qdr
