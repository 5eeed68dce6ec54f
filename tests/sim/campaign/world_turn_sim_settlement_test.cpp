/*
 * Plays out the aftermath of battles on a small campaign and checks what is left in players, hubs
 * and map objects. Field battles end in apply_battle_result and neutral objects in
 * resolve_map_object_victory. A siege takes two calls: get_castle_defense_info lists the defenders
 * with their sources, and resolve_castle_defense uses that record to write the surviving slots
 * back. A rival's assault is settled from pending_ai_assault, which is cleared afterwards. Where a
 * call must change nothing, the state before and after it is compared.
 */
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "campaign_fixture.h"

namespace qdr {
namespace {

using test::setup_small;

using test::stack;

// Adds up the stacks of one unit, so the result does not depend on where the units landed or
// whether they were merged. A stack without a count adds 0.
int64_t army_count(const ojson& army, const std::string& unit) {
  int64_t n = 0;
  for (const auto& st : army) {
    if (read_str(st, "unit_id") == unit) n += read_int(st, "count", 0);
  }
  return n;
}

TEST(WorldTurnSimSettlement, LossesAndDraws) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  sim.game_day = 9;
  // A drawn battle: the hero falls but the survivors stay; no experience.
  const ojson survivors = ojson::array({stack("FS_T1_BASE", 3)});
  // A draw is passed as a battle not won with a survivor list that is not empty. The five dead
  // crawlers bring no experience because nothing is paid without a victory.
  BattleSummary s = sim.apply_battle_result(0, -1, -1, false, survivors,
                                            ojson::array({ojson{{"unit_id", "NEU_T1_CRAWLER"}, {"count", 5}}}));
  EXPECT_EQ(s.xp_gained, 0);
  EXPECT_FALSE(s.withdrawal_fee.has_value());
  EXPECT_EQ(sim.players[0]["hero_army"], survivors);
  EXPECT_FALSE(read_bool(sim.players[0], "hero_alive", true));
  EXPECT_EQ(read_int(sim.players[0], "hero_died_day", 0), 9);
  // hero_alive and alive are separate: losing the hero does not put a player out while a town
  // remains.
  EXPECT_TRUE(read_bool(sim.players[0], "alive", false));  // still holds its town
  EXPECT_EQ(s.campaign_result, "ONGOING");

  // Without towns, a lost battle with nothing left puts the human out.
  sim.players[0]["hero_alive"] = true;
  // hero_alive is set back by hand, so the second loss starts with a living hero and differs from
  // the first by the missing towns and the empty survivor list.
  sim.players[0]["town_ids"] = ojson::array();
  s = sim.apply_battle_result(0, -1, -1, false, ojson::array());
  EXPECT_TRUE(sim.players[0]["hero_army"].empty());
  EXPECT_FALSE(read_bool(sim.players[0], "alive", true));
  EXPECT_EQ(s.campaign_result, "DEFEAT");

  // An invalid player changes nothing.
  const ojson before = sim.to_save_json();
  s = sim.apply_battle_result(7, -1, -1, true, ojson::array(), ojson::array(), 300);
  // The summary still repeats the bounty it was given, but nobody receives it: the save is the
  // same as before.
  EXPECT_EQ(s.bounty_cap, 300);
  EXPECT_EQ(sim.to_save_json(), before);
}

TEST(WorldTurnSimSettlement, VictoryPaysExperienceAndBounty) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  const int64_t cap = read_int(sim.players[0], "cap", 0);
  const ojson dead = ojson::array({ojson{{"unit_id", "NEU_T2_THIEF"}, {"tier", 2}, {"count", 10}}});
  BattleSummary s = sim.apply_battle_result(0, -1, -1, true, ojson::array({stack("FS_T1_BASE", 4)}), dead, 250);
  // 900 / 4 is 225, so the victory brings 525. The next check holds because the hero starts with
  // no experience.
  EXPECT_EQ(s.xp_gained, 300 + 900 / 4);
  EXPECT_EQ(read_int(sim.players[0], "hero_xp", 0), s.xp_gained);
  EXPECT_EQ(read_int(sim.players[0], "cap", 0), cap + 250);
  // The bounty is booked twice, once into the CAP held and once into the week's income, and the
  // two must move together.
  EXPECT_EQ(read_int(sim.players[0], "weekly_op_income", 0), 250);
  EXPECT_TRUE(read_bool(sim.players[0], "hero_alive", false));
  EXPECT_EQ(s.to_json()["bounty_cap"], 250);
  // A fee that was not charged is left out of the JSON altogether instead of being written as zero
  // or null.
  EXPECT_FALSE(s.to_json().contains("withdrawal_fee"));
}

