/*
 * Pins the battles that AI rivals fight without showing them: how they are seeded, rationed,
 * cached and cut off, and which battlefield they get. A forecast and a real battle go through the
 * same WorldTurnSim calls and differ in the last bool or, for guard fights, the one before the
 * key. A finished forecast is stored in _ai_battle_forecasts, where a later battle with the same
 * inputs finds it, while _ai_preview_counts tracks how many a rival has fought that day. The tests
 * set armies and guards first, since these are inputs of the battle, then read the result and the
 * two stores.
 */
#include <gtest/gtest.h>

#include "campaign_fixture.h"
#include "data/digest.h"
#include "sim/battle/hex_combat_sim.h"

namespace qdr {
namespace {

using test::setup_small;

using test::stack;

// A rival strong enough to beat a lone crawler quickly, and guard objects to forecast against.
void strong_rival(WorldTurnSim& sim, int64_t pid = 1) {
  sim.players[static_cast<size_t>(pid)]["hero_army"] = ojson::array({stack("FS_T3_BASE", 30), stack("FS_T2_BASE", 30)});
}

// Returns the key that both finds the guard and seeds its battle, so tests that need separate
// battles must use separate cells.
std::string put_guard(WorldTurnSim& sim, Cell at, int64_t crawlers = 1) {
  MapObject g;
  g.type = "MINE";
  g.pos = at;
  g.cleared = false;
  g.guard_army = make_army({{"NEU_T1_CRAWLER", crawlers}});
  sim.map_objects.set(at, g);
  return cell_key(at);
}

// Defender -1 means a guard, not a hero; the two true arguments are the barrier flag and the
// forecast switch. The key must name an object with a guard army, because both are dereferenced
// unchecked.
ojson forecast(WorldTurnSim& sim, const std::string& key, int64_t pid = 1) {
  const MapObject* obj = sim.map_objects.find(key);
  return sim._run_ai_sanctum_combat(pid, -1, army_to_json(*obj->guard_army), true, true, key);
}

TEST(WorldTurnSimHidden, SeedFollowsKeyOrDay) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  // World seed 77, plus 7 per player id, plus the hash of the key. The sum is unsigned, so it
  // wraps rather than overflows before the mask keeps 31 bits.
  const int64_t expect = static_cast<int64_t>((77u + 7u + fnv1a32("4,4")) & 0x7FFFFFFFu);
  EXPECT_EQ(sim._ai_battle_seed(1, "4,4"), expect);
  sim.game_day = 12;
  EXPECT_EQ(sim._ai_battle_seed(1, "4,4"), expect);
  // Without a key the day takes the place of the hash: 77 + 7 + 31 x 12 = 456, and 487 a day
  // later.
  EXPECT_EQ(sim._ai_battle_seed(1, ""), 77 + 7 + 31 * 12);
  sim.game_day = 13;
  EXPECT_EQ(sim._ai_battle_seed(1, ""), 77 + 7 + 31 * 13);
  sim.world_seed = 0x7FFFFFFF;  // masked to 31 bits
  // The LL suffix keeps the expected sum in 64 bits: 2147483647 + 403 passes 31 bits, and the mask
  // leaves 402.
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
    // The fallback passed to each read is the opposite of the wanted value, so a missing field
    // fails the check too.
    EXPECT_TRUE(read_bool(r, "finished", false)) << i;
    EXPECT_TRUE(read_bool(r, "won", false)) << i;
    EXPECT_FALSE(read_bool(r, "cached", true)) << i;
    EXPECT_GT(read_int(r, "turns", 0), 0) << i;
    // dead_units is indexed by side, and side 1 is the defender, so the lone crawler is listed
    // there.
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
  // Player 0's fight over this guard does not answer for player 1: the player id is part of the
  // seed, so this one is fought and counted.
  EXPECT_FALSE(forecast(sim, keys[5]).empty());
  // Counts are kept under the player id as text. A value of 1 shows that the new day restarted the
  // count instead of adding to the earlier five.
  EXPECT_EQ(read_int(sim._ai_preview_counts, "1", 0), 1);

