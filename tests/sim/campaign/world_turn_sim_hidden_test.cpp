#include <gtest/gtest.h>

#include "campaign_fixture.h"
#include "data/digest.h"

namespace qdr {
namespace {

using test::setup_small;

ojson stack(const std::string& unit, int64_t count) { return ojson{{"unit_id", unit}, {"count", count}}; }

// A rival strong enough to beat a lone crawler quickly, and guard objects to forecast against.
void strong_rival(WorldTurnSim& sim, int64_t pid = 1) {
  sim.players[static_cast<size_t>(pid)]["hero_army"] = ojson::array({stack("FS_T3_BASE", 30), stack("FS_T2_BASE", 30)});
}

std::string put_guard(WorldTurnSim& sim, Cell at, int64_t crawlers = 1) {
  MapObject g;
  g.type = "MINE";
  g.pos = at;
  g.cleared = false;
  g.guard_army = Army{ArmyStack{"NEU_T1_CRAWLER", crawlers}};
  sim.map_objects.set(at, g);
  return cell_key(at);
}

ojson forecast(WorldTurnSim& sim, const std::string& key, int64_t pid = 1) {
  const MapObject* obj = sim.map_objects.find(key);
  return sim._run_ai_sanctum_combat(pid, -1, army_to_json(*obj->guard_army), true, true, key);
}

TEST(WorldTurnSimHidden, SeedFollowsKeyOrDay) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  const int64_t expect = static_cast<int64_t>((77u + 7u + fnv1a32("4,4")) & 0x7FFFFFFFu);
  EXPECT_EQ(sim._ai_battle_seed(1, "4,4"), expect);
  sim.game_day = 12;
  EXPECT_EQ(sim._ai_battle_seed(1, "4,4"), expect);
  EXPECT_EQ(sim._ai_battle_seed(1, ""), 77 + 7 + 31 * 12);
  sim.game_day = 13;
  EXPECT_EQ(sim._ai_battle_seed(1, ""), 77 + 7 + 31 * 13);
  sim.world_seed = 0x7FFFFFFF;  // masked to 31 bits
  EXPECT_EQ(sim._ai_battle_seed(0, ""), (0x7FFFFFFFLL + 31 * 13) & 0x7FFFFFFF);
}

TEST(WorldTurnSimHidden, ForecastRationAndCache) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  strong_rival(sim);
  std::vector<std::string> keys;
  for (int i = 0; i < 6; ++i) keys.push_back(put_guard(sim, Cell{3 + i, 10}));
  for (int i = 0; i < 5; ++i) {
    const ojson r = forecast(sim, keys[static_cast<size_t>(i)]);
    ASSERT_FALSE(r.empty()) << i;
    EXPECT_TRUE(read_bool(r, "finished", false)) << i;
    EXPECT_TRUE(read_bool(r, "won", false)) << i;
    EXPECT_FALSE(read_bool(r, "cached", true)) << i;
    EXPECT_GT(read_int(r, "turns", 0), 0) << i;
    EXPECT_EQ(r["dead_units"][1], ojson::array({ojson{{"unit_id", "NEU_T1_CRAWLER"}, {"tier", 1}, {"count", 1}, {"tags", ojson::array()}}}));
  }
  EXPECT_EQ(sim._ai_battle_forecasts.size(), 5u);
  // The sixth is refused; a cached one is still answered and costs nothing.
  EXPECT_TRUE(forecast(sim, keys[5]).empty());
  const ojson again = forecast(sim, keys[0]);
  ASSERT_FALSE(again.empty());
  EXPECT_TRUE(read_bool(again, "cached", false));
  // Another rival has its own ration.
  strong_rival(sim, 0);
  EXPECT_FALSE(forecast(sim, keys[5], 0).empty());
  // The next day five more may be fought.
  sim.game_day += 1;
  EXPECT_FALSE(forecast(sim, keys[5]).empty());
  EXPECT_EQ(read_int(sim._ai_preview_counts, "1", 0), 1);

  // A real battle with the same inputs is answered by the forecast, and still pays experience.
  const ojson cached1 = forecast(sim, keys[1]);
  const int64_t xp = read_int(sim.players[1], "hero_xp", 0);
  const ojson real = sim._run_ai_sanctum_combat(1, -1, army_to_json(*sim.map_objects.find(keys[1])->guard_army), true,
                                                false, keys[1]);
  EXPECT_TRUE(read_bool(real, "cached", false));
  EXPECT_EQ(real["atk_surviving"], cached1["atk_surviving"]);
  EXPECT_GT(read_int(sim.players[1], "hero_xp", 0), xp);
}

TEST(WorldTurnSimHidden, CacheKeepsTheLast32) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  strong_rival(sim);
  std::vector<std::string> keys;
  for (int i = 0; i < 33; ++i) keys.push_back(put_guard(sim, Cell{1 + i % 14, i / 14 == 0 ? 0 : (i / 14 == 1 ? 11 : 7)}));
  std::string first_cache_key;
  for (int i = 0; i < 33; ++i) {
    sim.game_day = 1 + i / 5;
    const ojson r = forecast(sim, keys[static_cast<size_t>(i)]);
    ASSERT_TRUE(read_bool(r, "finished", false)) << i;
    if (i == 0) first_cache_key = sim._ai_battle_forecasts.begin().key();
  }
  EXPECT_EQ(sim._ai_battle_forecasts.size(), 32u);
  EXPECT_FALSE(sim._ai_battle_forecasts.contains(first_cache_key));
  // The evicted battle is fought again (not cached); the second-oldest still answers.
  sim.game_day = 100;
  EXPECT_FALSE(read_bool(forecast(sim, keys[0]), "cached", true));
  EXPECT_TRUE(read_bool(forecast(sim, keys[2]), "cached", false));
}

