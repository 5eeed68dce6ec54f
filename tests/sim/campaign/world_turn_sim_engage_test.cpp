/*
 * Puts heroes, armies and garrisons in place and calls the rivals' attack routines directly, then
 * checks who holds the town or sanctum, who lives and where the winner stands. An attack on the
 * human takes one of two paths: with interactive_defense it is only recorded as pending, otherwise
 * it is fought and settled at once. auto_resolve_ai_assault settles a recorded one later. Battle
 * results go through a forecast cache, which some tests alter to force outcomes. The last tests
 * cover how rivals judge nearby heroes and towns.
 */
#include <gtest/gtest.h>

#include "campaign_fixture.h"

namespace qdr {
namespace {

using test::setup_small;

using test::stack;

// The two armies are far enough apart, 60 units against one, that the tests can rely on the
// winner. Tests also compare survivors with them, so they stay constant.
const ojson STRONG = ojson::array({stack("FS_T3_BASE", 30), stack("FS_T2_BASE", 30)});
const ojson WEAK = ojson::array({stack("SI_T1_BASE", 1)});

// Writes position and army only; hero_alive and everything else stay as the setup left them.
// Nothing checks the cell, so a test can put a hero anywhere.
void place(WorldTurnSim& sim, int64_t pid, Cell at, const ojson& army) {
  sim.players[static_cast<size_t>(pid)]["hero_pos"] = cell_to_json(at);
  sim.players[static_cast<size_t>(pid)]["hero_army"] = army;
}

TEST(WorldTurnSimEngage, UndefendedHumanTownIsTakenWithAnAlert) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  sim.game_day = 5;
  // The human's hero stands away from its town at (2, 2), and the garrison is emptied below, so no
  // defender is left and the town falls without a battle.
  place(sim, 0, Cell{6, 6}, WEAK);
  place(sim, 1, Cell{3, 3}, WEAK);
  (*sim.get_town_state(0, 0))["town_garrison"] = ojson::array();
  sim._ai_assault_castle(1, "2,2");
  EXPECT_EQ(read_int(sim.hubs[0], "owner_id", -1), 1);
  // The attacker moves from (3, 3) onto the captured town's cell.
  EXPECT_EQ(sim.players[1]["hero_pos"], ojson::array({2, 2}));
  ASSERT_EQ(sim.ai_alerts.size(), 1u);
  EXPECT_EQ(sim.ai_alerts[0], (ojson{{"day", 5}, {"kind", "TOWN_LOST"}, {"pid", 1}, {"hub_id", 0}}));
  EXPECT_FALSE(sim.has_pending_ai_battle());
}

TEST(WorldTurnSimEngage, DefendedHumanTownWaitsForThePlayer) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  sim.interactive_defense = true;
  place(sim, 0, Cell{2, 2}, WEAK);  // only the hero defends it
  place(sim, 1, Cell{3, 3}, STRONG);
  (*sim.get_town_state(0, 0))["town_garrison"] = ojson::array();
  const ojson before = sim.players;
  sim._ai_assault_castle(1, "2,2");
  EXPECT_EQ(sim.pending_ai_assault, (ojson{{"pid", 1}, {"kind", "CASTLE"}, {"hub_id", 0}}));
  // Recording the siege must not touch any player: no losses, no movement and no experience before
  // it is fought.
  EXPECT_EQ(ojson(sim.players), before);
  EXPECT_EQ(read_int(sim.hubs[0], "owner_id", -1), 0);

  // Without an interactive defender the same siege is fought at once and settled.
  sim.interactive_defense = false;
  // Resolves the record made above, so the order matters: the flag is switched off first and the
  // same pending siege is then fought.
  sim.auto_resolve_ai_assault();
  EXPECT_TRUE(sim.pending_ai_assault.empty());
  EXPECT_EQ(read_int(sim.hubs[0], "owner_id", -1), 1);
  EXPECT_FALSE(read_bool(sim.players[0], "hero_alive", true));
  EXPECT_FALSE(sim.players[1]["hero_army"].empty());
}

TEST(WorldTurnSimEngage, PendingSiegeOfATownLeftEmpty) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  place(sim, 0, Cell{6, 6}, WEAK);
  place(sim, 1, Cell{3, 3}, STRONG);
  (*sim.get_town_state(0, 0))["town_garrison"] = ojson::array();
  // The defenders left before the automatic resolution: the empty side loses at once.
  sim.pending_ai_assault = ojson{{"pid", 1}, {"kind", "CASTLE"}, {"hub_id", 0}};
  sim.auto_resolve_ai_assault();
  EXPECT_TRUE(sim.pending_ai_assault.empty());
  EXPECT_EQ(read_int(sim.hubs[0], "owner_id", -1), 1);
  // No battle took place, so the attacker keeps its full army, down to the last unit.
  EXPECT_EQ(sim.players[1]["hero_army"], STRONG);
}