TEST(WorldTurnSimSettlement, FlightAndSurrender) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  sim.players[0]["cap"] = 5000;
  // The rival starts from 0, so whatever it holds later can only have come from the ransom.
  sim.players[1]["cap"] = 0;
  // The hero is placed away from its town, so that its return after the flight can be seen.
  sim.players[0]["hero_pos"] = ojson::array({6, 6});
  const ojson survivors = ojson::array({stack("FS_T2_BASE", 5)});  // value 1000

  // Flight: 1500 CAP, a tier-1 army, the hero back at its town.
  BattleSummary s = sim.apply_battle_result(0, -1, -1, false, survivors, ojson::array(), 0, true, false, 1);
  ASSERT_TRUE(s.withdrawal_fee.has_value());
  EXPECT_EQ(*s.withdrawal_fee, 1500);
  EXPECT_FALSE(s.surrendered);
  EXPECT_EQ(read_int(sim.players[0], "cap", 0), 3500);
  EXPECT_EQ(read_int(sim.players[0], "weekly_op_expense", 0), 1500);
  // Player 1 is named as recipient here too, but a flight pays it nothing.
  EXPECT_EQ(read_int(sim.players[1], "cap", 0), 0);
  EXPECT_TRUE(read_bool(sim.players[0], "hero_alive", false));
  for (const auto& st : sim.players[0]["hero_army"]) {
    EXPECT_EQ(read_int(*sim.unit_def(read_str(st, "unit_id")), "tier", 0), 1);
  }
  EXPECT_EQ(sim.players[0]["hero_pos"], sim.hubs[0]["pos"]);
  EXPECT_EQ(read_int(sim.players[0], "hero_hub_id", -1), 0);

  // Surrender: the survivors stay, the ransom (half their value, rounded up) goes to the recipient.
  s = sim.apply_battle_result(0, -1, -1, false, survivors, ojson::array(), 0, true, true, 1);
  ASSERT_TRUE(s.withdrawal_fee.has_value());
  // The fixed 1500 plus a ransom of 1000 / 2 = 500. The loser pays the whole 2000 (3500 - 2000 =
  // 1500), while the recipient is credited with just the 500.
  EXPECT_EQ(*s.withdrawal_fee, 2000);
  EXPECT_TRUE(s.surrendered);
  EXPECT_EQ(read_int(sim.players[0], "cap", 0), 1500);
  EXPECT_EQ(read_int(sim.players[1], "cap", 0), 500);
  EXPECT_EQ(read_int(sim.players[1], "weekly_op_income", 0), 500);
  EXPECT_EQ(sim.players[0]["hero_army"], survivors);

  // A withdrawal that cannot be paid settles nothing.
  sim.players[0]["cap"] = 100;
  const ojson before = sim.to_save_json();
  s = sim.apply_battle_result(0, -1, -1, false, survivors, ojson::array(), 0, true, false, 1);
  EXPECT_FALSE(s.withdrawal_fee.has_value());
  EXPECT_EQ(sim.to_save_json(), before);
}

