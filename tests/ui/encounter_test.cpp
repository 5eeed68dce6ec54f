// The encounter road of the campaign: guards, rivals, assaults and sanctum challenges to battles, the
// quick-combat offer, the campaign settlement and the ways out of a battle.

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include "ui/battle/battle_hud.h"
#include "platform/fake_clock.h"
#include "platform/saves/save_service.h"
#include "shell_test_util.h"
#include "ui/kit/box_label.h"
#include "sim/battle/battle_ai.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/battle/battle_column_widgets.h"
#include "ui/world/world_map_view.h"
#include "ui/shell/encounter_road.h"
#include "ui_oracles.h"

namespace qdr::test {

namespace {

// Shared set-up for the campaign's battles. launch() starts a fixed five-player campaign, a test
// then edits the world directly (armies, money, pending assaults) and sends the request that the
// world view or the day's end would send. Afterwards it reads the shell mode, the save slots, the
// `road` fields and the recorded events. Player 0 is the human throughout.
class EncounterRoad : public ShellFixture {
 protected:
  void SetUp() override {
    // Switched on before the base set-up runs; results_shown() counts settlements from this
    // stream.
    record_event_stream = true;
    ShellFixture::SetUp();
    // A fake clock makes time-based values repeatable: the sanctum seed and the start time in the
    // battle record are compared with it exactly.
    use_clock = std::make_unique<ScopedSeam<Clock>>(clock);
  }
  void TearDown() override {
    // The base tear-down runs while the fake clock is still installed, so nothing it shuts down
    // meets a clock that has already been taken away.
    ShellFixture::TearDown();
    use_clock.reset();
  }
  // Reaches into the running app, so launch() has to come first.
  WorldTurnSim& world() { return app->world_view->world_sim; }
  // Calls the launch handler directly, without the set-up dialog. The fixed seed gives the same
  // map on each run, which the tests need when they take the first guard or the first town.
  MainApp& launch() {
    MainApp& a = make_app();
    ojson c = ojson::object();
    c["faction"] = "OPEN_DIFFUSION";
    c["difficulty"] = "STANDARD";
    c["seed"] = 20261207;
    c["players"] = 5;
    a._on_campaign_setup_launch(c);
    return a;
  }
  // Castles are left out because attacking one is a siege with its own rules. The answer depends
  // on the world as it is now: once a guard is beaten, the next call finds another. An empty
  // string means that no guard is left.
  std::string first_guard_key() {
    for (const auto& e : world().map_objects)
      if (WorldTurnSim::has_blocking_neutral_guard(e.obj) && e.obj.type != "CASTLE") return e.key;
    return {};
  }
  // A closed dialog can stay among the children for a while, so it counts as gone here. Only
  // direct children of the app are looked at.
  ConfirmOverlay* dialog() {
    auto* d = app->findChild<ConfirmOverlay*>(ConfirmOverlay::NODE_NAME, Qt::FindDirectChildrenOnly);
    return d && !d->closed() ? d : nullptr;
  }
  // Campaign battles settled: each settlement reports the battle's end once, then shows its result.
  int results_shown() const {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.first == "battle_finish"; }));
  }
  // The quick-combat prompt at the end of a watched copy is on screen.
  bool watch_done_prompt() {
    ConfirmOverlay* d = dialog();
    return d && d->title_label() && d->title_label()->text() == t("UI_QUICK_COMBAT_TITLE");
  }
  // Saves are written in the background, so the wait comes first; without it a missing file could
  // just mean a late one.
  bool slot_file(std::string_view slot) {
    wait_for_saves();
    return QFileInfo::exists(QString::fromStdString(SaveService::slot_paths(slot).path));
  }
  // Both sides played by the battle AI to the end.
  void play_out() {
    // The limit turns a battle that never ends into a failure instead of a hang. The tactics phase
    // is closed before the AI takes its turn.
    for (int i = 0; i < 3000 && app->sim && !app->sim->finished; ++i) {
      if (app->sim->tactics_phase) app->sim->finish_tactics_phase();
      BattleAI::take_turn(*app->sim);
    }
    ASSERT_TRUE(app->sim->finished);
  }
  void grab(const char* name) {
    app->show();
    frames(15);  // past the dialog's fade-in
    EXPECT_TRUE(ui_test::save_checked_png(app->grab().toImage(), ui_test::shots_dir() + "/" + name + ".png"));
  }
  // A strong or a hopeless army for the human.
  void set_army(const char* unit, int64_t count) {
    // Replaces the whole army of player 0 with one stack, so a test controls how the predicted
    // battle turns out.
    world().players[0]["hero_army"] = ojson::array({ojson{{"unit_id", unit}, {"count", count}}});
  }

  // Searches the whole tree by object name, unlike dialog(), which looks at the app's direct
  // children under another name.
  bool chest_open() {
    for (ConfirmOverlay* d : app->findChildren<ConfirmOverlay*>())
      if (d->objectName() == "ChestChoiceOverlay" && !d->closed()) return true;
    return false;
  }
  // Points into the world's own map, so the result must not be kept across changes to the map
  // objects. Null if no castle belongs to the hub.
  const MapObject* castle_of(int64_t hub) {
    for (const auto& e : world().map_objects)
      if (e.obj.type == "CASTLE" && e.obj.hub_id && *e.obj.hub_id == hub) return &e.obj;
    return nullptr;
  }
  // Puts the hero on the castle's cell, which makes it count as present when the town is defended.
  // The castle must have a position.
  void station_hero(int pid, const MapObject& castle) {
    world().players[static_cast<size_t>(pid)]["hero_pos"] = ojson::array({castle.pos.value().c, castle.pos.value().r});
  }
  // The battle ends with `side` winning, as the battle view reports it.
  void win_now(int side) {
    // The sim is marked as finished before the report, because the settlement also reads the sim
    // and the two must agree on the winner.
    app->sim->finished = true;
    app->sim->winner_side = side;
    app->_on_battle_finished(side);
  }

  // Declared before the seam that refers to it, so it is destroyed after it.
  FakeClock clock;
  std::unique_ptr<ScopedSeam<Clock>> use_clock;
};

}  // namespace

