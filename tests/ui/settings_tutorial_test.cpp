// The tutorial overlay: done flags, the blocker, card places, brackets and the compact text.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "platform/fake_platform_info.h"
#include "platform/locale_mgr.h"
#include "platform/saves/save_service.h"
#include "platform/user_paths.h"
#include "ui/kit/frame_driver.h"
#include "ui/menus/settings_modal.h"
#include "ui/menus/tutorial_overlay.h"
#include "player_input.h"
#include "screens_harness.h"
#include "shell_test_util.h"
#include "ui/shell/home_screen.h"
#include "ui/battle/battle_hud.h"
#include "ui_oracles.h"
#include "ui_test_env.h"

namespace qdr {
namespace {

// Drives TutorialOverlay first alone in a bare widget and then inside a whole MainApp, checking
// what is shown, where the card sits and which done flags reach the saved meta record. The first
// fixture's show() hands maybe_show a target source and a blocker, then runs frames, so the
// overlay has been stepped before a test reads it. State lives in two places: the overlay's own
// step, which a dismissal loses, and the tutorialWorldDone and tutorialBattleDone flags behind
// SaveService, which outlast it. The shell tests go through _show_mode and the settings dialog, so
// they cover the wiring between the screens as well.
class SettingsFeedbackTutorial : public test::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    // Without a display the overlay shows nothing, so the fixture turns it on;
    // WithoutDisplayNothingShows turns it off again.
    info.display = true;
    make_root(1280, 720);
  }
  void TearDown() override {
    // The overlay is a child of root and is deleted with it, so the raw pointer must not be used
    // after this. The widgets go before the base fixture is taken down.
    root.reset();
    ShellFixture::TearDown();
  }
  void make_root(int w, int h) {
    root = std::make_unique<QWidget>();
    root->resize(w, h);
    overlay = new TutorialOverlay(root.get());
    overlay->setGeometry(root->rect());
    root->show();
  }
  // Targets are written in root coordinates and handed over in global ones, as the callback has to
  // return screen rectangles. The callback ignores its step argument, so the steps of one show()
  // share the same targets. The blocker reads `blocked` when it is called, so a test can flip it
  // after show().
  void show(const QString& mode, QList<QRect> targets = {}) {
    overlay->maybe_show(mode, [this, targets](int) {
      QList<QRect> out;
      for (const QRect& r : targets) out.push_back(QRect(root->mapToGlobal(r.topLeft()), r.size()));
      return out;
    }, [this] { return blocked; });
    frames();
  }
  static bool flag(const char* name) { return read_bool(SaveService::load_meta(), name, false); }

  std::unique_ptr<QWidget> root;
  TutorialOverlay* overlay = nullptr;
  bool blocked = false;
};

TEST_F(SettingsFeedbackTutorial, DoneFlagsSkipAndDismiss) {
  // The whole record is loaded, changed and saved back, so its other keys stay as they were.
  ojson meta = SaveService::load_meta();
  meta["tutorialWorldDone"] = true;
  SaveService::save_meta(meta);
  show("WORLD");
  EXPECT_FALSE(overlay->showing());
  EXPECT_FALSE(overlay->card()->isVisible());

  // The battle tutorial still shows; its steps read the battle texts.
  show("BATTLE");
  ASSERT_TRUE(overlay->showing());
  EXPECT_TRUE(overlay->card()->isVisible());
  EXPECT_EQ(overlay->icon_label()->text(), QString::fromUtf8("\xE2\xAC\xA1"));
  EXPECT_EQ(overlay->title_label()->text(), locale->t("UI_TUT_B1_TITLE"));
  EXPECT_EQ(overlay->body_label()->text(), locale->t("UI_TUT_B1_BODY"));
  EXPECT_EQ(overlay->skip_button()->text(), locale->t("UI_TUT_SKIP"));
  EXPECT_EQ(overlay->next_button()->text(), locale->t("UI_TUT_NEXT"));
  // With no focus policy, neither a click nor Tab moves the keyboard focus to Skip.
  EXPECT_EQ(overlay->skip_button()->focusPolicy(), Qt::NoFocus);

  // Leaving the mode halfway keeps the flag unset and restarts at the first step.
  QTest::mouseClick(overlay->next_button(), Qt::LeftButton);
  EXPECT_EQ(overlay->step(), 1);
  overlay->dismiss();
  EXPECT_FALSE(overlay->showing());
  EXPECT_FALSE(flag("tutorialBattleDone"));
  show("BATTLE");
  EXPECT_EQ(overlay->step(), 0);

  // Skip on the first step ends it for good.
  QTest::mouseClick(overlay->skip_button(), Qt::LeftButton);
  EXPECT_FALSE(overlay->showing());
  EXPECT_TRUE(flag("tutorialBattleDone"));
  show("BATTLE");
  EXPECT_FALSE(overlay->showing());

  // Reset clears both; the last Next reads "Got it" and finishes.
  TutorialOverlay::reset_tutorials();
  // This flag was set by hand at the top of the test; a reset that missed it would keep the world
  // tutorial hidden below.
  EXPECT_FALSE(flag("tutorialWorldDone"));
  show("WORLD");
  ASSERT_TRUE(overlay->showing());
  // Two clicks go from step 0 to step 2, the last one, where Next changes its text; the third
  // click ends the tutorial and sets the flag.
  QTest::mouseClick(overlay->next_button(), Qt::LeftButton);
  QTest::mouseClick(overlay->next_button(), Qt::LeftButton);
  EXPECT_EQ(overlay->icon_label()->text(), QString::fromUtf8("\xE2\x9D\x96"));
  EXPECT_EQ(overlay->next_button()->text(), locale->t("UI_TUT_GOT_IT"));
  QTest::mouseClick(overlay->next_button(), Qt::LeftButton);
  EXPECT_FALSE(overlay->showing());
  EXPECT_TRUE(flag("tutorialWorldDone"));
}

