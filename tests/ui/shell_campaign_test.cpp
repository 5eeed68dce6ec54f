// Campaign launch, the resume order, level-ups, tutorial targets and the world game menu.

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "ui/battle/battle_hud.h"
#include "platform/faulty_file_ops.h"
#include "platform/saves/checkpoint_writer.h"
#include "platform/saves/save_service.h"
#include "shell_test_util.h"
#include "ui/kit/confirm_overlay.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/arena/arena_draft_view.h"
#include "ui/arena/arena_session.h"
#include "ui/arena/lobby_settings_view.h"
#include "ui/world/world_mode.h"
#include "ui/hero/level_up_modal.h"
#include "ui/menus/settings_modal.h"
#include "ui/menus/tutorial_overlay.h"
#include "ui/shell/home_account_button.h"
#include "ui/town/town_view.h"
#include "ui/world/world_map_view.h"
#include "ui/shell/home_screen.h"
#include "ui/shell/encounter_road.h"

namespace qdr::test {

namespace {

// Runs the whole MainApp through a campaign: launch, resuming a world with unanswered events, the
// map menu, town trips and the draft, then background saves. Most tests call launch(), write
// pending fields straight into the simulation behind world() and call the handler that must react.
// Assault dialogs and challenge battles raised by a resume open at the end of a frame, so frames()
// has to run before a test looks for them. The last tests hold the CheckpointWriter's queue to
// make the order of writes, and the waits on it, visible.
class ShellCampaign : public ShellFixture {
 protected:
  // Refers into the running app, so it may be used only while the app exists; after app.reset() it
  // would be a dangling access.
  WorldTurnSim& world() { return app->world_view->world_sim; }
  // Returns an empty string when there is no such dialog, when it is hidden or when it has no
  // title, so a comparison with a real title fails in each case.
  QString confirm_title() {
    auto* dlg = app->findChild<ConfirmOverlay*>("CyberConfirmOverlay");
    return dlg && !dlg->isHidden() && dlg->title_label() ? dlg->title_label()->text() : QString();
  }
  // Dialogs with that title on screen.
  int dialog_count(const QString& title) const {
    int n = 0;
    // A closed overlay can still be a child of the app until it is deleted, so it is left out of
    // the count.
    for (ConfirmOverlay* d : app->findChildren<ConfirmOverlay*>())
      if (!d->closed() && d->title_label() && d->title_label()->text() == title) ++n;
    return n;
  }
  void launch(const char* difficulty = "NORMAL") {
    ojson c = ojson::object();
    // Only the faction, difficulty and seed are given; game mode and map template are left for the
    // launch to fill in.
    c["faction"] = "OPEN_DIFFUSION";
    c["difficulty"] = difficulty;
    c["seed"] = 20261207;
    app->_on_campaign_setup_launch(c);
  }
};

}  // namespace

TEST_F(ShellCampaign, LaunchReadsItsDefaultsAndOpensTheWorld) {
  MainApp& a = make_app();
  launch();
  EXPECT_EQ(a.mode(), ShellMode::WORLD);
  EXPECT_EQ(world().world_seed, 20261207);
  EXPECT_EQ(world().game_mode, "BLACK_BOX");
  EXPECT_EQ(world().map_template, "STANDARD_RING");
  EXPECT_EQ(world().players.size(), 5u);
  EXPECT_EQ(read_str(*world().player(0), "faction_id"), "OPEN_DIFFUSION");
  EXPECT_EQ(read_str(*world().player(1), "faction_id"), "FRONTIER_SCALE");
}

TEST_F(ShellCampaign, AFailedLaunchKeepsTheMode) {
  MainApp& a = make_app();
  ojson c = ojson::object();
  c["faction"] = "NO_SUCH_FACTION";
  a._on_campaign_setup_launch(c);
  EXPECT_EQ(a.mode(), ShellMode::HOME);
  EXPECT_NE(a.findChild<QWidget*>("CampaignLaunchFailed"), nullptr);
}

TEST_F(ShellCampaign, AnEndedCampaignShowsOnlyItsEnd) {
  MainApp& a = make_app();
  launch();
  world().campaign_result = "DEFEAT";
  // An assault is left pending beside the result: the end must win, and the assault must stay in
  // the record instead of being used up.
  world().pending_ai_assault = ojson{{"pid", 1}, {"kind", "HERO"}};
  a._resume_loaded_world_state();
  frames(2);
  EXPECT_EQ(confirm_title(), t("UI_WORLD_RESULT_DEFEAT"));
  EXPECT_EQ(dialog_count(t("UI_AI_ASSAULT_TITLE")), 0);
  EXPECT_FALSE(world().pending_ai_assault.empty());
}

TEST_F(ShellCampaign, APendingAssaultComesFirstAtTheFramesEnd) {
  MainApp& a = make_app();
  launch();
  world().pending_ai_assault = ojson{{"pid", 1}, {"kind", "HERO"}};
  world().pending_ai_sanctum_challenge_pid = 2;
  a._resume_loaded_world_state();
  // Nothing is open yet, as the resume only schedules the dialog; the next frame brings it up.
  EXPECT_EQ(dialog_count(t("UI_AI_ASSAULT_TITLE")), 0);
  frames(1);
  EXPECT_EQ(dialog_count(t("UI_AI_ASSAULT_TITLE")), 1);
  // The challenge waits behind the assault: no battle yet, and it is still pending.
  EXPECT_EQ(a.mode(), ShellMode::WORLD);
  EXPECT_EQ(world().pending_ai_sanctum_challenge_pid, 2);
}

TEST_F(ShellCampaign, ASanctumChallengeIsTakenOnce) {
  MainApp& a = make_app();
  launch();
  world().pending_ai_sanctum_challenge_pid = 3;
  // The challenger needs an army to fight with, so player 3 gets ten units of one kind.
  world().players[3]["hero_army"] = ojson::array({ojson{{"unit_id", "FR_T2_BASE"}, {"count", 10}}});
  a._resume_loaded_world_state();
  // The id is cleared to -1 at once, before the battle opens at the frame's end, so a second
  // resume finds no challenge to start.
  EXPECT_EQ(world().pending_ai_sanctum_challenge_pid, -1);
  EXPECT_EQ(a.mode(), ShellMode::WORLD);
  frames(1);
  // The challenger's battle is on the board.
  ASSERT_EQ(a.mode(), ShellMode::BATTLE);
  ASSERT_TRUE(a.sim && !a.sim->heroes.empty());
  // If both players had the same faction, the next check could be met by the human player's own
  // hero.
  ASSERT_NE(world().player_view(3).faction_id(), world().player_view(0).faction_id());
  EXPECT_TRUE(std::any_of(a.sim->heroes.begin(), a.sim->heroes.end(), [&](const BattleHeroState& h) {
    return h.faction_id == world().player_view(3).faction_id();
  }));
  // Keeping a shared pointer holds the first battle alive, so a replacement could not reuse its
  // address and pass for the same one.
  const auto challenge = a.sim;
  a._resume_loaded_world_state();
  frames(1);
  EXPECT_EQ(a.sim, challenge);
}

TEST_F(ShellCampaign, AHeldDayRunsFirst) {
  MainApp& a = make_app();
  launch();
  const int64_t day = world().game_day;
  // Puts the world in the middle of a day that has not been settled. The resume has to finish it
  // within the call, as no frame runs before the checks.
  world().begin_day_turn();
  world().pending_day_settlement = true;
  a._resume_loaded_world_state();
  EXPECT_FALSE(world().pending_day_settlement);
  EXPECT_GT(world().game_day, day);
  // The settled day was saved.
  EXPECT_EQ(read_int(SaveService::get_world_save_summary("auto_0"), "game_day", 0), world().game_day);
}

TEST_F(ShellCampaign, TwoLevelUpsOpenTwoDialogs) {
  info.display = true;
  MainApp& a = make_app();
  launch();
  ojson& p = *world().player(0);
  p["pending_level_ups"] = 2;
  a._maybe_open_level_up();
  ASSERT_FALSE(a.level_up_modal->isHidden());
  ASSERT_FALSE(a.level_up_modal->offered().empty());
  // Each choice takes off one pending level: from 2 to 1 the dialog stays up for the next, from 1
  // to 0 it hides.
  a.level_up_modal->choose(0);
  EXPECT_EQ(read_int(*world().player(0), "pending_level_ups", 0), 1);
  EXPECT_FALSE(a.level_up_modal->isHidden());
  a.level_up_modal->choose(0);
  EXPECT_EQ(read_int(*world().player(0), "pending_level_ups", 0), 0);
  EXPECT_TRUE(a.level_up_modal->isHidden());
}

TEST_F(ShellCampaign, NoLevelUpDialogWithoutADisplay) {
  MainApp& a = make_app();
  launch();
  (*world().player(0))["pending_level_ups"] = 1;
  a._maybe_open_level_up();
  EXPECT_TRUE(a.level_up_modal->isHidden());
}

TEST_F(ShellCampaign, TutorialTargets) {
  MainApp& a = make_app();
  launch();
  EXPECT_EQ(a._tutorial_targets(2, "WORLD").size(), 2);
  // A battle on the computer's turn (or none) gives no target at step 0.
  EXPECT_TRUE(a._tutorial_targets(0, "BATTLE").isEmpty());
  // Here a battle object exists but holds no fight, so the lookup must cope with an empty battle
  // as well as with none.
  a.sim = std::make_shared<HexCombatSim>();
  EXPECT_TRUE(a._tutorial_targets(0, "BATTLE").isEmpty());
  EXPECT_TRUE(a._tutorial_targets(3, "BATTLE").isEmpty());
}

TEST_F(ShellCampaign, WorldMenuWhileTheDayIsHeldOffersOnlySettings) {
  MainApp& a = make_app();
  launch();
  world().pending_day_settlement = true;
  auto items = open_map_menu();
  ASSERT_EQ(items.size(), 5u);
  // Item ids are the MapCommand values, so the loop expects exactly one enabled entry among the
  // five.
  for (auto& [id, action] : items) EXPECT_EQ(action->isEnabled(), id == static_cast<int>(MapCommand::SETTINGS)) << id;
  // A choice that became impossible after opening does nothing.
  world().pending_day_settlement = false;
  items = open_map_menu();
  ASSERT_TRUE(items[static_cast<int>(MapCommand::HOME)]->isEnabled());
  // The item was enabled when the menu opened, so only a second check at the moment of the choice
  // can stop it.
  world().pending_day_settlement = true;
  press_menu_item(items[static_cast<int>(MapCommand::HOME)]);
  EXPECT_EQ(a.mode(), ShellMode::WORLD);
  choose_in_map_menu(MapCommand::SETTINGS);
  EXPECT_NE(a.settings_dialog, nullptr);
  EXPECT_EQ(a.settings_dialog->objectName(), "UnifiedSettingsModal");
}

TEST_F(ShellCampaign, WorldMenuLoadNeedsASave) {
  MainApp& a = make_app();
  launch();
  auto items = open_map_menu();
  // A launch alone writes no save, so Load stays off until save_checkpoint has made one.
  EXPECT_FALSE(items[static_cast<int>(MapCommand::LOAD)]->isEnabled());
  EXPECT_TRUE(items[static_cast<int>(MapCommand::SAVE)]->isEnabled());
  EXPECT_EQ(items[static_cast<int>(MapCommand::RESTART)]->text(), t("UI_MAP_REGENERATE"));
  ASSERT_TRUE(a.world_view->save_checkpoint());
  // The enabled states are worked out when the menu opens, so it has to be opened again to show
  // the new save.
  items = open_map_menu();
  EXPECT_TRUE(items[static_cast<int>(MapCommand::LOAD)]->isEnabled());
  close_map_menu();
}

TEST_F(ShellCampaign, ReturnHomeWithAFailingAutosaveKeepsTheMap) {
  MainApp& a = make_app();
  launch();
  FaultyFileOps faulty;
  // Declared after `faulty`, so the seam is undone before the object it points to is destroyed.
  ScopedSeam<FileOps> use_faulty(faulty);
  faulty.fail(FileOp::WRITE, "quendrel_world_save", -1);
  // Going home saves first. If the write fails the map must stay open, as leaving would drop the
  // unsaved campaign.
  choose_in_map_menu(MapCommand::HOME);
  EXPECT_EQ(a.mode(), ShellMode::WORLD);
  EXPECT_EQ(confirm_title(), t("UI_SAVE_FAIL"));
  faulty.clear_faults();
  ConfirmOverlay* notice = shown_dialog();
  ASSERT_NE(notice, nullptr);
  QCoreApplication::processEvents();
  ASSERT_TRUE(press(notice->confirm_button()));
  // Gives the confirmed notice time to go away before the menu is opened again.
  frames(30);
  choose_in_map_menu(MapCommand::HOME);
  EXPECT_EQ(a.mode(), ShellMode::HOME);
}

TEST_F(ShellCampaign, ALanguageChoiceReTextsEveryScreen) {
  MainApp& a = make_app();
  const auto rows = LocaleMgr::get_enabled_locales();
  // The row is looked up by its code, so the test does not depend on the order of the languages;
  // -1 remains if there is none, and the assertion stops the test.
  int ja = -1;
  for (size_t i = 0; i < rows.size(); ++i)
    if (std::string(rows[i].code) == "ja") ja = static_cast<int>(i);
  ASSERT_GE(ja, 0);
  // An index past the end of the list must be ignored and leave the language as it is.
  a._choose_language(99);
  EXPECT_EQ(locale->current_code(), "en");
  a._choose_language(ja);
  EXPECT_EQ(locale->current_code(), "ja");
  EXPECT_EQ(a.home->btn_home_language->text(), QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xE2\x96\xBE"));
  EXPECT_EQ(a.home->btn_home_settings->text(), t("UI_GAME_SETTINGS"));
  EXPECT_EQ(a.home->btn_home_arena->text(), t("MODE_ARENA"));
  EXPECT_EQ(a.home->btn_home_account->text(), t("UI_HOME_GUEST"));
  // Hidden screens are re-texted too.
  EXPECT_TRUE(a.world_view->isHidden());
  EXPECT_EQ(a.world_view->get_action_button("BtnEndDay")->text(), QString::fromUtf8("\xE2\x96\xB8 ") + t("UI_END_DAY"));
  EXPECT_EQ(a.map_menu->text(), QString::fromUtf8("\xE2\x89\xA1 ") + t("UI_GAME_MENU"));
  EXPECT_EQ(a.hud->btn_tactics_done->text(), t("UI_TACTICS_DONE"));
  EXPECT_EQ(a.draft_view->findChild<QPushButton*>("BtnDraftBack")->text(), QString::fromUtf8("\xE2\x80\xB9 ") + t("MODE_HOME"));
  EXPECT_EQ(a.lobby_view->findChild<QPushButton*>("BtnLobbyBack")->text(), QString::fromUtf8("\xE2\x80\xB9 ") + t("MODE_HOME"));
  locale->set_locale("en", false);
}

TEST_F(ShellCampaign, TownTripsSaveOnTheWayBack) {
  MainApp& a = make_app();
  launch();
  std::vector<int64_t> towns = world().get_ordered_town_ids(0);
  ASSERT_FALSE(towns.empty());
  // Emitting the signal takes the place of a click on a town; the signal takes an int, hence the
  // cast.
  emit a.world_view->open_town_requested("OPEN_DIFFUSION", static_cast<int>(towns.front()));
  EXPECT_EQ(a.mode(), ShellMode::TOWN);
  EXPECT_EQ(a.town_view->city_art_faction, "OPEN_DIFFUSION");
  // The town is filled from the campaign.
  EXPECT_EQ(a.town_view->selected_hub_id, towns.front());
  EXPECT_EQ(a.town_view->shown_faction(), "OPEN_DIFFUSION");
  emit a.town_view->back_requested();
  EXPECT_EQ(a.mode(), ShellMode::WORLD);
  // The launch itself leaves no save behind, so one found here was written by the trip to the town
  // and back.
  EXPECT_TRUE(SaveService::has_world_save());
}

TEST_F(ShellCampaign, DraftStandInConfirmsTwoFirstHeroes) {
  MainApp& a = make_app();
  ASSERT_TRUE(press(a.home->btn_home_arena));
  ASSERT_EQ(a.mode(), ShellMode::DRAFT);
  QStringList got;
  ojson hero_a, hero_d, extras;
  // Listens beside the app's own handler, so the confirmed records can be compared with what the
  // battle was started with.
  QObject::connect(a.draft_view, &ArenaDraftView::draft_confirmed, &a,
                   [&](const QString& fa, const ojson& ha, const QString& fd, const ojson& hd, const ojson& sk) {
                     got = {fa, fd};
                     hero_a = ha;
                     hero_d = hd;
                     extras = sk;
                   });
  ASSERT_TRUE(press(a.draft_view->findChild<QPushButton*>("BtnDraftStart")));
  // The default picks: the first frontier hero against the first sovereign hero, as built records.
  ASSERT_EQ(got.size(), 2);
  EXPECT_EQ(got[0], "FRONTIER_SCALE");
  EXPECT_EQ(got[1], "SOVEREIGN_INFRA");
  EXPECT_EQ(read_str(hero_a, "id"), read_str(a.loader.get_faction_heroes("FRONTIER_SCALE").front(), "id"));
  EXPECT_EQ(read_str(hero_d, "id"), read_str(a.loader.get_faction_heroes("SOVEREIGN_INFRA").front(), "id"));
  EXPECT_EQ(read_int(hero_a, "level", 0), 8);
  EXPECT_EQ(read_int(hero_d, "level", 0), 8);
  EXPECT_EQ(read_str(extras, "ai_tier"), "STANDARD");
  ASSERT_TRUE(extras.contains("drafted_army_a"));
  EXPECT_FALSE(extras["drafted_army_a"].empty());
  EXPECT_FALSE(extras["drafted_army_b"].empty());
  // The confirmation started the offline battle with the drafted armies.
  EXPECT_EQ(a.mode(), ShellMode::BATTLE);
  // The extras must reach the match unchanged, as the drafted armies and the AI tier travel in
  // them.
  EXPECT_EQ(a.arena->last_match_params["sk"], extras);
}

namespace {

// Holds the checkpoint writer on a job of its own until the returned promise is set.
std::shared_ptr<std::promise<void>> hold_writer() {
  auto release = std::make_shared<std::promise<void>>();
  // A shared future can be copied, so the job can carry it by value; a plain std::future could
  // only be moved.
  std::shared_future<void> go = release->get_future().share();
  // Jobs queued after this one wait behind it. The caller must keep the returned pointer, because
  // destroying the promise also makes the future ready and would free the writer early.
  CheckpointWriter::instance().enqueue([go] {
    go.wait();
    return true;
  });
  return release;
}

// A slot without a day reads as -1, so it cannot be mistaken for a saved one.
int64_t saved_day(const char* slot) { return read_int(SaveService::_read_world_slot(slot), "game_day", -1); }

}  // namespace

TEST_F(ShellCampaign, EndDayAutosaveFailureShowsWhenTheWriteEnds) {
  MainApp& a = make_app();
  show_app();
  launch();
  // A good save of the current day goes into auto_0 first, so that the end can show that the
  // failed write left it in place.
  ASSERT_TRUE(a.world_view->save_checkpoint());
  // A directory where the autosave's temporary file goes: the write fails.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(SaveService::slot_paths("auto_0").tmp)));
  const int64_t day = world().game_day;
  a.world_view->request_end_day(a.world_view, nullptr);
  // Ending the day may raise dialogs, so each frame confirms whatever is visible until the day
  // moves on. The limit of 120 frames keeps a stuck turn from hanging the test.
  for (int i = 0; i < 120 && world().game_day == day; ++i) {
    frames(1);
    for (ConfirmOverlay* d : a.findChildren<ConfirmOverlay*>())
      if (!d->closed() && d->isVisible() && d->confirm_button()) {
        ASSERT_TRUE(press(d->confirm_button()));
      }
  }
  ASSERT_EQ(world().game_day, day + 1);
  // The write runs in the background, so its failure reaches the status label only after the
  // writer has finished.
  wait_for_saves();
  EXPECT_EQ(a.world_view->status_label->text(), t("UI_SAVE_FAIL"));
  EXPECT_EQ(saved_day("auto_0"), day);
}

TEST_F(ShellCampaign, AWaitedCheckpointLandsAfterTheQueuedOnes) {
  MainApp& a = make_app();
  launch();
  auto release = hold_writer();
  world().game_day = 5;
  a.world_view->queue_checkpoint();
  a.world_view->save_prebattle_checkpoint(ojson::object());
  // The day changes while both jobs are still held. Finding 5 in their slots later proves that
  // each took its state when it was queued, not when it was written.
  world().game_day = 6;
  // Released before save_checkpoint, which waits for its own write; with the writer still held,
  // that wait would never end.
  release->set_value();
  // Written in order: the return-home save is the newest, the queued day moved down.
  EXPECT_TRUE(a.world_view->save_checkpoint());
  EXPECT_EQ(saved_day("auto_0"), 6);
  // The queued save first put day 5 into auto_0; the awaited one moved it to auto_1 and wrote day
  // 6 in its place. The battle slot is not part of that shift.
  EXPECT_EQ(saved_day("auto_1"), 5);
  EXPECT_EQ(saved_day("battle_0"), 5);
}

TEST_F(ShellCampaign, QuittingWaitsForTheQueuedCheckpoint) {
  make_app();
  launch();
  auto release = hold_writer();
  world().game_day = 9;
  app->world_view->queue_checkpoint();
  // The release has to come from another thread, because this one is blocked inside app.reset()
  // until the queued write is done.
  std::thread late([release] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    release->set_value();
  });
  app.reset();
  // No wait_for_saves: the root screen's destruction waited.
  EXPECT_EQ(saved_day("auto_0"), 9);
  // The thread must be joined before it goes out of scope, or its destructor ends the process; the
  // check above is an EXPECT, so a failure still gets here.
  late.join();
}

}  // namespace qdr::test