// Without info.display the encounter goes straight to the battle; the tests that set it get the
// quick-combat offer first. This one follows the whole road from request to battle, settlement and
// back to the world.
TEST_F(EncounterRoad, HeadlessGuardBattleToTheWorld) {
  MainApp& a = launch();
  const std::string key = first_guard_key();
  ASSERT_FALSE(key.empty());
  emit a.world_view->map_object_encounter_requested(QString::fromStdString(key));
  EXPECT_EQ(a.mode(), ShellMode::BATTLE);
  EXPECT_TRUE(slot_file(SaveService::PREBATTLE_SLOT_ID));
  const bool sanctum = world().map_objects.find(key)->type == "SANCTUM";
  EXPECT_EQ(a.hud->record.mode_tag, sanctum ? "WORLD_SANCTUM" : "WORLD_FIELD");
  // The autosave of the launch is removed, so finding the file again below proves that the
  // settlement wrote it.
  QFile::remove(QString::fromStdString(SaveService::slot_paths("auto_0").path));
  play_out();
  a._campaign_battle_end(a.sim->winner_side);
  EXPECT_EQ(results_shown(), 1);
  EXPECT_TRUE(a.road->last_campaign_title == t("UI_RES_VICTORY") || a.road->last_campaign_title == t("UI_RES_DEFEAT") ||
              a.road->last_campaign_title == t("UI_RES_DRAW"));
  EXPECT_TRUE(slot_file("auto_0"));
  // Two captions are allowed, since a rival's battle may be waiting and the button then leads
  // there instead of to the world.
  EXPECT_TRUE(a.road->last_campaign_primary.endsWith(t("UI_RETURN_WORLD")) ||
              a.road->last_campaign_primary.endsWith(t("UI_BATTLE_NEXT_DEFENSE")));
  // The AI plays both sides, so the outcome is not fixed. After a win the object may be gone or
  // may still stand, but it must no longer block.
  if (a.sim->winner_side == 0) {
    const MapObject* obj = world().map_objects.find(key);
    EXPECT_TRUE(!obj || !WorldTurnSim::has_blocking_neutral_guard(*obj));
  }
  // The battle view reporting the same end again settles nothing more.
  a._campaign_battle_end(a.sim->winner_side);
  EXPECT_EQ(results_shown(), 1);
  a._close_result_overlay();
  EXPECT_EQ(a.mode(), ShellMode::WORLD);
  EXPECT_TRUE(a.road->pending_map_obj_key.isEmpty());
}

// A winner side of 2 means a draw. The title says so, but the human's hero falls just as in a
// defeat.
TEST_F(EncounterRoad, ADrawIsSettledAsALoss) {
  MainApp& a = launch();
  emit a.world_view->map_object_encounter_requested(QString::fromStdString(first_guard_key()));
  ASSERT_EQ(a.mode(), ShellMode::BATTLE);
  a.sim->finished = true;
  a.sim->winner_side = 2;
  a._campaign_battle_end(2);
  EXPECT_EQ(a.road->last_campaign_title, t("UI_RES_DRAW"));
  EXPECT_FALSE(world().has_living_hero(0));
}

TEST_F(EncounterRoad, AGuardWithoutGuardsFightsTwelveCrawlers) {
  MainApp& a = launch();
  const std::string key = first_guard_key();
  MapObject* obj = world().map_objects.find(key);
  // All three sources of a guard force are emptied; with one left over, the battle would use it
  // instead of the fallback.
  obj->guard_army = Army{};
  obj->guard_count = 0;
  obj->guard_unit.reset();
  emit a.world_view->map_object_encounter_requested(QString::fromStdString(key));
  ASSERT_EQ(a.mode(), ShellMode::BATTLE);
  int64_t crawlers = 0;
  // Counts are summed because the twelve may be split over several stacks.
  for (const BattleStack& s : a.sim->stacks)
    if (s.side == 1) {
      EXPECT_EQ(s.unit_id, "NEU_T1_CRAWLER");
      crawlers += s.count;
    }
  EXPECT_EQ(crawlers, 12);
}