TEST_F(SettingsFeedbackTutorial, WithoutDisplayNothingShows) {
  // The overlay has already been built here, so the display has to be asked for at show time, not
  // only at construction.
  info.display = false;
  show("WORLD");
  show("BATTLE");
  EXPECT_FALSE(overlay->showing());
  EXPECT_FALSE(overlay->isVisible());
  EXPECT_FALSE(overlay->card()->isVisible());
}

TEST_F(SettingsFeedbackTutorial, BlockerHidesCardAndBracketsAndKeepsTheStep) {
  show("WORLD", {QRect(600, 500, 80, 60)});
  // Moves on to step 1 first, so that the check after the block can tell a kept step from a
  // restart at 0.
  QTest::mouseClick(overlay->next_button(), Qt::LeftButton);
  frames();
  EXPECT_EQ(overlay->bracketed_targets().size(), 1);
  blocked = true;
  frames(3);
  EXPECT_FALSE(overlay->card()->isVisible());
  EXPECT_TRUE(overlay->bracketed_targets().isEmpty());
  // The collected targets are emptied too, not just their drawing, so no old rectangle is left
  // while the card is hidden.
  EXPECT_TRUE(overlay->targets().isEmpty());
  blocked = false;
  frames();
  EXPECT_TRUE(overlay->card()->isVisible());
  EXPECT_EQ(overlay->step(), 1);
  EXPECT_EQ(overlay->bracketed_targets().size(), 1);
  // The pulse runs at 3.4 rad/s while shown.
  const double before = overlay->pulse();
  // A fixed step of 0.1 s instead of real time makes the result exact: 3.4 x 0.1 = 0.34.
  driver->step(0.1);
  EXPECT_NEAR(overlay->pulse() - before, 0.34, 1e-9);
}

