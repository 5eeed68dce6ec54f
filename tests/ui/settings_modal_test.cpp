// The settings dialog: pages and tabs, replacing, the status line, height fitting, Esc and the
// general page's controls through their services.

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_mgr.h"
#include "platform/fake_platform_info.h"
#include "platform/locale_mgr.h"
#include "platform/saves/save_service.h"
#include "platform/thermal_guard.h"
#include "platform/user_paths.h"
#include "screens_harness.h"
#include "shell_test_util.h"
#include "ui/kit/virtual_keyboard.h"
#include "ui/menus/feedback_modal.h"
#include "ui/menus/settings_modal.h"
#include "ui_test_env.h"

namespace qdr {
namespace {

// Fixture for the whole settings dialog, built on the shell fixture with its locale, save
// directory and platform info. Tests open the dialog on the harness root, work its controls, and
// check the effect on the audio and guard nodes rather than on the widgets alone. The two counters
// record how often the dialog called back about a language change and a tutorial replay.
class SettingsFeedbackModal : public test::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    // The null backend lets the audio settings work without a sound device.
    audio.emplace(std::make_unique<NullAudioBackend>());
    h = std::make_unique<ScreensHarness>(1280, 720);
    h->show();
  }
  void TearDown() override {
    // The window and its dialogs go first, and their deferred deletions run while the audio and
    // guard nodes they use still exist.
    h.reset();
    ScreensHarness::process_events();
    audio.reset();
    guard.reset();
    FeedbackModal::clear_draft();
    ShellFixture::TearDown();
  }
  // Calling this while a dialog is open replaces it, so an earlier raw pointer must not be used
  // afterwards; tests that look at the old dialog hold a QPointer. The two frames let the layout
  // settle before positions are read or pressed.
  SettingsModal* open(const QString& page = "GENERAL") {
    SettingsModal* dlg = SettingsModal::open_modal(
        h->root(), page, [this] { ++locale_changes; }, {}, [this] { ++replays; });
    h->frames(2);
    return dlg;
  }
  // Counts exact names in the harness's sound record, which grows until clear_sounds() is called.
  int count_sounds(const QString& kind) const {
    return int(std::count(h->sounds().begin(), h->sounds().end(), kind));
  }

  // Unlike audio, this node is not deferred: it exists as soon as the fixture does.
  ui_test::ScopedNode<ThermalGuard> guard;
  ui_test::ScopedNode<AudioMgr> audio{ui_test::ScopedNode<AudioMgr>::Deferred{}};
  std::unique_ptr<ScreensHarness> h;
  int locale_changes = 0;
  int replays = 0;
};

TEST_F(SettingsFeedbackModal, PagesTabsAndReplacing) {
  // Without a host widget there is nothing to open on, and the result is null.
  EXPECT_EQ(SettingsModal::open_modal(nullptr, "GENERAL"), nullptr);
  struct Case {
    const char* asked;
    const char* page;
    const char* active_tab;
  };
  // Asking for FEEDBACK or an unknown name ends on HOME. DIAGNOSTICS is a page without a tab of
  // its own, so the SUPPORT tab stays lit for it.
  const Case cases[] = {{"GENERAL", "GENERAL", "GENERAL"}, {"FEEDBACK", "HOME", "HOME"}, {"nonsense", "HOME", "HOME"},
                        {"SUPPORT", "SUPPORT", "SUPPORT"}, {"DIAGNOSTICS", "DIAGNOSTICS", "SUPPORT"}};
  // Null in the first turn, where the check on the older dialog passes by itself; from the second
  // turn on it tests the replacement.
  QPointer<SettingsModal> last;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    QPointer<SettingsModal> dlg = open(c.asked);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->objectName(), "UnifiedSettingsModal");
    EXPECT_EQ(dlg->active_page(), c.page);
    for (const auto& [key, label] : SettingsModal::TAB_LABELS()) {
      // Compares each tab with the expected one, so a second lit tab fails as well.
      EXPECT_EQ(dlg->tab_active(key), key == c.active_tab) << key.toStdString();
      EXPECT_EQ(dlg->tab(key)->text(), locale->t(label));
    }
    EXPECT_TRUE(dlg->page(c.page)->isVisible());
    EXPECT_FALSE(dlg->feedback()->isVisible());
    // A new opening replaced the one before, which is gone once the frame has run.
    ScreensHarness::process_events();
    EXPECT_FALSE(last) << "the older dialog is still alive";
    last = dlg;
  }
  // The feedback tab shows the pane instead of the page scroll.
  h->click(last->tab("FEEDBACK"));
  h->frames(1);
  EXPECT_EQ(last->active_page(), "FEEDBACK");
  EXPECT_TRUE(last->feedback()->isVisible());
  EXPECT_FALSE(last->page_scroll()->isVisible());
  // findChildren does not count the dialog itself, so 0 means no further dialog sits inside it.
  EXPECT_EQ(last->findChildren<QWidget*>("UnifiedSettingsModal").size(), 0);
}