TEST(WorldTurnSimHidden, HeroBattlesChangeWithTheDay) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(3)));
  strong_rival(sim, 1);
  sim.players[2]["hero_army"] = ojson::array({stack("SI_T1_BASE", 2)});
  const ojson a = sim._run_ai_sanctum_combat(1, 2, ojson::array(), false, true);
  ASSERT_TRUE(read_bool(a, "finished", false));
  EXPECT_EQ(sim._ai_battle_forecasts.size(), 1u);
  // The same meeting on the next day has another seed: not answered from yesterday's forecast.
  sim.game_day += 1;
  const ojson b = sim._run_ai_sanctum_combat(1, 2, ojson::array(), false, true);
  EXPECT_FALSE(read_bool(b, "cached", true));
  EXPECT_NE(read_int(a, "seed", 0), read_int(b, "seed", 0));
  EXPECT_EQ(sim._ai_battle_forecasts.size(), 2u);
}

TEST(WorldTurnSimHidden, ShortResultsForEmptySides) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  const std::string key = put_guard(sim, Cell{4, 10});
  sim.players[1]["hero_army"] = ojson::array();
  ojson r = sim._run_ai_sanctum_combat(1, -1, army_to_json(*sim.map_objects.find(key)->guard_army), true, false, key);
  EXPECT_EQ(r, (ojson{{"won", false}, {"atk_surviving", ojson::array()},
                      {"def_surviving", ojson::array({stack("NEU_T1_CRAWLER", 1)})}}));
  strong_rival(sim);
  r = sim._run_ai_sanctum_combat(1, -1, ojson::array(), true, false, key);
  EXPECT_TRUE(read_bool(r, "won", false));
  EXPECT_FALSE(r.contains("finished"));
  EXPECT_EQ(r["atk_surviving"], sim.players[1]["hero_army"]);
  EXPECT_EQ(read_int(sim.players[1], "hero_xp", 0), 0);
}

TEST(WorldTurnSimHidden, SiegeGarrisonsAndSlots) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  sim.players[1]["hero_army"] = ojson::array({stack("SI_T1_BASE", 1)});
  sim.players[0]["hero_pos"] = ojson::array({6, 6});  // away from its town
  ojson* state = sim.get_town_state(0, 0);
  ASSERT_NE(state, nullptr);
  (*state)["town_garrison"] = ojson::array({stack("FS_T1_BASE", 20), stack("FS_T2_BASE", 15), stack("FS_T3_BASE", 10)});
  const CastleDefenseInfo info = sim.get_castle_defense_info(0);
  ASSERT_FALSE(info.hero_present);
  const ojson r = sim._run_ai_siege_combat(1, 0, info, true);
  ASSERT_TRUE(read_bool(r, "finished", false));
  EXPECT_FALSE(read_bool(r, "won", true));
  EXPECT_EQ(read_int(r, "winner_side", -1), 1);
  // Every surviving garrison stack keeps its slot.
  const ojson& slots = r["def_slots"];
  const ojson& left = r["def_surviving"];
  ASSERT_EQ(slots.size(), left.size());
  size_t i = 0;
  for (const auto& [slot, count] : slots.items()) {
    const size_t s = static_cast<size_t>(std::stoi(slot));
    EXPECT_EQ(read_str(left[i], "unit_id"), read_str(info.garrison[s], "unit_id"));
    EXPECT_EQ(to_int64(count, -1), read_int(left[i], "count", -2));
    ++i;
  }
  // An owned town without its hero fights as a bare garrison; a neutral town as a standard force.
  ASSERT_EQ(sim._ai_battle_forecasts.size(), 1u);
  const std::string owned_key = sim._ai_battle_forecasts.begin().key();
  EXPECT_NE(owned_key.find("\"force_name_key\":\"UI_TOWN_GARRISON\""), std::string::npos);
  EXPECT_NE(owned_key.find("\"stats\":{\"atk\":0,\"def\":0,\"sp\":0,\"knw\":0},\"protocols\":[]"), std::string::npos);
  EXPECT_EQ(owned_key.rfind("77:1:", 0), 0u);

  MapObject* neutral = sim.map_objects.find("10,5");
  neutral->guard_army = Army{ArmyStack{"NEU_T1_CRAWLER", 2}};
  sim._run_ai_siege_combat(1, 2, sim.get_castle_defense_info(2), true);
  std::string neutral_key;
  for (const auto& [k, v] : sim._ai_battle_forecasts.items()) neutral_key = k;
  EXPECT_NE(neutral_key.find("\"faction_id\":\"NEUTRAL\""), std::string::npos);
  EXPECT_EQ(neutral_key.find("\"atk\":0"), std::string::npos);
}

TEST(WorldTurnSimHidden, PendingBattleAndLookups) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  EXPECT_FALSE(sim.has_pending_ai_battle());
  sim.pending_ai_sanctum_challenge_pid = 1;
  EXPECT_TRUE(sim.has_pending_ai_battle());
  sim.pending_ai_sanctum_challenge_pid = -1;
  sim.pending_ai_assault = ojson{{"pid", 1}, {"kind", "HERO"}, {"hub_id", -1}};
  EXPECT_TRUE(sim.has_pending_ai_battle());
  EXPECT_EQ(sim._ai_castle_key(2), "10,5");
  EXPECT_EQ(sim._ai_castle_key(9), "");
  EXPECT_EQ(sim._hub_cell(2), (Cell{10, 5}));
  EXPECT_EQ(sim._hub_cell(-1), (Cell{-1, -1}));
  sim.hubs[1]["pos"] = ojson::array({3});
  EXPECT_EQ(sim._hub_cell(1), (Cell{-1, -1}));
}

}  // namespace
}  // namespace qdr