TEST(WorldTurnSimSettlement, Distillation) {
  struct Case {
    int64_t budget;
    int64_t granted;
    int64_t budget_left;
  };
  // At 8 energy a unit, 120 would pay for 15, but just 10 are granted: the stack tagged
  // IMMUNE_DISTILL does not count. 10 x 8 = 80 leaves 40. With 50 the budget is the limit: 6 units
  // for 48, and the remaining 2 stay.
  for (const Case& c : {Case{120, 10, 40}, Case{50, 6, 2}}) {
    // A battle spends the budget and changes the army, so each case needs its own simulation.
    WorldTurnSim sim;
    ASSERT_TRUE(setup_small(sim, {"OPEN_DIFFUSION", "FRONTIER_SCALE"}));
    (*sim.get_town_state(0, 0))["dwelling_lv"] = 2;  // tier cap 2: 8 energy a unit
    sim.players[0]["distill_budget"] = c.budget;
    const ojson dead = ojson::array({ojson{{"unit_id", "NEU_T3_SYNTH"}, {"tier", 3}, {"count", 10}},
                                     ojson{{"unit_id", "NEU_T3_SYNTH"}, {"tier", 3}, {"count", 10},
                                           {"tags", ojson::array({"IMMUNE_DISTILL"})}}});
    BattleSummary s = sim.apply_battle_result(0, -1, -1, true, ojson::array({stack("OD_T1_BASE", 2)}), dead);
    EXPECT_EQ(s.distilled, c.granted) << c.budget;
    EXPECT_EQ(read_int(sim.players[0], "distill_budget", -1), c.budget_left) << c.budget;
    // The fixture has no OP_T2_BASE: the tier-1 unit stands in.
    EXPECT_EQ(army_count(sim.players[0]["hero_army"], "OP_T1_BASE"), c.granted);
  }

  // A full army without that unit takes nothing and keeps the budget: nothing is counted that did not arrive.
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, {"OPEN_DIFFUSION", "FRONTIER_SCALE"}));
  sim.players[0]["distill_budget"] = 120;
  // Seven stacks of other units leave no room for OP_T1_BASE. The army has to be checked before
  // the budget is charged, or energy would be lost for units that could not join.
  ojson full = ojson::array();
  for (const char* u : {"OD_T1_BASE", "OD_T1_UPG", "OD_T2_BASE", "OD_T3_BASE", "OD_T4_BASE", "FS_T1_BASE", "FS_T2_BASE"})
    full.push_back(stack(u, 1));
  BattleSummary s = sim.apply_battle_result(0, -1, -1, true, full,
                                            ojson::array({ojson{{"unit_id", "NEU_T1_CRAWLER"}, {"count", 4}}}));
  EXPECT_EQ(s.distilled, 0);
  EXPECT_EQ(read_int(sim.players[0], "distill_budget", -1), 120);
  EXPECT_EQ(sim.players[0]["hero_army"], full);

  // Other factions never distil.
  EXPECT_EQ(sim.spend_distillation_budget(1, 1, 5), 0);
}

TEST(WorldTurnSimSettlement, TownCaptureChangesOwnerAndHeat) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  const double heat = sim.singularity_heat;
  // The second argument names the hub that was fought over; -1 in the other tests means that no
  // town is at stake.
  sim.apply_battle_result(0, 1, -1, true, ojson::array({stack("FS_T1_BASE", 4)}));
  EXPECT_EQ(read_int(sim.hubs[1], "owner_id", -1), 0);
  EXPECT_GT(sim.singularity_heat, heat);
  // Ownership is kept in two places, the hub's owner_id and the players' town_ids lists. A capture
  // must update the hub, the winner's list and the loser's list, or they would contradict each
  // other.
  bool listed = false;
  for (const auto& t : sim.players[0]["town_ids"]) listed = listed || to_int64(t, -1) == 1;
  EXPECT_TRUE(listed);
  EXPECT_TRUE(sim.players[1]["town_ids"].empty());
}

