/*
 * Builds small campaigns and checks how units move between hero armies, town garrisons, recruit
 * pools and airdrop orders. Most actions come as a pair: a quote call that changes nothing, then a
 * launch or accept call that repeats the check before it moves units and CAP. Orders collect in
 * sim.airdrops in launch order and are settled by advance_day, so tests that launch one advance
 * the day before they read its status. An army holds at most seven stacks, and much of the
 * checking concerns what happens when it is full.
 */
#include <gtest/gtest.h>

#include "campaign_fixture.h"

namespace qdr {
namespace {

using test::factions;
using test::setup_small;

using test::stack;

TEST(WorldTurnSimArmy, UpgradesSplitsAndMerges) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  ojson& p = sim.players[0];
  p["cap"] = 1000;
  p["hero_army"] = ojson::array({stack("FS_T1_BASE", 10), stack("FS_T1_UPG", 3), stack("NEU_T1_CRAWLER", 5)});
  UnitUpgradeQuote q = sim.quote_army_upgrade(0, 0);
  EXPECT_TRUE(q.ok);
  EXPECT_EQ(q.cost, 800);  // 80 a unit, not 30
  EXPECT_EQ(q.new_id, "FS_T1_UPG");
  // Slot 1 already holds the upgraded unit and slot 9 does not exist. Both give an empty new_id.
  EXPECT_EQ(sim.quote_army_upgrade(0, 1).new_id, "");
  EXPECT_EQ(sim.quote_army_upgrade(0, 9).new_id, "");
  // The ten upgraded units join the three already there, 10 + 3 = 13, so the army shrinks from
  // three stacks to two. The cost leaves CAP, 1000 - 800 = 200, but is not booked in
  // weekly_op_expense.
  ASSERT_TRUE(sim.upgrade_army_unit(0, 0).ok);
  EXPECT_EQ(sim.players[0]["hero_army"], ojson::array({stack("FS_T1_UPG", 13), stack("NEU_T1_CRAWLER", 5)}));
  EXPECT_EQ(read_int(sim.players[0], "cap", 0), 200);
  EXPECT_EQ(read_int(sim.players[0], "weekly_op_expense", 0), 0);
  sim.players[0]["hero_army"].push_back(stack("FS_T2_BASE", 5));
  EXPECT_FALSE(sim.upgrade_army_unit(0, 2).ok);  // 400 CAP needed
  EXPECT_EQ(read_int(sim.players[0], "cap", 0), 200);

  // Nine is more than the stack of five can give. The request is cut to four, so one unit stays in
  // slot 2 and the rest form a new stack behind it.
  ASSERT_TRUE(sim.split_army_stack(0, 2, 9));
  EXPECT_EQ(sim.players[0]["hero_army"][2], stack("FS_T2_BASE", 1));
  EXPECT_EQ(sim.players[0]["hero_army"][3], stack("FS_T2_BASE", 4));
  EXPECT_FALSE(sim.split_army_stack(0, 2, 1));  // a single unit
  ASSERT_TRUE(sim.merge_army_stacks(0));
  EXPECT_EQ(sim.players[0]["hero_army"].size(), 3u);
  sim.players[0]["hero_army"].push_back(stack("", 0));
  // No two stacks share a unit id here, so there is nothing to merge and the call returns false.
  EXPECT_FALSE(sim.merge_army_stacks(0));
  EXPECT_EQ(sim.players[0]["hero_army"].size(), 4u);  // unchanged, empty stack included

