// Saves holding numbers that play cannot reach are unreadable, so the slot's
// backup is loaded instead; numbers within the bounds load as they always did.

#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "data/error_log.h"
#include "save_test_util.h"
#include "sim/campaign/save_bounds.h"

namespace qdr {
namespace {

using test::fixture_campaign;
using test::read_bytes;
using test::write_bytes;

ojson payload_of(const ojson& campaign) { return SaveService::_build_world_payload(campaign); }

// The fixture's payload with one change, as a save file whose digest matches (an edit made with the salt).
std::string edited_save(const std::function<void(ojson&)>& edit) {
  ojson p = payload_of(fixture_campaign());
  edit(p);
  return SaveService::_encode_world_bytes(p);
}

class SaveBoundsFiles : public test::SaveDirTest {};

TEST_F(SaveBoundsFiles, AbsurdNumbersAreRefusedAndTheBackupLoads) {
  struct Case {
    const char* name;
    std::function<void(ojson&)> edit;
    const char* reason;
  };
  auto p0 = [](ojson& c) -> ojson& { return c["players"][0]; };
  const Case cases[] = {
      {"day 1e20", [](ojson& c) { c["game_day"] = 1e20; }, "game_day is 1e+20, above 1000000"},
      {"day past the bound", [](ojson& c) { c["game_day"] = 1000001; }, "game_day is 1000001, above 1000000"},
      {"day 0", [](ojson& c) { c["game_day"] = 0; }, "game_day is 0, below 1"},
      {"movement 1e308", [&](ojson& c) { p0(c)["hero_mp"] = 1e308; }, "players[0].hero_mp is 1e+308, above 10000"},
      {"movement -1e308", [&](ojson& c) { p0(c)["hero_mp"] = -1e308; }, "players[0].hero_mp is -1e+308, below -10000"},
      {"max movement", [&](ojson& c) { p0(c)["hero_max_mp"] = 1e9; }, "players[0].hero_max_mp is 1e+09, above 10000"},
      {"level 1e18 on the old curve",
       [&](ojson& c) {
         p0(c)["hero_level"] = 1e18;
         p0(c).erase("hero_xp_curve");
       },
       "players[0].hero_level is 1e+18, above 300"},
      {"level past the bound", [&](ojson& c) { c["players"][1]["hero_level"] = 301; }, "players[1].hero_level is 301"},
      {"level 0", [&](ojson& c) { p0(c)["hero_level"] = 0; }, "players[0].hero_level is 0, below 1"},
      {"experience", [&](ojson& c) { p0(c)["hero_xp"] = 18446744073709551615ull; },
       "players[0].hero_xp is 18446744073709551615"},
      {"negative experience", [&](ojson& c) { p0(c)["hero_xp"] = -1; }, "players[0].hero_xp is -1, below 0"},
      {"pending level-ups", [&](ojson& c) { p0(c)["pending_level_ups"] = 1000000; }, "players[0].pending_level_ups"},
      {"capital", [&](ojson& c) { p0(c)["cap"] = 1e13; }, "players[0].cap is 1e+13, above 1000000000000"},
      {"debt", [&](ojson& c) { p0(c)["stl"] = -5000000000000; }, "players[0].stl is -5000000000000, below"},
      {"older dat", [&](ojson& c) { p0(c)["dat"] = 9e18; }, "players[0].dat"},
      {"rare stock", [&](ojson& c) { p0(c)["rare"]["SIL"] = 1e15; }, "players[0].rare[\"SIL\"] is 1e+15"},
      {"army count", [&](ojson& c) { p0(c)["hero_army"][0]["count"] = 1e10; },
       "players[0].hero_army[0].count is 1e+10"},
      {"negative count", [&](ojson& c) { p0(c)["hero_army"][0]["count"] = -5; }, "players[0].hero_army[0].count is -5"},
      {"garrison",
       [&](ojson& c) { p0(c)["town_garrison"] = ojson::array({{{"unit_id", "FR_T1_BASE"}, {"count", 2e9}}}); },
       "players[0].town_garrison[0].count"},
      {"recruit pool", [&](ojson& c) { p0(c)["recruit_pool"] = {{"FR_T1_BASE", 5e9}}; },
       "players[0].recruit_pool[\"FR_T1_BASE\"]"},
      {"town income", [](ojson& c) { c["hubs"][1]["daily_cap"] = 1e14; }, "hubs[1].daily_cap is 1e+14"},
      {"town pool",
       [](ojson& c) { c["hubs"][0]["town_state"] = {{"recruit_pool", {{"FR_T2_BASE", 1e12}}}}; },
       "hubs[0].town_state.recruit_pool[\"FR_T2_BASE\"]"},
      {"guard", [](ojson& c) { c["map_objects"]["2,1"]["guard_army"][0]["count"] = 4e9; },
       "map_objects[\"2,1\"].guard_army[0].count is 4e+09"},
      {"airdrop", [](ojson& c) { c["airdrops"] = ojson::array({{{"unit_id", "FR_T1_BASE"}, {"count", 1e11}}}); },
       "airdrops[0].count"},
  };
  // A readable day-2 save behind each damaged file.
  ASSERT_TRUE(SaveService::save_world(test::fixture_sim(2), "manual_1"));
  ASSERT_TRUE(SaveService::save_world(test::fixture_sim(3), "manual_1"));
  const SlotPaths paths = SaveService::slot_paths("manual_1");
  const std::string backup = read_bytes(paths.bak);
  for (const Case& c : cases) {
    const std::string bytes = edited_save(c.edit);
    ASSERT_FALSE(bytes.empty()) << c.name;
    ASSERT_FALSE(SaveService::_decode_world_bytes(bytes).empty()) << c.name;  // the file itself is whole
    write_bytes(paths.path, bytes);
    ErrorLogCapture log;
    WorldTurnSim sim;
    ASSERT_TRUE(SaveService::load_world(sim, "manual_1")) << c.name;
    EXPECT_EQ(sim.game_day, 2) << c.name;  // the backup
    EXPECT_TRUE(log.contains(std::string("Unreadable save ") + paths.path + ": " + c.reason)) << c.name << "\n"
        << (log.messages().empty() ? "" : log.messages().front());
    // The listing shows the slot from its backup, and nothing was written over it.
    const ojson entry = SaveService::list_save_slots()[6];
    EXPECT_TRUE(read_bool(entry, "exists", false)) << c.name;
    EXPECT_EQ(read_int(entry, "game_day", 0), 2) << c.name;
    EXPECT_EQ(read_bytes(paths.bak), backup) << c.name;
    // The campaign object refuses it with the same reason.
    bool ok = false;
    std::string why;
    EXPECT_FALSE(WorldTurnSim().load_save_json(parse_json(SaveService::_decode_world_bytes(bytes), ok), &why));
    EXPECT_EQ(why.rfind(c.reason, 0), 0u) << c.name << ": " << why;
  }
  // Without a backup the slot is corrupted and nothing is loaded.
  std::remove(paths.bak.c_str());
  write_bytes(paths.path, edited_save([](ojson& c) { c["game_day"] = 1e20; }));
  ErrorLogCapture quiet;
  WorldTurnSim sim = test::fixture_sim(7);
  EXPECT_FALSE(SaveService::load_world(sim, "manual_1"));
  EXPECT_EQ(sim.game_day, 7);
  EXPECT_TRUE(read_bool(SaveService::list_save_slots()[6], "corrupted", false));
}

TEST_F(SaveBoundsFiles, LongCampaignsAndValuesAtTheBoundsLoadAsBefore) {
  ojson c = fixture_campaign();
  c["game_day"] = 999999;
  for (auto& p : c["players"]) {
    p["hero_level"] = 30;
    p["hero_xp"] = WorldTurnSim::hero_level_xp(30) + 5;
    p["hero_xp_curve"] = 2;
  }
  ojson& p0 = c["players"][0];
  p0["hero_mp"] = 7.456;
  p0["hero_max_mp"] = 10000;
  p0["cap"] = SaveBounds::MAX_RESOURCE;
  p0["pwr"] = -SaveBounds::MAX_RESOURCE;
  p0["rare"]["RAR"] = 1e12;
  p0["hero_army"][0]["count"] = SaveBounds::MAX_UNIT_COUNT;
  p0["pending_level_ups"] = 300;
  c["players"][1]["hero_level"] = SaveBounds::MAX_HERO_LEVEL;
  c["players"][1]["hero_xp"] = SaveBounds::max_hero_xp();
  c["players"][1]["hero_mp"] = -3;  // loads as 0, as it always did
  ASSERT_TRUE(SaveService::_atomic_write_world(SaveService::slot_paths("manual_4"), payload_of(c)));
  WorldTurnSim sim;
  ASSERT_TRUE(SaveService::load_world(sim, "manual_4"));
  EXPECT_EQ(sim.game_day, 999999);
  EXPECT_EQ(sim.players[0]["hero_level"], 30);
  EXPECT_EQ(sim.players[0]["hero_xp"], WorldTurnSim::hero_level_xp(30) + 5);
  EXPECT_EQ(sim.players[0]["hero_mp"], 7.46);
  EXPECT_EQ(sim.players[0]["cap"], SaveBounds::MAX_RESOURCE);
  EXPECT_EQ(sim.players[0]["hero_army"][0]["count"], SaveBounds::MAX_UNIT_COUNT);
  EXPECT_EQ(sim.players[1]["hero_level"], 300);
  EXPECT_EQ(sim.players[1]["hero_mp"], 0.0);
  // Exactly what the campaign object made of the same record before any bound existed.
  WorldTurnSim direct;
  ASSERT_TRUE(direct.load_save_json(payload_of(c)));
  EXPECT_EQ(sim.to_save_json(), direct.to_save_json());
  // It saves and loads again.
  ASSERT_TRUE(SaveService::save_world(sim, "manual_5"));
  WorldTurnSim again;
  ASSERT_TRUE(SaveService::load_world(again, "manual_5"));
  EXPECT_EQ(again.to_save_json(), sim.to_save_json());
}

// What play can do from inside the bounds stays inside them, so the game never
// writes a save it would refuse: the highest level migrates below the experience
// bound, and the highest experience levels no hero past the highest level.
TEST_F(SaveBoundsFiles, PlayFromTheBoundsStaysWithinThem) {
  ojson c = fixture_campaign();
  ojson& p0 = c["players"][0];
  p0["hero_level"] = SaveBounds::MAX_HERO_LEVEL;
  p0["hero_xp"] = (SaveBounds::MAX_HERO_LEVEL - 1) * 600 + 599;  // old curve, a step short of the next level
  p0.erase("hero_xp_curve");
  c["players"][1]["hero_level"] = 1;
  c["players"][1]["hero_xp"] = 0;
  WorldTurnSim sim;
  std::string why;
  ASSERT_TRUE(sim.load_save_json(payload_of(c), &why)) << why;
  EXPECT_LE(read_int(sim.players[0], "hero_xp", 0), SaveBounds::max_hero_xp());
  EXPECT_GE(read_int(sim.players[0], "hero_xp", 0), WorldTurnSim::hero_level_xp(SaveBounds::MAX_HERO_LEVEL));
  sim.grant_hero_xp(1, SaveBounds::max_hero_xp());
  EXPECT_EQ(sim.players[1]["hero_level"], SaveBounds::MAX_HERO_LEVEL);
  EXPECT_EQ(SaveBounds::check(sim.to_save_json()), "");
}

}  // namespace
}  // namespace qdr
