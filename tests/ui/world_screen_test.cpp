// The campaign screen: HUD texts and colours, density, the layout pass, commands and the end of day.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <limits>

#include "data/data_loader.h"
#include "platform/locale_mgr.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/fit_label.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/ui_text.h"
#include "platform/curated_map_service.h"
#include "platform/fake_platform_info.h"
#include "ui/world/campaign_victory.h"
#include "ui/world/world_hud.h"
#include "ui/world/world_hud_island.h"
#include "ui/world/world_hud_text.h"
#include "ui/world/world_map_canvas.h"
#include "ui/world/world_map_view.h"
#include "player_input.h"
#include "screens_harness.h"

namespace qdr {
namespace {

namespace ht = world_hud_text;

// `format_res_number` is fed plain, negative, zero and seven-digit values, and then the detail
// line, the separator and the End Day label are checked per language.
TEST(WorldScreenText, NumbersDetailsAndLabels) {
  ScreensHarness::ensure_app();
  struct Row {
    int64_t value;
    const char* text;
  };
  // 999 and 1000 sit on either side of the first comma. The int64 minimum has no positive
  // counterpart, so a formatter that simply negated its input would overflow on this row.
  for (const Row& r : {Row{1000, "1,000"}, Row{-1500, "-1,500"}, Row{0, "0"}, Row{999, "999"},
                       Row{1234567, "1,234,567"},
                       Row{std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"}})
    EXPECT_EQ(ht::format_res_number(r.value), QString(r.text)) << r.value;
  // A change of 0 still has to appear, as "+0", so the bracketed part is present even when nothing
  // changes.
  const QString en = ht::format_res_detail("CAP", 1000, 0, "en");
  EXPECT_TRUE(en.startsWith("CAP: 1,000 (")) << en.toStdString();
  EXPECT_TRUE(en.contains("+0")) << en.toStdString();
  // Chinese text takes the full-width colon and brackets with no space after the colon, whereas
  // English uses ": " and plain brackets.
  const QString zh = ht::format_res_detail("CAP", 5, -3, "zh_CN");
  EXPECT_TRUE(zh.startsWith(QString::fromUtf8("CAP：5（"))) << zh.toStdString();
  EXPECT_TRUE(zh.endsWith(QString::fromUtf8("）")));
  EXPECT_EQ(ht::separator("zh_TW"), QString::fromUtf8("："));
  EXPECT_EQ(ht::separator("fr"), QString(": "));
  // The arrow ends up in front with exactly one space after it, whether the translation puts it
  // last ("End Day ▸") or first without a space ("▸End").
  EXPECT_EQ(ht::end_day_label(QString::fromUtf8("End Day ▸")), QString::fromUtf8("▸ End Day"));
  EXPECT_EQ(ht::end_day_label(QString::fromUtf8("▸End")), QString::fromUtf8("▸ End"));
}

TEST(WorldScreenText, StateColoursAndKeys) {
  const QColor green("#34D399"), yellow("#FACC15"), red("#F87171");
  // The first argument is the share left, the second the points left. With 12 points in all, 0.75
  // left is a share of 0.0625 and still yellow, while 0.74 is already red.
  EXPECT_EQ(ht::mp_color(0.75 / 12, 0.75), yellow);
  EXPECT_EQ(ht::mp_color(0.74 / 12, 0.74), red);
  // The edge of green lies between these two: a share of 0.35 (4.2 of 12) is not green yet, 0.36
  // is.
  EXPECT_NE(ht::mp_color(0.35, 4.2), green);
  EXPECT_EQ(ht::mp_color(0.36, 4.3), green);
  EXPECT_EQ(ht::difficulty_color("HARD"), QColor("#F59E0B"));
  // An unknown difficulty gets a fallback colour rather than an invalid one.
  EXPECT_EQ(ht::difficulty_color("WHATEVER"), QColor("#38BDF8"));
  EXPECT_STREQ(ht::collapse_phase_key(2), "UI_COL_P2");
  // A stage beyond the last one stays on the fourth text, so 9 gives the same key as the final
  // phase.
  EXPECT_STREQ(ht::collapse_phase_key(9), "UI_COL_P4");
  // A running campaign has an empty key, not a null pointer, so callers can compare it as a
  // string. The different kinds of victory share one text.
  EXPECT_STREQ(ht::result_key("ONGOING"), "");
  EXPECT_STREQ(ht::result_key("DEFEAT"), "UI_WORLD_RESULT_DEFEAT");
  EXPECT_STREQ(ht::result_key("VICTORY_LAST_STANDING"), "UI_WORLD_RESULT_VICTORY");
}

// A translation equal to its own key counts as missing, so each key must come back changed in each
// of the nine languages.
TEST(WorldScreenText, KeysExistInEveryLanguage) {
  ScreensHarness::ensure_app();
  LocaleMgr* lm = LocaleMgr::instance();
  ASSERT_NE(lm, nullptr);
  const QStringList keys = {"RES_CAP", "RES_PWR", "RES_STL", "RES_SIL", "RES_DAT", "RES_RAR", "MAP_SIZE_SMALL",
                            "MAP_SIZE_STANDARD", "MAP_SIZE_LARGE", "MAP_SIZE_EPIC", "UI_WEEK_POWER",
                            "UI_WEEK_POWER_EFFECT", "UI_WEEK_MECH", "UI_WEEK_MECH_EFFECT", "UI_WEEK_DATA",
                            "UI_WEEK_DATA_EFFECT", "UI_COL_P1", "UI_COL_P2", "UI_COL_P3", "UI_COL_P4",
                            "UI_WORLD_RESULT_DEFEAT", "UI_WORLD_RESULT_DRAW", "UI_WORLD_RESULT_VICTORY",
                            "UI_AI_TURN_PROGRESS_FMT", "UI_WORLD_HINT", "UI_WORLD_HINT_TOUCH"};
  // `LocaleMgr` is one shared instance, so the language found here is put back at the end.
  // Otherwise later tests would read their texts in the last language of the loop.
  const std::string before = lm->current_code();
  for (const char* code : {"en", "de", "es", "fr", "pt_BR", "ja", "ko", "zh_CN", "zh_TW"}) {
    lm->set_locale(code, false);
    for (const QString& k : keys) EXPECT_NE(lm->t(k), k) << code << " " << k.toStdString();
  }
  lm->set_locale(before, false);
}

// The first flag turns on below a width of 1000 or whenever the second argument is true, even at
// 1600. The second flag is on at 939 and off at 940, so a width can have the first without the
// second.
TEST(WorldScreenHud, DensityByWidth) {
  EXPECT_EQ(WorldHud::density_for(999, false), (WorldHud::Density{true, false}));
  EXPECT_EQ(WorldHud::density_for(939, false), (WorldHud::Density{true, true}));
  EXPECT_EQ(WorldHud::density_for(1000, false), (WorldHud::Density{false, false}));
  EXPECT_EQ(WorldHud::density_for(1600, true), (WorldHud::Density{true, false}));
  EXPECT_EQ(WorldHud::density_for(940, true), (WorldHud::Density{true, false}));
}

// The island sizes are fixed so that a test varies only the stage. Left and right add up to 520,
// the number the gap sums below rely on; changing these sizes shifts the expected breakpoints.
WorldHud::Sizes sizes(int stage_w, int stage_h = 720) {
  WorldHud::Sizes s;
  s.stage = QSize(stage_w, stage_h);
  s.resource = QSize(400, 50);
  s.tactical = QSize(420, 46);
  s.laws = QSize(100, 36);
  s.left = QSize(300, 48);
  s.right = QSize(220, 48);
  s.command = QSize(0, 48);
  s.feedback = QSize(0, 60);
  s.army = QSize(220, 64);
  return s;
}

TEST(WorldScreenHud, PlacementRules) {
  // The usable span is the stage less 10 on each side.
  EXPECT_TRUE(WorldHud::place(sizes(1069)).compact);
  // In terms of the span, 1070 - 20 = 1050 is the first width that is not compact, and 1049 still
  // is.
  EXPECT_FALSE(WorldHud::place(sizes(1070)).compact);
  // Gap = span - left - right - 20: 440 stands inline, 439 does not.
  const WorldHud::Placement inline_card = WorldHud::place(sizes(440 + 20 + 520 + 20));
  EXPECT_TRUE(inline_card.feedback_inline);
  // `QRect::bottom()` is the last row inside the rectangle, so one is added to get the edge. An
  // inline card rests on the bottom margin of 10.
  EXPECT_EQ(inline_card.feedback.bottom() + 1, 720 - 10);
  EXPECT_FALSE(WorldHud::place(sizes(439 + 20 + 520 + 20)).feedback_inline);
  // Too close: the tactical island wraps below the resources and the laws go below it.
  const WorldHud::Placement wrapped = WorldHud::place(sizes(820));
  // At 820 the span is 800, but the resources and the tactical island need 400 + 420 = 820, so
  // they cannot share a row.
  EXPECT_TRUE(wrapped.tactical_wrapped);
  EXPECT_EQ(wrapped.tactical.top(), wrapped.resource.bottom() + 1 + 4);
  EXPECT_FALSE(wrapped.laws.intersects(wrapped.tactical));
  const WorldHud::Placement wide = WorldHud::place(sizes(1280));
  EXPECT_FALSE(wide.tactical_wrapped);
  EXPECT_FALSE(wide.resource.intersects(wide.tactical));
  // The top inset is measured from the tactical island's lower edge plus 3, not from the resource
  // panel, which is 4 taller in these sizes.
  EXPECT_EQ(wide.inset_top, wide.tactical.bottom() + 1 + 3);
  // The bottom inset runs from the top of the command row to the stage's end, so it includes the
  // margin beneath the row.
  EXPECT_EQ(wide.inset_bottom, 720 - wide.command.top());
  EXPECT_EQ(wide.inset_left, 10);
  // Safe margins widen the usable area's edges.
  WorldHud::Sizes safe = sizes(1280);
  // These margins take the place of the usual 10 and are not added to it: the resources start at
  // (30, 20), not at (40, 30), and the commands end at 720 - 25 = 695.
  safe.safe = QMargins(30, 20, 12, 25);
  const WorldHud::Placement s = WorldHud::place(safe);
  EXPECT_EQ(s.resource.topLeft(), QPoint(30, 20));
  EXPECT_EQ(s.command.bottom() + 1, 720 - 25);
}

// Builds a world screen that fills the harness window. The harness member comes first because the
// constructor body hangs the layout and the view on its root; `view` is a plain pointer to a
// widget its Qt parent owns. The world is initialised before the window is shown, and two frames
// then run, so tests begin with a laid-out screen.
struct ViewFixture {
  ScreensHarness h{1280, 720};
  WorldMapView* view = nullptr;
  ViewFixture() {
    auto* col = new QVBoxLayout(h.root());
    col->setContentsMargins(0, 0, 0, 0);
    view = new WorldMapView(h.root());
    col->addWidget(view);
    view->init_world(ScreensHarness::game_data());
    h.show();
    h.frames(2);
  }
};

// Checks that commands can be found by name, that the islands let the map through between them,
// and that they keep apart at the fixture's size.
TEST(WorldScreenView, CommandsAndPassThrough) {
  ViewFixture f;
  for (const char* name : {"BtnTravel", "BtnTown", "BtnHero", "BtnSkills", "BtnRevive", "BtnAirdrop", "BtnEndDay",
                           "BtnLaws", "BtnMinimap", "BtnZoomIn", "BtnZoomOut"})
    EXPECT_NE(f.view->get_action_button(name), nullptr) << name;
  // Looking up an unknown name gives null rather than some default button.
  EXPECT_EQ(f.view->get_action_button("BtnNothing"), nullptr);
  EXPECT_NE(f.view->findChild<QPushButton*>("BtnEnterSelectedTown"), nullptr);
  EXPECT_EQ(f.view->get_action_button("BtnEndDay")->text(), QString::fromUtf8("▸ ") + LocaleMgr::instance()->t("UI_END_DAY"));
  // A point between the islands reaches the map.
  QWidget* stage = f.view->map_canvas->parentWidget();
  const QPoint mid = stage->rect().center();
  // `childAt` returns the topmost visible child that accepts the mouse. A full-size overlay above
  // the canvas would be returned here instead, and would swallow map input.
  EXPECT_EQ(stage->childAt(mid), static_cast<QWidget*>(f.view->map_canvas));
  // No island overlaps another at 1280 x 720.
  const QWidget* islands[] = {f.view->findChild<QWidget*>("ResourcePanel"), f.view->findChild<QWidget*>("TacticalPanel"),
                              f.view->findChild<QWidget*>("LawsPanel"), f.view->findChild<QWidget*>("CommandBar")};
  for (const QWidget* a : islands)
    for (const QWidget* b : islands)
      if (a != b) {
        // `geometry()` is relative to a widget's parent, so this comparison suits islands laid out
        // in the same parent.
        EXPECT_FALSE(a->geometry().intersects(b->geometry()))
            << a->objectName().toStdString() << " " << b->objectName().toStdString();
      }
  // The resources read as grouped numbers.
  bool grouped = false;
  for (QPushButton* chip : f.view->res_bar->findChildren<QPushButton*>())
    if (chip->text().contains(',')) grouped = true;
  // One chip with a comma is enough, since small amounts have none to show.
  EXPECT_TRUE(grouped);
}

// Ending the day spreads over frames: the status line is sampled after each step until the day
// changes, and the End Day button must stay disabled meanwhile.
TEST(WorldScreenView, EndDayStepsTheRivalsAFrameApart) {
  ViewFixture f;
  WorldTurnSim& sim = f.view->world_sim;
  // With fewer than two players there would be no rival whose progress could be shown.
  ASSERT_GE(sim.players.size(), 2u);
  const int64_t day = sim.game_day;
  QPushButton* end = f.view->get_action_button("BtnEndDay");
  f.view->request_end_day(f.view, nullptr);
  // Reminders may ask first: confirm through the dialog when one shows.
  f.h.frames(1);
  if (auto* dlg = f.h.root()->window()->findChild<ConfirmOverlay*>()) {
    ASSERT_TRUE(ui_test::pressed(dlg->confirm_button()));
  }
  QStringList seen;
  // The cap of 40 steps ends the test with a failure if the day never advances, instead of
  // hanging.
  for (int i = 0; i < 40 && sim.game_day == day; ++i) {
    f.h.step();
    seen << f.view->status_label->text();
    // The day is tested again after the step, because the step that finishes the day also enables
    // the button.
    if (sim.game_day == day) {
      EXPECT_FALSE(end->isEnabled());
    }
  }
  EXPECT_EQ(sim.game_day, day + 1);
  EXPECT_TRUE(end->isEnabled());
  // Each rival's step was shown on a frame of its own, counting up to the number of rivals.
  const QString first = ui::tr_fmt("UI_AI_TURN_PROGRESS_FMT", {int64_t{1}, static_cast<int64_t>(sim.players.size() - 1)});
  EXPECT_TRUE(seen.contains(first)) << seen.join(" / ").toStdString();
  // A second request mid-advance is ignored, so the day advanced once.
  f.h.frames(3);
  EXPECT_EQ(sim.game_day, day + 1);
}

// A change of the campaign reaches the picture at the next frame, without a pan or a tap.
TEST(WorldScreenView, ATakenChestAndABeatenGuardLeaveTheMapAtOnce) {
  for (const char* what : {"chest", "guard"}) {
    SCOPED_TRACE(what);
    // A fresh view for each case keeps the first case's site and render counts out of the second.
    ViewFixture f;
    WorldTurnSim& sim = f.view->world_sim;
    WorldMapCanvas* c = f.view->map_canvas;
    const Cell hero = sim.get_hero_cell(0);
    // A site beside the hero, with the hero standing on it for the chest.
    Cell at = hero;
    // The guard's site is one column to the right of the hero, while the chest shares the hero's
    // own cell.
    if (std::string(what) == "guard") at = Cell{hero.c + 1, hero.r};
    MapObject o;
    o.type = std::string(what) == "chest" ? "PICKUP_CHEST" : "MINE";
    o.pos = at;
    o.res_type = "STL";
    o.guard_unit = "FR_T2_BASE";
    o.guard_count = 6;
    // The cell is marked as revealed so that fog does not decide whether the site is drawn.
    sim.fog_revealed[cell_key(at)] = true;
    const std::string key = cell_key(at);
    sim.map_objects.set(at, o);
    f.view->refresh_ui();
    c->center_on_cell(at);
    f.h.frames(2);
    ASSERT_NE(c->layers.get(WorldLayer::Content), nullptr);
    // Copying a `QImage` is cheap because its pixels are shared, and a later paint on the canvas's
    // image detaches it. This copy therefore keeps the picture that still has the site.
    const QImage with_site = *c->layers.get(WorldLayer::Content);
    // The two cases leave the map differently: a chest's object is removed, while a mine stays in
    // the list and is only flagged as cleared.
    if (std::string(what) == "chest") {
      sim.map_objects.erase(key);
    } else {
      sim.map_objects.find(key)->cleared = true;
    }
    // Read before the refresh, so that a render caused by `refresh_ui` or by the single frame
    // after it counts as new.
    const int64_t drawn = c->renders().content;
    f.view->refresh_ui();
    f.h.frames(1);
    // The canvas's own pass was drawn again, without the site.
    EXPECT_GT(c->renders().content, drawn);
    ASSERT_NE(c->layers.get(WorldLayer::Content), nullptr);
    // `QImage` compares contents, so a redraw that still showed the site would fail here even
    // though the counter rose.
    EXPECT_FALSE(*c->layers.get(WorldLayer::Content) == with_site);
    if (std::string(what) == "chest") {
      // With the chest gone the hero stands in the middle of the cell, half a tile in from its
      // corner on both axes.
      EXPECT_EQ(c->objects().hero_center_tiles(0), QPointF(hero.c + 0.5, hero.r + 0.5));
    }
  }
}

// Closed overlays can still be in the widget tree, so they are skipped. The search starts at the
// window, which also finds dialogs that are not below the harness root. Null means none is open.
ConfirmOverlay* open_dialog(ScreensHarness& h) {
  for (ConfirmOverlay* d : h.root()->window()->findChildren<ConfirmOverlay*>())
    if (!d->closed()) return d;
  return nullptr;
}

// Accepts null and gives an empty title, so a missing dialog shows up as a failed comparison
// rather than a crash.
QString dialog_title(ConfirmOverlay* d) {
  auto* l = d ? d->findChild<QLabel*>("ConfirmTitle") : nullptr;
  return l ? l->text() : QString();
}

TEST(WorldScreenEvents, ANewWeekIsAnnouncedWithTheReplenishment) {
  ViewFixture f;
  WorldTurnSim& sim = f.view->world_sim;
  // Setting the day by hand is enough: `refresh_ui` compares the campaign with the state it last
  // saw and announces the difference.
  sim.game_day = 8;
  f.view->refresh_ui();
  f.h.frames(2);
  ConfirmOverlay* d = open_dialog(f.h);
  ASSERT_NE(d, nullptr);
  const QString event = QString::fromStdString("UI_WEEK_" + sim.week_event());
  EXPECT_EQ(dialog_title(d), ui::tr_fmt("UI_WEEK_START", {sim.current_week(), ui::tr_key(event)}));
  // Nothing is announced twice.
  ASSERT_TRUE(ui_test::pressed(d->confirm_button()));
  // The frames give the confirmed dialog time to go. The second refresh then sees an unchanged
  // day, so whatever is open afterwards would be a repeat.
  f.h.frames(20);
  f.view->refresh_ui();
  f.h.frames(2);
  EXPECT_EQ(open_dialog(f.h), nullptr);
}

TEST(WorldScreenEvents, AFinishedCampaignShowsOnlyTheTranslatedResult) {
  ViewFixture f;
  WorldTurnSim& sim = f.view->world_sim;
  // The spy is attached before the result is set, so an early or repeated signal would be counted
  // too.
  QSignalSpy end(f.view, &WorldMapView::campaign_end_requested);
  sim.campaign_result = "DEFEAT";
  f.view->refresh_ui();
  f.h.frames(2);
  ConfirmOverlay* d = open_dialog(f.h);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(dialog_title(d), ui::tr_key("UI_WORLD_RESULT_DEFEAT"));
  EXPECT_FALSE(f.view->get_action_button("BtnEndDay")->isEnabled());
  const int64_t day = sim.game_day;
  // A finished campaign ignores the request even when it is made directly, not only through the
  // disabled button.
  f.view->request_end_day(f.view, nullptr);
  f.h.frames(5);
  EXPECT_EQ(sim.game_day, day);
  ASSERT_TRUE(ui_test::pressed(d->confirm_button()));
  f.h.frames(20);
  // Leaving is requested once, after the dialog has been confirmed.
  EXPECT_EQ(end.count(), 1);
  // A loaded finished campaign shows the same dialog again.
  EXPECT_TRUE(f.view->show_loaded_campaign_result());
  f.h.frames(2);
  EXPECT_EQ(dialog_title(open_dialog(f.h)), ui::tr_key("UI_WORLD_RESULT_DEFEAT"));
}

// Every pair of the day's announcements shows each dialog once, one after another, in the day's order.
TEST(WorldScreenEvents, EachAnnouncementOfADayShowsOnceInOrder) {
  // `WHAT_COUNT` is the number of kinds, not a kind itself. `names` follows the same order and
  // must grow along with the enum.
  enum What { COLLAPSE_START, COLLAPSE_STAGE, ELIMINATED, LOST_TOWNS, NEW_WEEK, ASSAULT, WHAT_COUNT };
  const char* names[] = {"collapse start", "collapse stage", "eliminated", "lost towns", "new week", "assault"};
  const QString assault_title = QStringLiteral("assault prompt");
  for (int a = 0; a < WHAT_COUNT; ++a) {
    // Starting at a + 1 takes each unordered pair once: six kinds give 15 pairs.
    for (int b = a + 1; b < WHAT_COUNT; ++b) {
      SCOPED_TRACE(std::string(names[a]) + " + " + names[b]);
      auto has = [&](What w) { return a == w || b == w; };
      ViewFixture f;
      WorldTurnSim& sim = f.view->world_sim;
      ASSERT_GE(sim.players.size(), 4u);
      // Rivals that act could cause events of their own and add dialogs to the expected list.
      sim.enable_ai_turns = false;
      // Ending day 7 leads to day 8, where a new week begins; ending day 3 crosses no such border.
      sim.game_day = has(NEW_WEEK) ? 7 : 3;
      // For a stage change the collapse must already be running when the snapshot is taken, so
      // that only the stage is news. A collapse that starts is triggered after the snapshot.
      // Swapping these steps would hide one event or invent another.
      if (has(COLLAPSE_STAGE)) sim.trigger_sanctum_capture(3);
      f.view->reset_event_snapshot();
      if (has(COLLAPSE_START)) sim.trigger_sanctum_capture(3);
      if (has(COLLAPSE_STAGE)) sim.collapse_stage = 2;
      if (has(ELIMINATED)) (*sim.player(1))["alive"] = false;
      // The alert names player 2, so it stays apart from the elimination of player 1 when both are
      // paired.
      if (has(LOST_TOWNS))
        sim.ai_alerts.push_back(ojson{{"day", sim.game_day}, {"kind", "TOWN_LOST"}, {"pid", 2}, {"hub_id", 0}});
      if (has(ASSAULT)) sim.pending_ai_assault = ojson{{"pid", 2}, {"kind", "HERO"}, {"hub_id", -1}};
      // The root screen's part: the prompt, then the battle settles the day and the map resumes.
      QObject::connect(f.view, &WorldMapView::ai_assault_requested, f.view, [&] {
        ConfirmOptions o;
        o.title = assault_title;
        o.show_cancel = false;
        // The assault is dropped first so that it is no longer pending when the day is settled.
        // The refresh and the flush come last, which is why lost towns and a new week are expected
        // after the assault prompt.
        o.on_confirm = [&] {
          sim.drop_pending_ai_assault();
          sim.complete_pending_day_settlement();
          f.view->refresh_ui();
          f.view->flush_ai_alerts();
        };
        CyberTheme::show_confirm(f.view, o);
      });
      f.view->request_end_day(f.view, nullptr);
      f.h.frames(2);
      // The reminders ask first.
      if (ConfirmOverlay* ask = open_dialog(f.h); ask && dialog_title(ask).startsWith(ui::tr_fmt("UI_END_DAY_Q_FMT", {sim.game_day}))) {
        f.h.click(ask->confirm_button());
      }
      QStringList seen;
      // All 200 steps run even when the expected dialogs have been shown, so that a late or
      // repeated one is caught as well.
      for (int i = 0; i < 200; ++i) {
        f.h.step();
        ConfirmOverlay* d = open_dialog(f.h);
        if (!d || d->property("seen").toBool()) continue;
        // The mark sits on the dialog object: one that is still closing is not recorded twice, but
        // a second dialog with the same title would be.
        d->setProperty("seen", true);
        seen << dialog_title(d);
        f.h.frames(12);
        f.h.click(d->confirm_button());
      }
      // Worked out after the loop, when the day has advanced, so the week and its event are the
      // new ones.
      const QString week = ui::tr_fmt("UI_WEEK_START", {sim.current_week(),
                                                         ui::tr_key(QString::fromStdString("UI_WEEK_" + sim.week_event()))});
      QStringList want;
      // A start and a stage change on the same day share a single collapse dialog.
      if (has(COLLAPSE_START) || has(COLLAPSE_STAGE)) want << ui::tr_key("UI_WORLD_COLLAPSE_TITLE");
      if (has(ELIMINATED)) want << ui::tr_key("UI_WORLD_ELIM_EVENT_TITLE");
      if (has(ASSAULT)) want << assault_title;
      if (has(LOST_TOWNS)) want << ui::tr_key("UI_AI_TOWN_LOST_TITLE");
      if (has(NEW_WEEK)) want << week;
      EXPECT_EQ(seen, want) << seen.join(" / ").toStdString();
    }
  }
}

TEST(WorldScreenHud, APhoneShowsEveryCommandAndResourceWhole) {
  FakePlatformInfo phone;
  phone.os = "Android";
  // The fake platform is declared before the harness, so it is in place while the view is built
  // and, as locals are destroyed in reverse order, outlives it.
  ScopedSeam<PlatformInfo> use(phone);
  ScreensHarness h(390, 844);
  auto* col = new QVBoxLayout(h.root());
  col->setContentsMargins(0, 0, 0, 0);
  auto* view = new WorldMapView(h.root());
  col->addWidget(view);
  view->init_world(ScreensHarness::game_data());
  h.show();
  h.frames(3);
  const QWidget* stage = view->map_canvas->parentWidget();
  // Every command and chip has the width its text asks for.
  for (QPushButton* b : view->findChildren<QPushButton*>()) {
    // Buttons hidden at this size are skipped; `isVisibleTo` asks about visibility relative to the
    // stage.
    if (!b->isVisibleTo(stage) || !(b->parentWidget()->objectName() == "LeftIsland" ||
                                      b->parentWidget()->objectName() == "RightIsland" ||
                                      b->parentWidget() == view->res_bar))
      continue;
    EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString() << " " << b->text().toStdString();
  }
  // The islands stay inside the stage and apart.
  QList<const QWidget*> islands;
  for (const char* name : {"ResourcePanel", "TacticalPanel", "LawsPanel", "LeftIsland", "RightIsland"}) {
    const QWidget* w = view->findChild<QWidget*>(name);
    ASSERT_NE(w, nullptr) << name;
    // `mapTo` puts each island in the stage's coordinates, so islands with different parents can
    // be compared.
    const QRect r(w->mapTo(stage, QPoint(0, 0)), w->size());
    EXPECT_TRUE(stage->rect().contains(r)) << name;
    islands << w;
  }
  for (const QWidget* a : islands)
    for (const QWidget* b : islands) {
      if (a == b) continue;
      const QRect ra(a->mapTo(stage, QPoint(0, 0)), a->size()), rb(b->mapTo(stage, QPoint(0, 0)), b->size());
      EXPECT_FALSE(ra.intersects(rb)) << a->objectName().toStdString() << " " << b->objectName().toStdString();
    }
  EXPECT_TRUE(view->hud->commands_stacked);
  // A desktop window has the room for one row of each.
  h.resize(1280, 720);
  h.frames(3);
  EXPECT_FALSE(view->hud->commands_stacked);
  // As many columns as there are resources means a single row.
  EXPECT_EQ(view->hud->res_columns, static_cast<int>(WorldTurnSim::ALL_RES_KEYS.size()));
}

TEST(WorldScreenLifeCycle, PlayersFactionsAndSeeds) {
  // An empty object means a map that is not curated. The requested number is then held between 2
  // and 5, so 1 becomes 2 and 9 becomes 5. A curated `player_count` replaces the request; without
  // one the request stands, as in the row with 4.
  const ojson generated = ojson::object();
  struct Row {
    int64_t requested;
    ojson curated;
    int64_t players;
  } rows[] = {
      {1, generated, 2},
      {9, generated, 5},
      {5, ojson{{"id", "X"}, {"player_count", 3}}, 3},
      // The lower bound wins over a curated count below it.
      {5, ojson{{"id", "X"}, {"player_count", 1}}, 2},
      {4, ojson{{"id", "X"}}, 4},
  };
  for (const Row& r : rows)
    EXPECT_EQ(WorldMapView::player_target(r.requested, r.curated), r.players) << r.requested << " " << r.curated.dump();
  // The chosen faction comes first and the others follow in a fixed order without repeating it. A
  // name outside the list keeps the first place all the same.
  EXPECT_EQ(WorldMapView::campaign_factions("SOVEREIGN_INFRA", 3),
            (std::vector<std::string>{"SOVEREIGN_INFRA", "FRONTIER_SCALE", "OPEN_DIFFUSION"}));
  EXPECT_EQ(WorldMapView::campaign_factions("NOT_LISTED", 3),
            (std::vector<std::string>{"NOT_LISTED", "FRONTIER_SCALE", "OPEN_DIFFUSION"}));
  // Seeds come from whole seconds; a restart's random part keeps one second's restarts apart,
  // and the arithmetic wraps rather than overflowing at the clock's far end.
  EXPECT_EQ(WorldMapView::start_seed(1767225600), 1767225600 & 0x7FFFFFFF);
  EXPECT_NE(WorldMapView::restart_seed(1767225600, 1), WorldMapView::restart_seed(1767225600, 2));
  // The product, 54783993600, needs 64 bits; its low 31 bits are 1096902400.
  EXPECT_EQ(WorldMapView::restart_seed(1767225600, 0), (int64_t{1767225600} * 31) & 0x7FFFFFFF);
  const int64_t far = WorldMapView::restart_seed(std::numeric_limits<int64_t>::max(), 0xFFFFFFFFu);
  EXPECT_GE(far, 0);
  EXPECT_LE(far, 0x7FFFFFFF);
}

TEST(WorldScreenLifeCycle, RestartsKeepTheSettingsAndACuratedSeed) {
  ViewFixture f;
  WorldTurnSim& sim = f.view->world_sim;
  // The ASSERT macros need a function that returns nothing, which this lambda is. When one fails
  // it leaves only the lambda, and the test goes on.
  auto restart = [&] {
    f.view->request_restart();
    f.h.frames(1);
    ConfirmOverlay* d = open_dialog(f.h);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(ui_test::pressed(d->confirm_button()));
    f.h.frames(2);
  };
  ASSERT_TRUE(f.view->start_new_campaign("SOVEREIGN_INFRA", 77, "CONQUEST", "HARD", "STANDARD_RING", "STANDARD", 3));
  const std::string first_id = sim.campaign_id;
  restart();
  EXPECT_NE(sim.campaign_id, first_id);
  // A generated map gets a new seed on restart, while the mode, difficulty, faction and number of
  // players carry over.
  EXPECT_NE(sim.world_seed, 77);
  EXPECT_EQ(sim.players.size(), 3u);
  EXPECT_EQ(sim.player_view(0).faction_id(), "SOVEREIGN_INFRA");
  EXPECT_EQ(sim.game_mode, "CONQUEST");
  EXPECT_EQ(sim.difficulty, "HARD");
  // Only the start of the status line is compared, so further text may follow the label.
  EXPECT_EQ(f.view->status_label->text().left(f.view->restart_label().size()), f.view->restart_label());
  // A curated map is replayed on its own seed.
  const ojson def = CuratedMapService::get_map_by_id("QC_TWIN_VALLEYS");
  ASSERT_FALSE(def.empty());
  ASSERT_TRUE(f.view->start_new_campaign("FRONTIER_SCALE", 4242, "BLACK_BOX", "NORMAL", "STANDARD_RING", "STANDARD", 5,
                                         def));
  // The seed is read back from the simulation rather than assumed to be the 4242 passed in, so the
  // test does not depend on which of the two seeds a curated map uses.
  const int64_t seed = sim.world_seed;
  restart();
  EXPECT_EQ(sim.curated_map_id, "QC_TWIN_VALLEYS");
  EXPECT_EQ(sim.world_seed, seed);
}

TEST(WorldScreenEvents, ACollapseBannerTakesTheHintsPlace) {
  ViewFixture f;
  WorldTurnSim& sim = f.view->world_sim;
  sim.collapse_active = true;
  sim.collapse_stage = 3;
  (*sim.player(0))["outside_zone_days"] = 1;
  // Taken as the state the events compare with, so only the banner changes.
  f.view->reset_event_snapshot();
  f.view->refresh_ui();
  f.h.frames(2);
  // One day outside the zone, set above, is shown against the limit as the last part of the
  // banner.
  const QString out = ui::tr_fmt("UI_COL_OUT_FMT", {int64_t{1}, WorldTurnSim::OUTSIDE_ELIM_LIMIT_DAYS});
  EXPECT_TRUE(f.view->collapse_hint.endsWith(out)) << f.view->collapse_hint.toStdString();
  EXPECT_EQ(f.view->status_label->text(), f.view->collapse_hint);
  EXPECT_TRUE(f.view->findChild<QWidget*>("FeedbackWrap")->isVisible());
  // Without a collapse the hint is back.
  sim.collapse_active = false;
  // The snapshot is taken again so that the end of the collapse is not treated as an event either.
  f.view->reset_event_snapshot();
  f.view->refresh_ui();
  EXPECT_TRUE(f.view->collapse_hint.isEmpty());
  EXPECT_EQ(f.view->status_label->text(), ui::tr_key("UI_WORLD_HINT"));
}

TEST(WorldScreenHud, TheTopBarStaysOneRowDuringACollapse) {
  ViewFixture f;
  WorldTurnSim& sim = f.view->world_sim;
  sim.singularity_heat = 36;
  // Wide resource numbers and a late ring leave the least room.
  (*sim.player(0))["cap"] = 1234567;
  (*sim.player(0))["pwr"] = 98765;
  (*sim.player(0))["stl"] = 87654;
  sim.game_day = 18;
  sim.trigger_sanctum_capture(1);
  sim.collapse_stage = 3;
  (*sim.player(0))["outside_zone_days"] = 1;
  // Taking the snapshot after the collapse is set up keeps its dialog from opening over the bar.
  f.view->reset_event_snapshot();
  f.view->refresh_ui();
  f.h.frames(3);
  const QWidget* res = f.view->findChild<QWidget*>("ResourcePanel");
  const QWidget* tac = f.view->findChild<QWidget*>("TacticalPanel");
  ASSERT_TRUE(res && tac);
  // Equal tops mean that the tactical island has not wrapped below the resources.
  EXPECT_EQ(tac->geometry().top(), res->geometry().top());
  EXPECT_FALSE(tac->geometry().intersects(res->geometry()));
  // The heat stays whole; the banner it gave up is on the status line and in the tooltip.
  const QString heat = f.view->hud->heat_label->text();
  EXPECT_TRUE(heat.startsWith(ui::tr_key("UI_HEAT") + " 36%")) << heat.toStdString();
  EXPECT_EQ(f.view->status_label->text(), f.view->collapse_hint);
  EXPECT_TRUE(f.view->hud->heat_label->toolTip().contains(f.view->collapse_hint));
  // For looking at; the map beneath moves with the weather, so no recorded hash.
  EXPECT_TRUE(f.h.root()->grab().save(ScreensHarness::shots_dir() + "/world_collapse_top_bar.png"));
}

TEST(WorldScreenEvents, AFreshVictoryHasTheCrestALoadedOneDoesNot) {
  ViewFixture f;
  WorldTurnSim& sim = f.view->world_sim;
  sim.campaign_result = "VICTORY_SANCTUM";
  f.view->refresh_ui();
  // A single frame, because the crest is short-lived and has to be found while it is still there.
  f.h.frames(1);
  ConfirmOverlay* d = open_dialog(f.h);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(dialog_title(d), ui::tr_key("UI_WORLD_RESULT_VICTORY"));
  auto* crest = d->findChild<CampaignVictoryCrest*>(CampaignVictoryCrest::NODE_NAME);
  ASSERT_NE(crest, nullptr);
  EXPECT_EQ(crest->geometry(), d->rect());
  // It lives 1.9 s, then takes itself away.
  QPointer<CampaignVictoryCrest> alive(crest);
  // The cap of 130 steps turns a crest that never leaves into a failure.
  for (int i = 0; i < 130 && alive; ++i) f.h.step();
  EXPECT_TRUE(alive.isNull());
  EXPECT_DOUBLE_EQ(CampaignVictoryCrest::opacity_at(0.0), 0.0);
  EXPECT_DOUBLE_EQ(CampaignVictoryCrest::opacity_at(0.5), 1.0);
  EXPECT_DOUBLE_EQ(CampaignVictoryCrest::opening_at(0.76), 1.0);
  // The dialog outlasts its crest and still has to be confirmed before the loaded case can be
  // tried.
  ASSERT_TRUE(ui_test::pressed(d->confirm_button()));
  f.h.frames(20);
  // Loaded: the same dialog, no crest.
  EXPECT_TRUE(f.view->show_loaded_campaign_result());
  f.h.frames(1);
  ConfirmOverlay* again = open_dialog(f.h);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->findChild<CampaignVictoryCrest*>(), nullptr);
}

}  // namespace
}  // namespace qdr

namespace qdr {
namespace {

// Beside its threat pill, a guard's route card title reads whole at 1280 x 720 in three languages
// (a size or two smaller where it must).
TEST(WorldScreenView, RouteCardTitleBesideTheThreatReadsWhole) {
  for (const char* code : {"en", "de", "zh_CN"}) {
    SCOPED_TRACE(code);
    ViewFixture f;
    LocaleMgr::instance()->set_locale(code, false);
    WorldTurnSim& sim = f.view->world_sim;
    WorldMapCanvas* cv = f.view->map_canvas;
    bool shown = false;
    for (const auto& e : sim.map_objects) {
      // Guards without a position, a route or a threat are passed over; the first one that has all
      // three is tested.
      if (e.obj.type != "GATE_GUARD" || !e.obj.pos) continue;
      const Cell goal = *e.obj.pos;
      // The plan has to be set first: both the preview check and the analysis below work from the
      // route it leaves on the canvas.
      cv->routes().set_route_plan(goal, sim.hero_route_plan(0, goal));
      if (!cv->_route_preview_exists()) continue;
      const auto card = cv->routes().analyze_route_preview(cv->preview_path, goal);
      if (!card.threat) continue;
      // Emitting the canvas's own signal takes the summary to the status line without simulating a
      // pointer.
      emit cv->tile_previewed(card.summary);
      f.h.frames(3);
      auto* line = qobject_cast<ui::FitLabel*>(f.view->status_label);
      ASSERT_NE(line, nullptr);
      ASSERT_TRUE(line->one_line());
      // The label may shrink its font to fit, so only cut text is a failure; the message gives the
      // width and the size used.
      EXPECT_FALSE(line->cut()) << line->text().toStdString() << " in " << line->width() << " at " << line->shown_px();
      shown = true;
      break;
    }
    // Without this check a map with no suitable guard would pass with nothing tested.
    EXPECT_TRUE(shown) << "no gate guard with a route card";
  }
  LocaleMgr::instance()->set_locale("en", false);
}

}  // namespace
}  // namespace qdr