  // Six stacks go in here; the first add below brings the seventh.
  ojson seven = ojson::array();
  for (const char* id : {"FS_T1_BASE", "FS_T2_BASE", "FS_T3_BASE", "OD_T1_BASE", "OD_T2_BASE", "OD_T3_BASE"}) {
    seven.push_back(stack(id, 2));
  }
  EXPECT_TRUE(WorldTurnSim::_add_units_to_army(seven, "OD_T4_BASE", 1));
  // An eighth unit type finds no slot, while the next call succeeds because its units join an
  // existing stack.
  EXPECT_FALSE(WorldTurnSim::_add_units_to_army(seven, "SI_T1_BASE", 1));
  EXPECT_TRUE(WorldTurnSim::_add_units_to_army(seven, "FS_T1_BASE", 1));
  sim.players[0]["hero_army"] = seven;
  // Slot 0 now holds 2 + 1 = 3 units and could be divided, so the refusal comes from the missing
  // free slot.
  EXPECT_FALSE(sim.split_army_stack(0, 0, 1));
}

TEST(WorldTurnSimArmy, GarrisonTransfersAndSwaps) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  ojson& p = sim.players[0];
  p["hero_pos"] = ojson::array({2, 2});
  p["hero_army"] = ojson::array({stack("FS_T1_BASE", 4)});
  sim.hubs[0]["town_state"]["town_garrison"] = ojson::array({stack("FS_T1_BASE", 2), stack("FS_T2_BASE", 1)});
  // The third argument gives the direction: false moves a hero stack into the garrison, true a
  // garrison stack to the hero. The hero may not hand over its only stack.
  EXPECT_EQ(sim.get_garrison_transfer_block(0, 0, false, 0), "last_stack");
  // Town 1 is not this player's, and in the next check garrison slot 5 is out of range. Both give
  // the same reason.
  EXPECT_EQ(sim.get_garrison_transfer_block(0, 1, true, 0), "unavailable");
  EXPECT_EQ(sim.get_garrison_transfer_block(0, 0, true, 5), "unavailable");
  ASSERT_TRUE(sim.transfer_town_garrison_unit(0, 0, true, 0));
  EXPECT_EQ(sim.players[0]["hero_army"], ojson::array({stack("FS_T1_BASE", 6)}));
  EXPECT_EQ(sim.hubs[0]["town_state"]["town_garrison"], ojson::array({stack("FS_T2_BASE", 1)}));
  sim.players[0]["hero_pos"] = ojson::array({5, 5});
  EXPECT_EQ(sim.get_garrison_transfer_block(0, 0, true, 0), "hero_away");
  sim.players[0]["hero_pos"] = ojson::array({2, 2});

  // A full army: the tier-6 garrison stack may replace the cheapest lower-tier stack.
  sim.players[0]["hero_army"] = ojson::array({stack("FS_T6_UPG", 1), stack("NEU_T7_LEVIATHAN", 1),
                                              stack("FS_T7_UPG", 5), stack("FS_T1_BASE", 10), stack("FS_T2_BASE", 2),
                                              stack("FS_T3_BASE", 1), stack("OD_T4_BASE", 2)});
  sim.hubs[0]["town_state"]["town_garrison"] = ojson::array({stack("NEU_T6_WRAITH", 4)});
  EXPECT_EQ(sim.get_garrison_transfer_block(0, 0, true, 0), "hero_full");
  // The value of the whole stack decides, not the tier alone: the single tier-3 unit in slot 5
  // goes before ten tier-1 units. The tier-6 stack in slot 0 is no candidate, as its tier is not
  // lower.
  EXPECT_EQ(sim._airdrop_replacement(0, "NEU_T6_WRAITH", 4), 5);
  EXPECT_EQ(sim._airdrop_replacement(0, "NEU_T4_HALLUCINATION", 40), -1);  // below tier 5
  EXPECT_EQ(sim._airdrop_replacement(0, "NEU_T6_WRAITH", 0), -1);          // worth nothing
  ArmySwapQuote q = sim.quote_garrison_swap(0, 0, 0);
  ASSERT_FALSE(q.empty());
  EXPECT_EQ(q.slot, 5);
  EXPECT_EQ(q.outgoing, (SwapStack{"FS_T3_BASE", 1}));
  // A quote that differs from the current one in a single count must be refused, so that the
  // player gets only the swap that was shown.
  ArmySwapQuote stale = q;
  stale.outgoing.count = 2;
  EXPECT_FALSE(sim.accept_garrison_swap(0, 0, 0, stale));
  ASSERT_TRUE(sim.accept_garrison_swap(0, 0, 0, q));
  EXPECT_EQ(sim.players[0]["hero_army"][5], stack("NEU_T6_WRAITH", 4));
  EXPECT_EQ(sim.hubs[0]["town_state"]["town_garrison"], ojson::array({stack("FS_T3_BASE", 1)}));
  // The garrison slot now holds the unit that was swapped out, so the same quote no longer
  // matches.
  EXPECT_FALSE(sim.accept_garrison_swap(0, 0, 0, q));
}