TEST_F(SettingsFeedbackModal, StatusLinesLastFourSecondsEach) {
  // A message stays for 4 s, which is 240 frames at 60 a second. The second message comes 181
  // frames after the first, so each must have its own time.
  SettingsModal* dlg = open();
  dlg->_set_status("first", "error");
  h->frames(1);
  EXPECT_TRUE(dlg->status_panel()->isVisible());
  h->frames(180);  // 3 s
  dlg->_set_status("second", "info");
  // The first message is now 271 frames old, past its 240. Its timer must not hide the second one,
  // which is 90 frames old.
  h->frames(90);  // the first message's timer ran out meanwhile
  EXPECT_TRUE(dlg->status_panel()->isVisible());
  EXPECT_EQ(dlg->status_label()->text(), "second");
  // 90 + 145 = 235 frames, just short of the limit; the next 10 make 245 and the panel goes.
  h->frames(145);
  EXPECT_TRUE(dlg->status_panel()->isVisible());
  h->frames(10);
  EXPECT_FALSE(dlg->status_panel()->isVisible());
  dlg->_set_status("x");
  // An empty text hides the panel at once instead of starting another wait.
  dlg->_set_status("");
  EXPECT_FALSE(dlg->status_panel()->isVisible());
}

TEST_F(SettingsFeedbackModal, AStatusLineMovesNothingUnderThePointer) {
  SettingsModal* dlg = open();
  QPushButton* shake = dlg->switch_button("UI_SET_SHAKE");
  ASSERT_NE(shake, nullptr);
  // Taken in root coordinates, so a shift of any parent in between shows up too.
  const QRect at_rest(shake->mapTo(h->root(), QPoint(0, 0)), shake->size());
  const QPoint pointer = at_rest.center();
  // The other switches are noted as well: if the rows moved, the press could flip one of these
  // instead.
  const bool low_power = guard->low_power_mode();
  const bool haptics = audio->haptics_enabled;
  const bool shaking = guard->screen_shake_enabled();
  // A press while a message shows, and one after it went: both land on the switch under the pointer.
  dlg->_set_status("Copied", "ok");
  h->frames(2);
  ASSERT_TRUE(dlg->status_panel()->isVisible());
  EXPECT_EQ(QRect(shake->mapTo(h->root(), QPoint(0, 0)), shake->size()), at_rest);
  // The point was fixed before the message appeared and is not worked out again, just as a resting
  // pointer would not follow a moving row.
  h->click(pointer);
  EXPECT_NE(guard->screen_shake_enabled(), shaking);
  // 250 frames are more than the 240 a message lasts.
  h->frames(250);
  ASSERT_FALSE(dlg->status_panel()->isVisible());
  EXPECT_EQ(QRect(shake->mapTo(h->root(), QPoint(0, 0)), shake->size()), at_rest);
  h->click(pointer);
  // The second press undoes the first, so the value is back where it started.
  EXPECT_EQ(guard->screen_shake_enabled(), shaking);
  EXPECT_EQ(guard->low_power_mode(), low_power);
  EXPECT_EQ(audio->haptics_enabled, haptics);
}

TEST_F(SettingsFeedbackModal, CardFitsTheView) {
  h->resize(900, 400);
  SettingsModal* dlg = open();
  h->frames(2);
  // In a small view the card follows the window: 400 - 24 = 376 high and 900 - 28 = 872 wide.
  EXPECT_EQ(dlg->card()->height(), 376);
  EXPECT_EQ(dlg->card()->width(), 900 - 28);
  h->resize(1920, 1080);
  h->frames(2);
  // In a large view it stops at 560 by 980. The extra output names the heights that could have
  // pushed it further.
  EXPECT_EQ(dlg->card()->height(), 560) << dlg->header_row()->height() << " " << dlg->header_row()->minimumSizeHint().height()
                                        << " " << dlg->stripe()->height() << " " << dlg->card()->minimumSizeHint().height();
  EXPECT_EQ(dlg->card()->width(), 980);
}

