// The home column: the call to action from the save summary, the layout rule, the set-up
// dialog's preset, the modal registry and the adventure-protocol check.

#include <utime.h>

#include <QLabel>
#include <QPushButton>

#include "ui/battle/battle_hud.h"
#include "platform/faulty_file_ops.h"
#include "platform/file_ops.h"
#include "platform/saves/save_service.h"
#include "shell_test_util.h"
#include "ui/kit/confirm_overlay.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/hero/level_up_modal.h"
#include "ui/hero/skill_book_modal.h"
#include "ui/menus/campaign_setup_modal.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_view.h"
#include "ui/shell/home_screen.h"

namespace qdr::test {

namespace {

// Tests that drive the app through presses, keys and frames and then read the home widgets back.
// They change saves, locale or window size first, then bring the home column in again, because it
// reads the saves on entry. The two helpers here serve that pattern: one reads the notice on show,
// the other makes the round trip.
class ShellHome : public ShellFixture {
 protected:
  QWidget* child(const char* name) { return app->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly); }
  // Gives an empty string when the overlay is absent, hidden or has no title label, so a missing
  // notice fails a text comparison instead of crashing on a null pointer.
  QString confirm_title() {
    auto* dlg = app->findChild<ConfirmOverlay*>("CyberConfirmOverlay");
    return dlg && !dlg->isHidden() && dlg->title_label() ? dlg->title_label()->text() : QString();
  }
  // To the arena and back by a press and Escape: the home column is entered again and reads the saves.
  void home_again() {
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's next
    // checks still run after a broken round trip.
    ASSERT_TRUE(press(app->home->btn_home_arena));
    ASSERT_EQ(app->mode(), ShellMode::DRAFT);
    key(Qt::Key_Escape);
    ASSERT_EQ(app->mode(), ShellMode::HOME);
  }
};

// Marks the caption of whichever button is the call to action. The trailing space belongs to it,
// so captions are joined on directly.
const QString ARROW = QString::fromUtf8("\xE2\x96\xB8 ");

}  // namespace

TEST_F(ShellHome, NoSaveOffersOnlyANewCampaignInGold) {
  MainApp& a = make_app();
  EXPECT_TRUE(a.home->btn_continue_campaign->isHidden());
  EXPECT_TRUE(a.home->btn_save_slots->isHidden());
  EXPECT_EQ(a.home->btn_new_campaign->text(), ARROW + t("UI_NEW_CAMPAIGN"));
  EXPECT_TRUE(a.home->btn_new_campaign->property("primary_cta").toBool());
  EXPECT_TRUE(a.home->_continue_slot_id.isEmpty());
}

TEST_F(ShellHome, ASaveMakesContinueTheCallToAction) {
  MainApp& a = make_app();
  // Written after the app was built, when the column had already found no save; without the round
  // trip that follows, Continue would still be hidden.
  ASSERT_TRUE(SaveService::save_autosave(a.world_view->world_sim));
  home_again();
  EXPECT_EQ(a.home->_continue_slot_id, "auto_0");
  EXPECT_FALSE(a.home->btn_continue_campaign->isHidden());
  EXPECT_FALSE(a.home->btn_save_slots->isHidden());
  EXPECT_TRUE(a.home->btn_continue_campaign->property("primary_cta").toBool());
  // The gold property and the arrow move together: New Campaign loses both as soon as Continue
  // takes them over.
  EXPECT_FALSE(a.home->btn_new_campaign->property("primary_cta").toBool());
  EXPECT_EQ(a.home->btn_new_campaign->text(), t("UI_NEW_CAMPAIGN"));
  const QString meta = ui::tr_fmt("UI_CONTINUE_META_FMT", {t("FAC_FRONTIER_SCALE"), 1});
  EXPECT_EQ(a.home->btn_continue_campaign->text(), QString("%1 (%2)").arg(ARROW + t("UI_CONTINUE_CAMPAIGN"), meta));
}

TEST_F(ShellHome, ASummaryWithoutFactionGivesTheBareCaption) {
  MainApp& a = make_app();
  // A save without a faction does not read back, so the index entry carries the empty faction:
  // the slot is checked in a later second than its file's, then the index serves the entry.
  ASSERT_TRUE(SaveService::_save_world_json(a.world_view->world_sim.to_save_json(), "manual_1"));
  const std::string file = SaveService::slot_paths("manual_1").path;
  // Both the access and the modification time go far into the past, so the check made by the next
  // listing falls in a later second than the file's own time.
  struct utimbuf old_times{1000000000, 1000000000};
  ASSERT_EQ(utime(file.c_str(), &old_times), 0);
  // Called for its effect on the index, not for its result. It has to run after the file's time is
  // changed and before the index is read, or there would be no settled entry to edit.
  SaveService::list_save_slots();
  ojson index = SaveService::_read_save_index();
  index["slots"]["manual_1"]["faction_id"] = "";
  ASSERT_TRUE(SaveService::_write_save_index(index));
  home_again();
  EXPECT_EQ(a.home->_continue_slot_id, "manual_1");
  // With an empty faction the whole bracketed part goes, not just the name inside it.
  EXPECT_EQ(a.home->btn_continue_campaign->text(), ARROW + t("UI_CONTINUE_CAMPAIGN"));
}

