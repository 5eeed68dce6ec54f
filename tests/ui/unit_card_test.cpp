/*
 * Drives the unit card through a ScreensHarness window with simulated clicks, drags and keys, then
 * reads the card's state back through its accessors. The fixture owns the harness and a host
 * widget; open() shows a card for that host and runs two frames before a test looks at it. One
 * card can be open per window, so tests that need a second one delete or close the first. Some
 * effects of closing arrive later, which is why process_events() or extra frames stand before
 * certain checks.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "data/error_log.h"
#include "battle_view_fixture.h"
#include "screens_harness.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/cards/hero_portrait.h"
#include "ui/cards/unit_details.h"
#include "ui/cards/unit_stage.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/input_router.h"
#include "unit_card_fixture.h"

namespace qdr {
namespace {

using namespace card_test;

// Finds the first body line that contains the fragment. `colour` is written only on a match, so
// callers assert the result before they compare the colour.
bool has_line(const UnitDetails& card, const QString& fragment, QColor* colour = nullptr) {
  for (const auto& l : card.body_lines()) {
    if (l.text.contains(fragment)) {
      if (colour) *colour = l.color;
      return true;
    }
  }
  return false;
}

// The guard is built with the fixture, before SetUp() creates the harness, and TearDown() destroys
// the harness first, so the window never outlives its guard. `host` belongs to the harness root; a
// test that deletes it early sets the pointer to null.
class UnitCardTest : public ::testing::Test {
 protected:
  // Each test has a display guard of its own, out of low-power mode.
  ui_test::ScopedNode<ThermalGuard> guard;
  void SetUp() override {
    ScreensHarness::ensure_app();
    english();
    h = std::make_unique<ScreensHarness>(1280, 720);
    host = new QWidget(h->root());
    host->setGeometry(0, 0, 200, 200);
    h->show();
  }
  void TearDown() override {
    // A card that a test left open is removed while its window still exists.
    if (UnitDetails* c = UnitDetails::find_open(h->root())) delete c;
    h.reset();
  }
  // A null `data` here means the shipped table, so the test of a card without data calls
  // show_unit() directly.
  UnitDetails* open(const std::string& id, const std::vector<std::string>& roster = {}, const ojson& ctx = ojson(),
                    const DataLoader* data = nullptr) {
    UnitDetails* c = UnitDetails::show_unit(host, data ? data : &game_data(), id, roster, ctx);
    h->frames(2);
    return c;
  }
  // A press-drag-release through the window.
  void drag(QPoint from, QPoint to) {
    h->mouse_press(from);
    // The stop halfway gives the card a move event in mid-drag, as a real finger would, rather
    // than one jump to the end.
    h->mouse_move((from + to) / 2);
    h->mouse_move(to);
    h->mouse_release(to);
    h->frames(1);
  }
  std::unique_ptr<ScreensHarness> h;
  QWidget* host = nullptr;
};

TEST_F(UnitCardTest, OpensOnceUnderTheWindowAndClosesWithItsHost) {
  // Without a data table, or with an id the table does not know, no card is created and the caller
  // gets null.
  EXPECT_EQ(UnitDetails::show_unit(host, nullptr, "FR_T1_BASE"), nullptr);
  EXPECT_EQ(UnitDetails::show_unit(host, &game_data(), "NO_SUCH_UNIT"), nullptr);
  UnitDetails* card = open("FR_T1_BASE");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->parentWidget(), h->root());
  EXPECT_EQ(card->objectName(), "UnitDetails");
  EXPECT_TRUE(UnitDetails::is_open(host));
  EXPECT_EQ(UnitDetails::show_unit(host, &game_data(), "OP_T1_BASE"), nullptr);  // the first stays
  EXPECT_EQ(UnitDetails::show_art(host, AssetStore::instance().image("assets/concepts/hero_open_quant_whale.jpg")), nullptr);
  EXPECT_EQ(UnitDetails::find_open(h->root()), card);
  QPointer<UnitDetails> alive(card);
  delete host;
  host = nullptr;
  // The card counts as closed as soon as its host is gone, but the object itself is checked only
  // after events have run, hence the QPointer.
  EXPECT_FALSE(UnitDetails::is_open(h->root()));
  ScreensHarness::process_events();
  EXPECT_TRUE(alive.isNull());
}

TEST_F(UnitCardTest, RosterOfOneHidesPagingAndIgnoresSwipesAndArrows) {
  UnitDetails* card = open("IN_T2_BASE", {"NOPE", "IN_T2_BASE"});
  ASSERT_NE(card, nullptr);
  // The unknown id is dropped from the roster, which leaves one unit and nothing to page to.
  EXPECT_EQ(card->ids(), (std::vector<std::string>{"IN_T2_BASE"}));
  EXPECT_FALSE(card->page_row()->isVisible());
  h->key(Qt::Key_Right);
  h->key(Qt::Key_Left);
  const QPoint mid = h->center_of(card->body());
  // This is longer than the 140-pixel swipe that turns the page in the next test, so the short
  // roster is what holds the card still.
  drag(mid, mid - QPoint(200, 0));
  EXPECT_EQ(card->index(), 0);
  EXPECT_TRUE(UnitDetails::is_open(host));
}

TEST_F(UnitCardTest, PagingWrapsAndSwipesPageWithoutOpeningTheFullView) {
  UnitDetails* card = open("FR_T3_BASE", {"FR_T1_BASE", "FR_T2_BASE", "FR_T3_BASE", "FR_T2_BASE"});
  ASSERT_NE(card, nullptr);
  // The repeated FR_T2_BASE is dropped, so four entries make three pages. The card starts on the
  // unit it was opened for, index 2, and the counter shows that as 3.
  EXPECT_EQ(card->ids().size(), 3u);
  EXPECT_EQ(card->index(), 2);
  EXPECT_TRUE(card->page_row()->isVisible());
  EXPECT_EQ(card->counter()->text(), QString("3  /  3"));
  h->key(Qt::Key_Right);
  EXPECT_EQ(card->index(), 0);  // past the last: the first
  h->key(Qt::Key_Left);
  EXPECT_EQ(card->index(), 2);
  h->click(card->next_button());
  EXPECT_EQ(card->index(), 0);
  // A swipe to the left that ends on the picture's hotspot shows the next unit only.
  const QPoint pic = h->center_of(card->picture_frame());
  drag(pic + QPoint(140, 0), pic);
  EXPECT_EQ(card->index(), 1);
  EXPECT_FALSE(card->full_view_open());
  // 160 pixels across and 10 down count as a swipe, whereas the last drag, 60 across and 50 down,
  // does not.
  drag(pic - QPoint(100, 0), pic + QPoint(60, 10));  // to the right: back
  EXPECT_EQ(card->index(), 0);
  drag(pic, pic + QPoint(60, 50));  // too steep: no swipe
  EXPECT_EQ(card->index(), 0);
}

// Comparing is a mode of the card and not of one unit. The neutral unit has no twin, so its button
// hides and one version is shown, yet the next unit opens in comparison again without a click.
TEST_F(UnitCardTest, ComparingSurvivesPagingPastAUnitWithoutATwin) {
  UnitDetails* card = open("FR_T7_BASE", {"FR_T7_BASE", "NEU_T3_SYNTH", "OP_T2_UPG"});
  ASSERT_NE(card, nullptr);
  ASSERT_TRUE(card->compare_button()->isVisible());
  EXPECT_EQ(card->compare_button()->text(), "Compare");
  h->click(card->compare_button());
  EXPECT_TRUE(card->comparing());
  EXPECT_EQ(card->compare_button()->text(), "Details");
  EXPECT_EQ(card->preview_ids(), (std::vector<std::string>{"FR_T7_BASE", "FR_T7_UPG"}));
  EXPECT_EQ(card->stage()->versions().size(), 2u);
  h->key(Qt::Key_Right);
  EXPECT_FALSE(card->compare_button()->isVisible());
  EXPECT_EQ(card->preview_ids(), (std::vector<std::string>{"NEU_T3_SYNTH"}));
  h->key(Qt::Key_Right);  // an upgraded unit compares with its base
  EXPECT_TRUE(card->comparing());
  EXPECT_EQ(card->preview_ids(), (std::vector<std::string>{"OP_T2_BASE", "OP_T2_UPG"}));
  // The red, green and blue parts are those of #ffdd83, here with an opacity of 0.74.
  EXPECT_EQ(card->rim(), QColor::fromRgbF(1.0f, 221 / 255.0f, 131 / 255.0f, 0.74f));
}

// A tiny unit table built in code: a base and an upgrade that differ where the checks look.
DataLoader& twin_data() {
  // Built on the first call and then shared for the rest of the process, so tests must treat it as
  // read-only.
  static DataLoader* d = [] {
    auto* data = new DataLoader(QDR_DATA_DIR);
    ojson base = {{"id", "FR_T2_BASE"}, {"faction_id", "FRONTIER_SCALE"}, {"tier", 2}, {"upgraded", false},
                  {"name_zh", "A"}, {"hp", 14}, {"atk", 7}, {"def", 4}, {"dmg_min", 2}, {"dmg_max", 4},
                  {"speed", 5}, {"initiative", 10}, {"growth", 9}, {"cost_cap", 150}, {"ranged", true},
                  {"flying", false}, {"mechanical", false}, {"tags", {"FAST_SHOT"}},
                  {"concentration_skill", nullptr}, {"rare_cost", ojson::object()}};
    ojson upg = base;
    upg["id"] = "FR_T2_UPG";
    upg["upgraded"] = true;
    upg["atk"] = 10;
    upg["def"] = 3;
    upg["dmg_max"] = 5;
    upg["rare_cost"] = {{"SIL", 2}};
    upg["concentration_skill"] = {{"id", "AGENT_EXEC_SURGE"}, {"bars", 2}, {"uses_per_battle", 1}};
    // This copy of the base has no speed, for the test of a missing statistic.
    ojson broken = base;
    broken["id"] = "FR_T3_BASE";
    broken.erase("speed");
    data->units.put("FR_T2_BASE", base);
    data->units.put("FR_T2_UPG", upg);
    data->units.put("FR_T3_BASE", broken);
    return data;
  }();
  return *d;
}

// The expected texts follow from twin_data(): attack goes from 7 to 10 and reads "10  (+3)",
// defence from 4 to 3 and reads "3  (-1)". Damage is a range, so a change from 2–4 to 2–5 is shown
// by colour without a number in brackets.
TEST_F(UnitCardTest, ComparisonMarksTheDifferences) {
  UnitDetails* card = open("FR_T2_UPG", {}, ojson(), &twin_data());
  ASSERT_NE(card, nullptr);
  h->click(card->compare_button());
  ASSERT_TRUE(card->comparing());
  QColor c;
  ASSERT_TRUE(has_line(*card, "10  (+3)", &c));
  EXPECT_EQ(c, QColor("#72e7bb"));
  ASSERT_TRUE(has_line(*card, "3  (-1)", &c));
  EXPECT_EQ(c, QColor("#ffada7"));
  ASSERT_TRUE(has_line(*card, QString::fromUtf8("2–5"), &c));
  EXPECT_EQ(c, QColor("#ffdd83"));
  // Speed is unchanged: the upgrade column shows it in white, without a number in brackets.
  int whites = 0;
  for (const auto& l : card->body_lines())
    if (l.text == "5" && l.color == QColor(Qt::white)) ++whites;
  EXPECT_GE(whites, 1);
  EXPECT_TRUE(has_line(*card, "150 Capital"));
  EXPECT_TRUE(has_line(*card, "150 Capital + 2 Silicon"));
  // The two diamonds come from `bars` 2, the count per battle from `uses_per_battle` 1.
  EXPECT_TRUE(has_line(*card, QString::fromUtf8("Ultimate   ◆◆   ·   1 per battle")));
  EXPECT_TRUE(has_line(*card, QString::fromUtf8("Ranged  ·  Fast shot")));
}

TEST_F(UnitCardTest, AMissingStatisticReadsZeroAndIsLogged) {
  // The capture has to start before the card is opened, since the message is logged while the card
  // is being shown.
  ErrorLogCapture log;
  UnitDetails* card = open("FR_T3_BASE", {}, ojson(), &twin_data());
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(log.contains("speed"));
  bool zero = false;
  // An exact match is needed here too: the "0" in a price such as 150 must not count.
  for (const auto& l : card->body_lines()) zero = zero || l.text == "0";
  EXPECT_TRUE(zero);
}

TEST_F(UnitCardTest, NeutralUnitShowsPriceAndGrowthOnlyInATown) {
  UnitDetails* card = open("NEU_T4_HALLUCINATION");
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(has_line(*card, "Neutral guard"));
  EXPECT_FALSE(has_line(*card, "Price"));
  EXPECT_FALSE(has_line(*card, "Growth / week"));
  // While the first card is open, show_unit() would return null for the second.
  delete card;
  // A context with a dwelling level and a recruit pool stands for the town. Level 5 is enough for
  // this tier 4 unit, so the pool's 6 are shown as available.
  card = open("NEU_T4_HALLUCINATION", {}, ojson{{"dwelling_lv", 5}, {"recruit_pool", {{"NEU_T4_HALLUCINATION", 6}}}});
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(has_line(*card, "Price"));
  EXPECT_TRUE(has_line(*card, "Growth / week"));
  QColor c;
  ASSERT_TRUE(has_line(*card, "Available  6", &c));
  EXPECT_EQ(c, QColor("#93d5ff"));
}

TEST_F(UnitCardTest, AboveTheDwellingLevelTheRequirementReplacesThePool) {
  // The unit is tier 5 and the dwelling level 3, so the 4 in the pool must stay hidden behind the
  // requirement.
  UnitDetails* card = open("SA_T5_BASE", {}, ojson{{"dwelling_lv", 3}, {"recruit_pool", {{"SA_T5_BASE", 4}}}});
  ASSERT_NE(card, nullptr);
  QColor c;
  ASSERT_TRUE(has_line(*card, "Needs Dwelling level 5 (now level 3)", &c));
  EXPECT_EQ(c, QColor("#ffdd83"));
  EXPECT_FALSE(has_line(*card, "Available"));
}

TEST_F(UnitCardTest, LongPressOpensTheCardInsteadOfTheButtonsAction) {
  auto* recruit = new QPushButton("recruit", h->root());
  recruit->setGeometry(300, 300, 260, 90);
  recruit->show();
  QSignalSpy clicks(recruit, &QPushButton::clicked);
  QPushButton* spot = UnitDetails::bind_card(recruit, &game_data(), "OP_T1_BASE", {"OP_T1_BASE", "OP_T3_BASE"}, 80);
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->objectName(), "InspectPortrait");
  EXPECT_EQ(spot->width(), 80);
  EXPECT_EQ(spot->toolTip(), "View unit");
  EXPECT_EQ(spot->focusPolicy(), Qt::NoFocus);
  // The picture part covers 80 pixels of the button's width, so x = 200 lands on the action part
  // and x = 40, used further down, on the picture.
  const QPoint action = recruit->mapTo(h->root(), QPoint(200, 45));
  // Short press: the button's own action.
  h->mouse_press(action);
  // Twelve frames stay short of the hold that the 30 frames of the second press reach.
  h->frames(12);
  h->mouse_release(action);
  h->frames(1);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_FALSE(UnitDetails::is_open(recruit));
  // 0.48 s held: the card, and no action on release.
  h->mouse_press(action);
  h->frames(30);
  EXPECT_TRUE(UnitDetails::is_open(recruit));
  h->mouse_release(action);
  h->frames(1);
  // Still 1 from the short press: the release after a long press must not count as a click.
  EXPECT_EQ(clicks.count(), 1);
  // The open card has to go before the next tap, which is aimed at the button beneath it.
  delete UnitDetails::find_open(recruit);
  // A tap on the picture part opens the card at once.
  h->click(recruit->mapTo(h->root(), QPoint(40, 45)));
  h->frames(1);
  EXPECT_TRUE(UnitDetails::is_open(recruit));
  EXPECT_EQ(clicks.count(), 1);
}

// Two layers close one at a time: leaving the full view, by a tap anywhere or by its close button,
// must bring back the card's panel. Only the Escape at the end closes the card itself.
TEST_F(UnitCardTest, FullViewTapReturnsAndItsCloseButtonReturnsOnce) {
  UnitDetails* card = open("FR_T7_UPG");
  ASSERT_NE(card, nullptr);
  h->click(card->picture_frame());
  ASSERT_TRUE(card->full_view_open());
  EXPECT_FALSE(card->panel()->isVisible());
  EXPECT_EQ(card->full_stage()->versions().size(), 1u);
  EXPECT_TRUE(card->full_stage()->full());
  h->click(QPoint(400, 400));
  EXPECT_FALSE(card->full_view_open());
  EXPECT_TRUE(card->panel()->isVisible());
  h->click(card->picture_frame());
  ASSERT_TRUE(card->full_view_open());
  h->click(card->full_close_button());
  EXPECT_FALSE(card->full_view_open());
  // Guards against one click being handled twice, first by the full view and then by the card
  // under it.
  EXPECT_TRUE(UnitDetails::is_open(host));  // back to the card, not closed
  h->key(Qt::Key_Escape);
  ScreensHarness::process_events();
  EXPECT_FALSE(UnitDetails::is_open(h->root()));
}

TEST_F(UnitCardTest, KeysNeverReachTheScreensBelow) {
  int seen = 0;
  InputRouter::of(h->root())->add_handler(h->root(), InputRouter::Layer::Root, [&](QEvent* e) {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) ++seen;
    // Returning false lets each key travel on, so the handler counts keys without taking them from
    // the line edit.
    return false;
  });
  auto* edit = new QLineEdit(h->root());
  edit->setGeometry(600, 10, 200, 30);
  edit->show();
  h->root()->activateWindow();
  edit->setFocus();
  h->frames(1);
  h->key(Qt::Key_Space);
  const int before = seen;
  // Proves that the handler does see keys while no card is open; without it, an unchanged count
  // later would mean nothing.
  EXPECT_GT(before, 0);
  // Removes the space typed just above, so the field is empty later only if the card kept every
  // key to itself.
  edit->clear();
  ASSERT_NE(open("EM_T4_BASE"), nullptr);
  EXPECT_FALSE(edit->hasFocus());
  for (int k : {Qt::Key_Space, Qt::Key_A, Qt::Key_Return, Qt::Key_Tab, Qt::Key_Left}) h->key(k);
  EXPECT_EQ(seen, before);
  EXPECT_TRUE(edit->text().isEmpty());
  // Closing gives the focus back at the end of the frame.
  h->key(Qt::Key_Escape);
  h->frames(2);
  EXPECT_TRUE(edit->hasFocus());
}

TEST_F(UnitCardTest, PortraitViewerShowsTheLitPortraitAndATapCloses) {
  const Picture art = AssetStore::instance().image("assets/concepts/hero_safety_edict_arbiter.jpg");
  ASSERT_FALSE(art.isNull());
  // An empty picture opens nothing, just as an unknown unit does.
  EXPECT_EQ(UnitDetails::show_art(host, Picture()), nullptr);
  UnitDetails* card = UnitDetails::show_art(host, art);
  ASSERT_NE(card, nullptr);
  h->frames(3);
  ASSERT_TRUE(card->portrait_viewer());
  // The profile matches the picture's file name without "hero_" and ".jpg", the same naming that
  // art_paths() uses for portraits.
  EXPECT_EQ(card->portrait()->profile(), "safety_edict_arbiter");
  EXPECT_NE(card->portrait()->material(), nullptr);
  h->click(QPoint(640, 500));
  ScreensHarness::process_events();
  EXPECT_FALSE(UnitDetails::is_open(h->root()));
}

TEST_F(UnitCardTest, AnOfflineBattlePausesWhileTheCardIsOpenAndAnOnlineOneDoesNot) {
  auto* view = new HexBattleView(h->root());
  view->setGeometry(0, 0, 1280, 720);
  view->show();
  auto sim = battle_test::make_battle(battle_test::army({{"FR_T2_BASE", 8}}), battle_test::army({{"OP_T1_BASE", 9}}));
  view->bind_sim(sim);
  view->start_auto_play();
  // Packs the active stack, each stack's count and top health, and the finished flag into one
  // string, so any move or hit in the battle changes it.
  auto state = [&] {
    std::string s = std::to_string(sim->active_stack_idx);
    for (const auto& st : sim->stacks) s += ":" + std::to_string(st.count) + "/" + std::to_string(st.top_hp);
    return s + (sim->finished ? "F" : "");
  };
  // The battle view itself is the host here, which ties the card to the battle it should pause.
  ASSERT_NE(UnitDetails::show_unit(view, &game_data(), "FR_T2_BASE"), nullptr);
  const std::string before = state();
  const double idle = view->_idle_clock;
  // Forty steps of 0.1 make four seconds of battle time, during which neither the stacks nor the
  // idle clock may move.
  for (int i = 0; i < 40; ++i) view->_process(0.1);
  EXPECT_EQ(state(), before);
  EXPECT_EQ(view->_idle_clock, idle);
  // Online the frame work goes on.
  view->online_action = [](const std::string&, const ojson&) { return true; };
  for (int i = 0; i < 10; ++i) view->_process(0.1);
  EXPECT_NE(view->_idle_clock, idle);
  // Closed again: the offline battle plays on.
  view->online_action = nullptr;
  h->key(Qt::Key_Escape);
  ScreensHarness::process_events();
  view->start_auto_play();
  for (int i = 0; i < 40; ++i) view->_process(0.1);
  EXPECT_NE(state(), before);
}

TEST_F(UnitCardTest, WritesTheComparedCardAndTheLitPortrait) {
  // The sizes lie on either side of the 500-pixel height that separates the small layout from the
  // normal one: 720 is normal, 390 is small.
  for (const QSize size : {QSize(1280, 720), QSize(844, 390)}) {
    ScreensHarness shot(size.width(), size.height());
    auto* anchor = new QWidget(shot.root());
    shot.show();
    UnitDetails* card = UnitDetails::show_unit(anchor, &game_data(), "FR_T7_UPG", {"FR_T7_UPG", "OP_T7_UPG"});
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->small(), size.height() < 500);
    shot.frames(2);
    shot.click(card->compare_button());
    shot.frames(20);
    EXPECT_EQ(card->preview_ids(), (std::vector<std::string>{"FR_T7_BASE", "FR_T7_UPG"}));
    EXPECT_LE(card->panel()->width(), 936);
    // The limit is 720 for the large window; for the 390-pixel one the floor of 566 applies.
    EXPECT_LE(card->panel()->height(), std::max(566, size.height()));
    const QString name = size.height() < 500 ? "unit_card_fr_t7_compare_phone" : "unit_card_fr_t7_compare_1280x720";
    EXPECT_FALSE(shot.save_png(name).isEmpty());
    if (size.height() >= 500) {  // the upgraded version full-screen
      // While comparing, the base is on the left and the upgrade on the right, so a click at three
      // quarters of the width picks FR_T7_UPG for the full view.
      shot.click(card->picture_frame()->mapTo(shot.root(), QPoint(card->picture_frame()->width() * 3 / 4, 100)));
      shot.frames(10);
      EXPECT_EQ(card->full_stage()->versions().size(), 1u);
      EXPECT_EQ(read_str(card->full_stage()->versions().front(), "id"), "FR_T7_UPG");
      EXPECT_FALSE(shot.save_png("unit_card_fr_t7_full_view").isEmpty());
    }
    delete card;
  }
  ScreensHarness shot(1280, 720);
  auto* anchor = new QWidget(shot.root());
  shot.show();
  UnitDetails* viewer =
      UnitDetails::show_art(anchor, AssetStore::instance().image("assets/concepts/hero_embodied_mars_commander.jpg"));
  ASSERT_NE(viewer, nullptr);
  shot.frames(40);
  EXPECT_NE(viewer->portrait()->material(), nullptr);
  EXPECT_FALSE(shot.save_png("unit_card_portrait_lit").isEmpty());
  delete viewer;
}

TEST_F(UnitCardTest, IdsFromStacksAndArmies) {
  const ojson stacks = ojson::parse(
      R"([{"unit_id":"A"},{"id":"B"},{"unit_id":"","id":"C"},{"unit_id":"A"},{},"x",{"unit_id":"D","id":"E"}])");
  // `unit_id` wins over `id` (D, not E), and an empty one falls back to `id` (C). The repeated A,
  // the empty object and the plain string add nothing, and first appearance sets the order.
  EXPECT_EQ(UnitDetails::ids_from(stacks), (std::vector<std::string>{"A", "B", "C", "D"}));
  // Input that is not a list gives an empty result rather than an error.
  EXPECT_TRUE(UnitDetails::ids_from(ojson::object()).empty());
}

}  // namespace
}  // namespace qdr
