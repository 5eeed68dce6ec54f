// What the screens read: queries that leave an older save as it was, the player and hub views, and the fog mask.

#include <gtest/gtest.h>

#include "campaign_fixture.h"

namespace qdr {
namespace {

using test::campaign_data;
using test::factions;
using test::setup_small;

// A campaign whose human owns a second town saved before towns kept their own state, and before the
// sanctum's cell was remembered.
ojson older_save() {
  WorldTurnSim sim;
  EXPECT_TRUE(setup_small(sim, factions(2), "NORMAL", "CONQUEST"));
  sim.capture_hub(2, 0);
  ojson payload = sim.to_save_json();
  for (auto& h : payload["hubs"]) h.erase("town_state");
  payload["sanctum_cell"] = ojson::array({-1, -1});
  return payload;
}

// The queries run through a const reference and their effect is measured once, by comparing the
// save taken before them with the one taken after. Only then is the storing path used, on the sim
// itself.
TEST(CampaignSurface, QueriesLeaveAnOlderSaveAsItWas) {
  WorldTurnSim sim;
  ASSERT_TRUE(sim.load_save_json(older_save()));
  sim.data = &campaign_data();
  // Taken after loading, not from the older payload, so a change that loading itself makes is not
  // blamed on a query.
  const ojson saved = sim.to_save_json();
  const WorldTurnSim& view = sim;
  for (int64_t hub : {0, 2}) {
    EXPECT_TRUE(view.town_state(0, hub).is_object()) << hub;
    EXPECT_EQ(read_int(view.get_town_context(0, hub), "hub_id", -1), hub);
    EXPECT_TRUE(view.town_can_build_today(0, hub));
    if (hub == 0) {
      EXPECT_FALSE(view.get_town_recruit_units(0, hub).empty());
    }
    // Unchecked results are dropped here and below; the calls count only for what they must not
    // write.
    view.get_town_recruit_count(0, hub);
    view.quote_town_recruitment(0, "FS_T1_BASE", 1, true, false, hub);
    view.has_resource_market(0, hub);
    view.get_castle_defense_info(hub);
  }
  EXPECT_TRUE(view.town_state(1, 0).is_null()) << "not the rival's town";
  view.get_unbuilt_towns(0);
  view.get_max_town_dwelling_lv(0);
  view.get_daily_income(0);
  view.airdrop_catalog(0);
  view.compute_campaign_score(0);
  view.get_campaign_battle_hero(0);
  EXPECT_EQ(view.get_sanctum_cell(), (Cell{8, 6}));
  EXPECT_EQ(sim.to_save_json(), saved) << "looking changed the next save";

  // A rule's first use stores what the queries showed.
  const ojson shown = view.town_state(0, 2);
  // shown is held by value from before this call, so the next check compares the derived state
  // with what the non-const getter stored in the hub.
  ASSERT_NE(sim.get_town_state(0, 2), nullptr);
  EXPECT_EQ(sim.hubs[2]["town_state"], shown);
  EXPECT_EQ(sim._sanctum_cell(), (Cell{8, 6}));
  // This has to come after the call above, which returns the cell and also leaves it in the
  // member.
  EXPECT_EQ(sim.sanctum_cell, (Cell{8, 6}));
}

// Player 0 is an empty record, player 1 a filled one with some entries of the wrong type, and 9 an
// id beyond both.
TEST(CampaignSurface, ViewsAnswerOneDefaultAKey) {
  WorldTurnSim sim;
  sim.players.push_back(ojson::object());
  sim.players.push_back(ojson{{"alive", true},
                              {"hero_alive", true},
                              {"cap", 700},
                              {"rare", {{"SIL", 4}}},
                              {"town_ids", {3, "x", 5}},
                              {"hero_sub_skills", {"SUB_A"}},
                              {"hero_skills", {{"SK_B", 2}}},
                              {"hero_bonus_stats", "not a record"},
                              {"hero_level", 6}});
  sim.hubs.push_back(ojson{{"owner_id", 1}, {"pos", {4, 7}}, {"faction_id", "OPEN_DIFFUSION"}});
  sim.hubs.push_back(ojson{{"pos", "nowhere"}});
  for (int64_t pid : {0, 9}) {
    const PlayerView p = sim.player_view(pid);
    EXPECT_EQ(p.exists(), pid == 0);
    EXPECT_EQ(p.alive(), pid == 0) << "a record without the key is in; no record is out";
    EXPECT_FALSE(p.hero_alive());
    EXPECT_EQ(p.cap(), 0);
    EXPECT_EQ(p.rare("SIL"), 0);
    EXPECT_EQ(p.hero_level(), 1);
    EXPECT_EQ(p.hero_mp(), 12.0);
    EXPECT_EQ(p.hero_id(), "H_DEFAULT");
    EXPECT_TRUE(p.hero_army().is_array() && p.hero_army().empty());
    EXPECT_TRUE(p.town_ids().empty());
    EXPECT_TRUE(p.hero_skills().is_object() && p.hero_skills().empty());
    EXPECT_TRUE(p.hero_sub_skills().is_array() && p.hero_sub_skills().empty());
    EXPECT_TRUE(p.hero_bonus_stats().is_object() && p.hero_bonus_stats().empty());
  }
  const PlayerView p = sim.player_view(1);
  EXPECT_TRUE(p.hero_alive());
  EXPECT_EQ(p.cap(), 700);
  EXPECT_EQ(p.rare("SIL"), 4);
  EXPECT_EQ(p.rare("RAR"), 0);
  // The text entry between the two numbers is skipped without ending the list, so [3, "x", 5]
  // reads as 3 and 5 in order.
  EXPECT_EQ(p.town_ids(), (std::vector<int64_t>{3, 5}));
  EXPECT_TRUE(p.has_sub("SUB_A"));
  EXPECT_EQ(p.skill_level("SK_B"), 2);
  EXPECT_EQ(p.hero_level(), 6);
  EXPECT_EQ(p.hero_skills().size(), 1u);
  EXPECT_EQ(p.hero_sub_skills().size(), 1u);
  EXPECT_TRUE(p.hero_bonus_stats().is_object() && p.hero_bonus_stats().empty()) << "a wrong type reads as missing";

  EXPECT_EQ(sim.hub_view(0).owner_id(), 1);
  EXPECT_EQ(sim.hub_view(0).pos(), (Cell{4, 7}));
  EXPECT_EQ(sim.hub_view(0).faction_id(), "OPEN_DIFFUSION");
  EXPECT_EQ(sim.hub_view(1).owner_id(), -1);
  EXPECT_EQ(sim.hub_view(1).pos(), (Cell{-1, -1}));
  EXPECT_FALSE(sim.hub_view(2).exists());
}

TEST(CampaignSurface, FogMaskFollowsTheRevealedCells) {
  WorldTurnSim sim;
  ASSERT_TRUE(setup_small(sim, factions(2)));
  // Holds three answers against each other for every cell: the key in fog_revealed, is_revealed
  // and the mask. A failed ASSERT leaves only this lambda, and the test goes on.
  auto expect_mask_matches = [&sim](const char* when) {
    const CellMask& mask = sim.fog_mask();
    ASSERT_EQ(mask.size(), static_cast<size_t>(sim.map_width * sim.map_height)) << when;
    for (int r = 0; r < sim.map_height; ++r) {
      for (int c = 0; c < sim.map_width; ++c) {
        const bool listed = sim.fog_revealed.contains(cell_key(Cell{c, r}));
        ASSERT_EQ(sim.is_revealed(Cell{c, r}), listed) << when << " " << c << "," << r;
        ASSERT_EQ(mask[static_cast<size_t>(r * sim.map_width + c)] != 0, listed) << when;
      }
    }
  };
  expect_mask_matches("set-up");
  EXPECT_TRUE(sim.is_revealed(Cell{2, 2}));
  EXPECT_FALSE(sim.is_revealed(Cell{-1, 0}));
  // Column and row need their own bounds: with r * width + c alone, this cell would land on entry
  // map_width, which belongs to (0, 1).
  EXPECT_FALSE(sim.is_revealed(Cell{sim.map_width, 0}));
  sim._reveal_for(0, Cell{13, 9}, 2);
  EXPECT_TRUE(sim.is_revealed(Cell{13, 9}));
  expect_mask_matches("after a reveal");

  // Another save with as many revealed cells, loaded into the same object.
  ojson other = sim.to_save_json();
  // The count is kept equal while the cells differ, so a mask refreshed only when the count
  // changes would stay stale and fail below.
  ojson fog = ojson::object();
  size_t n = 0;
  for (int r = sim.map_height - 1; r >= 0 && n < sim.fog_revealed.size(); --r) {
    // n rises with each cell written and both loops test it, so filling from the bottom right
    // corner stops at exactly the old count, even in mid-row.
    for (int c = sim.map_width - 1; c >= 0 && n < sim.fog_revealed.size(); --c, ++n) fog[cell_key(Cell{c, r})] = true;
  }
  other["fog_revealed"] = fog;
  ASSERT_TRUE(sim.load_save_json(other));
  expect_mask_matches("after a load");
  // (2, 2) was revealed at set-up and the new list ends before it, so loading has to replace the
  // old cells, not add to them.
  EXPECT_FALSE(sim.is_revealed(Cell{2, 2}));
}

}  // namespace
}  // namespace qdr