TEST_F(ShellHome, OnAPhoneALongCaptionWraps) {
  // Locale and platform are set before the app is built, so the home column is created as a German
  // phone would have it.
  locale->set_locale("de", false);
  info.os = "Android";
  MainApp& a = make_app();
  ASSERT_TRUE(SaveService::save_autosave(a.world_view->world_sim));
  show_app();
  frames(90);  // the phone's start-up cover fades out
  home_again();
  const QString caption = ARROW + t("UI_CONTINUE_CAMPAIGN");
  const QString meta = ui::tr_fmt("UI_CONTINUE_META_FMT", {t("FAC_FRONTIER_SCALE"), 1});
  const QString one_line = QString("%1 (%2)").arg(caption, meta);
  // Guards the premise: the caption on one line must be wider than 468 pixels in the button's own
  // font. If a shorter translation made it fit, the wrap checked next would prove nothing.
  ASSERT_GT(QFontMetrics(a.home->btn_continue_campaign->font()).horizontalAdvance(one_line), 468);
  // The wrapped form puts a line break where the one-line form has a space and brackets.
  EXPECT_EQ(a.home->btn_continue_campaign->text(), caption + "\n" + meta);
}

TEST_F(ShellHome, AFailingContinueStaysHomeWithTheUnreadableNotice) {
  MainApp& a = make_app();
  ASSERT_TRUE(SaveService::save_autosave(a.world_view->world_sim));
  home_again();
  {
    // The slot cannot be read at the moment of the press.
    FaultyFileOps faulty;
    // The faulty file layer is in place only until the end of this block. The round trip ran
    // before it, so the button was offered from a readable save and only the press meets the
    // failure.
    ScopedSeam<FileOps> use_faulty(faulty);
    faulty.fail(FileOp::READ, "quendrel_world_save", -1);
    ASSERT_TRUE(press(a.home->btn_continue_campaign));
  }
  EXPECT_EQ(a.mode(), ShellMode::HOME);
  EXPECT_EQ(confirm_title(), t("UI_LOAD_UNREADABLE"));
  auto* notice = a.findChild<ConfirmOverlay*>("CyberConfirmOverlay");
  ASSERT_NE(notice, nullptr);
  // The notice has to be confirmed and given frames to go before the arena button can be pressed
  // again.
  ASSERT_TRUE(press(notice->confirm_button()));
  frames(30);
  home_again();
  // A failed read does not withdraw the offer: the save is still there and Continue shows again.
  EXPECT_FALSE(a.home->btn_continue_campaign->isHidden());
}

TEST_F(ShellHome, AGoodContinueOpensTheWorld) {
  MainApp& a = make_app();
  // Copied before the load, so the last check compares the loaded world with an earlier value and
  // not with itself.
  const int64_t seed = a.world_view->world_sim.world_seed;
  ASSERT_TRUE(SaveService::save_autosave(a.world_view->world_sim));
  home_again();
  ASSERT_TRUE(press(a.home->btn_continue_campaign));
  EXPECT_EQ(a.mode(), ShellMode::WORLD);
  EXPECT_EQ(a.world_view->world_sim.world_seed, seed);
}

TEST_F(ShellHome, AHardLaunchPresetsTheNextDialog) {
  MainApp& a = make_app();
  ASSERT_TRUE(press(a.home->btn_new_campaign));
  auto* dlg = a.findChild<CampaignSetupModal*>("CampaignSetupModal");
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->choices().difficulty, "NORMAL");
  EXPECT_EQ(dlg->choices().loader, &a.loader);
  EXPECT_TRUE(a._has_any_modal_open());
  auto* hard = dlg->findChild<QPushButton*>("Diff_HARD");
  ASSERT_NE(hard, nullptr);
  // The dialog laid out and faded in.
  QCoreApplication::processEvents();
  frames(20);
  ASSERT_TRUE(press(hard));
  ASSERT_TRUE(press(dlg->findChild<QPushButton*>("BtnLaunchCampaign")));
  EXPECT_EQ(a.mode(), ShellMode::WORLD);
  // The launch stores the chosen difficulty in the app, which outlives the dialog; the second
  // dialog is then expected to start from it.
  EXPECT_EQ(a.selected_home_diff, "HARD");
  EXPECT_EQ(a.world_view->world_sim.difficulty, "HARD");
  choose_in_map_menu(MapCommand::HOME);
  ASSERT_EQ(a.mode(), ShellMode::HOME);
  frames(2);
  ASSERT_TRUE(press(a.home->btn_new_campaign));
  // Looked up afresh, since the earlier pointer belongs to the dialog that was launched.
  dlg = a.findChild<CampaignSetupModal*>("CampaignSetupModal");
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(dlg->choices().difficulty, "HARD");
  // The preset must reach the launch configuration too, not just the choices shown.
  EXPECT_EQ(read_str(dlg->launch_config(), "difficulty"), "HARD");
}