TEST(WorldTurnSimEngage, HiddenAssaultOnTheHumanHero) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  place(sim, 0, Cell{6, 6}, WEAK);
  place(sim, 1, Cell{7, 6}, STRONG);
  sim._ai_engage_hero(1, 0);
  EXPECT_TRUE(sim.pending_ai_assault.empty());
  EXPECT_FALSE(read_bool(sim.players[0], "hero_alive", true));
  EXPECT_TRUE(sim.players[0]["hero_army"].empty());
  // Against the human the winner holds its cell. Between two rivals, as in RivalHeroBattles, the
  // attacker moves onto the loser's cell.
  EXPECT_EQ(sim.players[1]["hero_pos"], ojson::array({7, 6}));  // the rival stays on its own cell
  EXPECT_FALSE(sim.players[1]["hero_army"].empty());
  EXPECT_EQ(read_int(sim.players[0], "hero_xp", 0), 0);  // no experience for the human

  // A record naming no rival is dropped without a battle.
  sim.pending_ai_assault = ojson{{"pid", 0}, {"kind", "HERO"}, {"hub_id", -1}};
  sim.auto_resolve_ai_assault();
  EXPECT_TRUE(sim.pending_ai_assault.empty());
}

TEST(WorldTurnSimEngage, RivalHeroBattles) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(3)));
  place(sim, 1, Cell{6, 9}, STRONG);
  place(sim, 2, Cell{7, 9}, WEAK);
  sim._ai_engage_hero(1, 2);
  EXPECT_EQ(sim.players[1]["hero_pos"], ojson::array({7, 9}));
  EXPECT_FALSE(read_bool(sim.players[2], "hero_alive", true));
  EXPECT_GT(read_int(sim.players[1], "hero_xp", 0), 0);

  // A townless rival that loses is out.
  WorldTurnSim sim2;
  ASSERT_TRUE(setup_small(sim2, test::factions(3)));
  // Player 1 loses its only town before the duel. Losing the hero as well then puts it out at
  // once, without waiting for the townless days to run out.
  sim2.capture_hub(1, 2);
  place(sim2, 1, Cell{6, 9}, WEAK);
  place(sim2, 2, Cell{7, 9}, STRONG);
  sim2._ai_engage_hero(1, 2);
  EXPECT_FALSE(read_bool(sim2.players[1], "hero_alive", true));
  EXPECT_FALSE(read_bool(sim2.players[1], "alive", true));
  // The winning defender stays where it was.
  EXPECT_EQ(sim2.players[2]["hero_pos"], ojson::array({7, 9}));
}

// A draw between two rivals' heroes, planted in the forecast cache so the real battle reads it.
TEST(WorldTurnSimEngage, DrawCountsAsTheAttackersLoss) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(3)));
  place(sim, 1, Cell{6, 9}, STRONG);
  place(sim, 2, Cell{7, 9}, WEAK);
  // Has to repeat, in content and order, the signature the real engagement builds, and so comes
  // after place. If anything differs, the key misses, the battle is really fought and STRONG wins.
  const ojson sig = ojson::array({"", STRONG, WEAK, sim.get_campaign_battle_hero(1), sim.get_campaign_battle_hero(2),
                                  false, sim.tide_active_days_left > 0, ojson::array()});
  const ojson left = ojson::array({stack("SI_T1_BASE", 1)});
  // won is false although the battle finished: side 2 is the defender, which keeps one unit while
  // the attacker has no survivors.
  const ojson draw{{"won", false},
                   {"finished", true},
                   {"winner_side", 2},
                   {"dead_units", ojson::array({ojson::array({stack("FS_T3_BASE", 30)}), ojson::array()})},
                   {"atk_surviving", ojson::array()},
                   {"def_surviving", left},
                   {"def_slots", ojson::object()}};
  sim._ai_battle_forecasts[sim._ai_battle_cache_key(1, sig, sim._ai_battle_seed(1, ""))] = draw;
  sim._ai_engage_hero(1, 2);
  EXPECT_FALSE(read_bool(sim.players[1], "hero_alive", true));
  EXPECT_TRUE(read_bool(sim.players[2], "hero_alive", false));
  // The defender's army is replaced by the survivors in the cached result, which shows that the
  // planted entry was used.
  EXPECT_EQ(sim.players[2]["hero_army"], left);
  EXPECT_EQ(sim.players[2]["hero_pos"], ojson::array({7, 9}));
  // A draw earns neither side experience, although one hero died.
  EXPECT_EQ(read_int(sim.players[1], "hero_xp", 0), 0);
  EXPECT_EQ(read_int(sim.players[2], "hero_xp", 0), 0);

  // An unfinished battle changes nothing.
  WorldTurnSim u;
  ASSERT_TRUE(setup_small(u, test::factions(3)));
  place(u, 1, Cell{6, 9}, STRONG);
  place(u, 2, Cell{7, 9}, WEAK);
  ojson open = draw;
  open["finished"] = false;
  open["winner_side"] = -1;
  // The signature from the first sim still fits, because u has the same setup and the same
  // placements. Only the result stored under it differs.
  u._ai_battle_forecasts[u._ai_battle_cache_key(1, sig, u._ai_battle_seed(1, ""))] = open;
  const ojson before = u.to_save_json();
  u._ai_engage_hero(1, 2);
  // The whole save is compared, so an unfinished battle may not leave even a small trace such as a
  // moved hero or a used-up unit.
  EXPECT_EQ(u.to_save_json(), before);
}