// Goes through the offer by its third button: watch the predicted battle, reach its end, then
// choose to fight by hand. Nothing may be settled on the way.
TEST_F(EncounterRoad, OfferAcceptWatchAndEsc) {
  info.display = true;
  MainApp& a = launch();
  const QString key = QString::fromStdString(first_guard_key());
  // Strong enough that the copy played in advance is won, which gives the offer its winning title.
  set_army("OP_T7_UPG", 30);
  emit a.world_view->map_object_encounter_requested(key);
  ConfirmOverlay* d = dialog();
  ASSERT_NE(d, nullptr);
  // While the offer is open nothing has started yet: no battle mode and no pre-battle save.
  EXPECT_NE(a.mode(), ShellMode::BATTLE);
  EXPECT_FALSE(slot_file(SaveService::PREBATTLE_SLOT_ID));
  EXPECT_TRUE(d->title_label()->text().contains(t("UI_QUICK_COMBAT_WIN")));
  grab("encounter_quick_combat_win");
  // Watching: the same battle on the battle view with auto play; its end asks again.
  ASSERT_TRUE(press(d->extra_button()));
  frames(1);
  EXPECT_EQ(a.mode(), ShellMode::BATTLE);
  EXPECT_TRUE(static_cast<bool>(a.road->_watch_manual_start));
  EXPECT_TRUE(a.battle_view->auto_play);
  EXPECT_TRUE(a.hud->record.used_auto);
  // Watching writes the pre-battle save; taken away here, it must not come back below. (The writer
  // is waited for without running queued events, which would change the picture below.)
  const QString prebattle = QString::fromStdString(SaveService::slot_paths(SaveService::PREBATTLE_SLOT_ID).path);
  CheckpointWriter::instance().wait_idle();
  ASSERT_TRUE(QFileInfo::exists(prebattle));
  ASSERT_TRUE(QFile::remove(prebattle));
  play_out();
  // The watched sim is finished, but the prompt appears only once its end is reported.
  EXPECT_FALSE(watch_done_prompt());
  a._campaign_battle_end(a.sim->winner_side);
  EXPECT_TRUE(watch_done_prompt());
  // The end of a watched battle asks the player and does not settle the campaign.
  EXPECT_EQ(results_shown(), 0);
  d = dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->title_label()->text(), t("UI_QUICK_COMBAT_TITLE"));
  grab("encounter_watch_done");
  // Fighting by hand from the prompt: a fresh battle, the pre-battle save not written again.
  const auto watched = a.sim;
  ASSERT_TRUE(press(d->cancel_button()));
  frames(1);
  // Identity is compared: the manual fight must run on a new sim, not on the watched one.
  EXPECT_NE(a.sim, watched);
  EXPECT_FALSE(a.sim->finished);
  EXPECT_FALSE(slot_file(SaveService::PREBATTLE_SLOT_ID));
}

// Accepting the offer settles the battle played in advance. The player never enters battle mode,
// but the pre-battle save and the battle record are written as for a fought battle.
TEST_F(EncounterRoad, AcceptingSettlesWithoutTheBattleMode) {
  info.display = true;
  MainApp& a = launch();
  set_army("OP_T7_UPG", 30);
  const std::string key = first_guard_key();
  emit a.world_view->map_object_encounter_requested(QString::fromStdString(key));
  ConfirmOverlay* d = dialog();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(press(d->confirm_button()));
  frames(1);
  EXPECT_NE(a.mode(), ShellMode::BATTLE);
  EXPECT_EQ(results_shown(), 1);
  EXPECT_TRUE(slot_file(SaveService::PREBATTLE_SLOT_ID));
  EXPECT_TRUE(a.hud->record.used_auto);
  // The object is looked up after the settlement, when a win may already have removed it, so the
  // type is read only if it is still there.
  EXPECT_EQ(a.hud->record.mode_tag, world().map_objects.find(key) && world().map_objects.find(key)->type == "SANCTUM"
                                    ? "WORLD_SANCTUM"
                                    : "WORLD_FIELD");
  EXPECT_TRUE(a.hud->record.ai_tier.empty());
  // Exact equality works because the fake clock does not move by itself.
  EXPECT_EQ(a.hud->record.started_unix, clock.unix_seconds());
}

// One weak unit makes the prediction a loss. The two ways out are then compared: fighting by hand
// leaves the hero alive for now, accepting the loss kills it at once.
TEST_F(EncounterRoad, APredictedDefeatAcceptedKillsTheHeroAndEscFightsByHand) {
  info.display = true;
  MainApp& a = launch();
  set_army("OP_T1_BASE", 1);
  const QString key = QString::fromStdString(first_guard_key());
  // The key press is sent to the native window, which exists only after the app has been shown.
  app->show();
  frames(1);
  emit a.world_view->map_object_encounter_requested(key);
  ConfirmOverlay* d = dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->title_label()->text().contains(t("UI_QUICK_COMBAT_LOSS")));
  grab("encounter_quick_combat_loss");
  // Esc fights manually and never accepts.
  QTest::keyClick(app->windowHandle(), Qt::Key_Escape);
  frames(1);
  EXPECT_EQ(a.mode(), ShellMode::BATTLE);
  EXPECT_EQ(results_shown(), 0);
  EXPECT_TRUE(world().has_living_hero(0));
  // The next offer accepted: the hero falls.
  a._show_mode("WORLD");
  emit a.world_view->map_object_encounter_requested(key);
  d = dialog();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(press(d->confirm_button()));
  frames(1);
  EXPECT_FALSE(world().has_living_hero(0));
}

// A rival attacks a town of the human, who therefore defends as side 1. The player may neither
// refuse the battle nor leave it.
TEST_F(EncounterRoad, TownAssaultHasNoCancelAndNoRetreat) {
  MainApp& a = launch();
  const auto towns = world().player_view(0).town_ids();
  ASSERT_FALSE(towns.empty());
  // Set by hand here, in the form in which the AI's turn would leave it for the shell to pick up.
  world().pending_ai_assault = ojson{{"pid", 1}, {"kind", "CASTLE"}, {"hub_id", towns.front()}};
  world().players[1]["hero_army"] = ojson::array({ojson{{"unit_id", "FR_T2_BASE"}, {"count", 10}}});
  a._on_ai_assault_requested();
  ConfirmOverlay* d = dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->cancel_button()->isVisibleTo(d));
  grab("encounter_assault_dialog");
  key(Qt::Key_Escape);  // a dismissal fights too
  frames(1);
  ASSERT_EQ(a.mode(), ShellMode::BATTLE);
  const auto first = a.sim;
  // A second start request during the battle must be ignored; the same sim shows that the fight
  // was not begun afresh.
  a._start_ai_assault_battle();
  EXPECT_EQ(a.sim, first);
  EXPECT_EQ(a.battle_view->player_side, 1);
  EXPECT_TRUE(a.sim->siege_mode);
  EXPECT_EQ(a.hud->record.mode_tag, "WORLD_SIEGE");
  // The request is answered with a status text, and no retreat dialog opens.
  a._confirm_campaign_retreat();
  EXPECT_EQ(a.hud->battle_status_text(), t("UI_AI_ASSAULT_NO_RETREAT"));
  EXPECT_EQ(dialog(), nullptr);
}

