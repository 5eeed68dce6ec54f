// The confirm dialog and the overlay keyboard base, driven through the window like a player.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include "platform/fake_platform_info.h"
#include "screens_harness.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/input_router.h"
#include "ui/kit/overlay_stack.h"

namespace qdr {
namespace {

// The frames let the new dialog settle before a test measures it or sends input. Opening another
// dialog on the same root replaces this one, so take the new pointer and stop using the old.
ConfirmOverlay* open_dialog(ScreensHarness& h, const ConfirmOptions& o) {
  ConfirmOverlay* d = CyberTheme::show_confirm(h.root(), o);
  h.frames(2);
  return d;
}

// Finds the open dialog by its node name; with none open, the cast of a null pointer gives null.
ConfirmOverlay* current(ScreensHarness& h) {
  return qobject_cast<ConfirmOverlay*>(OverlayStack::of(h.root())->find(ConfirmOverlay::NODE_NAME));
}

TEST(KitConfirm, NarrowWindowWithExtraChoiceWrapsButtons) {
  ScreensHarness h(600, 500);
  h.show();
  ConfirmOptions o;
  o.title = "Recruit the whole garrison?";
  o.cancel_text = "Not now, maybe later";
  o.extra_text = "Recruit only the cheapest units";
  o.on_extra = [] {};
  o.confirm_text = "Recruit everything available";
  ConfirmOverlay* d = open_dialog(h, o);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->narrow());
  // The card is 36 narrower than the 600 wide window.
  EXPECT_EQ(d->card_width(), 564);
  EXPECT_EQ(d->card()->width(), 564);
  // The three texts differ in length, yet the buttons share one width: 3 x 168 = 504 of the 564
  // wide card. Texts that do not fit wrap inside the button instead of widening it.
  for (QPushButton* b : {d->cancel_button(), d->extra_button(), d->confirm_button()}) {
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width(), 168) << b->objectName().toStdString();
    EXPECT_TRUE(CyberTheme::button_skin(b)->wrap);
    EXPECT_EQ(b->height(), 42);
  }
  // Short texts fit: every button goes back to its base width, on one line.
  ConfirmOptions s;
  s.title = "Short";
  s.cancel_text = "No";
  s.confirm_text = "Yes";
  d = open_dialog(h, s);
  EXPECT_EQ(d->card_width(), 440);
  EXPECT_EQ(d->cancel_button()->width(), 104);
  EXPECT_EQ(d->confirm_button()->width(), 132);
  EXPECT_FALSE(CyberTheme::button_skin(d->confirm_button())->wrap);
  // The key alone widens the card; without a callback no extra button is made.
  ConfirmOptions e;
  // A callback with an empty text gives no button, though the card still takes the wider size. The
  // last case of this test is the reverse, a text with no callback.
  e.extra_text = "";
  e.on_extra = [] {};
  d = open_dialog(h, e);
  EXPECT_EQ(d->extra_button(), nullptr);
  EXPECT_EQ(d->card_width(), 564);
  h.resize(1280, 720);
  ConfirmOptions wide;
  wide.extra_text = "x";
  d = open_dialog(h, wide);
  // In the larger window the widened card is 640, where the 600 wide window held it to 564.
  EXPECT_EQ(d->card_width(), 640);
  EXPECT_EQ(d->extra_button(), nullptr) << "no on_extra";
}

// Enter or Space acts on the focused button, so the default focus decides what a hasty key press
// does. Confirm takes it unless the dialog is dangerous or confirm is disabled; then cancel does,
// if it is shown.
TEST(KitConfirm, DefaultFocusFollowsDangerAndDisabledConfirm) {
  ScreensHarness h(1280, 720);
  h.show();
  struct Case {
    bool danger, confirm_disabled, show_cancel, show_confirm;
    const char* focused;
  };
  // In the fourth row the dialog is dangerous but has no cancel button, so focus falls back to
  // confirm. In the last row the one visible button is disabled, and nothing in the dialog is
  // focused.
  const Case cases[] = {
      {false, false, true, true, "ConfirmConfirm"},
      {true, false, true, true, "ConfirmCancel"},
      {false, true, true, true, "ConfirmCancel"},
      {true, false, false, true, "ConfirmConfirm"},
      {false, false, true, false, "ConfirmCancel"},
      {false, true, false, true, ""},  // the disabled confirm takes no focus
  };
  for (const Case& c : cases) {
    ConfirmOptions o;
    o.danger = c.danger;
    o.confirm_disabled = c.confirm_disabled;
    o.show_cancel = c.show_cancel;
    o.show_confirm = c.show_confirm;
    ConfirmOverlay* d = open_dialog(h, o);
    QWidget* f = QApplication::focusWidget();
    // The focus widget is application-wide, so a widget outside this dialog is counted as no
    // focus.
    const QString name = f && d->isAncestorOf(f) ? f->objectName() : QString();
    EXPECT_EQ(name.toStdString(), c.focused) << c.danger << c.confirm_disabled << c.show_cancel << c.show_confirm;
  }
  // Phones give no keyboard focus at all.
  FakePlatformInfo phone;
  phone.os = "Android";
  // The seam puts the fake in place until the end of the scope. The fake is declared before it and
  // so outlives it.
  ScopedSeam<PlatformInfo> use(phone);
  ConfirmOverlay* d = open_dialog(h, ConfirmOptions{});
  EXPECT_TRUE(d->mobile());
  EXPECT_EQ(d->confirm_button()->focusPolicy(), Qt::NoFocus);
  // On a phone the button is 76 high, against 42 in the narrow desktop dialog above.
  EXPECT_EQ(d->confirm_button()->height(), 76);
}