TEST_F(SettingsFeedbackTutorial, CardPlaces) {
  struct Case {
    const char* name;
    QSize window;
    QString mode;
    QList<QRect> targets;
    bool top;
    int expect_edge;  // top y for the top place, gap under the card for the bottom place
  };
  // The wide layout prefers the top: with no targets the card is at y 90, but a target at y 100 to
  // 159 sends it to the bottom with a gap of 74. The low compact battle layout prefers the bottom:
  // with no targets the gap is 6, and a target at y 500 to 529 in a 540 high window sends the card
  // to the top.
  const QList<Case> cases = {
      {"no targets, wide", {1280, 720}, "WORLD", {}, true, 90},
      {"no targets, narrow world", {900, 720}, "WORLD", {}, true, 116},
      {"target under the top place", {1280, 720}, "BATTLE", {QRect(400, 100, 300, 60)}, false, 74},
      {"narrow world, target on top", {900, 720}, "WORLD", {QRect(300, 120, 200, 60)}, false, 155},
      {"compact low: no targets at the bottom", {900, 540}, "BATTLE", {}, false, 6},
      {"compact low: target in the band", {900, 540}, "BATTLE", {QRect(10, 500, 60, 30)}, true, 90},
      {"compact tall: no targets on top", {900, 720}, "BATTLE", {}, true, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ends the previous case without setting its done flag; a finished tutorial would not show
    // again in the next case.
    overlay->dismiss();
    root->resize(c.window);
    // No layout manages the overlay here, so it has to be given the new size by hand after each
    // resize of root.
    overlay->setGeometry(root->rect());
    show(c.mode, c.targets);
    ASSERT_TRUE(overlay->showing());
    const QRect card = overlay->card()->geometry();
    // Twice the left edge plus the width equals the root's width when the card is centred. The
    // tolerance of 1 covers an odd remainder: a card 401 wide in 1280 sits at x 439, and 878 + 401
    // = 1279.
    EXPECT_NEAR(card.x() * 2 + card.width(), root->width(), 1) << card.x();
    if (c.top)
      EXPECT_EQ(card.y(), c.expect_edge);
    else
      EXPECT_EQ(root->height() - card.y() - card.height(), c.expect_edge);
  }
}

TEST_F(SettingsFeedbackTutorial, BracketsOnlyForTargetsInsideAndClearOfTheCard) {
  // The second target runs from x 1250 to 1330, past the 1280 wide root, so it must get no
  // bracket; the other two keep their order.
  show("WORLD", {QRect(600, 100, 80, 40), QRect(1250, 300, 80, 40), QRect(100, 400, 80, 40)});
  ASSERT_TRUE(overlay->showing());
  // The first lies under the card's top place, so the card goes to the bottom; then it is clear.
  const QRect card = overlay->card()->geometry();
  QList<QRect> drawn = overlay->bracketed_targets();
  ASSERT_EQ(drawn.size(), 2);
  EXPECT_EQ(drawn[0], QRect(600, 100, 80, 40));
  EXPECT_EQ(drawn[1], QRect(100, 400, 80, 40));
  EXPECT_FALSE(card.intersects(drawn[0]));

  // A target under the card wherever it goes gets none.
  overlay->dismiss();
  show("WORLD", {QRect(0, 0, 1280, 720)});
  EXPECT_TRUE(overlay->bracketed_targets().isEmpty());
}

TEST_F(SettingsFeedbackTutorial, PointerInputPassesBesideTheCard) {
  auto* below = new QPushButton("game", root.get());
  below->setGeometry(100, 560, 200, 60);
  below->show();
  // The button was added after the overlay and would lie above it. Raising the overlay puts it
  // between pointer and button, so the click below has to pass through it.
  overlay->raise();
  int clicks = 0;
  QObject::connect(below, &QPushButton::clicked, [&] { ++clicks; });
  ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
  show("WORLD");
  ASSERT_TRUE(overlay->card()->isVisible());
  // Clicks go to the native window, so Qt's own hit test picks the receiver; a click sent straight
  // to `below` would prove nothing about the overlay.
  QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, QPoint(200, 590));
  EXPECT_EQ(clicks, 1);
  QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {},
                    overlay->next_button()->mapTo(root.get(), overlay->next_button()->rect().center()));
  EXPECT_EQ(overlay->step(), 1);
}

TEST_F(SettingsFeedbackTutorial, CompactBattleTextInTwoLines) {
  root->resize(900, 540);
  overlay->setGeometry(root->rect());
  show("BATTLE");
  ASSERT_TRUE(overlay->compact());
  EXPECT_FALSE(overlay->title_label()->isVisible());
  const QString text = overlay->body_label()->text();
  // In the compact layout the title moves into the body label, ahead of a separator, and its own
  // label is hidden.
  EXPECT_TRUE(text.startsWith(locale->t("UI_TUT_B1_TITLE") + QString::fromUtf8(" \xC2\xB7 "))) << text.toStdString();
  const QFontMetrics fm(overlay->body_label()->font());
  // The wrapped height at the label's real width may be two lines plus 2 px of slack: a line
  // spacing of 18 allows 38.
  EXPECT_LE(overlay->body_label()->heightForWidth(overlay->body_label()->width()), 2 * fm.lineSpacing() + 2);
  // The wide layout shows the parts apart again.
  root->resize(1280, 720);
  overlay->setGeometry(root->rect());
  // There is no new show() here: the frames alone must pick up the new size and split the text
  // again.
  frames();
  EXPECT_FALSE(overlay->compact());
  EXPECT_EQ(overlay->body_label()->text(), locale->t("UI_TUT_B1_BODY"));
  EXPECT_TRUE(overlay->title_label()->isVisible());
}

}  // namespace
}  // namespace qdr

namespace qdr::test {
namespace {

class SettingsFeedbackTutorialShell : public ShellFixture {
 protected:
  // The player wheels the page until `w` is in view (after the queued shows, as in the event loop).
  ::testing::AssertionResult wheel_to(QWidget* w) {
    QCoreApplication::processEvents();
    return ui_test::wheel_into_view(w, [this] { frames(1); });
  }
};

TEST_F(SettingsFeedbackTutorialShell, BattleCardInTwoLanguagesSkipsInOneClickAndLetsTheBoardBeClicked) {
  info.display = true;
  MainApp& a = make_app(1280, 720);
  a.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&a));
  a._show_mode("BATTLE");
  frames(2);
  TutorialOverlay* t = a.tutorial_overlay;
  ASSERT_TRUE(t->showing());
  EXPECT_EQ(t->icon_label()->text(), QString::fromUtf8("\xE2\xAC\xA1"));
  EXPECT_EQ(t->title_label()->text(), locale->t("UI_TUT_B1_TITLE"));
  EXPECT_EQ(t->body_label()->text(), locale->t("UI_TUT_B1_BODY"));
  EXPECT_TRUE(ui_test::save_checked_png(a.grab().toImage(), ScreensHarness::shots_dir() + "/tutorial_battle_1280.png"));