// The day's end is being held for an assault that cannot be fought. The start must drop the
// assault and let the day finish, or the game would stay stuck in the held day.
TEST_F(EncounterRoad, AnAttackerWithoutTroopsEndsTheHeldDay) {
  MainApp& a = launch();
  world().pending_day_settlement = true;
  // One past the last player index, so no rival is left to move once the assault is out of the
  // way.
  world()._pending_ai_next_pid = static_cast<int64_t>(world().players.size());
  world().pending_ai_assault = ojson{{"pid", 2}, {"kind", "HERO"}};
  world().players[2]["hero_army"] = ojson::array();
  a._start_ai_assault_battle();
  EXPECT_NE(a.mode(), ShellMode::BATTLE);
  EXPECT_TRUE(world().pending_ai_assault.empty());
  EXPECT_FALSE(world().pending_day_settlement);
  EXPECT_EQ(a.road->pending_enemy_hero_pid, -1);
}

// A sanctum challenge puts the human on the defending side, and its seed depends on the clock, so
// repeating it at the same moment gives the same battle.
TEST_F(EncounterRoad, SanctumChallengeAndSeeds) {
  MainApp& a = launch();
  world().players[2]["hero_army"] = ojson::array({ojson{{"unit_id", "FR_T2_BASE"}, {"count", 10}}});
  a._on_sanctum_defense_challenge(2);
  ASSERT_EQ(a.mode(), ShellMode::BATTLE);
  EXPECT_EQ(a.hud->record.mode_tag, "WORLD_SANCTUM");
  EXPECT_EQ(a.road->pending_sanctum_attacker_pid, 2);
  // The barrier stands on the player's half.
  int near = 0, far = 0;
  // Counts obstacles left and right of the middle column; the player's half is the one with the
  // lower columns.
  for (int c = 0; c < HexGrid::COLS; ++c)
    for (int r = 0; r < HexGrid::ROWS; ++r)
      if (a.sim->obstacles.has(Cell{c, r})) (c < HexGrid::COLS / 2 ? near : far) += 1;
  EXPECT_GT(near, far);
  const int64_t seed = a.sim->match_seed;
  // Back to the world first, so that the second challenge starts a battle of its own.
  a._show_mode("WORLD");
  a._on_sanctum_defense_challenge(2);
  EXPECT_EQ(a.sim->match_seed, seed);
  // The subtraction is unsigned and the mask keeps 31 bits, so the seed cannot be negative: a
  // clock at 100 gives 3, and a clock at 0 wraps round to 2147483551.
  EXPECT_EQ(seed, static_cast<int64_t>((static_cast<uint64_t>(clock.unix_seconds()) - 97u) & 2147483647u));
}

// Flight costs a smaller fee than surrender, and the price is checked again when the button is
// pressed. The test takes the player's money through enough, too little and enough again.
TEST_F(EncounterRoad, WithdrawalQuotesAndPays) {
  MainApp& a = launch();
  set_army("OP_T5_BASE", 8);
  emit a.world_view->map_object_encounter_requested(QString::fromStdString(first_guard_key()));
  ASSERT_EQ(a.mode(), ShellMode::BATTLE);
  // The quotes are made for the survivors; nobody has fought yet, so that is the full army set
  // above.
  const ojson surv = ojson::array({ojson{{"unit_id", "OP_T5_BASE"}, {"count", 8}}});
  const WithdrawalQuote flee = world().quote_campaign_withdrawal(0, surv, false);
  const WithdrawalQuote ransom = world().quote_campaign_withdrawal(0, surv, true);
  ASSERT_GT(ransom.fee, flee.fee);
  // CAP between the two fees: flight allowed, surrender not, and the shortfall named.
  world().players[0]["cap"] = flee.fee + 10;
  a._confirm_campaign_retreat();
  ConfirmOverlay* d = dialog();
  ASSERT_NE(d, nullptr);
  // The confirm button is the flight and the extra button is the surrender.
  EXPECT_TRUE(d->confirm_button()->isEnabled());
  EXPECT_FALSE(d->extra_button()->isEnabled());
  grab("encounter_retreat_dialog");
  // The price moved under the dialog: nothing is charged and the dialog comes back.
  world().players[0]["cap"] = 10;
  ASSERT_TRUE(press(d->confirm_button()));
  // The battle must go on as if the button had not been pressed: the sim is not finished and no
  // result is shown.
  EXPECT_FALSE(a.sim->finished);
  EXPECT_EQ(results_shown(), 0);
  frames(2);
  EXPECT_EQ(a.hud->battle_status_text(), a._withdrawal_funds_hint(world().quote_campaign_withdrawal(0, surv, false)));
  // With the money back: a flight pays its fee and lists the whole army as lost.
  world().players[0]["cap"] = flee.fee + 10;
  a._confirm_campaign_retreat();
  d = dialog();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(press(d->confirm_button()));
  frames(1);
  ASSERT_EQ(results_shown(), 1);
  EXPECT_TRUE(a.road->last_campaign_summary.contains("withdrawal_fee"));
  // The summary lists changes, so the fee paid appears as a negative CAP.
  EXPECT_LT(read_int(a.road->last_campaign_summary["resources"], "CAP", 0), 0);
  EXPECT_TRUE(a.road->last_campaign_body.contains(t("UI_WORLD_RETREAT_RETURN")));
  EXPECT_EQ(a.sim->retreated_side, 0);
}