  // A real battle with the same inputs is answered by the forecast, and still pays experience.
  const ojson cached1 = forecast(sim, keys[1]);
  // Taken after the forecasts, so the growth checked below comes from the real battle alone.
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
  // Gives 33 different cells in three rows: i = 0 to 13 fill y = 0, 14 to 27 fill y = 11 and 28 to
  // 32 start y = 7. For example, i = 20 gives (7, 11). A repeated cell would reuse a cached battle
  // and leave the cache short.
  for (int i = 0; i < 33; ++i) keys.push_back(put_guard(sim, Cell{1 + i % 14, i / 14 == 0 ? 0 : (i / 14 == 1 ? 11 : 7)}));
  std::string first_cache_key;
  for (int i = 0; i < 33; ++i) {
    // Five battles a day keep within the ration: i = 4 is still day 1, i = 5 is day 2, and i = 32
    // falls on day 7.
    sim.game_day = 1 + i / 5;
    const ojson r = forecast(sim, keys[static_cast<size_t>(i)]);
    ASSERT_TRUE(read_bool(r, "finished", false)) << i;
    // Read while the cache holds a single entry, so begin() can be no other battle.
    if (i == 0) first_cache_key = sim._ai_battle_forecasts.begin().key();
  }
  EXPECT_EQ(sim._ai_battle_forecasts.size(), 32u);
  EXPECT_FALSE(sim._ai_battle_forecasts.contains(first_cache_key));
  // The evicted battle is fought again (not cached); the second-oldest still answers.
  sim.game_day = 100;
  // Storing this refought battle pushes out the next oldest, keys[1], which is why the check below
  // asks for keys[2]. Day 100 brings a fresh ration, and a keyed seed does not depend on the day,
  // so old guard forecasts still match.
  EXPECT_FALSE(read_bool(forecast(sim, keys[0]), "cached", true));
  EXPECT_TRUE(read_bool(forecast(sim, keys[2]), "cached", false));
}

TEST(WorldTurnSimHidden, HeroBattlesChangeWithTheDay) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(3)));
  strong_rival(sim, 1);
  sim.players[2]["hero_army"] = ojson::array({stack("SI_T1_BASE", 2)});
  // A hero defender is given by player id, with no guard army and no key, so the seed comes from
  // the day and moves by 31 from one day to the next.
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
  // Comparing the whole object also proves that no other field, such as "finished" or "turns", is
  // present when the attacker has no army.
  EXPECT_EQ(r, (ojson{{"won", false}, {"atk_surviving", ojson::array()},
                      {"def_surviving", ojson::array({stack("NEU_T1_CRAWLER", 1)})}}));
  strong_rival(sim);
  r = sim._run_ai_sanctum_combat(1, -1, ojson::array(), true, false, key);
  EXPECT_TRUE(read_bool(r, "won", false));
  EXPECT_FALSE(r.contains("finished"));
  EXPECT_EQ(r["atk_surviving"], sim.players[1]["hero_army"]);
  // Both calls were real battles, not forecasts, so the missing experience is due to the empty
  // side: a walkover earns none.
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
  // Must come after the garrison is written and the hero moved, since the info describes the
  // defence as it stands at this call.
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
  // def_slots maps the original slot number, as text, to a count, while def_surviving is a packed
  // list in the same order. If slot 0 were wiped out, key "1" would pair with left[0]. The
  // fallbacks -1 and -2 differ so that two missing counts cannot match.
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
  // Matches serialized text, so the order of these fields in the signature matters as well as
  // their values.
  EXPECT_NE(owned_key.find("\"stats\":{\"atk\":0,\"def\":0,\"sp\":0,\"knw\":0},\"protocols\":[]"), std::string::npos);
  // rfind with start position 0 can match only at the beginning, which makes this a prefix test.
  EXPECT_EQ(owned_key.rfind("77:1:", 0), 0u);

  MapObject* neutral = sim.map_objects.find("10,5");
  neutral->guard_army = make_army({{"NEU_T1_CRAWLER", 2}});
  sim._run_ai_siege_combat(1, 2, sim.get_castle_defense_info(2), true);
  std::string neutral_key;
  // Ends on the last key. This is the neutral siege as long as the cache iterates in insertion
  // order, because the owned siege was stored first.
  for (const auto& [k, v] : sim._ai_battle_forecasts.items()) neutral_key = k;
  EXPECT_NE(neutral_key.find("\"faction_id\":\"NEUTRAL\""), std::string::npos);
  // Searches the whole key, so neither side of this battle may have an attack stat of 0.
  EXPECT_EQ(neutral_key.find("\"atk\":0"), std::string::npos);
}