TEST(WorldTurnSimAirdrops, Fees) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  // The fee is a fifth of the value but at least 150: 600 would give 120 and is raised, while 1003
  // gives 200.6 and is charged as 201.
  EXPECT_EQ(sim._garrison_airdrop_fee(0, 600), 150);
  EXPECT_EQ(sim._garrison_airdrop_fee(0, 1003), 201);
  EXPECT_EQ(sim._airdrop_fee(0, 150), 150);
  sim.players[0]["hero_sub_skills"] = ojson::array({"SUB_LOG_AIRDROP_FAST"});
  // The sub skill takes a fifth off, 150 - 30 = 120, which may go below the minimum of 150. The
  // perk set next brings the fee to 0 with the sub skill still present.
  EXPECT_EQ(sim._airdrop_fee(0, 150), 120);
  sim.players[0]["hero_world_perk"] = "SPEC_T2_MIRROR_AND_AIRDROP_FREE";
  EXPECT_EQ(sim._airdrop_fee(0, 150), 0);
  EXPECT_EQ(sim._field_delivery_fee(0, 5000), 0);
}

TEST(WorldTurnSimAirdrops, GarrisonOrderArrivesOrIsLostWithTheTown) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  sim.enable_ai_turns = false;
  ojson& p = sim.players[0];
  p["cap"] = 1000;
  p["hero_pos"] = ojson::array({6, 6});
  p["hero_army"] = ojson::array({stack("FS_T1_BASE", 4)});
  sim.hubs[0]["town_state"]["town_garrison"] = ojson::array({stack("NEU_T1_CRAWLER", 10), stack("FS_T2_BASE", 3)});
  const GarrisonAirdropQuote q = sim.quote_garrison_airdrop(0, 0, 0);
  EXPECT_EQ(q.reason, "");
  EXPECT_EQ(q.fee, 150);
  ASSERT_TRUE(sim.launch_garrison_airdrop(0, 0, 0));
  // The first launch removed its stack, so index 0 now means the FS_T2_BASE stack. Each order
  // costs 150, and unlike unit upgrades these fees are booked as weekly expense.
  ASSERT_TRUE(sim.launch_garrison_airdrop(0, 0, 0));
  EXPECT_EQ(read_int(sim.players[0], "cap", 0), 700);
  EXPECT_EQ(read_int(sim.players[0], "weekly_op_expense", 0), 300);
  EXPECT_TRUE(sim.hubs[0]["town_state"]["town_garrison"].empty());
  EXPECT_EQ(sim.quote_garrison_airdrop(0, 0, 0).reason, "unavailable");
  sim.advance_day();
  EXPECT_EQ(read_str(sim.airdrops[0], "status"), "DELIVERED");
  EXPECT_EQ(sim.players[0]["hero_army"].size(), 3u);

  sim.hubs[0]["town_state"]["town_garrison"] = ojson::array({stack("FS_T3_BASE", 2)});
  ASSERT_TRUE(sim.launch_garrison_airdrop(0, 0, 0));
  // The source town changes hands while the order is under way, so the units are lost instead of
  // reaching the hero.
  sim.capture_hub(0, 1);
  sim.advance_day();
  // Index 2, because the two delivered orders stay in the list.
  EXPECT_EQ(read_str(sim.airdrops[2], "status"), "LOST");
  EXPECT_EQ(sim.players[0]["hero_army"].size(), 3u);
}