// All the ways out share the cancels counter, which runs on through the test: Escape brings it to
// 1, the dimmed area to 2 and the close button to 3.
TEST(KitConfirm, CancelPathsRunOnCancelOnceAndReplacedDialogsNone) {
  ScreensHarness h(1280, 720);
  h.show();
  int cancels = 0, confirms = 0, old_calls = 0;
  ConfirmOptions o;
  o.title = "Leave?";
  o.on_cancel = [&] { ++cancels; };
  o.on_confirm = [&] { ++confirms; };

  // Escape, twice: the second press finds no dialog.
  open_dialog(h, o);
  EXPECT_EQ(h.sounds(), (std::vector<QString>{"ui_click"})) << "the opening sound";
  h.key(Qt::Key_Escape);
  // No frame runs between the two presses, so the first must already have taken the dialog out of
  // input handling; waiting for later clean-up would cancel twice.
  h.key(Qt::Key_Escape);
  h.frames(1);
  EXPECT_EQ(cancels, 1);
  // One click for opening and one for the first Escape. The second Escape adds none.
  EXPECT_EQ(h.sounds(), (std::vector<QString>{"ui_click", "ui_click"})) << "Escape clicks too";
  EXPECT_EQ(current(h), nullptr);

  // A press on the card does nothing; one on the dimmed area cancels.
  ConfirmOverlay* d = open_dialog(h, o);
  // click() takes a point in root coordinates, hence the mapping. The point lies just inside the
  // card's corner, where a wrong hit test would take it for the dimmed area.
  h.click(d->card()->mapTo(h.root(), QPoint(8, 8)));
  h.click(h.center_of(d->title_label()));
  EXPECT_EQ(cancels, 1);
  h.click(QPoint(10, 10));
  h.frames(1);
  EXPECT_EQ(cancels, 2);
  EXPECT_EQ(current(h), nullptr);

  // The close button cancels too.
  ConfirmOptions c = o;
  // The copied options keep the callbacks of o, so this dialog adds to the same counters.
  c.show_close = true;
  d = open_dialog(h, c);
  h.click(d->close_button());
  EXPECT_EQ(cancels, 3);

  // A dialog replaced by the next runs none of its callbacks.
  ConfirmOptions old = o;
  // A separate counter catches a late call from the replaced dialog, which would be lost among the
  // expected calls of the new one.
  old.on_cancel = [&] { ++old_calls; };
  old.on_confirm = [&] { ++old_calls; };
  open_dialog(h, old);
  ConfirmOverlay* fresh = open_dialog(h, o);
  h.frames(1);
  EXPECT_EQ(current(h), fresh);
  EXPECT_EQ(h.root()->findChildren<ConfirmOverlay*>().size(), 1);
  // Drops the opening sounds gathered so far, so that the check below sees just what the confirm
  // click plays.
  h.clear_sounds();
  h.click(fresh->confirm_button());
  EXPECT_EQ(confirms, 1);
  EXPECT_TRUE(h.sounds().empty()) << "confirm plays no sound of its own";
  EXPECT_EQ(old_calls, 0);

  // A dialog opened from on_confirm replaces the closing one.
  ConfirmOptions chain = o;
  chain.title = "First";
  // This runs while the first dialog is handling its click. Both dialogs go by the same node name,
  // so closing the first must not take the second away with it.
  chain.on_confirm = [&] {
    ConfirmOptions next = o;
    next.title = "Second";
    CyberTheme::show_confirm(h.root(), next);
  };
  d = open_dialog(h, chain);
  h.click(d->confirm_button());
  h.frames(2);
  ConfirmOverlay* second = current(h);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->title_label()->text(), "Second");
  EXPECT_EQ(h.root()->findChildren<ConfirmOverlay*>().size(), 1);
}