// Seven small stacks against seven of tougher units: too long for a forecast, short enough for a real battle.
ojson seven(const std::string& unit, int64_t count) {
  ojson a = ojson::array();
  for (int i = 0; i < 7; ++i) a.push_back(stack(unit, count));
  return a;
}

TEST(WorldTurnSimHidden, UnfinishedForecastIsNotCachedAndTheRealBattleRunsLonger) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(3)));
  sim.players[1]["hero_army"] = seven("FS_T1_BASE", 5);
  sim.players[2]["hero_army"] = seven("FS_T3_BASE", 5);
  const ojson f = sim._run_ai_sanctum_combat(1, 2, ojson::array(), false, true);
  ASSERT_FALSE(f.empty());
  EXPECT_FALSE(read_bool(f, "finished", true));
  EXPECT_FALSE(read_bool(f, "won", true));
  // No side has won when the turn limit ends the fight; -1 stands for that, while 0 is the
  // fallback for a missing field.
  EXPECT_EQ(read_int(f, "winner_side", 0), -1);
  EXPECT_EQ(read_int(f, "turns", 0), 120);
  EXPECT_TRUE(sim._ai_battle_forecasts.empty());
  // An unfinished forecast still uses up one of the day's five, although nothing is stored for it.
  EXPECT_EQ(read_int(sim._ai_preview_counts, "1", 0), 1);
  EXPECT_EQ(read_int(sim.players[1], "hero_xp", 0), 0);
  // Same armies and day, but a real battle: with nothing cached it is fought from the start under
  // the longer limit, and ends between turns 121 and 180.
  const ojson r = sim._run_ai_sanctum_combat(1, 2, ojson::array(), false, false);
  EXPECT_FALSE(read_bool(r, "cached", true));
  EXPECT_TRUE(read_bool(r, "finished", false));
  EXPECT_GT(read_int(r, "turns", 0), 120);
  EXPECT_LE(read_int(r, "turns", 0), 180);

  // A town with a fort: the forecast stops at 120, the real siege may run past 180.
  WorldTurnSim town;
  ASSERT_TRUE(setup_small(town, test::factions(2)));
  town.players[1]["hero_army"] = seven("FS_T1_BASE", 5);
  town.players[0]["hero_pos"] = ojson::array({6, 6});
  ojson* state = town.get_town_state(0, 0);
  ASSERT_NE(state, nullptr);
  (*state)["town_garrison"] = seven("NEU_T7_LEVIATHAN", 5);
  (*state)["fort_lv"] = 3;
  const CastleDefenseInfo info = town.get_castle_defense_info(0);
  const ojson sf = town._run_ai_siege_combat(1, 0, info, true);
  EXPECT_FALSE(read_bool(sf, "finished", true));
  EXPECT_EQ(read_int(sf, "turns", 0), 120);
  EXPECT_TRUE(town._ai_battle_forecasts.empty());
  const ojson sr = town._run_ai_siege_combat(1, 0, info, false);
  EXPECT_TRUE(read_bool(sr, "finished", false));
  EXPECT_GT(read_int(sr, "turns", 0), 180);
  // With the check above this sets the range for a real siege: more than the 180 turns of a field
  // battle, at most 300.
  EXPECT_LE(read_int(sr, "turns", 0), 300);
}

// The signature the only cached forecast was stored under: the array after the leading numbers.
ojson cached_signature(const WorldTurnSim& sim) {
  // Needs a stored battle, so callers first assert that the forecast finished. The leading numbers
  // hold no bracket, so the first '[' opens the signature.
  const std::string key = sim._ai_battle_forecasts.items().begin().key();
  bool ok = false;
  return parse_json(key.substr(key.find('[')), ok);
}