TEST(WorldTurnSimEngage, NeutralTownSiege) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  // A neutral town is defended by the guard on its map object, not by a garrison in a town state.
  sim.map_objects.find("10,5")->guard_army = make_army({{"NEU_T1_CRAWLER", 2}});
  place(sim, 1, Cell{11, 5}, STRONG);
  sim._ai_assault_castle(1, "10,5");
  EXPECT_EQ(read_int(sim.hubs[2], "owner_id", -1), 1);
  EXPECT_TRUE(sim.map_objects.find("10,5")->is_cleared());
  // Capture has to clean up the map object too; a guard left behind would still defend a town that
  // now has an owner.
  EXPECT_FALSE(sim.map_objects.find("10,5")->has_guard());
  EXPECT_EQ(sim.players[1]["hero_pos"], ojson::array({10, 5}));
  // Alerts are for the human's losses; a neutral town changing hands raises none.
  EXPECT_TRUE(sim.ai_alerts.empty());
}

TEST(WorldTurnSimEngage, SiegeOfAnotherRivalsTown) {
  // Rival 2's capital at (13, 2), its hero away, a garrison inside; rival 1 assaults it from next door.
  const ojson garrison = ojson::array({stack("FS_T1_BASE", 3), stack("FS_T2_BASE", 2)});
  // ASSERT_TRUE needs a function returning void, which this lambda is. A failed assertion leaves
  // only the lambda, not the test around it.
  auto siege = [&](WorldTurnSim& sim, const ojson& attacker_army) {
    ASSERT_TRUE(setup_small(sim, test::factions(3)));
    place(sim, 2, Cell{6, 9}, WEAK);
    place(sim, 1, Cell{12, 2}, attacker_army);
    (*sim.get_town_state(2, 2))["town_garrison"] = garrison;
    sim._ai_assault_castle(1, "13,2");
  };
  WorldTurnSim lost;
  siege(lost, WEAK);
  EXPECT_FALSE(read_bool(lost.players[1], "hero_alive", true));
  EXPECT_EQ(read_int(lost.hubs[2], "owner_id", -1), 2);
  // The beaten attacker remains on the cell it attacked from, and the town keeps both its owner
  // and part of its garrison.
  EXPECT_EQ(lost.players[1]["hero_pos"], ojson::array({12, 2}));
  EXPECT_FALSE((*lost.get_town_state(2, 2))["town_garrison"].empty());
  EXPECT_EQ(read_int(lost.players[2], "hero_xp", 0), 0);  // its hero was not there

  WorldTurnSim won;
  siege(won, STRONG);
  EXPECT_EQ(read_int(won.hubs[2], "owner_id", -1), 1);
  EXPECT_EQ(won.players[1]["hero_pos"], ojson::array({13, 2}));
  EXPECT_FALSE(won.players[1]["hero_army"].empty());
  EXPECT_GT(read_int(won.players[1], "hero_xp", 0), 0);
  EXPECT_TRUE(won.ai_alerts.empty());
}