TEST(WorldTurnSimAirdrops, MapAirdropAllocatesNearestFirstAndRefusesAStaleQuote) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  sim.enable_ai_turns = false;
  sim.capture_hub(2, 0);  // the neutral castle at (10, 5)
  ojson& p = sim.players[0];
  p["cap"] = 100000;
  p["hero_pos"] = ojson::array({3, 2});
  p["hero_army"] = ojson::array({stack("FS_T3_BASE", 1)});
  sim.hubs[0]["town_state"]["recruit_pool"] = ojson{{"FS_T1_UPG", 8}, {"FS_T7_UPG", 5}};
  sim.hubs[2]["town_state"]["recruit_pool"] = ojson{{"FS_T1_UPG", 9}};
  sim.hubs[2]["town_state"]["dwelling_lv"] = 1;
  const AirdropCatalog cat = sim.airdrop_catalog(0);
  ASSERT_EQ(cat.size(), 1u);  // the tier-7 pool is locked by the dwelling
  // The stock adds up both towns, 8 + 9 = 17, and sources[0] is the town nearest to the hero at
  // (3, 2).
  EXPECT_EQ(cat[0].stock, 17);
  ASSERT_EQ(cat[0].sources.size(), 2u);
  EXPECT_EQ(cat[0].sources[0].hub, 0);

  const AirdropCounts counts{{"FS_T1_UPG", 12}};
  MapAirdropQuote q = sim.quote_map_airdrop(0, counts);
  ASSERT_TRUE(q.ok) << q.reason;
  ASSERT_EQ(q.allocations.size(), 2u);
  // The near town is emptied first, and the far one supplies the remaining 12 - 8 = 4.
  EXPECT_EQ(q.allocations[0], (AirdropAllocation{0, "FS_T1_UPG", 8}));
  EXPECT_EQ(q.allocations[1], (AirdropAllocation{2, "FS_T1_UPG", 4}));
  EXPECT_EQ(q.base_cost, 12 * 130);
  // A fifth of the base cost, 1560 / 5 = 312.
  EXPECT_EQ(q.fee, 312);
  EXPECT_EQ(q.days, 1);
  EXPECT_EQ(sim.quote_map_airdrop(0, {{"FS_T1_UPG", 18}}).reason, "UI_TOWN_SOLD_OUT");
  EXPECT_EQ(sim.quote_map_airdrop(0, {{"FS_T7_UPG", 1}}).reason, "UI_TOWN_SOLD_OUT");
  // A unit named twice shares one stock: 12 + 6 exceed the 17 on offer, 12 + 5 take the rest of the far town.
  EXPECT_EQ(sim.quote_map_airdrop(0, {{"FS_T1_UPG", 12}, {"FS_T1_UPG", 6}}).reason, "UI_TOWN_SOLD_OUT");
  const MapAirdropQuote twice = sim.quote_map_airdrop(0, {{"FS_T1_UPG", 12}, {"FS_T1_UPG", 5}});
  // Each requested entry keeps its own allocations: 8 and 4 for the first, then 5 for the second.
  // The two parts from town 2 are not joined.
  ASSERT_EQ(twice.allocations.size(), 3u);
  EXPECT_EQ(twice.allocations[2], (AirdropAllocation{2, "FS_T1_UPG", 5}));
  // Quoted over one catalogue taken beforehand (a dialog's search), every answer is the same.
  const AirdropCatalog once = sim.airdrop_catalog(0);
  // The cases include refused and empty requests, so both overloads must agree on failures as well
  // as on prices.
  for (const AirdropCounts& c : {counts, AirdropCounts{{"FS_T1_UPG", 18}}, AirdropCounts{{"FS_T1_UPG", 12}, {"FS_T1_UPG", 5}},
                                 AirdropCounts{{"FS_T1_UPG", 17}}, AirdropCounts{}})
    EXPECT_TRUE(sim.quote_map_airdrop(0, c, once) == sim.quote_map_airdrop(0, c)) << c.size();

  // The far town is beyond a day's march: two days.
  sim.players[0]["hero_max_mp"] = 5;
  const MapAirdropQuote slow = sim.quote_map_airdrop(0, counts);
  EXPECT_EQ(slow.days, 2);
  EXPECT_FALSE(sim.launch_map_airdrop(0, counts, q));  // stale: the quote changed
  sim.players[0]["hero_max_mp"] = 12;
  sim.players[0]["cap"] = 99999;
  // Seven here and five from the far town would still make 12, yet the split differs from the one
  // confirmed, so the launch must fail.
  sim.hubs[0]["town_state"]["recruit_pool"]["FS_T1_UPG"] = 7;
  // These copies show that a refused launch takes neither CAP nor units before it gives up.
  const ojson before = sim.players[0];
  const ojson hubs_before = sim.hubs;
  EXPECT_FALSE(sim.launch_map_airdrop(0, counts, q));  // stale: a pool changed
  EXPECT_EQ(sim.players[0], before);
  EXPECT_EQ(sim.hubs, hubs_before);
  EXPECT_TRUE(sim.airdrops.empty());
  sim.hubs[0]["town_state"]["recruit_pool"]["FS_T1_UPG"] = 8;
  // Back as it was: the confirmed quote matches again.
  ASSERT_TRUE(sim.launch_map_airdrop(0, counts, q));
  EXPECT_EQ(read_int(sim.players[0], "cap", 0), 99999 - 1872);
  EXPECT_EQ(read_int(sim.hubs[0]["town_state"]["recruit_pool"], "FS_T1_UPG", -1), 0);
  EXPECT_EQ(read_int(sim.hubs[2]["town_state"]["recruit_pool"], "FS_T1_UPG", -1), 5);
  ASSERT_EQ(sim.airdrops.size(), 1u);
  // Destination -2 stands for the hero in the field, not a town. Both allocations travel as one
  // order and arrive as one stack of 12.
  EXPECT_EQ(read_int(sim.airdrops[0], "dest_hub", 0), -2);
  sim.advance_day();
  EXPECT_EQ(read_str(sim.airdrops[0], "status"), "DELIVERED");
  EXPECT_EQ(sim.players[0]["hero_army"][1], stack("FS_T1_UPG", 12));

  sim.players[0]["hero_alive"] = false;
  EXPECT_EQ(sim.quote_map_airdrop(0, counts).reason, "UI_HERO_FALLEN_HINT");
}