TEST(WorldTurnSimHidden, BarrierAndFieldObstaclesByKindOfBattle) {
  struct Case {
    const char* what;
    int64_t defender;
    const char* type;  // object placed at `at`; nullptr for none
    Cell at;
    bool barrier_flag;
    // The flag alone does not raise a barrier: it does so against a hero or a SANCTUM guard, but
    // not for a MINE or GATE_GUARD.
    bool barrier;
    int64_t biome;  // -2: no field obstacles
  };
  const Case cases[] = {
      {"heroes on open ground", 2, nullptr, Cell{}, false, false, -2},
      {"sanctum challenge", 2, nullptr, Cell{}, true, true, -2},
      {"guard on the left biome", -1, "MINE", Cell{3, 10}, true, false, 0},
      {"guard on the right biome", -1, "MINE", Cell{12, 10}, true, false, 1},
      {"gate guard", -1, "GATE_GUARD", Cell{12, 4}, true, false, 1},
      {"sanctum guard", -1, "SANCTUM", Cell{3, 4}, true, true, 0},
  };
  for (const Case& c : cases) {
    WorldTurnSim sim;
    ASSERT_TRUE(setup_small(sim, test::factions(3)));
    strong_rival(sim, 1);
    sim.players[2]["hero_army"] = ojson::array({stack("SI_T1_BASE", 1)});
    std::string key;
    if (c.type) {
      key = put_guard(sim, c.at);
      // put_guard places a MINE; the type has to change before the battle, because it decides the
      // barrier and the obstacles.
      sim.map_objects.find(key)->type = c.type;
    }
    const ojson guard = ojson::array({stack("NEU_T1_CRAWLER", 1)});
    const ojson r = sim._run_ai_sanctum_combat(1, c.defender, guard, c.barrier_flag, true, key);
    ASSERT_TRUE(read_bool(r, "finished", false)) << c.what;
    const ojson sig = cached_signature(sim);
    ASSERT_EQ(sig.size(), 8u) << c.what;
    EXPECT_EQ(sig[5], c.barrier) << c.what;
    ojson cells = ojson::array();
    if (c.biome != -2) {
      // Rebuilds the expected cells from the battle's own seed, so the signature must hold exactly
      // the same obstacles in the same order. A row with a biome must also name a type, since
      // std::string cannot be built from nullptr.
      for (Cell cell : HexCombatSim::generate_field_obstacles(sim._ai_battle_seed(1, key), c.biome,
                                                              std::string(c.type) == "GATE_GUARD")) {
        cells.push_back(cell_to_json(cell));
      }
      // Without this, two empty lists would compare equal and the check below would prove nothing.
      EXPECT_FALSE(cells.empty()) << c.what;
    }
    EXPECT_EQ(sig[7], cells) << c.what;
  }
}

TEST(WorldTurnSimHidden, PendingBattleAndLookups) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  EXPECT_FALSE(sim.has_pending_ai_battle());
  sim.pending_ai_sanctum_challenge_pid = 1;
  EXPECT_TRUE(sim.has_pending_ai_battle());
  // Cleared again so that the next check rests on the pending assault alone.
  sim.pending_ai_sanctum_challenge_pid = -1;
  sim.pending_ai_assault = ojson{{"pid", 1}, {"kind", "HERO"}, {"hub_id", -1}};
  EXPECT_TRUE(sim.has_pending_ai_battle());
  EXPECT_EQ(sim._ai_castle_key(2), "10,5");
  // An unknown hub gives an empty key here, and _hub_cell answers (-1, -1) for a bad id or, as
  // below, for a position with one coordinate.
  EXPECT_EQ(sim._ai_castle_key(9), "");
  EXPECT_EQ(sim._hub_cell(2), (Cell{10, 5}));
  EXPECT_EQ(sim._hub_cell(-1), (Cell{-1, -1}));
  sim.hubs[1]["pos"] = ojson::array({3});
  EXPECT_EQ(sim._hub_cell(1), (Cell{-1, -1}));
}

}  // namespace
}  // namespace qdr