// The focus ring here is cancel, extra, confirm. Tab, Right, Backtab, Left and Up all move along
// it and wrap at the ends.
TEST(KitConfirm, KeyboardRingReleasesRepeatsAndFocusReturn) {
  ScreensHarness h(1280, 720);
  auto* edit = new QLineEdit(h.root());
  edit->setGeometry(20, 20, 200, 30);
  h.show();
  // The edit holds the focus before the dialog opens, so the test can see it given back
  // afterwards.
  edit->setFocus();
  h.frames(1);
  QObject below;
  std::vector<std::string> seen;
  // The Root layer comes after the overlay layer, so this handler records just what the dialog
  // lets through. It returns false and so consumes nothing itself.
  h.router()->add_handler(&below, InputRouter::Layer::Root, [&](QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      seen.push_back(k->isAutoRepeat() ? "repeat" : "press");
    } else if (e->type() == QEvent::KeyRelease) {
      seen.push_back("release");
    }
    return false;
  });
  int extras = 0, confirms = 0;
  ConfirmOptions o;
  o.extra_text = "Both";
  o.on_extra = [&] { ++extras; };
  o.on_confirm = [&] { ++confirms; };
  ConfirmOverlay* d = open_dialog(h, o);
  EXPECT_TRUE(d->confirm_button()->hasFocus());
  h.key(Qt::Key_Tab);  // wraps to the first
  EXPECT_TRUE(d->cancel_button()->hasFocus());
  h.key(Qt::Key_Right);
  EXPECT_TRUE(d->extra_button()->hasFocus());
  h.key(Qt::Key_Up);
  // Up has gone from extra to cancel; Backtab then wraps from the first button round to the last.
  h.key(Qt::Key_Backtab);
  EXPECT_TRUE(d->confirm_button()->hasFocus());
  h.key(Qt::Key_Left);
  EXPECT_TRUE(d->extra_button()->hasFocus());
  // Other presses are swallowed; releases and held-key repeats pass.
  h.key(Qt::Key_A);
  h.key_release(Qt::Key_A);
  h.key_repeat(Qt::Key_A);
  // The list was not cleared after the dialog opened, so it also proves that the Tab and arrow
  // presses above were swallowed.
  EXPECT_EQ(seen, (std::vector<std::string>{"release", "repeat"}));
  EXPECT_EQ(edit->text(), "");
  // Space acts on the focused extra button, not on the confirm button that had the default focus.
  h.key(Qt::Key_Space);
  EXPECT_EQ(extras, 1);
  EXPECT_EQ(confirms, 0);
  h.frames(2);
  EXPECT_TRUE(edit->hasFocus()) << "focus returns to its owner";

  // Focus does not go back to a control hidden meanwhile.
  d = open_dialog(h, o);
  // Hidden while the dialog is open, the edit is still the remembered owner of the focus, but it
  // must not get it back.
  edit->hide();
  h.key(Qt::Key_Escape);
  h.frames(2);
  EXPECT_FALSE(edit->hasFocus());
  edit->show();

  // Without buttons, Tab and Enter pass on; Escape still cancels.
  int cancels = 0;
  ConfirmOptions none;
  none.show_cancel = false;
  none.show_confirm = false;
  none.on_cancel = [&] { ++cancels; };
  open_dialog(h, none);
  seen.clear();
  h.key(Qt::Key_Tab);
  h.key(Qt::Key_Return);
  // There is no ring to move along and nothing to activate, so both presses reach the Root layer.
  EXPECT_EQ(seen, (std::vector<std::string>{"press", "press"}));
  h.key(Qt::Key_Escape);
  EXPECT_EQ(cancels, 1);
}