TEST_F(SettingsFeedbackModal, TheKeyboardOnTheFeedbackPageHidesTheHeader) {
  FakeVirtualKeyboard kb;
  ScopedSeam<VirtualKeyboard> use_kb(kb);
  // Opened on GENERAL and switched by the tab, because asking open_modal for FEEDBACK leads to
  // HOME.
  SettingsModal* dlg = open("GENERAL");
  h->click(dlg->tab("FEEDBACK"));
  h->frames(2);
  auto* input = dlg->feedback()->findChild<QPlainTextEdit*>("FeedbackInput");
  // Focus comes before the height, in the order in which a real keyboard would rise.
  input->setFocus();
  kb.height = 300;
  h->frames(3);
  EXPECT_DOUBLE_EQ(dlg->feedback_keyboard_inset(), 300.0);
  EXPECT_FALSE(dlg->header_row()->isVisible());
  EXPECT_FALSE(dlg->stripe()->isVisible());
  // The card ends 12 pixels above the keyboard.
  EXPECT_EQ(dlg->card()->geometry().bottom() + 1, 720 - 300 - 12);
  // Leaving the page hides the keyboard and brings the header back.
  h->click(dlg->tab("GENERAL"));
  // Leaves time for the hide, the new inset and the layout that follows it.
  h->frames(3);
  EXPECT_EQ(kb.hides, 1);
  EXPECT_FALSE(input->hasFocus());
  EXPECT_TRUE(dlg->header_row()->isVisible());
}

TEST_F(SettingsFeedbackModal, EscOrder) {
  // A QPointer, since the test has to see the dialog being deleted. DIAGNOSTICS sits below
  // SUPPORT, so the first Esc goes up one level and only the second closes.
  QPointer<SettingsModal> dlg = open("DIAGNOSTICS");
  h->key(Qt::Key_Escape);
  EXPECT_EQ(dlg->active_page(), "SUPPORT");
  h->key(Qt::Key_Escape);
  h->frames(1);
  // The dialog is deleted through the event loop, so the pointer turns null only after this.
  ScreensHarness::process_events();
  EXPECT_FALSE(dlg);

  // On the feedback page the pane steps back first; at its top it closes the dialog.
  dlg = open("GENERAL");
  h->click(dlg->tab("FEEDBACK"));
  h->frames(1);
  auto* hist = dlg->feedback()->findChild<QPushButton*>("FeedbackHistoryButton");
  h->click(hist);
  h->frames(2);
  EXPECT_TRUE(dlg->feedback()->findChild<QWidget*>("FeedbackHistory")->isVisible());
  h->key(Qt::Key_Escape);
  h->frames(1);
  // The Esc was taken by the pane; had the dialog handled it as well, it would be gone here.
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(dlg->feedback()->findChild<QWidget*>("FeedbackCompose")->isVisible());
  h->key(Qt::Key_Escape);
  h->frames(1);
  ScreensHarness::process_events();
  EXPECT_FALSE(dlg);

  // A press on the dim area closes it too.
  dlg = open("GENERAL");
  // The card is at most 980 by 560 in this 1280x720 window, so a point near the corner lies
  // outside it.
  h->click(QPoint(3, 3));
  ScreensHarness::process_events();
  EXPECT_FALSE(dlg);
}

TEST_F(SettingsFeedbackModal, GeneralControlsGoThroughTheirServices) {
  // Both values are set before the dialog opens and differ from what the presses produce, so the
  // first texts prove that the controls read the services.
  audio->set_volume(0.75);
  guard->set_battle_speed(2.0);
  SettingsModal* dlg = open();
  EXPECT_EQ(dlg->slider_value("UI_SET_MASTER_VOL")->text(), "75%");
  // One slider step is 5%: position 4 gives 0.2, and the 0.75 from before is position 15.
  dlg->slider("UI_SET_MASTER_VOL")->setValue(4);
  EXPECT_DOUBLE_EQ(audio->master_volume, 0.2);
  EXPECT_EQ(dlg->slider_value("UI_SET_MASTER_VOL")->text(), "20%");

  EXPECT_EQ(dlg->battle_speed_button()->text(), locale->t("UI_SET_BATTLE_SPEED") + ": 2x");
  // From 2x the button goes round to 1x.
  h->click(dlg->battle_speed_button());
  EXPECT_DOUBLE_EQ(guard->battle_speed(), 1.0);
  EXPECT_EQ(dlg->battle_speed_button()->text(), locale->t("UI_SET_BATTLE_SPEED") + ": 1x");

  // Effects off is silent, effects on clicks.
  QPushButton* sfx = dlg->switch_button("UI_SET_SFX");
  ASSERT_TRUE(sfx->isChecked());
  h->clear_sounds();
  // The setting changes before the click sound is asked for: switching off therefore mutes its own
  // click, and switching on is heard.
  h->click(sfx);
  EXPECT_FALSE(audio->sfx_enabled);
  EXPECT_EQ(count_sounds("ui_click"), 0);
  h->click(sfx);
  EXPECT_TRUE(audio->sfx_enabled);
  EXPECT_EQ(count_sounds("ui_click"), 1);
  h->click(dlg->switch_button("UI_SET_SHAKE"));
  EXPECT_FALSE(guard->screen_shake_enabled());
  h->click(dlg->switch_button("UI_SET_LOW_POWER"));
  EXPECT_TRUE(guard->low_power_mode());
}