TEST_F(ShellHome, LayoutRuleByWindowSize) {
  struct Row {
    int w, h;
    int col;
    bool compact;
  };
  // The first two rows differ by one pixel of height, 499 against 500, and pin the edge of the
  // compact layout. The widths 1000, 1300 and 2000 give columns of 410, 481 and 540.
  const Row rows[] = {{1000, 499, 410, true}, {1000, 500, 410, false}, {1300, 720, 481, false}, {2000, 1080, 540, false}};
  MainApp& a = make_app();
  show_app();
  for (const Row& r : rows) {
    // Packs the size into one number to name the failing row: 1300 by 720 reads 13000720.
    SCOPED_TRACE(r.w * 10000 + r.h);
    // The window's own resize lays the column out.
    a.resize(r.w, r.h);
    QCoreApplication::processEvents();
    EXPECT_EQ(a.home->home_left_col->minimumWidth(), r.col);
    EXPECT_DOUBLE_EQ(a.home->home_spacer_ratio[0], r.compact ? 0.08 : 0.22);
    EXPECT_DOUBLE_EQ(a.home->home_spacer_ratio[2], r.compact ? 0.18 : 0.42);
    // Compact windows have a fixed logo height. Otherwise it is 31 percent of the window height,
    // cut to a whole number and held between 168 and 240: 500 gives 155, raised to 168; 720 gives
    // 223; 1080 gives 334, lowered to 240.
    if (r.compact) {
      EXPECT_EQ(a.home->home_logo->minimumHeight(), 128);
    }
    else EXPECT_EQ(a.home->home_logo->minimumHeight(), std::clamp(static_cast<int>(r.h * 0.31), 168, 240));
  }
  locale->set_locale("zh_CN", false);
  a.resize(1000, 499);
  // Called directly, as the locale changed without the column being rebuilt. The same compact size
  // that gave 128 now gives 104.
  a._sync_home_logo_layout();
  EXPECT_EQ(a.home->home_logo->minimumHeight(), 104);
}

TEST_F(ShellHome, ModalRegistry) {
  MainApp& a = make_app();
  EXPECT_FALSE(a._has_any_modal_open());
  for (const char* name : {"CyberConfirmOverlay", "UnifiedSettingsModal", "CyberSaveSlotsOverlay",
                           "PlayerFeedbackOverlay", "CampaignSetupModal", "ChestChoiceOverlay"}) {
    SCOPED_TRACE(name);
    // A plain widget is enough: it counts by its object name, by being a direct child of the app
    // and by being shown.
    auto* w = new QWidget(&a);
    w->setObjectName(name);
    w->show();
    // The chest overlay is the counterexample, a visible direct child whose name does not count as
    // a modal.
    EXPECT_EQ(a._has_any_modal_open(), QString(name) != "ChestChoiceOverlay");
    w->hide();
    EXPECT_FALSE(a._has_any_modal_open());
    delete w;
  }
  // A dialog deeper in the tree is not a root dialog.
  auto* deep = new QWidget(a.home->home_view);
  deep->setObjectName("CyberConfirmOverlay");
  deep->show();
  EXPECT_FALSE(a._has_any_modal_open());
  // These modals already exist in the app, so showing them is enough. The casts give the braced
  // list one element type, without which it could not be deduced.
  for (QWidget* w : {static_cast<QWidget*>(a.skill_modal), static_cast<QWidget*>(a.level_up_modal), a.hud->result().modal()}) {
    w->show();
    EXPECT_TRUE(a._has_any_modal_open());
    w->hide();
  }
}

TEST_F(ShellHome, DoorJumpWithoutPointsNamesWhatItNeeds) {
  MainApp& a = make_app();
  WorldTurnSim& w = a.world_view->world_sim;
  // Half a point short of the 2 that the door needs.
  w.player(0)->operator[]("hero_mp") = 1.5;
  const QString text = a._strategic_cast_block_text("P_DIF_DIM_DOOR");
  EXPECT_EQ(text, ui::tr_fmt("UI_PORTAL_NO_MP_FMT", {2, WorldTurnSim::format_mp(w.hero_mp(0))}));
  // Both sides of the comparison above come from the same template, so this checks that the number
  // really appears in the text.
  EXPECT_TRUE(text.contains("2"));
  EXPECT_EQ(a._strategic_cast_block_text("P_SOMETHING_ELSE"), t("UI_SKILL_UNAVAILABLE"));
  // The world book lists the block text as the reason.
  a._open_world_skill_book();
  EXPECT_FALSE(a.skill_modal->isHidden());
}

}  // namespace qdr::test