TEST(WorldTurnSimSettlement, ObjectRewards) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  sim.players[0]["cap"] = 0;
  MapObject gate;
  gate.type = "GATE_GUARD";
  gate.pos = Cell{4, 4};
  gate.cleared = false;
  sim.map_objects.set(Cell{4, 4}, gate);
  ObjectVictoryResult r = sim.resolve_map_object_victory(0, "4,4");
  // The gate pays 1200 although the object was given no reward of its own here.
  EXPECT_EQ(r.reward_cap, 1200);
  EXPECT_EQ(sim.players[0]["hero_pos"], ojson::array({4, 4}));
  // The first win leaves the gate cleared, which is what keeps the reward from being collected
  // again.
  r = sim.resolve_map_object_victory(0, "4,4");  // the second win pays nothing
  EXPECT_EQ(r.reward_cap, 0);
  EXPECT_EQ(read_int(sim.players[0], "cap", 0), 1200);

  MapObject res;
  res.type = "PICKUP_RES";
  res.pos = Cell{4, 5};
  res.res_type = "DAT";
  res.amount = 3;
  sim.map_objects.set(Cell{4, 5}, res);
  const int64_t dat = read_int(sim.players[0]["rare"], "DAT", 0);
  r = sim.resolve_map_object_victory(0, "4,5");
  // A resource pickup pays in its rare resource and not in CAP; once taken, it is removed from the
  // map.
  EXPECT_EQ(r.reward_cap, 0);
  EXPECT_EQ(r.pickup_res_type, "DAT");
  EXPECT_EQ(r.pickup_res_amt, 3);
  EXPECT_EQ(read_int(sim.players[0]["rare"], "DAT", 0), dat + 3);
  EXPECT_FALSE(sim.map_objects.contains("4,5"));

  MapObject shrine;
  shrine.type = "PICKUP_SHRINE";
  shrine.pos = Cell{4, 6};
  shrine.stat = "knw";
  sim.map_objects.set(Cell{4, 6}, shrine);
  const int64_t knw = read_int(sim.players[0]["hero_bonus_stats"], "knw", 0);
  r = sim.resolve_map_object_victory(0, "4,6");
  EXPECT_EQ(r.pickup_shrine_stat, "knw");
  EXPECT_EQ(read_int(sim.players[0]["hero_bonus_stats"], "knw", 0), knw + 1);
  EXPECT_FALSE(sim.map_objects.contains("4,6"));

  // Obelisk clues stop at 3.
  sim.players[0]["obelisk_clues"] = 2;
  // Two obelisks starting from 2 clues: the first brings the count to 3, the second leaves it
  // there but still reports a find and pays its 100 CAP.
  for (int i = 0; i < 2; ++i) {
    MapObject ob;
    ob.type = "OBELISK";
    ob.pos = Cell{3, 3 + i};
    ob.is_obelisk = true;
    ob.reward_cap = 100;
    sim.map_objects.set(*ob.pos, ob);
    r = sim.resolve_map_object_victory(0, cell_key(*ob.pos));
    EXPECT_TRUE(r.obelisk_found);
    EXPECT_EQ(r.reward_cap, 100);
  }
  EXPECT_EQ(read_int(sim.players[0], "obelisk_clues", 0), 3);

  // The human's chest waits for its dialog; its guard is gone.
  MapObject* chest = sim.map_objects.find("5,5");
  ASSERT_NE(chest, nullptr);
  // The guard is added so that the victory has something to remove while the chest itself stays.
  chest->guard_army = make_army({{"NEU_T1_CRAWLER", 3}});
  r = sim.resolve_map_object_victory(0, "5,5");
  EXPECT_EQ(r.pending_chest_key, "5,5");
  // The chest must outlive the call, because the choice of its reward is still open and is looked
  // up by this key.
  ASSERT_TRUE(sim.map_objects.contains("5,5"));
  EXPECT_FALSE(sim.map_objects.find("5,5")->has_guard());

  // A rival makes its chest choice at once: a rich rival takes the experience and the chest is gone.
  sim.players[1]["cap"] = 100000;
  const int64_t rival_xp = read_int(sim.players[1], "hero_xp", 0);
  // This is the chest that the human left pending. For a rival no dialog is opened, so no key is
  // returned and the object is erased within the call.
  r = sim.resolve_map_object_victory(1, "5,5");
  EXPECT_FALSE(r.pending_chest_key.has_value());
  EXPECT_FALSE(sim.map_objects.contains("5,5"));
  EXPECT_GT(read_int(sim.players[1], "hero_xp", 0), rival_xp);

  // Unknown object or player: the empty result, nothing changed.
  const ojson before = sim.to_save_json();
  // No object lies at this key; the next line uses a player index that does not exist.
  EXPECT_EQ(sim.resolve_map_object_victory(0, "0,11").to_json(), ObjectVictoryResult{}.to_json());
  EXPECT_EQ(sim.resolve_map_object_victory(9, "4,4").to_json(), ObjectVictoryResult{}.to_json());
  EXPECT_EQ(sim.to_save_json(), before);
}