TEST(KitConfirm, CostMarkupIsOursAndLiteralTextEscaped) {
  ScreensHarness::ensure_app();
  // Known tags become HTML, and angle brackets and ampersands in the text are escaped. The colour
  // lands inside a style attribute, which is why a value such as "red;x" is not accepted: the
  // semicolon would begin a second declaration.
  EXPECT_EQ(ConfirmOverlay::cost_html("[color=#FCD34D]120[/color] <b>x</b> & [b]y[/b]"),
            "<span style=\"color:#FCD34D\">120</span> &lt;b&gt;x&lt;/b&gt; &amp; <b>y</b>");
  // Unknown tags, bad colours and unclosed tags stay text or close at the end.
  EXPECT_EQ(ConfirmOverlay::cost_html("[url=x]a[/url] [color=red;x]b[/color] [i]c"),
            "[url=x]a[/url] [color=red;x]b[/color] <i>c</i>");
  // A closed image tag whose path climbs out with ".." leaves no trace in the output, and the text
  // after it stays.
  EXPECT_EQ(ConfirmOverlay::cost_html("[img]../../etc/passwd[/img]ok"), "ok");
  // With no closing tag this is not an image at all, so it stays as typed.
  EXPECT_EQ(ConfirmOverlay::cost_html("[img]assets/none.png"), "[img]assets/none.png");

  ScreensHarness h(1280, 720);
  h.show();
  ConfirmOptions o;
  // With both forms given, the markup wins over the plain text, and one label is made instead of
  // two.
  o.cost_bbcode = "[color=#FCD34D]50[/color] gold";
  o.cost_text = "plain";
  ConfirmOverlay* d = open_dialog(h, o);
  ASSERT_NE(d->cost_label(), nullptr);
  EXPECT_EQ(d->cost_label()->textFormat(), Qt::RichText);
  EXPECT_EQ(d->findChildren<QLabel*>("ConfirmCost").size(), 1);
  // Outside texts in the title stay plain.
  ConfirmOptions t;
  // In a PlainText label the tags show as typed, so a name holding markup cannot change how the
  // title looks.
  t.title = "<b>Player</b>";
  d = open_dialog(h, t);
  EXPECT_EQ(d->title_label()->textFormat(), Qt::PlainText);
}

TEST(KitConfirm, TallBodyScrollsInsideTheWindow) {
  ScreensHarness h(800, 400);
  h.show();
  ConfirmOptions o;
  o.title = "Campaign log";
  // Sixty lines are far taller than the 400 high window, which forces the details to scroll.
  for (int i = 0; i < 60; ++i) o.body += QString("Day %1: the rival moved.\n").arg(i);
  ConfirmOverlay* d = open_dialog(h, o);
  // The fixed parts add up to 114, which leaves the details 286 of the 400.
  const int available = 400 - 36 - 12 - 42 - 24;
  EXPECT_EQ(d->details()->height(), available);
  EXPECT_LE(d->card()->geometry().bottom(), 400);
  EXPECT_GE(d->card()->geometry().top(), 0);
  EXPECT_NE(d->details()->findChild<QObject*>("TouchScrollHelper"), nullptr);
}

// Pictures of the dialog for looking: three option sets at three window classes.
TEST(KitConfirm, WritesDialogPictures) {
  struct Size {
    const char* name;
    int w, h;
    bool phone;
  };
  // The phone row has the same size as the wide one, so a difference between those two pictures
  // comes from the platform alone.
  const Size sizes[] = {{"wide", 1280, 720, false}, {"narrow", 800, 600, false}, {"phone", 1280, 720, true}};
  for (const Size& s : sizes) {
    FakePlatformInfo phone;
    phone.os = s.phone ? "Android" : "Linux";
    // Set before the harness is built, so the window and its dialogs see the chosen platform from
    // the start. It also outlives the harness, as locals are destroyed in reverse order.
    ScopedSeam<PlatformInfo> use(phone);
    ScreensHarness h(s.w, s.h);
    // Something behind the dim, as in a game.
    for (int i = 0; i < 12; ++i) {
      auto* b = new QPushButton(QString("Menu entry %1").arg(i + 1), h.root());
      // Four columns by three rows: entry 5 is in column 1 of row 1, at x 240 and y 110.
      b->setGeometry(40 + (i % 4) * 200, 40 + (i / 4) * 70, 180, 48);
      if (i == 0) CyberTheme::style_primary_cta(b);
      else CyberTheme::style_button(b);
    }
    h.show();
    ConfirmOptions danger;
    danger.danger = true;
    danger.title = "Surrender the battle?";
    danger.subtitle = "✦ Frontier Scale ★ vs ◆ Open Diffusion ●";
    danger.body = "Your army leaves the field. Units lost so far stay lost, and the town keeps its garrison. » ▸ ◇ ✕";
    danger.confirm_text = "Surrender";
    danger.status_text = "This cannot be undone.";
    CyberTheme::show_confirm(h.root(), danger);
    h.frames(10);
    // save_png gives an empty string on failure. The test checks that a picture was written, not
    // how it looks.
    EXPECT_FALSE(h.save_png(QString("kit_confirm_danger_%1").arg(s.name)).isEmpty());

    ConfirmOptions extra;
    // Chinese and Latin text in one dialog let the picture show whether both scripts are drawn.
    extra.title = "招募全部驻军?";
    extra.subtitle = "Recruit the garrison";
    extra.body = "所有可用单位都会加入英雄的部队。Every available unit joins the hero's army.";
    extra.extra_text = "Cheapest only";
    extra.on_extra = [] {};
    extra.confirm_text = "Recruit all";
    extra.show_close = true;
    // Replaces the dialog before it, so each picture holds a single dialog.
    CyberTheme::show_confirm(h.root(), extra);
    h.frames(10);
    EXPECT_FALSE(h.save_png(QString("kit_confirm_extra_%1").arg(s.name)).isEmpty());

    ConfirmOptions cost;
    cost.title = "Build the Data Forge";
    cost.body = "Produces compute every day and unlocks tier 3 units.";
    cost.cost_bbcode = "[color=#FCD34D]1200 gold[/color] · [color=#7DD3FC]8 compute[/color] · [b]2 silicon[/b]";
    cost.confirm_text = "Build";
    CyberTheme::show_confirm(h.root(), cost);
    h.frames(10);
    EXPECT_FALSE(h.save_png(QString("kit_confirm_cost_%1").arg(s.name)).isEmpty());
  }
}

}  // namespace
}  // namespace qdr