// An automatic resolution that runs out of turns drops the assault and changes nothing else.
TEST(WorldTurnSimEngage, UnfinishedAutomaticResolutionIsDropped) {
  for (const std::string kind : {"HERO", "CASTLE"}) {
    WorldTurnSim sim;
    ASSERT_TRUE(setup_small(sim, test::factions(2)));
    // The human's hero is in the open for the hero battle and inside its town for the siege, so
    // that each kind has a defender.
    place(sim, 0, kind == "HERO" ? Cell{6, 6} : Cell{2, 2}, WEAK);
    place(sim, 1, Cell{7, 6}, STRONG);
    // The same battle forecast first, then its cached result turned into one that ran out of turns.
    const ojson f = kind == "HERO" ? sim._run_ai_sanctum_combat(1, 0, ojson::array(), false, true)
                                   : sim._run_ai_siege_combat(1, 0, sim.get_castle_defense_info(0), true);
    ASSERT_TRUE(read_bool(f, "finished", false)) << kind;
    // Exactly one entry may exist, since begin() below is taken to be this battle. A second
    // forecast could put the edit on the wrong one.
    ASSERT_EQ(sim._ai_battle_forecasts.size(), 1u) << kind;
    ojson& cached = sim._ai_battle_forecasts.begin().value();
    cached["finished"] = false;
    cached["won"] = false;
    cached["winner_side"] = -1;
    // Taken before the assault is recorded. The record is gone again at the end, so the two saves
    // can be equal.
    const ojson before = sim.to_save_json();
    sim.pending_ai_assault = ojson{{"pid", 1}, {"kind", kind}, {"hub_id", kind == "HERO" ? -1 : 0}};
    sim.auto_resolve_ai_assault();
    EXPECT_TRUE(sim.pending_ai_assault.empty()) << kind;
    EXPECT_EQ(sim.to_save_json(), before) << kind;
  }
}

TEST(WorldTurnSimEngage, SanctumChallenges) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  // Nobody holds it and nobody stands there: the rival takes it without a battle.
  place(sim, 1, Cell{7, 6}, WEAK);
  sim._ai_attempt_sanctum_challenge(1);
  EXPECT_EQ(sim.sanctum_owner_id, 1);
  // Ownership is kept twice, in sanctum_owner_id and on the map object at (8, 6), and a capture
  // has to update both.
  EXPECT_EQ(sim.map_objects.find("8,6")->owner_id, 1);
  EXPECT_EQ(sim.players[1]["hero_pos"], ojson::array({8, 6}));
  const ojson before = sim.to_save_json();
  sim._ai_attempt_sanctum_challenge(1);  // its own sanctum
  EXPECT_EQ(sim.to_save_json(), before);

  // The human holds it: pending while the player defends on the board.
  WorldTurnSim h;
  ASSERT_TRUE(setup_small(h, test::factions(2)));
  h.sanctum_owner_id = 0;
  place(h, 0, Cell{8, 6}, WEAK);
  place(h, 1, Cell{7, 6}, STRONG);
  h.interactive_defense = true;
  h._ai_attempt_sanctum_challenge(1);
  // A sanctum challenge waits in a field of its own, with -1 for none, apart from
  // pending_ai_assault. has_pending_ai_battle reports it all the same.
  EXPECT_EQ(h.pending_ai_sanctum_challenge_pid, 1);
  EXPECT_TRUE(h.has_pending_ai_battle());

  // Without an interactive defender the duel is fought at once and settled.
  h.pending_ai_sanctum_challenge_pid = -1;
  h.interactive_defense = false;
  h._ai_attempt_sanctum_challenge(1);
  EXPECT_EQ(h.pending_ai_sanctum_challenge_pid, -1);
  EXPECT_FALSE(h.has_pending_ai_battle());
  EXPECT_EQ(h.sanctum_owner_id, 1);
  EXPECT_FALSE(read_bool(h.players[0], "hero_alive", true));
  EXPECT_EQ(h.players[1]["hero_pos"], ojson::array({8, 6}));
}

// Another rival holds the sanctum, or only stands on it: a duel with the sanctum's defences, settled at once.
TEST(WorldTurnSimEngage, SanctumDuelBetweenRivals) {
  // In the second round nobody owns the sanctum and player 2 merely stands on it. Occupying the
  // cell is enough to force the duel, and the outcome must be the same.
  for (const bool holder : {true, false}) {
    WorldTurnSim sim;
    ASSERT_TRUE(setup_small(sim, test::factions(3)));
    if (holder) sim.sanctum_owner_id = 2;
    place(sim, 2, Cell{8, 6}, WEAK);
    place(sim, 1, Cell{7, 6}, STRONG);
    sim._ai_attempt_sanctum_challenge(1);
    EXPECT_FALSE(sim.has_pending_ai_battle()) << holder;
    EXPECT_EQ(sim.sanctum_owner_id, 1) << holder;
    EXPECT_EQ(sim.map_objects.find("8,6")->owner_id, 1) << holder;
    EXPECT_FALSE(read_bool(sim.players[2], "hero_alive", true)) << holder;
    EXPECT_EQ(sim.players[1]["hero_pos"], ojson::array({8, 6})) << holder;
    EXPECT_GT(read_int(sim.players[1], "hero_xp", 0), 0) << holder;
  }
}