// Normally a battle that is being watched ends in a prompt and settles nothing. A surrender is a
// real decision, so it must skip that prompt, charge the fee and show the result.
TEST_F(EncounterRoad, SurrenderDuringAWatchedPreviewIsSettledAsASurrender) {
  info.display = true;
  MainApp& a = launch();
  set_army("OP_T5_BASE", 8);
  world().players[0]["cap"] = 100000;
  emit a.world_view->map_object_encounter_requested(QString::fromStdString(first_guard_key()));
  ConfirmOverlay* d = dialog();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(press(d->extra_button()));
  frames(1);
  // Makes sure the watch really is on; otherwise the surrender would take the ordinary way and the
  // test would prove nothing.
  ASSERT_TRUE(static_cast<bool>(a.road->_watch_manual_start));
  const ojson surv = ojson::array({ojson{{"unit_id", "OP_T5_BASE"}, {"count", 8}}});
  const int64_t cap0 = world().player_view(0).cap();
  a._settle_campaign_withdrawal(a.sim, true, world().quote_campaign_withdrawal(0, surv, true));
  EXPECT_FALSE(watch_done_prompt());
  ASSERT_EQ(results_shown(), 1);
  EXPECT_TRUE(read_bool(a.road->last_campaign_summary, "surrendered", false));
  EXPECT_LT(world().player_view(0).cap(), cap0);
  // The survivors come home with the hero.
  EXPECT_FALSE(world().player_view(0).hero_army().empty());
}

TEST_F(EncounterRoad, AnEmptyNeutralCastleChangesHandsWithoutABattle) {
  MainApp& a = launch();
  std::string key;
  // The owner is checked on the map object and on the hub, as both record one. A missing owner
  // counts as -1, which is nobody.
  for (const auto& e : world().map_objects)
    if (e.obj.type == "CASTLE" && e.obj.owner_id.value_or(-1) < 0 && e.obj.hub_id &&
        world().hub_view(*e.obj.hub_id).owner_id() < 0) {
      key = e.key;
      break;
    }
  ASSERT_FALSE(key.empty());
  MapObject* obj = world().map_objects.find(key);
  const int64_t hub = *obj->hub_id;
  obj->guard_army = Army{};
  obj->guard_count = 0;
  obj->guard_unit.reset();
  // The guards on the map object and the hub's garrison are separate. Both must be empty, or there
  // would be someone to fight.
  ASSERT_TRUE(world().get_castle_defense_info(hub).garrison.empty());
  emit a.world_view->map_object_encounter_requested(QString::fromStdString(key));
  EXPECT_NE(a.mode(), ShellMode::BATTLE);
  // There is no battle, so no pre-battle save either, but the change of hands is autosaved.
  EXPECT_FALSE(slot_file(SaveService::PREBATTLE_SLOT_ID));
  EXPECT_TRUE(slot_file("auto_0"));
  // The encounter's pending fields must be reset here too, although no battle end comes along to
  // do it.
  EXPECT_TRUE(a.road->pending_map_obj_key.isEmpty());
  EXPECT_EQ(a.road->pending_world_hub_id, -1);
}

// Two rival battles are waiting at once: an assault on a town and a challenge by player 3. Winning
// the first and closing its result must lead straight into the second.
TEST_F(EncounterRoad, AWinWithAnotherRivalBattlePendingLeadsToIt) {
  MainApp& a = launch();
  const auto towns = world().player_view(0).town_ids();
  ASSERT_FALSE(towns.empty());
  world().pending_ai_assault = ojson{{"pid", 1}, {"kind", "CASTLE"}, {"hub_id", towns.front()}};
  world().players[1]["hero_army"] = ojson::array({ojson{{"unit_id", "FR_T2_BASE"}, {"count", 10}}});
  a._start_ai_assault_battle();
  ASSERT_EQ(a.mode(), ShellMode::BATTLE);
  world().players[3]["hero_army"] = ojson::array({ojson{{"unit_id", "FR_T2_BASE"}, {"count", 10}}});
  world().pending_ai_sanctum_challenge_pid = 3;
  a.sim->finished = true;
  // Side 1 is the human here, as the defender of the town, so this is a victory.
  a.sim->winner_side = 1;
  a._on_battle_finished(1);
  EXPECT_EQ(a.road->last_campaign_title, t("UI_RES_VICTORY"));
  EXPECT_TRUE(a.road->last_campaign_primary.endsWith(t("UI_BATTLE_NEXT_DEFENSE")));
  // The assault is held by the world and by the road. If either kept it, the same battle could
  // start again.
  EXPECT_TRUE(world().pending_ai_assault.empty());
  EXPECT_TRUE(a.road->pending_assault.empty());
  const auto won = a.sim;
  a._close_result_overlay();
  frames(1);
  // The challenger's battle is next on the board.
  ASSERT_EQ(a.mode(), ShellMode::BATTLE);
  ASSERT_NE(a.sim, won);
  ASSERT_FALSE(a.sim->heroes.empty());
  // The challenger is recognised by faction below, which only works if the human does not share
  // it.
  ASSERT_NE(world().player_view(3).faction_id(), world().player_view(0).faction_id());
  EXPECT_TRUE(std::any_of(a.sim->heroes.begin(), a.sim->heroes.end(), [&](const BattleHeroState& h) {
    return h.faction_id == world().player_view(3).faction_id();
  }));
  EXPECT_EQ(a.road->pending_sanctum_attacker_pid, 3);
}