namespace qdr {
namespace {

TEST(KitConfirm, UnitCardStaysAboveDialogsOpenedUnderIt) {
  ScreensHarness h(1280, 720);
  h.show();
  auto* card = new QWidget;
  // The card goes in before the dialog, so plain order of adding would put the dialog on top; the
  // Z value has to win.
  OverlayStack::of(h.root())->add(card, OverlayStack::UNIT_CARD_NAME, OverlayStack::Z_UNIT_CARD);
  ConfirmOverlay* d = open_dialog(h, ConfirmOptions{});
  const QObjectList kids = h.root()->children();
  // Qt paints later children over earlier ones, so a higher index means the card is drawn above.
  EXPECT_GT(kids.indexOf(card), kids.indexOf(d));
  EXPECT_EQ(OverlayStack::of(h.root())->overlays().back(), card);
}

TEST(KitConfirm, ForcedPhoneOnlyInDebugBuilds) {
  qputenv(PlatformInfo::ENV_FORCE_MOBILE, "1");
  // One check serves both kinds of build: in a debug build both sides are true, in a release build
  // both are false.
  EXPECT_EQ(DesktopPlatformInfo::instance().is_mobile(), DesktopPlatformInfo::instance().is_debug_build());
  // The variable belongs to the whole process, so it is removed for the tests that follow. The
  // check after it also shows that is_mobile() reads the variable afresh and keeps no earlier
  // answer.
  qunsetenv(PlatformInfo::ENV_FORCE_MOBILE);
  EXPECT_FALSE(DesktopPlatformInfo::instance().is_mobile());
}

}  // namespace
}  // namespace qdr

namespace qdr {
namespace {

TEST(KitConfirm, BodyContentSitsAboveTheTextAndGoesWithTheDialog) {
  ScreensHarness h(1280, 720);
  h.show();
  ConfirmOptions o;
  o.body = "Pick a slot.";
  auto* content = new QPushButton("Slot 1");
  // A QPointer turns null when its widget is deleted, which makes it the witness for who frees the
  // control.
  QPointer<QWidget> guard(content);
  o.body_content = content;
  ConfirmOverlay* d = open_dialog(h, o);
  QWidget* slot = d->findChild<QWidget*>("BodyContentSlot");
  ASSERT_NE(slot, nullptr);
  // The dialog has taken the control over as a child of its slot, so the control is freed with the
  // dialog.
  EXPECT_EQ(content->parentWidget(), slot);
  auto* body = d->findChild<QLabel*>("ConfirmBody");
  ASSERT_NE(body, nullptr);
  EXPECT_LT(content->geometry().top(), body->geometry().top());
  h.key(Qt::Key_Escape);
  h.frames(2);
  EXPECT_TRUE(guard.isNull());
  // Without a host the options' control is not leaked.
  ConfirmOptions lost;
  QPointer<QWidget> orphan(new QLabel("x"));
  lost.body_content = orphan;
  // Ownership passes with the call even when no dialog can be made: the result is null and the
  // control is deleted.
  EXPECT_EQ(CyberTheme::show_confirm(nullptr, lost), nullptr);
  EXPECT_TRUE(orphan.isNull());
}

}  // namespace
}  // namespace qdr