TEST(WorldTurnSimSettlement, TownDefendersMapBackBySlot) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  ojson& p = sim.players[1];
  p["hero_pos"] = sim.hubs[1]["pos"];
  p["hero_army"] = ojson::array({stack("SI_T1_BASE", 1), stack("FS_T1_BASE", 2), stack("FS_T2_BASE", 3),
                                 stack("FS_T3_BASE", 4)});
  ojson* state = sim.get_town_state(1, 1);
  ASSERT_NE(state, nullptr);
  (*state)["fort_lv"] = 3;
  (*state)["town_garrison"] = ojson::array({stack("FS_T1_UPG", 10), stack("FS_T2_UPG", 0), stack("FS_T3_UPG", 11),
                                            stack("OD_T1_BASE", 12), stack("OD_T2_BASE", 13), stack("OD_T3_BASE", 14)});
  const CastleDefenseInfo info = sim.get_castle_defense_info(1);
  EXPECT_TRUE(info.hero_present);
  // The garrison holds five stacks with units, but a defence fields seven slots at most. After the
  // four hero stacks just three fit, and OD_T2_BASE and OD_T3_BASE stay out of the battle.
  ASSERT_EQ(info.garrison.size(), 7u);  // 4 hero stacks, then 3 garrison stacks with a count
  ASSERT_EQ(info.sources.size(), 7u);
  EXPECT_EQ(info.sources[3].army_key, "hero_army");
  EXPECT_EQ(info.sources[4].army_key, "town_garrison");
  // index is the position in the stored garrison, not among the fielded stacks. If it skipped the
  // empty stack, survivors would be written back to the wrong entry.
  EXPECT_EQ(info.sources[5].index, 2);  // the empty stack is passed over
  EXPECT_EQ(info.fort_lv, 3);
  EXPECT_EQ(info.tower_hp, 160);
  EXPECT_EQ(info.gate_hp, 170);
  EXPECT_EQ(info.wall_hp, 260);

  // Slot 1 (hero) and slot 5 (garrison index 2) died; the rest survived with fewer.
  sim.resolve_castle_defense(1, info, SlotSurvivors{{0, 1}, {2, 2}, {3, 4}, {4, 7}, {6, 9}}, false);
  EXPECT_EQ(p["hero_army"], ojson::array({stack("SI_T1_BASE", 1), stack("FS_T2_BASE", 2), stack("FS_T3_BASE", 4)}));
  // Stacks that did not fight are left as they were: the empty one keeps its place with 0, and the
  // two beyond the seventh slot keep 13 and 14.
  EXPECT_EQ((*sim.get_town_state(1, 1))["town_garrison"],
            ojson::array({stack("FS_T1_UPG", 7), stack("FS_T2_UPG", 0), stack("OD_T1_BASE", 9), stack("OD_T2_BASE", 13),
                          stack("OD_T3_BASE", 14)}));
  EXPECT_TRUE(read_bool(p, "hero_alive", false));

  // A stale record (the town changed hands) touches nobody's army.
  const CastleDefenseInfo stale = sim.get_castle_defense_info(1);
  sim.capture_hub(1, 0);
  // The copy is taken after the capture, so just the effect of the stale record is measured. That
  // record reports no survivors and would wipe out the hero's army if it were applied.
  const ojson army_before = p["hero_army"];
  sim.resolve_castle_defense(1, stale, SlotSurvivors{}, true);
  EXPECT_EQ(p["hero_army"], army_before);
}

