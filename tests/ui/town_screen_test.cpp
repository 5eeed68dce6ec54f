// The town screen: helpers, pages and input, the panorama fit, building and the market.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QGraphicsOpacityEffect>
#include <QRegularExpression>

#include <cstdio>

#include <cmath>
#include <memory>

#include "data/data_loader.h"
#include "platform/locale_mgr.h"
#include "platform/thermal_guard.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/art_paths.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/town/town_card_text.h"
#include "ui/town/town_panel.h"
#include "ui/town/town_picture.h"
#include "ui/town/town_view.h"
#include "screens_harness.h"

namespace qdr {
namespace {

// Reads the shared LocaleMgr unchecked, so an EnglishLocale, or a fixture that holds one, has to
// exist before the first call.
QString t(const char* key) { return LocaleMgr::instance()->t(key); }

// An English LocaleMgr for the test when an earlier test took the shared one away.
struct EnglishLocale {
  EnglishLocale() {
    ScreensHarness::ensure_app();
    // A manager that already exists is used as it stands, with its current language, and own stays
    // null. Tests that switch the language therefore set it back to English before they end.
    if (LocaleMgr::instance()) return;
    own = std::make_unique<LocaleMgr>();
    own->set_data_dir(DataLoader::DATA_DIR);
    own->load_translations_json();
    own->set_locale("en", false);
  }
  // Null when a shared manager was already there; otherwise the manager lives exactly as long as
  // this object.
  std::unique_ptr<LocaleMgr> own;
};

// A two-player campaign whose human plays `faction`, the town screen over the whole window.
struct TownFixture {
  explicit TownFixture(int w = 1280, int h = 714, const std::string& faction = "OPEN_DIFFUSION",
                       const std::string& mode = "BLACK_BOX", bool mobile = false)
      : h(w, h) {
    // The two players need different factions, so FRONTIER_SCALE meets OPEN_DIFFUSION and every
    // other faction meets FRONTIER_SCALE. The constructor's height parameter hides the member h,
    // which is why the harness is written as this->h throughout the body.
    const std::string rival = faction == "FRONTIER_SCALE" ? "OPEN_DIFFUSION" : "FRONTIER_SCALE";
    EXPECT_TRUE(sim.setup_world(ScreensHarness::game_data(), {faction, rival}, true, false, false, 7, mode));
    view = new TownView(this->h.root(), mobile);
    view->hide();
    view->init_town(ScreensHarness::game_data(), sim);
    view->setGeometry(0, 0, w, h);
    this->h.show();
    hub = static_cast<int>(sim.get_ordered_town_ids(0).front());
    // The order matters: the hub comes from the finished world, the view is initialised while
    // hidden, and the town is selected before the screen is shown and opened.
    view->select_town(hub, QString::fromStdString(faction));
    view->show();
    view->open_town();
    this->h.frames(2);
  }
  ojson& player() { return sim.players[0]; }
  ojson& town() { return *sim.get_town_state(0, hub); }
  // Overwrites player 0's resources in the simulation only. A screen that is already open shows
  // the old amounts until refresh_town runs or a page is opened.
  void rich(int64_t cap = 100000) {
    player()["cap"] = cap;
    player()["pwr"] = 50;
    player()["stl"] = 50;
    player()["rare"] = ojson{{"SIL", 10}, {"DAT", 10}, {"RAR", 10}};
  }
  // Collects the live build cards in child order, which includes hidden ones: narrowing the page
  // to one building hides cards without removing them. Cards marked retired are left out. A
  // refresh may replace cards, so fetch them again afterwards instead of keeping the pointers.
  std::vector<QPushButton*> cards() const {
    std::vector<QPushButton*> out;
    for (QPushButton* b : view->build_page().host()->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
      if (!b->property("qdr_retired").toBool()) out.push_back(b);
    return out;
  }
  QPushButton* card(const QString& kind) const {
    for (QPushButton* b : cards())
      if (b->property("building_kind").toString() == kind) return b;
    return nullptr;
  }
  // The same selection for the market page. Tests rely on the order of the result: the first five
  // offers are paid in capital, and the sixth, at index 5, sells silicon.
  std::vector<QPushButton*> offers() const {
    std::vector<QPushButton*> out;
    for (QPushButton* b : view->market_page().host()->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
      if (!b->property("qdr_retired").toBool()) out.push_back(b);
    return out;
  }
  // The first dialog that is neither closed nor hidden, or null. A dismissed dialog may stay in
  // the widget tree for a while and must not be mistaken for an open one.
  ConfirmOverlay* dialog() const {
    for (auto* c : h.root()->findChildren<ConfirmOverlay*>())
      if (!c->closed() && c->isVisible()) return c;
    return nullptr;
  }
  // The first member, so it is built before the simulation, the harness and the view, and outlives
  // them all. The view reads its texts from the shared manager, which must exist by then.
  EnglishLocale locale;
  WorldTurnSim sim;
  ScreensHarness h;
  TownView* view = nullptr;
  int hub = -1;
};

// Gives player 0 a second town (the rival's capital).
int give_second_town(TownFixture& f) {
  // Player 1 must still own a town here, since front() on an empty list is undefined. The capture
  // changes the simulation only, so the caller refreshes the screen before looking at it.
  const int other = static_cast<int>(f.sim.get_ordered_town_ids(1).front());
  f.sim.capture_hub(other, 0);
  return other;
}

TEST(TownScreenHelpers, NumbersTooltipsCostsAndSizes) {
  EnglishLocale locale;
  const std::pair<int64_t, const char*> numbers[] = {{0, "0"},           {999, "999"},     {1000, "1,000"},
                                                     {1234567, "1,234,567"}, {-5, "-5"},   {-1500, "-1,500"},
                                                     {-1234567, "-1,234,567"},
                                                     {INT64_MIN, "-9,223,372,036,854,775,808"}};
  // The rows cover the places where grouping goes wrong: just below and at the first separator, a
  // minus sign that must not count as a digit, and INT64_MIN, whose positive counterpart does not
  // fit in an int64_t.
  for (const auto& [n, text] : numbers) EXPECT_EQ(TownView::_format_res_number(n), text) << n;

  // A daily change of zero still carries a plus sign, as "+0". A negative change brings its own
  // minus, and the checks below make sure that no plus is put before it.
  EXPECT_EQ(TownView::_format_res_tooltip("CAP", 1200, 0), QString("%1: 1,200 (%2)").arg(t("RES_CAP"), QString(t("UI_PER_DAY_FMT")).replace("%s", "+0")));
  EXPECT_TRUE(TownView::_format_res_tooltip("CAP", 5, -200).contains("(" + QString(t("UI_PER_DAY_FMT")).replace("%s", "-200")));
  EXPECT_FALSE(TownView::_format_res_tooltip("CAP", 5, -200).contains("+"));
  // Chinese uses the full-width colon and brackets instead of the ASCII ones. English is set again
  // right after, because the manager may be shared with later tests.
  LocaleMgr::instance()->set_locale("zh_CN", false);
  const QString zh = TownView::_format_res_tooltip("PWR", 3, 2);
  EXPECT_TRUE(zh.contains(QString::fromUtf8("：")) && zh.contains(QString::fromUtf8("（")) && zh.endsWith(QString::fromUtf8("）")))
      << zh.toStdString();
  LocaleMgr::instance()->set_locale("en", false);

  BuildingCost rare_only;
  // The amounts are given as RAR, SIL, DAT, but the entries come out as SIL and then RAR: the
  // display order is fixed, and an amount of zero gets no entry.
  rare_only.rare = {{"RAR", 1}, {"SIL", 2}, {"DAT", 0}};
  auto entries = TownView::_building_cost_entries(rare_only);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].label, "2 " + t("RES_SIL"));
  EXPECT_EQ(entries[1].label, "1 " + t("RES_RAR"));
  EXPECT_FALSE(entries[0].is_short || entries[1].is_short);
  // The zero for steel drops out, leaving five entries. Against the context below, capital is
  // short (2400 of 2500) and so is DAT (0 of 1), while power (9 of 5), SIL (exactly 1 of 1) and
  // RAR (3 of 1) suffice. Owning exactly the price is enough.
  BuildingCost full{2500, 5, 0, {{"SIL", 1}, {"DAT", 1}, {"RAR", 1}}};
  TownContext poor;
  poor.cap = 2400;
  poor.pwr = 9;
  poor.rare = {{"SIL", 1}, {"DAT", 0}, {"RAR", 3}};
  entries = TownView::_building_cost_entries(full, &poor);
  ASSERT_EQ(entries.size(), 5u);
  const bool shorts[] = {true, false, false, true, false};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(entries[i].is_short, shorts[i]) << i;
  EXPECT_EQ(TownView::_format_building_cost(full), QString("2500 %1, 5 %2, 1 %3, 1 %4, 1 %5")
                                                       .arg(t("RES_CAP"), t("RES_PWR"), t("RES_SIL"), t("RES_DAT"), t("RES_RAR")));
  EXPECT_TRUE(TownView::_format_building_cost({}).isEmpty());
  EXPECT_TRUE(TownView::_format_building_cost_bbcode(full, &poor).startsWith("[color=#F29B9B]2500 "));