// Nobody is there to defend: no garrison, and the hero is elsewhere. The town must fall without a
// battle.
TEST_F(EncounterRoad, AnEmptyTownWithTheHeroAwayIsLost) {
  MainApp& a = launch();
  const auto towns = world().player_view(0).town_ids();
  ASSERT_FALSE(towns.empty());
  const int64_t hub = towns.front();
  world().players[0]["hero_pos"] = ojson::array({0, 0});
  // A garrison would turn this into a real siege, so the test steps aside instead of failing.
  if (!world().get_castle_defense_info(hub).garrison.empty()) GTEST_SKIP() << "the starting town has a garrison";
  world().pending_ai_assault = ojson{{"pid", 1}, {"kind", "CASTLE"}, {"hub_id", hub}};
  world().players[1]["hero_army"] = ojson::array({ojson{{"unit_id", "FR_T2_BASE"}, {"count", 10}}});
  a._start_ai_assault_battle();
  EXPECT_NE(a.mode(), ShellMode::BATTLE);
  EXPECT_TRUE(world().pending_ai_assault.empty());
  EXPECT_NE(world().hub_view(hub).owner_id(), 0);
}

// Both flight and surrender bring the hero to a town, so without one neither button may be pressed
// and the dialog has to say why.
TEST_F(EncounterRoad, WithNoTownBothWaysOutAreClosed) {
  MainApp& a = launch();
  set_army("OP_T5_BASE", 8);
  emit a.world_view->map_object_encounter_requested(QString::fromStdString(first_guard_key()));
  ASSERT_EQ(a.mode(), ShellMode::BATTLE);
  // The towns are taken after the battle has begun, so the dialog has to look at the world as it
  // is when the player asks.
  for (int64_t hub : world().player_view(0).town_ids()) world().capture_hub(hub, 1);
  ASSERT_TRUE(world().player_view(0).town_ids().empty());
  a._confirm_campaign_retreat();
  ConfirmOverlay* d = dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->confirm_button()->isEnabled());
  EXPECT_FALSE(d->extra_button()->isEnabled());
  bool no_town = false;
  for (QLabel* l : d->findChildren<QLabel*>())
    if (l->text().contains(t("UI_WORLD_RETREAT_NO_TOWN"))) no_town = true;
  EXPECT_TRUE(no_town);
}

// Neutral guards have no treasury. The fee leaves the human's money, and no rival's money may
// change.
TEST_F(EncounterRoad, ASurrenderToGuardsPaysNobody) {
  MainApp& a = launch();
  set_army("OP_T5_BASE", 8);
  world().players[0]["cap"] = 100000;
  emit a.world_view->map_object_encounter_requested(QString::fromStdString(first_guard_key()));
  ASSERT_EQ(a.mode(), ShellMode::BATTLE);
  std::vector<int64_t> rivals;
  // Starts at player 1, so the entry for player p sits at index p - 1.
  for (size_t p = 1; p < world().players.size(); ++p) rivals.push_back(world().player_view(p).cap());
  const ojson surv = ojson::array({ojson{{"unit_id", "OP_T5_BASE"}, {"count", 8}}});
  const WithdrawalQuote q = world().quote_campaign_withdrawal(0, surv, true);
  ASSERT_TRUE(q.reason.empty());
  a._settle_campaign_withdrawal(a.sim, true, q);
  ASSERT_EQ(results_shown(), 1);
  EXPECT_EQ(world().player_view(0).cap(), 100000 - q.fee);
  for (size_t p = 1; p < world().players.size(); ++p) EXPECT_EQ(world().player_view(p).cap(), rivals[p - 1]);
}

// Winning a town's defence gives experience only if the hero takes part, so the hero is first
// placed in the town.
TEST_F(EncounterRoad, DefendingATownWithTheHeroListsTheXp) {
  MainApp& a = launch();
  const auto towns = world().player_view(0).town_ids();
  ASSERT_FALSE(towns.empty());
  const MapObject* castle = castle_of(towns.front());
  ASSERT_NE(castle, nullptr);
  station_hero(0, *castle);
  world().pending_ai_assault = ojson{{"pid", 1}, {"kind", "CASTLE"}, {"hub_id", towns.front()}};
  world().players[1]["hero_army"] = ojson::array({ojson{{"unit_id", "FR_T2_BASE"}, {"count", 10}}});
  a._start_ai_assault_battle();
  ASSERT_EQ(a.mode(), ShellMode::BATTLE);
  ASSERT_TRUE(a.road->_assault_defense_info && a.road->_assault_defense_info->hero_present);
  const int64_t xp0 = read_int(world().players[0], "hero_xp", 0);
  win_now(1);
  const int64_t xp = read_int(a.road->last_campaign_summary, "xp_gained", 0);
  EXPECT_GT(xp, 0);
  EXPECT_EQ(a.road->last_campaign_title, t("UI_RES_VICTORY"));
  // A rise in level may use up experience, so either a higher total or a higher level counts as a
  // gain.
  EXPECT_TRUE(read_int(world().players[0], "hero_xp", 0) > xp0 || read_int(world().players[0], "hero_level", 1) > 1);
}