TEST(WorldTurnSimSettlement, HeroWipedInItsTownFalls) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  sim.game_day = 4;
  sim.players[1]["hero_pos"] = sim.hubs[1]["pos"];
  sim.players[1]["hero_army"] = ojson::array({stack("SI_T1_BASE", 5)});
  const CastleDefenseInfo info = sim.get_castle_defense_info(1);
  // No survivors and a fallen town: the hero inside shares the fate of the garrison and dies on
  // the current day.
  sim.resolve_castle_defense(1, info, SlotSurvivors{}, true);
  EXPECT_TRUE(sim.players[1]["hero_army"].empty());
  EXPECT_FALSE(read_bool(sim.players[1], "hero_alive", true));
  EXPECT_EQ(read_int(sim.players[1], "hero_died_day", 0), 4);
  EXPECT_TRUE((*sim.get_town_state(1, 1))["town_garrison"].empty());
}

TEST(WorldTurnSimSettlement, NeutralSiege) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  MapObject* castle = sim.map_objects.find("10,5");
  ASSERT_NE(castle, nullptr);
  // The stack with count 0 puts up no defender, so two of the three entries reach the battle.
  castle->guard_army = make_army({{"NEU_T1_CRAWLER", 0}, {"NEU_T2_THIEF", 6}, {"NEU_T3_SYNTH", 4}});
  const CastleDefenseInfo info = sim.get_castle_defense_info(2);
  EXPECT_EQ(info.owner_id, -1);
  EXPECT_EQ(info.fort_lv, 1);
  EXPECT_FALSE(info.has_tower);
  ASSERT_EQ(info.garrison.size(), 2u);
  EXPECT_EQ(info.sources[1].army_key, "neutral_guard");
  // NEU_T3_SYNTH was written third but has index 1, so the empty entry is not counted here, unlike
  // in a town garrison.
  EXPECT_EQ(info.sources[1].index, 1);

  // Lost: the guard keeps only its survivors.
  sim.resolve_castle_defense(2, info, SlotSurvivors{{1, 3}}, false);
  // The object is looked up again after each settlement instead of relying on the earlier pointer.
  castle = sim.map_objects.find("10,5");
  ASSERT_TRUE(castle->guard_army.has_value());
  EXPECT_EQ(castle->guard_army->size(), 1u);
  EXPECT_EQ((*castle->guard_army)[0].unit_id, "NEU_T3_SYNTH");
  EXPECT_EQ((*castle->guard_army)[0].count, 3);
  EXPECT_FALSE(castle->is_cleared());

  // Won: the guard is gone and the castle cleared.
  sim.resolve_castle_defense(2, sim.get_castle_defense_info(2), SlotSurvivors{}, true);
  castle = sim.map_objects.find("10,5");
  EXPECT_FALSE(castle->has_guard());
  EXPECT_TRUE(castle->is_cleared());
  EXPECT_TRUE(sim.get_castle_defense_info(2).garrison.empty());
}

