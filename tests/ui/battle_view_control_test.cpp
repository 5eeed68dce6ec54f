/*
 * Drives a HexBattleView directly with cell clicks, taps and commands, then reads the outcome from
 * the HexCombatSim behind it and from the view's own marks and signals. The fixture builds a small
 * two-against-two battle, a case arranges it further, and bind() hands it to the view and starts
 * recording hints. Test and view share that one battle, so a stack moved or slowed after bind()
 * must be followed by _refresh_reachable() before reach is asked about. A cell of (-1,-1) means
 * that nothing is marked.
 */
#include <gtest/gtest.h>

#include "battle_view_fixture.h"
#include "platform/text_format.h"
#include "ui/kit/ui_text.h"

namespace qdr {
namespace {

using namespace battle_test;

// The targeting and action cases, each on a small board of its own (headless: the computer replies at once).
class BattleViewControl : public ::testing::Test {
 protected:
  // Leaves the battle unbound, so a case can still add obstacles, give a hero protocols or replace
  // the battle before the view sees it.
  void SetUp() override {
    rig = std::make_unique<ViewRig>();
    sim = make_battle(army({{"FR_T5_BASE", 5}, {"FR_T1_BASE", 8}}), army({{"OP_T4_BASE", 5}, {"OP_T1_BASE", 9}}));
    // 0: own melee at (2,3); 1: own at (2,5); 2: enemy at (6,3); 3: enemy at (7,5).
    place(*sim, {{0, {2, 3}}, {1, {2, 5}}, {2, {6, 3}}, {3, {7, 5}}});
    make_active(*sim, 0);
  }
  HexBattleView& v() { return *rig->view; }
  // Call once the battle is arranged. The spy is created after bind_sim(), so hints sent while
  // binding are not counted.
  void bind() {
    v().bind_sim(sim);
    feedback = std::make_unique<QSignalSpy>(&v(), &HexBattleView::targeting_feedback);
  }
  // Argument 0 of targeting_feedback is the hint text and argument 1 tells whether a confirmation
  // is awaited. With no signal recorded yet these two give an empty string and false.
  QString last_hint() const { return feedback->isEmpty() ? QString() : feedback->last().at(0).toString(); }
  bool last_pending() const { return !feedback->isEmpty() && feedback->last().at(1).toBool(); }
  // Members are destroyed in reverse order, so the spy goes before the rig that holds the view it
  // listens to.
  std::unique_ptr<ViewRig> rig;
  std::shared_ptr<HexCombatSim> sim;
  std::unique_ptr<QSignalSpy> feedback;
};

TEST_F(BattleViewControl, TwoClicksMoveAndTheFirstOnlyMarks) {
  bind();
  ASSERT_GE(v()._reach_steps({4, 3}), 0);
  v()._handle_cell_click({4, 3});
  EXPECT_EQ(v().pending_move_cell, (Cell{4, 3}));
  // The hint carries the step count to the marked cell, so it is rebuilt here from the same
  // _reach_steps() value.
  EXPECT_EQ(last_hint(), format_text(ui::tr_key("UI_BATTLE_MOVE_CONFIRM"), {v()._reach_steps({4, 3})}));
  EXPECT_TRUE(rig->heard("click"));
  v()._handle_cell_click({3, 2});  // another reachable cell moves the mark
  EXPECT_EQ(v().pending_move_cell, (Cell{3, 2}));
  v()._handle_cell_click({10, 6});  // unreachable: the mark stays
  EXPECT_EQ(v().pending_move_cell, (Cell{3, 2}));
  v()._handle_cell_click({3, 2});
  EXPECT_EQ(sim->stacks[0].pos, (Cell{3, 2}));
  EXPECT_EQ(v().pending_move_cell, (Cell{-1, -1}));
  // Headless, the computer's reply has run: the player is to act again, or the battle is over.
  const BattleStack* a = sim->get_active_stack();
  EXPECT_TRUE(sim->finished || (a && a->side == 0));
}

TEST_F(BattleViewControl, TapPreviewsThenAttacksAndAnotherEnemyMovesThePreview) {
  bind();
  QSignalSpy inspected(&v(), &HexBattleView::stack_inspected);
  v()._handle_touch_cell({6, 3});
  EXPECT_EQ(v()._touch_enemy, (Cell{6, 3}));
  EXPECT_EQ(inspected.count(), 1);
  EXPECT_TRUE(v()._get_attack_preview_info().valid);
  v()._handle_touch_cell({7, 5});
  EXPECT_EQ(v()._touch_enemy, (Cell{7, 5}));
  // Taken after the first tap on (7,5), so the drop in hit points can come only from what the
  // second tap sets off.
  const int64_t before = HexCombatSim::_stack_total_hp(sim->stacks[3]);
  v()._handle_touch_cell({7, 5});
  EXPECT_LT(HexCombatSim::_stack_total_hp(sim->stacks[3]), before);
  EXPECT_EQ(v()._touch_enemy, (Cell{-1, -1}));
}

TEST_F(BattleViewControl, ClickStrikesObstacleButTapOpensTheDialog) {
  BattleObstacle cover;
  cover.hp = 500;
  cover.turns_left = -1;
  cover.destructible = true;
  // (3,3) is right beside the active stack at (2,3), so the click can strike without an approach.
  sim->obstacles.set({3, 3}, cover);
  bind();
  QSignalSpy obstacle(&v(), &HexBattleView::obstacle_inspected);
  v()._handle_touch_cell({3, 3});
  ASSERT_EQ(obstacle.count(), 1);
  EXPECT_EQ(obstacle.last().at(0).toPoint(), QPoint(3, 3));
  EXPECT_EQ(obstacle.last().at(1).toMap().value("hp").toLongLong(), 500);
  EXPECT_EQ(sim->obstacles.find({3, 3})->hp, 500);
  v()._handle_cell_click({3, 3});
  // The cover must outlast one blow: find() is dereferenced on the next line.
  ASSERT_TRUE(sim->obstacles.has({3, 3}));
  EXPECT_LT(sim->obstacles.find({3, 3})->hp, 500);
  EXPECT_EQ(obstacle.count(), 1);
}

TEST_F(BattleViewControl, BeneficialProtocolNeedsAnAllyThenExecuteCasts) {
  sim->heroes[0].protocols = ojson::array({"P_DIF_HASTE"});
  sim->heroes[0].tokens = sim->heroes[0].max_tokens = 60;
  bind();
  v().set_selected_protocol("P_DIF_HASTE");
  ASSERT_TRUE(v()._is_beneficial_protocol("P_DIF_HASTE"));
  // Forgets the sounds made so far, so the click heard below belongs to the refused tap on the
  // enemy.
  rig->sounds.clear();
  v()._handle_touch_cell({6, 3});
  EXPECT_EQ(last_hint(), ui::tr_key("UI_BATTLE_NEED_ALLY"));
  EXPECT_FALSE(last_pending());
  EXPECT_TRUE(rig->heard("click"));
  v()._handle_touch_cell({2, 5});
  EXPECT_EQ(last_hint(), ui::tr_key("UI_BATTLE_TAP_CONFIRM_ACTION"));
  EXPECT_TRUE(last_pending());
  EXPECT_EQ(v()._touch_target_cell, (Cell{2, 5}));
  EXPECT_TRUE(v().confirm_pending_target());
  EXPECT_EQ(sim->telemetry_casts[0], 1);
  EXPECT_EQ(v().targeting_mode, "NONE");
  // The cast used up the pending target, so a second confirm finds nothing to do and cannot cast
  // twice.
  EXPECT_FALSE(v().confirm_pending_target());
}

TEST_F(BattleViewControl, BoardSplittingCellIsRefusedAndTheCacheFollowsTheRocks) {
  // A wall down column 5 with one gap at (5,3): a rock there would cut the board in two.
  for (int r = 0; r < HexGrid::ROWS; ++r)
    if (r != 3) {
      BattleObstacle rock;
      rock.hp = 999;
      rock.turns_left = 999;
      sim->obstacles.set({5, r}, rock);
    }
  place(*sim, {{0, {2, 3}}, {1, {2, 5}}, {2, {8, 3}}, {3, {8, 5}}});
  bind();
  v().targeting_mode = "ULT_CELL";
  auto [ok, hint] = v()._validate_targeting_cell({5, 3});
  EXPECT_FALSE(ok);
  EXPECT_EQ(hint, ui::tr_key("UI_BATTLE_NEED_OPEN_HEX"));
  EXPECT_TRUE(v()._validate_targeting_cell({3, 1}).first);
  // With (5,0) open the wall has a second gap, so a rock at (5,3) no longer splits the board.
  // Nothing is bound again in between: the view has to notice the changed obstacles by itself.
  sim->obstacles.erase({5, 0});
  EXPECT_TRUE(v()._validate_targeting_cell({5, 3}).first);
  EXPECT_FALSE(v()._validate_targeting_cell({2, 3}).first);  // a stack stands there
  v().targeting_mode = "ULT_UNIT";
  EXPECT_EQ(v()._validate_targeting_cell({2, 5}).second, ui::tr_key("UI_BATTLE_NEED_ENEMY"));
  // In this mode even (5,1), which holds one of the rocks set above, is refused with the wall
  // hint.
  v().targeting_mode = "DRONE";
  EXPECT_EQ(v()._validate_targeting_cell({5, 1}).second, ui::tr_key("UI_BATTLE_NEED_WALL"));
}

TEST_F(BattleViewControl, ApproachTiesGoInNeighbourOrder) {
  // From (5,1) the target's NE (6,2) and NW (5,2) neighbours are one step each: NE comes first.
  place(*sim, {{0, {5, 1}}, {1, {0, 6}}, {2, {5, 3}}, {3, {10, 6}}});
  bind();
  ASSERT_EQ(v()._reach_steps({6, 2}), v()._reach_steps({5, 2}));
  EXPECT_EQ(v()._pick_melee_approach_cell({5, 3}), (Cell{6, 2}));
  // E beats everything at equal steps.
  place(*sim, {{0, {8, 3}}, {1, {0, 6}}, {2, {5, 3}}, {3, {10, 6}}});
  // The stacks moved after bind(), so the old reach still belongs to a start at (5,1).
  v()._refresh_reachable();
  EXPECT_EQ(v()._pick_melee_approach_cell({5, 3}), (Cell{6, 3}));
  // Nothing reachable beside the target: no approach and no preview.
  place(*sim, {{0, {0, 0}}, {1, {0, 6}}, {2, {9, 6}}, {3, {10, 6}}});
  // One step from (0,0) comes nowhere near (9,6). The speed is set before the refresh so that the
  // new reach counts it.
  sim->stacks[0].speed = 1;
  v()._refresh_reachable();
  v().hovered_cell = {9, 6};
  EXPECT_EQ(v()._pick_melee_approach_cell({9, 6}), (Cell{-1, -1}));
  EXPECT_FALSE(v()._get_attack_preview_info().valid);
}

TEST_F(BattleViewControl, OnlineTurnAndLock) {
  std::vector<std::string> sent;
  // Stands in for the online session: it notes each command before applying it for side 0, so even
  // a command the battle refuses would show up in the list.
  v().online_action = [&](const std::string& cmd, const ojson& args) {
    sent.push_back(cmd);
    return sim->apply_arena_command(cmd, args, 0);
  };
  bind();
  v().online_input_locked = true;
  EXPECT_FALSE(v().perform_action("surrender"));
  // Two clicks would normally mark and then move; under the lock the first must not even leave a
  // mark.
  v()._handle_cell_click({4, 3});
  v()._handle_cell_click({4, 3});
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(v().pending_move_cell, (Cell{-1, -1}));
  v().online_input_locked = false;
  // Stack 0 of side 0 is still active, so seen from side 1 it is not the player's turn.
  v().player_side = 1;  // the other player is to act
  v()._handle_cell_click({4, 3});
  EXPECT_EQ(v().pending_move_cell, (Cell{-1, -1}));
  v().player_side = 0;
  v()._handle_cell_click({4, 3});
  v()._handle_cell_click({4, 3});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], "move");
  EXPECT_FALSE(v()._ai_running);  // the computer never plays online
}