TEST_F(SettingsFeedbackModal, LanguagePickSelectsItsRowAndReTexts) {
  SettingsModal* dlg = open();
  // Menu entries follow the order of these rows, so one index serves for the row, the action and
  // the selected row.
  const std::vector<LocaleRow> rows = LocaleMgr::get_enabled_locales();
  ASSERT_EQ(rows.size(), 9u);
  ASSERT_GE(dlg->selected_language_row(), 0);
  EXPECT_STREQ(rows[size_t(dlg->selected_language_row())].code, "en");
  EXPECT_EQ(dlg->language_menu()->actions().size(), 9);
  EXPECT_TRUE(dlg->language_menu()->actions()[dlg->selected_language_row()]->isChecked());
  int ja = -1;
  for (size_t i = 0; i < rows.size(); ++i)
    if (std::string(rows[i].code) == "ja") ja = int(i);
  dlg->language_menu()->actions()[ja]->trigger();
  EXPECT_EQ(locale->current_code(), "ja");
  // The choice is also written to disk, into the fixture's temporary directory.
  EXPECT_TRUE(QFile::exists(dir.filePath("quendrel_locale.json")));
  EXPECT_EQ(dlg->selected_language_row(), ja);
  EXPECT_TRUE(dlg->language_menu()->actions()[ja]->isChecked());
  EXPECT_EQ(dlg->language_button()->text(), QString::fromUtf8(rows[size_t(ja)].label));
  EXPECT_EQ(locale_changes, 1);
  // t() already answers in the new language here, so a title that kept its old text would not
  // match.
  EXPECT_EQ(dlg->title_label()->text(), locale->t("UI_GAME_SETTINGS"));
  EXPECT_EQ(dlg->tutorial_button()->text(), QString::fromUtf8("\xE2\x97\x88 ") + locale->t("UI_SET_TUTORIAL"));
  dlg->_on_language_picked(42);  // outside the list: ignored
  EXPECT_EQ(locale->current_code(), "ja");
  EXPECT_EQ(locale_changes, 1);
}

TEST_F(SettingsFeedbackModal, TutorialReplayResetsTheFlagsAndSaysSo) {
  ojson meta = SaveService::load_meta();
  // Both flags are stored as true first, so that reading false later proves they were reset.
  meta["tutorialWorldDone"] = true;
  meta["tutorialBattleDone"] = true;
  SaveService::save_meta(meta);
  QPointer<SettingsModal> dlg = open();
  // The last card of the page, scrolled into view as a player would.
  dlg->page_scroll()->ensureWidgetVisible(dlg->tutorial_button());
  // The new scroll position has to be in place before the click works out where the button is.
  h->frames(1);
  h->click(dlg->tutorial_button());
  EXPECT_EQ(replays, 1);
  // The fallback is true, so a missing key fails here: the reset has to leave a stored false.
  EXPECT_FALSE(read_bool(SaveService::load_meta(), "tutorialWorldDone", true));
  EXPECT_FALSE(read_bool(SaveService::load_meta(), "tutorialBattleDone", true));
  ASSERT_TRUE(dlg);
  EXPECT_EQ(dlg->status_label()->text(), locale->t("UI_SET_TUTORIAL_RESET_OK"));
  EXPECT_TRUE(dlg->status_panel()->isVisible());
}

TEST_F(SettingsFeedbackModal, Pictures) {
  struct Shot {
    const char* name;
    QSize size;
    const char* page;
  };
  const Shot shots[] = {{"settings_general_1280", {1280, 720}, "GENERAL"},
                        {"settings_general_1920", {1920, 1080}, "GENERAL"},
                        {"settings_feedback_1280", {1280, 720}, "FEEDBACK"}};
  for (const Shot& s : shots) {
    h->resize(s.size.width(), s.size.height());
    // Each opening replaces the dialog of the shot before, so the pointer is fetched anew in each
    // turn.
    SettingsModal* dlg = open("GENERAL");
    if (QString(s.page) == "FEEDBACK") h->click(dlg->tab("FEEDBACK"));
    // More frames than the other tests use, to let the dialog settle before the picture is taken.
    h->frames(12);
    EXPECT_FALSE(h->save_png(s.name).isEmpty()) << s.name;
  }
  // A phone in landscape: the larger size set.
  info.os = "Android";
  h->resize(1560, 720);
  SettingsModal* dlg = open("GENERAL");
  h->frames(12);
  // Above the 560 at which the desktop card stops, although this view is only 720 high.
  EXPECT_EQ(dlg->card()->height(), 650);
  EXPECT_FALSE(h->save_png("settings_general_phone").isEmpty());
}

}  // namespace
}  // namespace qdr