TEST(WorldTurnSimThreat, ReachAndPower) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(3)));
  place(sim, 0, Cell{2, 10}, ojson::array());  // no power: never a threat
  place(sim, 1, Cell{8, 3}, WEAK);
  place(sim, 2, Cell{10, 3}, STRONG);
  EXPECT_EQ(sim._hero_at_cell(Cell{10, 3}), 2);
  // The second argument names a hero to overlook, so a cell holding only that hero counts as
  // empty.
  EXPECT_EQ(sim._hero_at_cell(Cell{10, 3}, 2), -1);
  sim.players[2]["hero_alive"] = false;
  EXPECT_EQ(sim._hero_at_cell(Cell{10, 3}), -1);
  sim.players[2]["hero_alive"] = true;

  // In the first week only the human counts.
  sim.game_day = 7;
  // Player 2 stands one cell away with a strong army, yet on day 7 it is not reported; from day 8
  // it is.
  EXPECT_EQ(sim._ai_threat_hero(1, Cell{9, 3}), -1);
  sim.game_day = 8;
  WorldTurnSim::ThreatCache cache;
  // The first lookup leaves one entry in the cache, and the power query below gets the same
  // arguments and the same cache. Later calls pass none, since they change the arguments and the
  // hero's movement.
  EXPECT_EQ(sim._ai_threat_hero(1, Cell{9, 3}, 1, -1, std::nullopt, &cache), 2);
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(sim._ai_enemy_power_near(1, Cell{9, 3}, 1, -1, std::nullopt, &cache), sim._estimate_army_power(2));
  EXPECT_EQ(sim._ai_threat_hero(1, Cell{9, 3}, 1, 2), -1);  // ignored
  EXPECT_EQ(sim._ai_threat_hero(1, Cell{9, 3}, 1, -1, Cell{10, 3}), -1);  // the hero on the skipped cell
  // Reach is the hero's movement limit per day.
  sim.players[2]["hero_max_mp"] = 2;
  // From (10, 3) to (13, 3) is 3 cells. A limit of 2 covers 2 cells in one day and 4 in two, so
  // the hero is a threat only over two days, and (15, 3), 5 cells away, stays out of reach.
  EXPECT_EQ(sim._ai_threat_hero(1, Cell{13, 3}, 1), -1);
  EXPECT_EQ(sim._ai_threat_hero(1, Cell{13, 3}, 2), 2);
  EXPECT_EQ(sim._ai_threat_hero(1, Cell{15, 3}, 2), -1);
}

TEST(WorldTurnSimThreat, TownPower) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  EXPECT_DOUBLE_EQ(WorldTurnSim::_ai_fort_factor(0), 1.25);
  // Levels 0 and 1 share the lowest factor; from level 1 to 3 each level adds 0.15.
  EXPECT_DOUBLE_EQ(WorldTurnSim::_ai_fort_factor(1), 1.25);
  EXPECT_DOUBLE_EQ(WorldTurnSim::_ai_fort_factor(2), 1.4);
  EXPECT_DOUBLE_EQ(WorldTurnSim::_ai_fort_factor(3), 1.55);
  place(sim, 0, Cell{2, 2}, ojson::array({stack("FS_T2_BASE", 3)}));  // 600, in its town
  ojson* state = sim.get_town_state(0, 0);
  (*state)["fort_lv"] = 2;
  (*state)["town_garrison"] = ojson::array({stack("FS_T1_BASE", 5)});  // 500
  EXPECT_EQ(sim._ai_castle_power(0), 1540);          // (600 + 500) x 1.4
  // The garrison alone counts here, so the hero's 600 is left out even though it stands in the
  // town.
  EXPECT_EQ(sim._ai_town_garrison_power(1, 0), 700);  // 500 x 1.4
  // A hub without a town state has a garrison power of 0 rather than failing. The pointer state
  // refers to what is erased here and must not be used afterwards.
  sim.hubs[0].erase("town_state");
  EXPECT_EQ(sim._ai_town_garrison_power(1, 0), 0);
}

}  // namespace
}  // namespace qdr