TEST_F(EncounterRoad, TheChestOpensOnlyAfterClosingAndOnlyWhileItStands) {
  MainApp& a = launch();
  // Finds some other object that still stands to play the chest; its key is put into the pending
  // field by hand, so it need not be a real chest.
  auto other_object = [&](const std::string& not_this) {
    for (const auto& e : world().map_objects)
      if (e.key != not_this && !e.obj.is_cleared() && e.obj.type != "CASTLE") return e.key;
    return std::string();
  };
  // Gone before the result closes: no dialog.
  std::string guard = first_guard_key();
  emit a.world_view->map_object_encounter_requested(QString::fromStdString(guard));
  ASSERT_EQ(a.mode(), ShellMode::BATTLE);
  win_now(0);
  std::string chest = other_object(guard);
  ASSERT_FALSE(chest.empty());
  a.road->_pending_post_battle_chest_key = QString::fromStdString(chest);
  // Removed between the win and the closing of the result, so the pending key now points at
  // nothing.
  world().map_objects.erase(chest);
  a._close_result_overlay();
  frames(2);
  EXPECT_FALSE(chest_open());
  // Still there: opened at the end of the frame after the close, not before.
  guard = first_guard_key();
  ASSERT_FALSE(guard.empty());
  emit a.world_view->map_object_encounter_requested(QString::fromStdString(guard));
  ASSERT_EQ(a.mode(), ShellMode::BATTLE);
  win_now(0);
  chest = other_object(guard);
  a.road->_pending_post_battle_chest_key = QString::fromStdString(chest);
  // Frames pass while the result is still open: time alone must not open the chest dialog on top
  // of it.
  frames(2);
  EXPECT_FALSE(chest_open());
  a._close_result_overlay();
  EXPECT_EQ(a.mode(), ShellMode::WORLD);
  EXPECT_FALSE(chest_open());
  frames(2);
  EXPECT_TRUE(chest_open());
}

// The counterpart to the surrender to guards: here a rival's hero holds the castle, so the ransom
// goes to that rival and to nobody else.
TEST_F(EncounterRoad, ASurrenderInARivalsSiegePaysThatRival) {
  MainApp& a = launch();
  const int rival = 1;
  const auto towns = world().player_view(rival).town_ids();
  ASSERT_FALSE(towns.empty());
  const MapObject* castle = castle_of(towns.front());
  ASSERT_NE(castle, nullptr);
  std::string key;
  // castle_of() returns no key, so the entry is found by comparing addresses.
  for (const auto& e : world().map_objects)
    if (&e.obj == castle) key = e.key;
  station_hero(rival, *castle);
  world().players[rival]["hero_army"] = ojson::array({ojson{{"unit_id", "FR_T2_BASE"}, {"count", 10}}});
  set_army("OP_T5_BASE", 8);
  // Far more than the fee, so the surrender cannot fail for lack of money.
  world().players[0]["cap"] = 100000;
  emit a.world_view->map_object_encounter_requested(QString::fromStdString(key));
  ASSERT_EQ(a.mode(), ShellMode::BATTLE);
  std::vector<int64_t> caps;
  for (size_t p = 0; p < world().players.size(); ++p) caps.push_back(world().player_view(p).cap());
  const ojson surv = ojson::array({ojson{{"unit_id", "OP_T5_BASE"}, {"count", 8}}});
  const WithdrawalQuote q = world().quote_campaign_withdrawal(0, surv, true);
  ASSERT_TRUE(q.reason.empty());
  ASSERT_GT(q.ransom, 0);
  a._settle_campaign_withdrawal(a.sim, true, q);
  ASSERT_EQ(results_shown(), 1);
  EXPECT_EQ(world().player_view(0).cap(), caps[0] - q.fee);
  for (size_t p = 1; p < world().players.size(); ++p)
    EXPECT_EQ(world().player_view(p).cap(), caps[p] + (static_cast<int>(p) == rival ? q.ransom : 0)) << p;
}

// The notice must survive a redraw of the status line, or the player would hardly see it, but it
// must go once a turn has been played.
TEST_F(EncounterRoad, TheNoRetreatNoticeOutlivesAHudRefreshUntilTheBattleMoves) {
  MainApp& a = launch();
  const auto towns = world().player_view(0).town_ids();
  ASSERT_FALSE(towns.empty());
  world().pending_ai_assault = ojson{{"pid", 1}, {"kind", "CASTLE"}, {"hub_id", towns.front()}};
  world().players[1]["hero_army"] = ojson::array({ojson{{"unit_id", "FR_T2_BASE"}, {"count", 10}}});
  a._start_ai_assault_battle();
  ASSERT_EQ(a.mode(), ShellMode::BATTLE);
  // The battle is moved past the tactics phase first, so the turn played below is an ordinary one.
  if (a.sim->tactics_phase) a.sim->finish_tactics_phase();
  a._confirm_campaign_retreat();
  a._refresh_battle_hud();
  frames(2);
  ASSERT_NE(a.hud->hud_status_label(), nullptr);
  EXPECT_EQ(a.hud->hud_status_label()->text(), t("UI_AI_ASSAULT_NO_RETREAT"));
  BattleAI::take_turn(*a.sim);
  a._refresh_battle_hud();
  EXPECT_NE(a.hud->hud_status_label()->text(), t("UI_AI_ASSAULT_NO_RETREAT"));
  EXPECT_TRUE(a.hud->battle_status_text().isEmpty());
}