TEST(WorldTurnSimSettlement, AssaultAndSanctumDuel) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(3)));
  // A rival's siege of a human town that the human lost: the rival takes it.
  sim.pending_ai_assault = ojson{{"pid", 1}, {"kind", "CASTLE"}, {"hub_id", 0}};
  const ojson rival_left = ojson::array({stack("SI_T1_BASE", 2)});
  // The flag says whether the human won, and the list holds what is left of the rival's army.
  // Losing the siege hands over hub 0 and moves the rival's hero into it.
  sim.resolve_ai_assault(false, rival_left);
  EXPECT_TRUE(sim.pending_ai_assault.empty());
  EXPECT_EQ(read_int(sim.hubs[0], "owner_id", -1), 1);
  EXPECT_EQ(sim.players[1]["hero_army"], rival_left);
  EXPECT_EQ(sim.players[1]["hero_pos"], sim.hubs[0]["pos"]);

  // The human beat a hero assault: the rival's hero falls.
  sim.pending_ai_assault = ojson{{"pid", 2}, {"kind", "HERO"}, {"hub_id", -1}};
  sim.resolve_ai_assault(true, ojson::array());
  EXPECT_FALSE(read_bool(sim.players[2], "hero_alive", true));
  EXPECT_TRUE(sim.players[2]["hero_army"].empty());

  // A record naming the human as attacker is only cleared.
  sim.pending_ai_assault = ojson{{"pid", 0}, {"kind", "HERO"}, {"hub_id", -1}};
  // Applied to a real rival, a human victory would fell the attacker's hero. Since pid 0 is the
  // human, the hero must survive and just the record goes.
  sim.resolve_ai_assault(true, ojson::array());
  EXPECT_TRUE(sim.pending_ai_assault.empty());
  EXPECT_TRUE(read_bool(sim.players[0], "hero_alive", false));

  // Sanctum duel won by the attacker: holder changes, attacker stands on the sanctum.
  sim.sanctum_owner_id = 0;
  sim.resolve_sanctum_duel(1, 0, true, rival_left, ojson::array());
  // The holder is stored on the simulation and again on the map object at 8,6; both have to
  // change.
  EXPECT_EQ(sim.sanctum_owner_id, 1);
  EXPECT_EQ(sim.map_objects.find("8,6")->owner_id, 1);
  EXPECT_EQ(sim.players[1]["hero_pos"], ojson::array({8, 6}));
  EXPECT_FALSE(read_bool(sim.players[0], "hero_alive", true));
  // Lost by an attacker that withdrew: its hero lives.
  sim.players[0]["hero_alive"] = true;
  // The last argument names the player who withdrew. Attacker 0 has lost and has no survivors,
  // which would otherwise cost the hero its life, but the withdrawal spares it. The holder remains
  // 1.
  sim.resolve_sanctum_duel(0, 1, false, ojson::array(), ojson::array(), 0);
  EXPECT_TRUE(read_bool(sim.players[0], "hero_alive", false));
  EXPECT_EQ(sim.sanctum_owner_id, 1);
}