TEST_F(BattleViewControl, DeploymentPicksAndSwaps) {
  BattleHero tactician = first_hero("FRONTIER_SCALE");
  tactician["skills"] = ojson{{"SK_TACTICS", 1}};
  sim = std::make_shared<HexCombatSim>();
  // Replaces the fixture's battle before bind(). The hero's SK_TACTICS skill goes with a
  // deployment phase for side 0, which the asserts below confirm.
  sim->setup_battle(game_data(), 7, tactician, army({{"FR_T5_BASE", 5}, {"FR_T1_BASE", 8}}),
                    first_hero("OPEN_DIFFUSION"), army({{"OP_T4_BASE", 5}}), {}, false, false, true);
  ASSERT_TRUE(sim->tactics_phase);
  ASSERT_EQ(sim->tactics_side, 0);
  bind();
  const Cell a = sim->stacks[0].pos, b = sim->stacks[1].pos;
  EXPECT_EQ(v().tactics_selected_cell, a);  // implicit: the first own stack in the zone
  EXPECT_FALSE(v()._deployment_selection_explicit);
  // The selection of a was only implicit, so this tap picks b instead of swapping the two. Once b
  // is picked explicitly, the tap on a further down does swap them.
  v()._handle_touch_cell(b);  // picks the other stack
  EXPECT_EQ(v().tactics_selected_cell, b);
  EXPECT_TRUE(v()._deployment_selection_explicit);
  v()._handle_touch_cell(b);  // twice: still selected
  EXPECT_EQ(v().tactics_selected_cell, b);
  QSignalSpy updated(&v(), &HexBattleView::battle_updated);
  v()._handle_touch_cell(a);  // another own stack: swap
  EXPECT_EQ(sim->stacks[0].pos, b);
  EXPECT_EQ(sim->stacks[1].pos, a);
  EXPECT_EQ(updated.count(), 1);
  EXPECT_FALSE(v()._deployment_selection_explicit);
  // An obstacle inside the zone does nothing.
  Cell free{-1, -1};
  // Takes the first cell of side 0's zone that is not occupied; the loop ends as soon as free
  // holds a valid cell.
  for (int i = 0; i < HexGrid::CELL_COUNT && !HexGrid::is_valid(free); ++i) {
    const Cell c = HexGrid::cell_at(i);
    if (sim->is_deployment_cell_for_side(c, 0) && !sim->get_occupied_map().has(c)) free = c;
  }
  ASSERT_TRUE(HexGrid::is_valid(free));
  BattleObstacle rock;
  rock.hp = 999;
  rock.turns_left = 999;
  sim->obstacles.set(free, rock);
  // An unchanged log length shows that the tap led to no logged action.
  const auto log = sim->action_log.size();
  v()._handle_touch_cell(free);
  EXPECT_EQ(sim->action_log.size(), log);
}

}  // namespace
}  // namespace qdr