  // These ids have no backdrop, although two of them still get an art prefix further down. The two
  // lookups answer separately, so a change to one must not be assumed to carry over to the other.
  for (const char* old : {"PACIFIC_INFRA", "EMBODIED_PHYSICAL", "NEUTRAL", ""})
    EXPECT_TRUE(TownView::backdrop_path(old).isEmpty()) << old;
  EXPECT_EQ(TownView::backdrop_path("SAFETY_GOVERNANCE"), "assets/towns/safety_town_bg.jpg");
  // Other screens ask the kit for the backdrop; it must name the same file as every town art row.
  for (const auto& row : TownView::TOWN_ART())
    EXPECT_EQ(art_paths::town_backdrop(row.faction), QString("assets/towns/%1_town_bg.jpg").arg(row.stem)) << row.faction;
  EXPECT_EQ(TownView::_faction_art_prefix("PACIFIC_INFRA"), "infra");
  EXPECT_EQ(TownView::_faction_art_prefix("EMBODIED_PHYSICAL"), "embodied");

  TownView v(nullptr, false);
  // A view without a size yet does not count as compact. After that either side alone is enough:
  // 959 is too narrow even at a height of 800, and 519 is too low even at a width of 1280. A phone
  // view is compact whatever its size.
  const std::tuple<int, int, bool> sizes[] = {{0, 0, false}, {959, 800, true}, {1280, 519, true}, {1280, 720, false}};
  for (const auto& [w, h, compact] : sizes) {
    v.resize(w, h);
    EXPECT_EQ(v._is_compact_view(), compact) << w << "x" << h;
  }
  TownView phone(nullptr, true);
  EXPECT_TRUE(phone._is_compact_view());
}

TEST(TownScreenPages, OneTownHasNoArrowsAndCyclingWraps) {
  TownFixture f;
  EXPECT_TRUE(f.view->town_prev_button->isHidden());
  EXPECT_TRUE(f.view->city_switch_button->isHidden());
  EXPECT_EQ(f.view->city_name->property("qdr_full_text").toString(), t("FAC_OPEN_DIFFUSION"));
  // With a single town, both cycling and the picker must do nothing: the selection stays and no
  // popup is created.
  f.view->_cycle_town(1);
  f.view->_show_town_picker();
  EXPECT_EQ(f.view->selected_hub_id, f.hub);
  EXPECT_EQ(f.h.root()->findChild<QWidget*>("TownSwitchPopup"), nullptr);

  const int second = give_second_town(f);
  f.view->refresh_town();
  EXPECT_FALSE(f.view->town_next_button->isHidden());
  EXPECT_TRUE(f.view->city_name->property("qdr_full_text").toString().endsWith(" · 1/2"));
  f.view->_cycle_town(1);
  EXPECT_EQ(f.view->selected_hub_id, second);
  f.view->_cycle_town(1);
  EXPECT_EQ(f.view->selected_hub_id, f.hub);
  // A shown hub missing from the list: next is the second town, previous the last.
  const std::vector<int64_t> towns = f.sim.get_ordered_town_ids(0);
  // An id outside the list is written straight into the view, so the lookup of the current town
  // finds nothing. A step forward then gives the second entry and a step back the last one; with
  // two towns held, both are the same town.
  f.view->selected_hub_id = 999;
  f.view->_cycle_town(1);
  EXPECT_EQ(f.view->selected_hub_id, towns[1]);
  f.view->selected_hub_id = 999;
  f.view->_cycle_town(-1);
  EXPECT_EQ(f.view->selected_hub_id, towns.back());
  // A hub the player does not own is ignored.
  f.view->_on_town_selected(static_cast<int>(f.sim.get_ordered_town_ids(1).empty() ? 12345 : f.sim.get_ordered_town_ids(1).front()));
  // Player 1's first town was captured above, so its list may be empty; the call then uses 12345
  // instead. Either way the id is not one of player 0's, and the selection must not move.
  EXPECT_EQ(f.view->selected_hub_id, towns.back());
  f.view->_show_town_picker();
  EXPECT_NE(f.h.root()->findChild<QWidget*>("TownSwitchPopup"), nullptr);
}

TEST(TownScreenPages, DockTogglesNarrowingAndShortcuts) {
  TownFixture f;
  QSignalSpy skills(f.view, &TownView::skills_requested);
  f.h.click(f.view->dock_buttons[0]);
  EXPECT_EQ(f.view->current_page(), TownView::BUILD);
  EXPECT_TRUE(f.view->dock_buttons[0]->isChecked());
  EXPECT_FALSE(f.view->drawer_panel->isHidden());
  // A second click on the open page's own button closes the drawer and returns to the overview.
  f.h.click(f.view->dock_buttons[0]);
  EXPECT_EQ(f.view->current_page(), TownView::OVERVIEW);
  EXPECT_TRUE(f.view->drawer_panel->isHidden());
  // A narrowed build page widens on the build button.
  f.view->_open_landmark(0);
  EXPECT_EQ(f.view->building_focus(), "HALL");
  int shown = 0;
  for (QPushButton* c : f.cards()) shown += c->isHidden() ? 0 : 1;
  EXPECT_EQ(shown, 1);
  // While the page is narrowed to the hall, the same toggle does not close it but clears the
  // focus, so all the cards are back. Only a build page that is not narrowed closes on this call.
  f.view->_toggle_or_open_page(TownView::BUILD);
  EXPECT_EQ(f.view->current_page(), TownView::BUILD);
  EXPECT_TRUE(f.view->building_focus().isEmpty());
  // Without a market the market button opens the audit node card, every time.
  for (int i = 0; i < 2; ++i) {
    // Clicking twice matters: the second click finds the build page already open and narrowed to
    // this very card, and must neither close nor widen it.
    f.h.click(f.view->dock_buttons[4]);
    EXPECT_EQ(f.view->current_page(), TownView::BUILD);
    EXPECT_EQ(f.view->building_focus(), "AUDIT_NODE");
  }
  // The academy opens the protocol book and leaves the page alone.
  f.view->_open_landmark(2);
  EXPECT_EQ(skills.count(), 1);
  EXPECT_EQ(f.view->current_page(), TownView::BUILD);
  f.view->_open_landmark(1);
  EXPECT_EQ(f.view->current_page(), TownView::RECRUIT);
  f.view->_open_landmark(3);
  EXPECT_EQ(f.view->current_page(), TownView::GARRISON);
  EXPECT_EQ(f.view->drawer_subtitle_lbl->text(), "0 / 7");
  // Keys B, C and G on the desktop.
  f.view->_select_page(TownView::OVERVIEW);
  f.h.key(Qt::Key_C);
  EXPECT_EQ(f.view->current_page(), TownView::RECRUIT);
  f.h.key(Qt::Key_G);
  EXPECT_EQ(f.view->current_page(), TownView::GARRISON);
  f.h.key(Qt::Key_B);
  EXPECT_EQ(f.view->current_page(), TownView::BUILD);
}

TEST(TownScreenPages, GrailLandmarkByModeAndClues) {
  {
    TownFixture f;
    f.view->_open_landmark(6);
    ConfirmOverlay* d = f.dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(f.view->current_page(), TownView::OVERVIEW);
    QLabel* sub = d->findChild<QLabel*>("ConfirmSubtitle");
    // A missing label, a hidden one and an empty one look the same to the player, so all three are
    // accepted as having no subtitle.
    EXPECT_TRUE(!sub || sub->isHidden() || sub->text().isEmpty());
    d->cancel();
  }
  {
    TownFixture f(1280, 714, "OPEN_DIFFUSION", "CONQUEST");
    // In a conquest the landmark leads to the build page, narrowed to the grail's card, where the
    // other mode above only opened a dialog over the overview.
    f.player()["obelisk_clues"] = 5;
    f.view->_open_landmark(6);
    EXPECT_EQ(f.dialog(), nullptr);
    EXPECT_EQ(f.view->current_page(), TownView::BUILD);
    EXPECT_EQ(f.view->building_focus(), "GRAIL");
    ASSERT_NE(f.card("GRAIL"), nullptr);
    EXPECT_FALSE(f.card("GRAIL")->isHidden());
  }
}

TEST(TownScreenPages, EscapeWalksBackAndWaitsUnderADialog) {
  TownFixture f;
  QSignalSpy back(f.view, &TownView::back_requested);
  f.view->_select_page(TownView::GARRISON);
  ConfirmOptions o;
  o.title = "x";
  CyberTheme::show_confirm(f.view, o);
  ASSERT_NE(f.dialog(), nullptr);
  // The dialog takes the Escape; the town stays as it was.
  f.view->_open_landmark(6);  // replaces it with another dialog
  ASSERT_NE(f.dialog(), nullptr);
  f.h.key(Qt::Key_Escape);
  EXPECT_EQ(f.view->current_page(), TownView::GARRISON);
  EXPECT_EQ(back.count(), 0);
  // The dialog needs frames to go away. The assert after them makes sure that nothing is left to
  // take the next Escape, which would otherwise make the steps below count one press too few.
  f.h.frames(20);
  ASSERT_EQ(f.dialog(), nullptr);
  // Without a dialog, Escape goes back one step at a time: from the garrison page to the overview,
  // and only from the overview out of the screen with a single back_requested.
  f.h.key(Qt::Key_Escape);
  EXPECT_EQ(f.view->current_page(), TownView::OVERVIEW);
  EXPECT_EQ(back.count(), 0);
  f.h.key(Qt::Key_Escape);
  EXPECT_EQ(back.count(), 1);
}

TEST(TownScreenPages, PhoneDrawerDragScrollsPastFourteen) {
  TownFixture f(844, 390, "OPEN_DIFFUSION", "BLACK_BOX", true);
  f.view->_select_page(TownView::BUILD);
  f.h.frames(3);
  QScrollBar* bar = f.view->scroll->verticalScrollBar();
  // The drag below moves 15 pixels, so the page needs more scroll range than that; otherwise the
  // bar would stop at its maximum and hide the real distance.
  ASSERT_GT(bar->maximum(), 20) << "the build page should scroll on a phone";
  QPointingDevice* dev = f.h.touch_device();
  // The touch events are sent to the window, so the centre of the scroll viewport is translated
  // into root coordinates first.
  const QPoint p = f.view->scroll->viewport()->mapTo(f.h.root(), f.view->scroll->viewport()->rect().center());
  QTest::touchEvent(f.h.window(), dev).press(0, p);
  // Fourteen pixels still count as a tap and scroll nothing. At fifteen the drag starts and the
  // bar moves by the whole 15 pixels from the press point, not just by the one pixel beyond the
  // threshold.
  QTest::touchEvent(f.h.window(), dev).move(0, p + QPoint(0, -14));
  EXPECT_EQ(bar->value(), 0);
  EXPECT_FALSE(f.view->drawer_dragging());
  QTest::touchEvent(f.h.window(), dev).move(0, p + QPoint(0, -15));
  EXPECT_EQ(bar->value(), 15);
  QTest::touchEvent(f.h.window(), dev).release(0, p + QPoint(0, -15));
  EXPECT_EQ(bar->value(), 15);
  EXPECT_FALSE(f.view->drawer_finger_down());
}

TEST(TownScreenPages, HiddenAtInitAndABadgePulseThatLowPowerHolds) {
  TownFixture f;
  // Built while hidden, a second screen fills nothing until it is opened.
  auto* idle = new TownView(f.h.root(), false);
  idle->hide();
  idle->init_town(ScreensHarness::game_data(), f.sim);
  EXPECT_TRUE(idle->build_page().available().empty());
  EXPECT_TRUE(idle->shown_faction().isEmpty());
  // Deleted by hand so that only the fixture's own view is left for the rest of the test; Qt takes
  // a deleted child out of its parent, so it is not destroyed twice.
  delete idle;

  f.rich();
  f.view->refresh_town();
  ASSERT_TRUE(f.view->landmark_available(0)) << "the hall can be built";
  auto dot_opacity = [&f] {
    auto* fx = qobject_cast<QGraphicsOpacityEffect*>(f.view->city_badge_dots[0]->graphicsEffect());
    // A dot without an opacity effect gives -1, which no real opacity can equal, so a missing
    // effect fails the comparison instead of passing by chance.
    return fx ? fx->opacity() : -1.0;
  };
  f.h.frames(7);
  // The sine keeps the opacity between 0.24 and 1.0. The expected value uses the view's own pulse
  // time instead of the number of frames, since frames have already run in the fixture.
  EXPECT_NEAR(dot_opacity(), 0.62 + 0.38 * std::sin(3.4 * f.view->pulse_time()), 1e-3);
  ThermalGuard guard;
  guard.set_low_power_mode(true);
  // Checked five times, three frames apart, so that a pulse merely passing through full opacity
  // could not be taken for one that is held there.
  for (int i = 0; i < 5; ++i) {
    f.h.frames(3);
    EXPECT_DOUBLE_EQ(dot_opacity(), 1.0);
  }
  // With a page open the pulse stands still.
  guard.set_low_power_mode(false);
  f.view->_select_page(TownView::BUILD);
  const double t = f.view->pulse_time();
  f.h.frames(5);
  EXPECT_DOUBLE_EQ(f.view->pulse_time(), t);
}

TEST(TownScreenLayout, PanoramaFitAtThreeSizes) {
  {
    TownFixture f(1280, 714);
    ASSERT_FALSE(f.view->backdrop().isNull()) << "the generated backdrop is missing";
    // 1280 x 714 is the panorama's own size, so here nothing is scaled or moved, and the anchors
    // can be checked directly as fractions of the width and height.
    EXPECT_DOUBLE_EQ(f.view->panorama_fit().scale, 1.0);
    EXPECT_EQ(f.view->panorama_fit().offset, QPointF(0, 0));
    const TownView::TownArt* art = TownView::town_art("OPEN_DIFFUSION");
    for (int i = 0; i < TownView::KIND_COUNT; ++i) {
      TownPicture* b = f.view->city_buttons[static_cast<size_t>(i)];
      if (!b->has_picture()) continue;
      const QRect g = b->geometry();
      const double foot_x = g.x() + g.width() / 2.0;
      // A landmark stands on its anchor by a foot point at its horizontal centre and 94 percent of
      // the way down. Landmarks without a picture are skipped above, as there is no art to stand
      // on the ground.
      const double foot_y = g.y() + 0.94 * g.height();
      EXPECT_NEAR(foot_x, art->anchors[static_cast<size_t>(i)].x * 1280, 1.0) << i;
      EXPECT_NEAR(foot_y, art->anchors[static_cast<size_t>(i)].y * 714, 1.5) << i;
    }
  }
  {
    TownFixture f(1920, 1080);
    // The larger of the two ratios wins, so that the picture covers the window: 1920 / 1280 is 1.5
    // and 1080 / 714 is about 1.5126. The width becomes about 1936.13, and half of the 16.13
    // pixels too many falls off each side, hence -8.07.
    EXPECT_NEAR(f.view->panorama_fit().scale, 1080.0 / 714.0, 1e-6);
    EXPECT_NEAR(f.view->panorama_fit().offset.x(), -8.07, 0.01);
    EXPECT_DOUBLE_EQ(f.view->panorama_fit().offset.y(), 0.0);
  }
  {
    TownFixture f(1280, 600);
    EXPECT_DOUBLE_EQ(f.view->panorama_fit().scale, 1.0);
    // The scale stays 1, so the picture is 714 - 600 = 114 pixels taller than the window. Any
    // offset from -114 to 0 leaves no empty strip above or below it.
    EXPECT_GE(f.view->panorama_fit().offset.y(), -114.0);
    EXPECT_LE(f.view->panorama_fit().offset.y(), 0.0);
    // The unbuilt grail is still pressable through its invisible area.
    TownPicture* grail = f.view->city_buttons[6];
    EXPECT_FALSE(grail->has_picture());
    EXPECT_FALSE(grail->isHidden());
    EXPECT_GT(grail->width(), 100);
    f.view->_open_landmark(6);
    ASSERT_NE(f.dialog(), nullptr);
    f.dialog()->cancel();
    f.h.frames(20);
    // The click is sent by position and not to the widget, so it shows that the invisible area is
    // really what a press at that spot reaches. The earlier dialog has to be gone by then.
    f.h.click(grail->mapTo(f.h.root(), grail->rect().center()));
    EXPECT_NE(f.dialog(), nullptr);
  }
}

// Defined near the end of the file; declared here because the layout tests already call it.
QString write_shot(const TownFixture& f, const QString& name);

// The cards' heights as a player meets them: the recruit page's first showing, the build page and a
// complete building narrowed to, each at the height of its kind at the width it ends up with.
TEST(TownScreenLayout, CardHeightsFollowTheirKindAtThreeSizes) {
  struct Size {
    int w, h;
    bool mobile;
    // Expected heights in pixels for a normal build card, the single card of a narrowed page, and
    // a recruit card.
    int build, focused, recruit;
    const char* name;
  } sizes[] = {{1280, 720, false, 74, 90, 70, "1280x720"},
               {1920, 1080, false, 74, 90, 70, "1920x1080"},
               {844, 390, true, 68, 96, 68, "844x390 phone"}};
  for (const Size& s : sizes) {
    SCOPED_TRACE(s.name);
    TownFixture f(s.w, s.h, "OPEN_DIFFUSION", "CONQUEST", s.mobile);
    f.rich(2600);
    f.view->refresh_town();
    f.h.frames(2);
    QStringList seen;
    f.h.click(f.view->dock_buttons[1]);
    // Text wrapping and card heights depend on the final width, so a few frames pass before
    // anything is measured.
    f.h.frames(4);
    ASSERT_EQ(f.view->current_page(), TownView::RECRUIT);
    int recruits = 0;
    for (QPushButton* c : f.view->recruit_page().host()->findChildren<QPushButton*>("TownRecruitCard", Qt::FindDirectChildrenOnly)) {
      if (c->isHidden() || c->property("qdr_retired").toBool()) continue;
      ++recruits;
      // The measured heights are collected and printed at the end of each size, with R for
      // recruit, B for build and F for focused cards, so a failing run shows all of them together.
      seen << QString("R%1").arg(c->height());
      EXPECT_EQ(c->height(), s.recruit) << c->property("unit_id").toString().toStdString();
    }
    EXPECT_GT(recruits, 0);
    f.h.click(f.view->dock_buttons[0]);
    f.h.frames(4);
    ASSERT_EQ(f.view->current_page(), TownView::BUILD);
    for (QPushButton* c : f.cards()) {
      if (c->isHidden()) continue;
      seen << QString("B%1").arg(c->height());
      // Four lines (the fort's benefit line with a cost and a reason) do not fit the kind's height
      // even two pixels smaller: that card alone grows, by less than a line.
      auto* text = c->findChild<QLabel*>("TownCardText");
      ASSERT_NE(text, nullptr);
      // Three line breaks mean four lines of text. Such a card may grow up to 12 pixels above its
      // kind's height; every other card must match it exactly.
      if (text->text().count("<br>") >= 3) {
        EXPECT_LE(c->height(), s.build + 12) << c->property("building_kind").toString().toStdString();
      } else {
        EXPECT_EQ(c->height(), s.build) << c->property("building_kind").toString().toStdString();
      }
      EXPECT_GE(c->width(), 200);
    }
    f.town()["hall_lv"] = 4;
    // Going back to the overview first makes the landmark open the build page anew, with the level
    // just written, instead of narrowing a page that was filled before.
    f.view->_select_page(TownView::OVERVIEW);
    f.view->_open_landmark(0);
    f.h.frames(4);
    ASSERT_NE(f.card("HALL"), nullptr);
    seen << QString("F%1").arg(f.card("HALL")->height());
    EXPECT_EQ(f.card("HALL")->height(), s.focused);
    std::printf("card_heights size=%s %s\n", s.name, seen.join(' ').toUtf8().constData());
  }
}

// The dock's six labels read whole at 1280 x 720 with a full garrison, in three languages.
TEST(TownScreenLayout, DockLabelsReadWholeInThreeLanguages) {
  for (const char* code : {"en", "de", "zh_CN"}) {
    SCOPED_TRACE(code);
    // Makes sure that a manager exists before the language is chosen. The fixture's own
    // EnglishLocale then finds one and leaves its language alone; without this line it might
    // create a new one and set it to English.
    EnglishLocale ensure;
    LocaleMgr::instance()->set_locale(code, false);
    TownFixture f(1280, 720);
    ojson garrison = ojson::array();
    // Stops at seven stacks, which is what a full garrison holds and what the "(7/7)" on the dock
    // button below needs. A faction with fewer than seven units would fail that check.
    for (const ojson& u : ScreensHarness::game_data().get_faction_units("OPEN_DIFFUSION"))
      if (garrison.size() < 7) garrison.push_back(ojson{{"unit_id", read_str(u, "id")}, {"count", 3}});
    f.town()["town_garrison"] = garrison;
    f.view->refresh_town();
    f.view->_select_page(TownView::GARRISON);
    f.h.frames(3);
    EXPECT_TRUE(f.view->dock_buttons[2]->property("qdr_full_text").toString().endsWith("(7/7)"));
    for (QPushButton* b : f.view->dock_buttons) {
      const QString full = b->property("qdr_full_text").toString();
      // The property keeps the full label while text() is what the button really shows, so any
      // shortening makes the two differ. The font may shrink to make room, but the next check
      // holds it at 12 pixels or more.
      EXPECT_EQ(b->text(), full) << full.toStdString() << " at " << b->font().pixelSize() << " px in " << b->width()
                                 << " needs " << QFontMetrics(b->font()).horizontalAdvance(full);
      EXPECT_GE(b->font().pixelSize(), 12) << full.toStdString();
    }
    if (std::string(code) == "de") write_shot(f, "town_dock_de");
  }
  LocaleMgr::instance()->set_locale("en", false);
}

TEST(TownScreenLayout, FactionWithoutArtHidesTheCityAndPhonesGetTouchTargets) {
  {
    TownFixture f;
    // Changes the hub's faction in the simulation and not in the view, so the refresh has to find
    // out by itself that this faction has no art.
    f.sim.hubs[static_cast<size_t>(f.hub)]["faction_id"] = "PACIFIC_INFRA";
    f.view->refresh_town();
    EXPECT_TRUE(f.view->backdrop().isNull());
    EXPECT_TRUE(f.view->city_canvas->isHidden());
    // Opening a page and coming back is a second way to the overview; it must not show the empty
    // city again.
    f.view->_select_page(TownView::BUILD);
    f.view->_select_page(TownView::OVERVIEW);
    EXPECT_TRUE(f.view->city_canvas->isHidden());
  }
  {
    TownFixture f(844, 390, "EMBODIED_WORLD", "BLACK_BOX", true);
    ASSERT_EQ(f.view->city_touch_targets.size(), 7u);
    for (QPushButton* t : f.view->city_touch_targets) {
      EXPECT_GE(t->height(), 32);
      EXPECT_GE(t->width(), 52);
    }
    // On a phone the pictures take no presses themselves; the separate touch targets, checked
    // above for their minimum size, do that instead.
    for (TownPicture* b : f.view->city_buttons) EXPECT_FALSE(b->pressable());
    // The split academy has its annex.
    EXPECT_FALSE(f.view->academy_annex->isHidden());
    EXPECT_TRUE(f.view->bakes().has_landmark("embodied_academy_t1", true));
  }
}

TEST(TownScreenBuild, HallConfirmBuildsOnceADay) {
  TownFixture f;
  f.rich();
  f.view->_select_page(TownView::BUILD);
  QSignalSpy updated(f.view, &TownView::town_updated);
  // The level before the build, with an absent key read as 1, so the check after the click
  // compares against the real start.
  const int64_t hall = f.town().value("hall_lv", 1);
  ASSERT_NE(f.card("HALL"), nullptr);
  EXPECT_TRUE(f.view->build_page().can_build("HALL"));
  f.h.clear_sounds();
  f.h.click(f.card("HALL"));
  ConfirmOverlay* d = f.dialog();
  ASSERT_NE(d, nullptr);
  QPushButton* ok = d->findChild<QPushButton*>("ConfirmConfirm");
  ASSERT_NE(ok, nullptr);
  f.h.click(ok);
  EXPECT_EQ(f.town().value("hall_lv", 0), hall + 1);
  EXPECT_TRUE(f.town().value("built_today", false));
  EXPECT_EQ(updated.count(), 1);
  EXPECT_EQ(f.view->current_page(), TownView::OVERVIEW);
  EXPECT_NE(std::find(f.h.sounds().begin(), f.h.sounds().end(), "build_done"), f.h.sounds().end());
  f.view->_select_page(TownView::BUILD);
  // The resources from rich() would still pay for another level, so the building already made
  // today is what blocks this one, as the tooltip confirms.
  EXPECT_FALSE(f.view->build_page().can_build("HALL"));
  EXPECT_EQ(f.card("HALL")->toolTip(), t("UI_TOWN_BUILT_TODAY_TAG"));
  // Lets the first dialog go away, so that dialog() further down can only find the one opened by
  // the new click.
  f.h.frames(20);
  f.h.clear_sounds();
  f.h.click(f.card("HALL"));
  d = f.dialog();
  ASSERT_NE(d, nullptr);
  // The refused card still opens a dialog to explain itself, but without a usable confirm button,
  // whether that is missing or only hidden, and with the error sound.
  QPushButton* none = d->findChild<QPushButton*>("ConfirmConfirm");
  EXPECT_TRUE(!none || none->isHidden());
  EXPECT_NE(std::find(f.h.sounds().begin(), f.h.sounds().end(), "ui_error"), f.h.sounds().end());
}

TEST(TownScreenBuild, CardsCostsAndReasons) {
  TownFixture f;
  // Dwelling tiers 5 and 6 ask for the next tier's price.
  struct Row {
    int64_t tier, cap, stl, rare;
  } rows[] = {{5, 3000, 4, 1}, {6, 3500, 5, 2}};
  for (const Row& r : rows) {
    f.town()["dwelling_lv"] = r.tier;
    const BuildingCost c = WorldTurnSim::building_cost(f.sim.get_town_context(0, f.hub), "DWELLING");
    EXPECT_EQ(c.cap, r.cap) << r.tier;
    EXPECT_EQ(c.stl, r.stl) << r.tier;
    // A code missing from the cost map counts as zero, and at() is reached only when the code is
    // present, since it would throw otherwise.
    for (const char* code : {"SIL", "DAT", "RAR"}) EXPECT_EQ(c.rare.count(code) ? c.rare.at(code) : 0, r.rare) << code;
  }
  // No grail card outside a conquest.
  f.view->_select_page(TownView::BUILD);
  EXPECT_EQ(f.card("GRAIL"), nullptr);
  EXPECT_EQ(f.cards().size(), 6u);
  // Two shortfalls join with " + ", and the card's tooltip lists every reason.
  f.player()["cap"] = 100;
  f.player()["pwr"] = 0;
  f.view->refresh_town();
  QPushButton* hall = f.card("HALL");
  ASSERT_NE(hall, nullptr);
  // With 100 capital and no power two resources fall short at once, which is what makes the joined
  // form appear; a single shortfall would have no " + ".
  EXPECT_TRUE(hall->toolTip().contains(" + ")) << hall->toolTip().toStdString();
  EXPECT_TRUE(hall->toolTip().startsWith(QString::fromUtf8("✕ ")));
  EXPECT_TRUE(hall->text().contains("\n("));
  auto* rich = hall->findChild<QLabel*>("TownCardText");
  ASSERT_NE(rich, nullptr);
  EXPECT_TRUE(rich->text().contains("#F29B9B"));
  // A translated name with markup stays text.
  EXPECT_EQ(town_card::rich_span("red", "<b>x</b>"), "<span style=\"color:#E2E8F0\">&lt;b&gt;x&lt;/b&gt;</span>");
  // The framed tile: 56 x 56, one per (picture, accent, lock).
  const int before = f.view->bakes().framed_count();
  // The source is neither square nor 56 pixels wide, so the size check shows that the tile is
  // rebuilt to its own format, and the corner pixel that it stays transparent there.
  QImage src(30, 60, QImage::Format_ARGB32);
  src.fill(QColor(200, 100, 50));
  const QImage a = f.view->bakes().framed_icon(src, QColor("#10F294"), true);
  EXPECT_EQ(a.size(), QSize(56, 56));
  EXPECT_EQ(qAlpha(a.pixel(0, 0)), 0);
  // Of the four calls, the second changes only the lock, the third only the accent, and the fourth
  // repeats the first and must come from the cache. So the count rises by three.
  f.view->bakes().framed_icon(src, QColor("#10F294"), false);
  f.view->bakes().framed_icon(src, QColor("#38BDF8"), true);
  f.view->bakes().framed_icon(src, QColor("#10F294"), true);
  EXPECT_EQ(f.view->bakes().framed_count(), before + 3);
}

TEST(TownScreenBakes, ANewTownDropsOnlyItsLandmarks) {
  TownFixture f;  // the game's art, as the screen reads it
  TownBakes bakes;
  QImage src(30, 60, QImage::Format_ARGB32);
  src.fill(QColor(200, 100, 50));
  bakes.framed_icon(src, QColor("#10F294"), true);
  EXPECT_FALSE(bakes.resource_icon("CAP").isNull());
  // A split academy's art: asking for the annex crops both halves once.
  EXPECT_FALSE(bakes.landmark("embodied_academy_t1", true).isNull());
  EXPECT_TRUE(bakes.has_landmark("embodied_academy_t1", false));
  EXPECT_EQ(bakes.landmark_count(), 2);
  // An id that cannot name a file is neither read nor kept.
  EXPECT_TRUE(bakes.landmark("../embodied_academy_t1", false).isNull());
  EXPECT_EQ(bakes.landmark_count(), 2);
  // Leaving a town drops the cached landmarks, while framed icons stay, since they depend on
  // picture, accent and lock but not on the town.
  bakes.drop_town();
  EXPECT_EQ(bakes.landmark_count(), 0);
  EXPECT_EQ(bakes.framed_count(), 1);
  EXPECT_FALSE(bakes.resource_icon("CAP").isNull());
}

TEST(TownScreenMarket, OffersEmptyCardAndEndOfCampaign) {
  TownFixture f;
  f.view->_open_city_shortcut(1);
  EXPECT_EQ(f.view->current_page(), TownView::BUILD);
  // The shortcut above led to the build page, but the market page can still be opened directly,
  // and then it shows its empty card in place of the offers.
  f.view->_select_page(TownView::MARKET);
  EXPECT_FALSE(f.view->market_page().empty_card()->isHidden());
  EXPECT_TRUE(f.view->market_page().host()->isHidden());
  EXPECT_TRUE(f.view->dock_buttons[4]->text().startsWith("+ "));
  f.town()["audit_node_built"] = true;
  f.player()["cap"] = 999;
  f.view->refresh_town();
  f.view->_select_page(TownView::MARKET);
  EXPECT_TRUE(f.view->market_page().empty_card()->isHidden());
  const std::vector<QPushButton*> offers = f.offers();
  ASSERT_EQ(offers.size(), 8u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_FALSE(offers[i]->isEnabled()) << i;
    // With 999 capital, a shortfall of 1 means that each of these five offers asks for 1,000. One
    // unit short is already enough to disable them.
    EXPECT_EQ(offers[i]->toolTip(), QString(t("UI_TOWN_SHORTFALL")).replace("%s", "1 " + t("RES_CAP")));
  }
  // Trading one silicon for 500 capital through the confirm dialog.
  f.player()["rare"] = ojson{{"SIL", 2}, {"DAT", 0}, {"RAR", 0}};
  f.view->refresh_town();
  f.h.frames(2);
  QSignalSpy updated(f.view, &TownView::town_updated);
  // The offers are fetched again after the refresh, because the buttons in the earlier list may
  // have been replaced.
  QPushButton* sil = f.offers()[5];
  ASSERT_TRUE(sil->isEnabled());
  f.h.click(sil);
  ASSERT_NE(f.dialog(), nullptr);
  f.h.click(f.dialog()->findChild<QPushButton*>("ConfirmConfirm"));
  // 999 + 500 = 1499. The trade is checked in the simulation first and then, further down, in the
  // chip's text.
  EXPECT_EQ(f.sim.player_view(0).cap(), 1499);
  EXPECT_EQ(updated.count(), 1);
  EXPECT_EQ(f.view->status_lbl->text(), t("UI_EXCHANGE_OK"));
  // A resource chip's press writes its tooltip into the status line.
  TownPanel* chip = f.view->res_chips.at("CAP");
  f.h.click(chip);
  // The chip's tooltip is compared with the status line after the press, so the status must show
  // the amount after the trade and not the one the screen opened with.
  EXPECT_EQ(f.view->status_lbl->text(), chip->toolTip());
  EXPECT_TRUE(chip->toolTip().startsWith(t("RES_CAP") + ": 1,499"));
  // After the campaign ends the end-day button is disabled.
  f.sim.campaign_result = "VICTORY";
  f.view->refresh_town();
  EXPECT_FALSE(f.view->dock_buttons[5]->isEnabled());
  EXPECT_EQ(f.view->dock_buttons[5]->toolTip(), t("UI_WORLD_CAMPAIGN_END_BODY"));
}

QString write_shot(const TownFixture& f, const QString& name);

// Every offer's lines fit inside it: the text wraps beside the icon, never cut.
void expect_offers_whole(const TownFixture& f) {
  for (QPushButton* b : f.offers()) {
    const ButtonSkin* skin = CyberTheme::button_skin(b);
    ASSERT_NE(skin, nullptr);
    const QRect content = b->rect().marginsRemoved(skin->normal.content_margins());
    // The width left for text: the button without its skin's content margins, without the icon,
    // and without a gap of 6 pixels between icon and text.
    const int room = content.width() - b->iconSize().width() - 6;
    // The height given here is practically unlimited, so only the width makes the text wrap, and
    // the resulting height can be compared with what the button really offers.
    const QRect lines = b->fontMetrics().boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap | Qt::AlignLeft, b->text());
    EXPECT_LE(lines.width(), room) << b->text().toStdString();
    EXPECT_LE(lines.height(), content.height()) << b->text().toStdString() << " in " << b->height();
    // Word wrapping does not break inside a word, so a single word that is too long would be cut.
    // Each one is therefore measured on its own.
    for (const QString& word : b->text().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
      EXPECT_LE(b->fontMetrics().horizontalAdvance(word), room) << word.toStdString();
  }
}

TEST(TownScreenMarket, ATradeLeavesTheMarketAtItsHeightWithWholeOffers) {
  for (bool mobile : {false, true}) {
    SCOPED_TRACE(mobile ? "phone" : "desktop");
    TownFixture f(mobile ? 844 : 1280, mobile ? 390 : 720, "OPEN_DIFFUSION", "BLACK_BOX", mobile);
    f.town()["audit_node_built"] = true;
    f.player()["cap"] = 5000;
    f.player()["rare"] = ojson{{"SIL", 3}, {"DAT", 0}, {"RAR", 0}};  // two offers with their shortfall line
    f.view->refresh_town();
    f.h.click(f.view->dock_buttons[4]);
    f.h.frames(4);
    ASSERT_EQ(f.view->current_page(), TownView::MARKET);
    ASSERT_EQ(f.offers().size(), 8u);
    expect_offers_whole(f);
    // Both heights are taken before the trade as lower bounds for afterwards, since the refresh
    // after a trade rebuilds the offers and must not leave the drawer collapsed around them.
    const int before = f.view->drawer_panel->height();
    const int content = f.view->root_host->height();
    EXPECT_GT(before, 200);
    write_shot(f, mobile ? "town_market_phone_before_trade" : "town_market_before_trade");
    QPushButton* sil = f.offers()[5];
    ASSERT_TRUE(sil->isEnabled());
    // On the phone the offer may lie below the visible part of the drawer, where a click would
    // miss it. The frame after it lets the scrolling take effect.
    f.view->scroll->ensureWidgetVisible(sil);
    f.h.frames(1);
    f.h.click(sil);
    ASSERT_NE(f.dialog(), nullptr);
    f.h.click(f.dialog()->findChild<QPushButton*>("ConfirmConfirm"));
    f.h.frames(4);
    EXPECT_EQ(f.view->status_lbl->text(), t("UI_EXCHANGE_OK"));
    EXPECT_FALSE(f.view->status_panel->isHidden());
    // The drawer keeps its height (plus the status line where there is room) and its offers whole.
    EXPECT_GE(f.view->drawer_panel->height(), before);
    EXPECT_GE(f.view->root_host->height(), content);
    if (!mobile) {
      // On the desktop the whole market has to fit without scrolling, even with the status line
      // now showing. The phone is exempt, as its drawer may scroll.
      EXPECT_EQ(f.view->scroll->verticalScrollBar()->maximum(), 0);
    }
    ASSERT_EQ(f.offers().size(), 8u);
    expect_offers_whole(f);
    write_shot(f, mobile ? "town_market_phone_after_trade" : "town_market_after_trade");
  }
}

TEST(TownScreenMusic, FactionTrackChangesOnlyWithTheFaction) {
  const std::pair<const char*, const char*> rows[] = {
      {"FRONTIER_SCALE", "bgm_town_frontier"}, {"OPEN_DIFFUSION", "bgm_town"},
      {"PACIFIC_INFRA", "bgm_town_infra"},     {"EMBODIED_PHYSICAL", "bgm_town_embodied"},
      {"SAFETY_GOVERNANCE", "bgm_town_safety"}, {"NEUTRAL", "bgm_town"}};
  // A faction without a track of its own, such as NEUTRAL here, gets the same general town track
  // as OPEN_DIFFUSION.
  for (const auto& [f, track] : rows) EXPECT_EQ(TownView::town_music(f), track) << f;
  TownFixture f(1280, 714, "SAFETY_GOVERNANCE");
  EXPECT_EQ(f.view->shown_faction(), "SAFETY_GOVERNANCE");
  EXPECT_EQ(f.view->theme_faction(), "SAFETY_GOVERNANCE");
  f.view->close_town();
  // Closing clears the shown faction and drops the landmark pictures, so reopening starts from an
  // empty state even for the same town.
  EXPECT_TRUE(f.view->shown_faction().isEmpty());
  EXPECT_EQ(f.view->bakes().landmark_count(), 0);
}

// The pages as a player sees them, written under the shots folder to look at (no recorded
// picture: the art and layout are still moving).
QString write_shot(const TownFixture& f, const QString& name) {
  const QString path = ScreensHarness::shots_dir() + '/' + name + ".png";
  // An empty result means that the picture could not be saved. The layout and market tests ignore
  // it, as their pictures are only for looking at; the test below requires it to be non-empty.
  return f.h.root()->grab().save(path, "PNG") ? path : QString();
}

TEST(TownScreenLook, PagesToPng) {
  struct Size {
    int w, h;
    bool mobile;
    const char* name;
  } sizes[] = {{1280, 720, false, "desktop"}, {1920, 1080, false, "wide"}, {844, 390, true, "phone"}};
  for (const Size& s : sizes) {
    TownFixture f(s.w, s.h, "OPEN_DIFFUSION", "CONQUEST", s.mobile);
    f.rich(2600);
    f.town()["audit_node_built"] = true;
    f.view->refresh_town();
    f.h.frames(3);
    EXPECT_FALSE(write_shot(f, QString("town_overview_%1").arg(s.name)).isEmpty());
    f.view->_select_page(TownView::BUILD);
    // Twelve frames are given to each page change before the picture is taken, so that the page is
    // caught settled and not halfway through opening.
    f.h.frames(12);
    EXPECT_FALSE(write_shot(f, QString("town_build_%1").arg(s.name)).isEmpty());
    f.view->_select_page(TownView::MARKET);
    f.h.frames(12);
    EXPECT_FALSE(write_shot(f, QString("town_market_%1").arg(s.name)).isEmpty());
    // The second argument narrows the page to a single building, the same state that a press on
    // the hall landmark leads to.
    f.view->_select_page(TownView::BUILD, "HALL");
    f.h.frames(12);
    EXPECT_FALSE(write_shot(f, QString("town_build_hall_%1").arg(s.name)).isEmpty());
  }
}

}  // namespace
}  // namespace qdr