// The few writes a screen makes into the held day, as named actions: each row starts from a hold and
// checks what is left of it.
TEST(WorldTurnSimSettlement, HeldBattleActions) {
  struct Row {
    const char* name;
    int64_t challenger;  // pending_ai_sanctum_challenge_pid before
    bool assault;        // a rival assault waits before
    // One signature serves the whole table: actions without a result return 0, and a bool is
    // turned into 1 or 0.
    std::function<int64_t(WorldTurnSim&)> act;
    int64_t returned;
    int64_t challenger_after;
    bool assault_after;
  };
  // Assault and challenge are independent, so ending one must leave the other waiting. Taking a
  // stray 0 returns -1 and still resets the field, since 0 is the human and no rival. Dropping
  // with -1 returns 0 although the field also holds -1: the empty mark must not count as a match.
  const std::vector<Row> rows = {
      {"drop the assault", 2, true, [](WorldTurnSim& s) { s.drop_pending_ai_assault(); return int64_t{0}; }, 0, 2,
       false},
      {"drop with none waiting", -1, false, [](WorldTurnSim& s) { s.drop_pending_ai_assault(); return int64_t{0}; },
       0, -1, false},
      {"take the challenge", 2, true, [](WorldTurnSim& s) { return s.take_sanctum_challenge(); }, 2, -1, true},
      {"take with none waiting", -1, false, [](WorldTurnSim& s) { return s.take_sanctum_challenge(); }, -1, -1,
       false},
      {"take a stray zero", 0, false, [](WorldTurnSim& s) { return s.take_sanctum_challenge(); }, -1, -1, false},
      {"drop the challenger's own", 2, false,
       [](WorldTurnSim& s) { return int64_t{s.drop_sanctum_challenge(2)}; }, 1, -1, false},
      {"drop another rival's", 2, false, [](WorldTurnSim& s) { return int64_t{s.drop_sanctum_challenge(1)}; }, 0, 2,
       false},
      {"drop by nobody", -1, false, [](WorldTurnSim& s) { return int64_t{s.drop_sanctum_challenge(-1)}; }, 0, -1,
       false},
  };
  for (const Row& row : rows) {
    // Adds the row's name to a failed check, since the rows share the same assertions.
    SCOPED_TRACE(row.name);
    WorldTurnSim sim;
    ASSERT_TRUE(setup_small(sim, test::factions(3)));
    sim.pending_ai_sanctum_challenge_pid = row.challenger;
    sim.pending_ai_assault =
        row.assault ? ojson{{"pid", 1}, {"kind", "HERO"}, {"hub_id", -1}} : ojson::object();
    EXPECT_EQ(row.act(sim), row.returned);
    EXPECT_EQ(sim.pending_ai_sanctum_challenge_pid, row.challenger_after);
    EXPECT_EQ(!sim.pending_ai_assault.empty(), row.assault_after);
  }

  // A rival hero beaten in the field falls on this day and keeps its army; nobody else changes.
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(3)));
  sim.game_day = 9;
  // A copy, so that the army can be compared after the call. Unlike a lost siege, this fall leaves
  // the army in the record.
  const ojson army = sim.players[2]["hero_army"];
  sim.mark_rival_hero_fallen(2);
  EXPECT_FALSE(read_bool(sim.players[2], "hero_alive", true));
  EXPECT_EQ(read_int(sim.players[2], "hero_died_day", -1), 9);
  EXPECT_EQ(sim.players[2]["hero_army"], army);
  EXPECT_TRUE(read_bool(sim.players[1], "hero_alive", false));
  const std::vector<ojson> before = sim.players;
  // Indexes past the end and below zero must be ignored rather than used to access the list.
  sim.mark_rival_hero_fallen(7);
  sim.mark_rival_hero_fallen(-1);
  EXPECT_EQ(sim.players, before);
}

TEST(WorldTurnSimSettlement, TowerDamageAndHubMove) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, test::factions(2)));
  sim.players[0]["hero_army"] = ojson::array({stack("FS_T1_BASE", 1)});
  EXPECT_EQ(sim.estimate_castle_tower_damage(0), 25);
  sim.players[0]["hero_army"] = ojson::array({stack("FS_T1_BASE", 10000)});
  // Ten thousand times the units raise the estimate from 25 to just 90, so it does not grow in
  // proportion to the army.
  EXPECT_EQ(sim.estimate_castle_tower_damage(0), 90);

  sim.players[0]["hero_mp"] = 2.5;
  sim.players[0]["hero_hub_id"] = 0;
  sim.players[0]["hero_skills"] = ojson::object();
  // Moving to the hub where the hero already is succeeds.
  EXPECT_TRUE(sim.move_hero_to_hub(0, 0));
  EXPECT_FALSE(sim.move_hero_to_hub(0, 1));
  sim.players[0]["hero_skills"] = ojson{{"SK_LOGISTICS", 1}};
  // The same move with the same 2.5 points was refused a moment ago; SK_LOGISTICS makes the
  // difference. 0.5 points are left, so the calls have used 2 in total.
  EXPECT_TRUE(sim.move_hero_to_hub(0, 1));
  EXPECT_DOUBLE_EQ(read_real(sim.players[0], "hero_mp", -1.0), 0.5);
  EXPECT_EQ(read_int(sim.players[0], "hero_hub_id", -1), 1);
}

}  // namespace
}  // namespace qdr