  // The game beside the card takes the pointer; the card takes its own.
  const QRect card = t->card()->geometry();
  // Asks Qt which widget a pointer would hit 120 px below the card. Neither the overlay nor the
  // card may answer, but the battle container or something inside it must.
  const QPoint beside(card.center().x(), card.bottom() + 120);
  QWidget* under = QApplication::widgetAt(a.mapToGlobal(beside));
  ASSERT_TRUE(under);
  EXPECT_FALSE(under == t || t->isAncestorOf(under) || t->card()->isAncestorOf(under) || under == t->card());
  EXPECT_TRUE(a.hud->battle_container->isAncestorOf(under) || under == a.hud->battle_container) << under->objectName().toStdString();

  // Japanese texts after a restart of the tutorial.
  locale->set_locale("ja", false);
  // Nothing has been skipped or finished yet, so the done flag is still unset and entering the
  // mode again starts over.
  a._show_mode("BATTLE");
  frames(2);
  ASSERT_TRUE(t->showing());
  EXPECT_EQ(t->title_label()->text(), locale->t("UI_TUT_B1_TITLE"));
  // The line above compares t() with itself and would also pass if both sides were the bare key;
  // this rules that out.
  EXPECT_NE(t->title_label()->text(), "UI_TUT_B1_TITLE");
  EXPECT_TRUE(ui_test::save_checked_png(a.grab().toImage(), ScreensHarness::shots_dir() + "/tutorial_battle_ja_1280.png"));

  // One Skip click through the window ends it.
  QTest::mouseClick(a.windowHandle(), Qt::LeftButton, {}, t->skip_button()->mapTo(&a, t->skip_button()->rect().center()));
  EXPECT_FALSE(t->showing());
  EXPECT_TRUE(read_bool(SaveService::load_meta(), "tutorialBattleDone", false));
}

}  // namespace
}  // namespace qdr::test

namespace qdr::test {
namespace {

TEST_F(SettingsFeedbackTutorialShell, ReplayKeepsTheDialogAtHomeAndStartsTheWorldTutorialOnTheMap) {
  info.display = true;
  MainApp& a = make_app(1280, 720);
  a.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&a));
  ojson meta = SaveService::load_meta();
  meta["tutorialWorldDone"] = true;
  meta["tutorialBattleDone"] = true;
  SaveService::save_meta(meta);

  ASSERT_TRUE(press(a.home->btn_home_settings));
  frames(2);
  // A QPointer turns null when the dialog is deleted, which the end of the test relies on.
  QPointer<SettingsModal> dlg = a.settings_dialog;
  ASSERT_TRUE(dlg);
  // The replay button is on the General page; the rail's queued shows run first, as in the event loop.
  QCoreApplication::processEvents();
  ASSERT_TRUE(ui_test::pressed(dlg->tab("GENERAL")));
  frames(1);
  ASSERT_TRUE(wheel_to(dlg->tutorial_button()));
  ASSERT_TRUE(ui_test::pressed(dlg->tutorial_button()));
  frames(1);
  EXPECT_TRUE(dlg && dlg->isVisible());
  EXPECT_FALSE(a.tutorial_overlay->showing());
  // The fallback is true, so this passes only if the key is stored as false; an erased key would
  // fail.
  EXPECT_FALSE(read_bool(SaveService::load_meta(), "tutorialWorldDone", true));

  // The replay at home cleared the flag. It is set again, as otherwise entering the map would
  // start the tutorial by itself and the second press would prove nothing.
  meta = SaveService::load_meta();
  meta["tutorialWorldDone"] = true;
  SaveService::save_meta(meta);
  a._show_mode("WORLD");
  frames(1);
  EXPECT_FALSE(a.tutorial_overlay->showing());
  a._open_game_settings("GENERAL");
  frames(2);
  dlg = a.settings_dialog;
  ASSERT_TRUE(dlg);
  ASSERT_TRUE(wheel_to(dlg->tutorial_button()));
  ASSERT_TRUE(ui_test::pressed(dlg->tutorial_button()));
  frames(2);
  // Deferred deletes wait for the event loop, so they are delivered by hand before the pointer is
  // checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(dlg);
  ASSERT_TRUE(a.tutorial_overlay->showing());
  EXPECT_EQ(a.tutorial_overlay->mode(), "WORLD");
  EXPECT_EQ(a.tutorial_overlay->step(), 0);
  EXPECT_TRUE(a.tutorial_overlay->card()->isVisible());
}

}  // namespace
}  // namespace qdr::test
