// The arena battle start from the draft: drafted armies, balanced ones for an empty draft, the tier
// and the seed's obstacles, the replay, and a confirmation inside a room that starts nothing.

#include <QPushButton>

#include <gtest/gtest.h>

#include "ui/battle/battle_hud.h"
#include "sim/arena/arena_draft_sim.h"
#include "sim/battle/hex_combat_sim.h"
#include "player_input.h"
#include "shell_test_util.h"
#include "ui/arena/arena_draft_view.h"
#include "ui/arena/arena_session.h"
#include "ui/shell/encounter_road.h"
#include "ui/shell/home_screen.h"

namespace qdr::test {
namespace {

class ArenaDraftStart : public ShellFixture {};

// The side's stacks as an army, in slot order.
Army side_army(const HexCombatSim& b, int side) {
  Army out;
  for (const BattleStack& s : b.stacks)
    if (s.side == side) out.push_back(ArmyStack{s.unit_id, s.count, std::nullopt, ojson::object()});
  return out;
}

TEST_F(ArenaDraftStart, OfflineConfirmTakesTheDraftedArmiesAndReplays) {
  MainApp& a = make_app();
  a.show();
  // Before any arena battle a retry does nothing.
  a._retry_manual_battle();
  EXPECT_FALSE(a.sim);
  std::vector<std::pair<std::string, ojson>> events;
  a.event_spy = [&](const std::string& n, const ojson& p) { events.emplace_back(n, p); };
  ASSERT_TRUE(press(a.home->btn_home_arena));
  ASSERT_EQ(a.mode(), ShellMode::DRAFT);
  a.draft_view->selected_ai_tier_idx = 2;
  ASSERT_TRUE(ui_test::pressed(a.draft_view->findChild<QPushButton*>("BtnDraftStart")));
  ASSERT_TRUE(a.sim);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "arena_start");
  EXPECT_EQ(events[0].second, (ojson{{"fa", "FRONTIER_SCALE"}, {"fb", "SOVEREIGN_INFRA"},
                                     {"hero", read_str(a.arena->last_match_params["ha"], "id")}}));
  EXPECT_EQ(a.mode(), ShellMode::BATTLE);
  const ojson& m = a.arena->last_match_params;
  const ojson& sk = m["sk"];
  EXPECT_EQ(read_str(sk, "ai_tier"), "MASTER");
  EXPECT_EQ(a.sim->ai_tier, "MASTER");
  EXPECT_EQ(a.hud->_battle_ai_tier, "MASTER");
  EXPECT_EQ(a.sim->arena_sudden_death_round, 8);
  EXPECT_EQ(read_str(a.hud->_battle_draft_meta, "packs"), read_str(sk, "draft_packs"));
  const int64_t seed = read_int(m, "seed", -1);
  for (const Cell& c : HexCombatSim::generate_field_obstacles(seed)) EXPECT_TRUE(a.sim->obstacle_cells().has(c));
  EXPECT_EQ(side_army(*a.sim, 0), army_from_json(sk["drafted_army_a"]));
  EXPECT_EQ(side_army(*a.sim, 1), army_from_json(sk["drafted_army_b"]));

  // The replay: same stacks, board and generator; the same commands give the same digests.
  auto play = [&] {
    for (int i = 0; i < 6 && !a.sim->finished; ++i) a.sim->act_wait() || a.sim->act_skip();
    return a.sim->arena_state_digest();
  };
  const uint64_t rng0 = a.sim->rng.state();
  const std::string first = play();
  a._retry_manual_battle();
  EXPECT_EQ(a.sim->rng.state(), rng0);
  EXPECT_EQ(side_army(*a.sim, 0), army_from_json(sk["drafted_army_a"]));
  EXPECT_EQ(play(), first);
  // In a campaign battle a retry does nothing.
  a.road->is_world_battle = true;
  const auto kept = a.sim;
  a._retry_manual_battle();
  EXPECT_EQ(a.sim, kept);
}

TEST_F(ArenaDraftStart, EmptyExtrasGiveBothSidesBalancedArmies) {
  MainApp& a = make_app();
  ASSERT_TRUE(a._start_screenshot_battle());
  const ojson& m = a.arena->last_match_params;
  const int64_t seed = read_int(m, "seed", -1);
  EXPECT_EQ(side_army(*a.sim, 0), ArenaDraftSim::build_balanced_arena_army(a.loader, "FRONTIER_SCALE", m["ha"], seed));
  EXPECT_EQ(side_army(*a.sim, 1),
            ArenaDraftSim::build_balanced_arena_army(a.loader, "OPEN_DIFFUSION", m["hb"], seed + 1));
  EXPECT_EQ(a.sim->ai_tier, "STANDARD");
  EXPECT_EQ(a.hud->_battle_ai_tier, "STANDARD");
}

TEST_F(ArenaDraftStart, AConfirmationInARoomStartsNothing) {
  MainApp& a = make_app();
  ASSERT_TRUE(press(a.home->btn_home_arena));
  ASSERT_EQ(a.mode(), ShellMode::DRAFT);
  a.draft_view->configure_online_room("ROOM-1");
  a.draft_view->update_online_status("UI_ONLINE_DRAFT_YOUR_TURN", true, 0);
  // As after a poll that found the player's turn.
  a.arena->_online_draft_seq = 0;
  std::vector<std::string> events;
  a.event_spy = [&](const std::string& n, const ojson&) { events.push_back(n); };
  ASSERT_TRUE(ui_test::pressed(a.draft_view->findChild<QPushButton*>("BtnDraftStart")));
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(a.sim);
  EXPECT_EQ(a.mode(), ShellMode::DRAFT);
  EXPECT_FALSE(a.arena->has_match());
  ASSERT_EQ(a.arena->_online_picks_submitted, 1);
  EXPECT_EQ(read_int(a.arena->_online_pick["hero"], "level", 0), 8);
  EXPECT_FALSE(a.arena->_online_pick["army"].empty());
  // The pick left (here without a backend, so it failed at once): the draft cannot lock again.
  EXPECT_EQ(a.draft_view->online_status, "UI_OFFLINE_NOTICE");
  // Pressed again: nothing more is sent.
  ASSERT_TRUE(press(a.draft_view->findChild<QPushButton*>("BtnDraftStart")));
  EXPECT_EQ(a.arena->_online_picks_submitted, 1);
}

}  // namespace
}  // namespace qdr::test