TEST(WorldTurnSimAirdrops, HumansWaitRivalsReplace) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  sim.enable_ai_turns = false;
  const ojson full = ojson::array({stack("FS_T1_BASE", 1), stack("FS_T2_BASE", 1), stack("FS_T3_BASE", 1),
                                   stack("OD_T1_BASE", 1), stack("OD_T2_BASE", 1), stack("OD_T3_BASE", 1),
                                   stack("OD_T4_BASE", 1)});
  for (int pid = 0; pid < 2; ++pid) {
    sim.players[pid]["hero_army"] = full;
    sim.players[pid]["cap"] = 1000;
    // Source -1 names no town and the last argument is a fee of 0, so only the full army can hold
    // up delivery.
    ASSERT_TRUE(sim.launch_airdrop(pid, -1, -2, "NEU_T6_WRAITH", 1, 0));
  }
  sim.advance_day();
  EXPECT_EQ(read_str(sim.airdrops[0], "status"), "WAITING");
  // Player 1 is a rival: its slot 0 is replaced on arrival without asking. Player 0 is the human,
  // whose order stays open day after day until a swap is accepted.
  EXPECT_EQ(read_str(sim.airdrops[1], "status"), "DELIVERED");
  EXPECT_EQ(sim.players[1]["hero_army"][0], stack("NEU_T6_WRAITH", 1));
  sim.advance_day();
  EXPECT_EQ(read_str(sim.airdrops[0], "status"), "WAITING");
  EXPECT_TRUE(sim.quote_waiting_airdrop_swap(1, 0).empty());  // not its order
  const ArmySwapQuote q = sim.quote_waiting_airdrop_swap(0, 0);
  ASSERT_FALSE(q.empty());
  EXPECT_EQ(q.slot, 0);
  ASSERT_TRUE(sim.accept_waiting_airdrop_swap(0, 0, q));
  EXPECT_EQ(read_str(sim.airdrops[0], "status"), "DELIVERED");
  EXPECT_EQ(sim.players[0]["hero_army"][0], stack("NEU_T6_WRAITH", 1));
  // The order is already delivered, so accepting again must not hand out a second stack.
  EXPECT_FALSE(sim.accept_waiting_airdrop_swap(0, 0, q));
}

}  // namespace
}  // namespace qdr