// Sends real mouse clicks to the window, so the way from screen position to board cell is tested
// together with the moves and the attack.
TEST_F(EncounterRoad, ClicksAtBoardCellsMoveTwiceAndAttack) {
  MainApp& a = launch();
  // Enough stacks of sturdy troops that the battle outlasts a few turns.
  world().players[0]["hero_army"] = ojson::array({ojson{{"unit_id", "OP_T5_BASE"}, {"count", 30}},
                                                  ojson{{"unit_id", "OP_T4_BASE"}, {"count", 30}},
                                                  ojson{{"unit_id", "OP_T3_BASE"}, {"count", 30}}});
  emit a.world_view->map_object_encounter_requested(QString::fromStdString(first_guard_key()));
  ASSERT_EQ(a.mode(), ShellMode::BATTLE);
  a.show();
  frames(3);
  if (a.sim->tactics_phase) a.sim->finish_tactics_phase();
  // There may be no active stack, so this is checked before its side is read.
  auto human_turn = [&] {
    const BattleStack* s = a.sim->get_active_stack();
    return s && s->side == a.battle_view->player_side;
  };
  // The rival side is played by its AI between the human's turns.
  auto to_human_turn = [&] {
    // Stops after 40 turns, so a battle that never comes back to the human fails the test instead
    // of hanging it. The reachable cells are worked out anew because the AI moved the sim without
    // the view.
    for (int i = 0; i < 40 && !human_turn() && !a.sim->finished; ++i) BattleAI::take_turn(*a.sim);
    a.battle_view->_refresh_reachable();
    frames(2);
    return human_turn() && !a.sim->finished;
  };
  // Turns the cell into a point of the battle view and then into a point of the window, since that
  // is where the click is sent.
  auto click = [&](Cell cell) {
    QTest::mouseClick(a.windowHandle(), Qt::LeftButton, {},
                      a.battle_view->mapTo(&a, a.battle_view->hex_to_screen(cell).toPoint()));
    frames(2);
  };
  auto enemy_count = [&] {
    int64_t n = 0;
    for (const BattleStack& s : a.sim->stacks)
      if (s.side != a.battle_view->player_side && s.alive) n += s.count;
    return n;
  };
  // Two moves, each toward the nearest enemy.
  for (int move = 0; move < 2; ++move) {
    ASSERT_TRUE(to_human_turn()) << a.sim->finished << " side " << (a.sim->get_active_stack() ? a.sim->get_active_stack()->side : -1) << " ps " << a.battle_view->player_side;
    const int idx = a.sim->active_stack_idx;
    const Cell from = a.sim->stacks[static_cast<size_t>(idx)].pos;
    Cell to{-1, -1};
    // Larger than any distance on the board, so the first cell looked at always replaces it.
    int best = 1 << 20;
    for (const auto& [cell, dist] : a.battle_view->reachable_cells) {
      // A distance of 0 is the stack's own cell, and going there would be no move.
      if (dist <= 0 || cell == from) continue;
      for (const BattleStack& e : a.sim->stacks)
        if (e.side != a.battle_view->player_side && e.alive && HexGrid::hex_distance(cell, e.pos) < best) {
          best = HexGrid::hex_distance(cell, e.pos);
          to = cell;
        }
    }
    ASSERT_NE(to.c, -1);
    // A move may take one click or a second to confirm it. The loop stops as soon as the stack has
    // left its cell, so no extra click lands on the next stack's turn.
    for (int c = 0; c < 2 && a.sim->stacks[static_cast<size_t>(idx)].pos == from; ++c) click(to);
    EXPECT_EQ(a.sim->stacks[static_cast<size_t>(idx)].pos, to) << "move " << move;
  }
  // Then a click on an enemy hits it.
  bool hit = false;
  for (int turn = 0; turn < 12 && !hit && to_human_turn(); ++turn) {
    const int64_t before = enemy_count();
    const int idx = a.sim->active_stack_idx;
    // Works on a copy, because a click can change the sim's stacks while the loop is still going
    // through them.
    for (const BattleStack& e : std::vector<BattleStack>(a.sim->stacks)) {
      if (e.side == a.battle_view->player_side || !e.alive) continue;
      for (int c = 0; c < 2 && a.sim->active_stack_idx == idx && enemy_count() == before; ++c) click(e.pos);
      if (enemy_count() < before || a.sim->active_stack_idx != idx) break;
    }
    // A hit is seen by fewer enemy units, so an attack that only wounds does not count and the
    // next turn tries again.
    hit = enemy_count() < before;
    if (!hit && a.sim->active_stack_idx == idx) BattleAI::take_turn(*a.sim);  // out of reach: the AI moves it closer
  }
  EXPECT_TRUE(hit);
}

// The offer needs a predicted result. If the copy does not finish, there is nothing to offer, and
// the battle must start by hand at once.
TEST_F(EncounterRoad, ACopyThatRunsPastTheTurnLimitStartsTheBattleWithoutAnOffer) {
  info.display = true;
  MainApp& a = launch();
  // A wall across the board between two melee armies: the copy cannot end within its turns.
  std::vector<Cell> wall;
  for (int r = 0; r < HexGrid::ROWS; ++r) wall.push_back(Cell{HexGrid::COLS / 2, r});
  ojson army = ojson::array();
  for (int i = 0; i < 7; ++i) army.push_back(ojson{{"unit_id", "NEU_T1_CRAWLER"}, {"count", 5}});
  // Runs the same copy directly to make sure that it really stays unfinished; if it ended, the
  // checks below would test the ordinary offer.
  ASSERT_FALSE(a._run_quick_combat_sim(7, ojson::object(), army, ojson::object(), army, wall, false, false)->finished);
  int manual = 0, saves = 0;
  // The two callbacks stand for the manual start and the pre-battle save; each has to be called
  // exactly once.
  a._offer_quick_combat_preview(7, ojson::object(), army, ojson::object(), army, wall, false, [&] { ++manual; }, false,
                                [&] { ++saves; });
  EXPECT_EQ(manual, 1);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(results_shown(), 0);
}

}  // namespace qdr::test
