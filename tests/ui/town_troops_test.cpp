// Troops in town and in the field: the recruit page's offers and confirm, the garrison page's
// transfers, swaps, upgrades and airdrops, and the campaign screen's airdrop order dialog.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QLayout>

#include <cmath>
#include <memory>

#include "ui/kit/ui_text.h"
#include "data/data_loader.h"
#include "platform/locale_mgr.h"
#include "platform/text_format.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/overlay_stack.h"
#include "ui/town/town_view.h"
#include "ui/world/airdrop_modal.h"
#include "ui/world/world_hud.h"
#include "ui/world/world_map_view.h"
#include "player_input.h"
#include "screens_harness.h"
#include "shell_test_util.h"

namespace qdr {
namespace {

// Expected texts go through the same translation table as the screens, so a reworded string does
// not break a test. The singleton is dereferenced unchecked: an EnglishLocale must be alive before
// the first call.
QString t(const char* key) { return LocaleMgr::instance()->t(key); }

// Puts the locale singleton into English for a test. An instance that already exists is switched
// over and left in place; otherwise one is created here and dies with this struct.
struct EnglishLocale {
  EnglishLocale() {
    ScreensHarness::ensure_app();
    if (LocaleMgr::instance()) {
      LocaleMgr::instance()->set_locale("en", false);
      return;
    }
    // The order matters: the data directory is set before the translations are loaded, and the
    // language is chosen once they are there.
    own = std::make_unique<LocaleMgr>();
    own->set_data_dir(DataLoader::DATA_DIR);
    own->load_translations_json();
    own->set_locale("en", false);
  }
  // Stays null when an existing instance was reused, so the destructor deletes only a manager that
  // was made here.
  std::unique_ptr<LocaleMgr> own;
};

// One army or garrison slot in the JSON shape the simulation stores; tests write it straight into
// hero_army and town_garrison.
ojson stack(const std::string& uid, int64_t count) { return ojson{{"unit_id", uid}, {"count", count}}; }

// A two-player campaign (the human plays the open faction), the hero in his capital, the town
// screen over the window.
struct Troops {
  // The parameter h hides the member h through the whole constructor, so the body has to write
  // this->h to reach the harness; a plain h there is the window height.
  explicit Troops(bool mobile = false, int w = 1280, int h = 720) : h(w, h) {
    EXPECT_TRUE(sim.setup_world(ScreensHarness::game_data(), {"OPEN_DIFFUSION", "FRONTIER_SCALE"}, true, false, false,
                                7, "BLACK_BOX"));
    hub = static_cast<int>(sim.get_ordered_town_ids(0).front());
    town_cell = sim.hub_view(hub).pos();
    // The hero starts on the town's own cell, which is what makes recruits go to his army and
    // enables the store and take buttons. hero_away() undoes this.
    player()["hero_pos"] = ojson::array({town_cell.c, town_cell.r});
    // Level 7 keeps the dwelling from locking the tiers the tests use; the locked tier test lowers
    // it to 4.
    town()["dwelling_lv"] = 7;
    view = new TownView(this->h.root(), mobile);
    view->hide();
    view->init_town(ScreensHarness::game_data(), sim);
    view->setGeometry(0, 0, w, h);
    this->h.show();
    view->select_town(hub, "OPEN_DIFFUSION");
    view->show();
    view->open_town();
    this->h.frames(2);
  }
  // A live reference into the simulation's JSON. A write takes effect in the simulation at once,
  // but the page keeps its old offers and rows until refresh() runs; the stale quote tests depend
  // on that gap.
  ojson& player() { return sim.players[0]; }
  ojson& town() { return *sim.get_town_state(0, hub); }
  // Sets the stock outright instead of adding to it, and does not refresh the view.
  void pool(const std::string& uid, int64_t n) { town()["recruit_pool"][uid] = n; }
  // Enough cap and rare resources that money is not the reason for a refusal. Tests that need an
  // exact balance overwrite cap afterwards.
  void rich(int64_t cap = 1000000) {
    player()["cap"] = cap;
    player()["rare"] = ojson{{"SIL", 50}, {"DAT", 50}, {"RAR", 50}};
  }
  // One cell beside the town is enough to count as away. The hero goes one column to the left, or
  // to the right when the town lies in column 0: from (12, 5) to (11, 5), but from (0, 5) to (1,
  // 5), so he stays on the map.
  void hero_away() {
    const Cell c{town_cell.c == 0 ? 1 : town_cell.c - 1, town_cell.r};
    player()["hero_pos"] = ojson::array({c.c, c.r});
  }
  // A halted supply: the collapse at stage 2 with a radius that leaves every town outside.
  void halt_supply(bool hero_inside) {
    sim.collapse_active = true;
    sim.collapse_stage = 2;
    sim.collapse_schedule = {ojson{{"stage", 2}, {"effective_day", 1}, {"radius", 2.0}}};
    const Cell s = sim.get_sanctum_cell();
    // The sanctum cell is inside the radius of 2, which allows a field drop; the map corner (0, 0)
    // stands for a hero outside it, where recruiting is refused.
    const Cell hero = hero_inside ? s : Cell{0, 0};
    player()["hero_pos"] = ojson::array({hero.c, hero.r});
  }
  void refresh() {
    view->refresh_town();
    h.frames(1);
  }
  // Refreshes after switching, so state edited before the call shows on the page without a
  // separate refresh().
  void page(TownView::Page p) {
    view->_select_page(p);
    refresh();
  }
  // Throws if the unit has no offer. The reference points into the page's own table, so a test
  // that presses a button and compares afterwards copies what it needs first.
  const TownView::RecruitOffer& offer(const QString& uid) const { return view->recruit_page().offers().at(uid); }
  // Cards flagged qdr_retired can still be children of the host, so a search by name alone could
  // return an outdated one. Returns null when no current card matches.
  QPushButton* card(const QString& uid) const {
    for (QPushButton* b : view->recruit_page().host()->findChildren<QPushButton*>("TownRecruitCard", Qt::FindDirectChildrenOnly))
      if (!b->property("qdr_retired").toBool() && b->property("unit_id").toString() == uid) return b;
    return nullptr;
  }
  // Gives an empty string for a missing card or label, so a text check fails with a message
  // instead of crashing.
  static QString card_text(QPushButton* b) {
    auto* l = b ? b->findChild<QLabel*>("TownCardText", Qt::FindDirectChildrenOnly) : nullptr;
    return l ? l->text() : QString();
  }
  // The current rows of one kind, with retired ones skipped as in card(). The tests use a row's
  // index as its stack's slot in the army or garrison.
  std::vector<QWidget*> rows(const char* name) const {
    std::vector<QWidget*> out;
    for (QWidget* w : view->garrison_page().host()->findChildren<QWidget*>(name))
      if (!w->property("qdr_retired").toBool()) out.push_back(w);
    return out;
  }
  // Null means that the row does not offer this action, and some tests assert exactly that; a
  // button that is offered but blocked is returned disabled.
  QPushButton* row_button(QWidget* row, const char* name) const {
    return row ? row->findChild<QPushButton*>(name, Qt::FindDirectChildrenOnly) : nullptr;
  }
  QString row_label(QWidget* row) const {
    auto* l = row ? row->findChild<QLabel*>("TownStackLabel", Qt::FindDirectChildrenOnly) : nullptr;
    return l ? l->text() : QString();
  }
  // The first confirm dialog that is still open. A closed one can remain in the widget tree for a
  // while, so both its closed state and its visibility are checked.
  ConfirmOverlay* dialog() const {
    for (auto* c : h.root()->findChildren<ConfirmOverlay*>())
      if (!c->closed() && c->isVisible()) return c;
    return nullptr;
  }
  // The member order is significant. The locale comes first because its constructor makes sure the
  // application exists, and it is destroyed last. The harness follows the simulation, so the
  // window goes away before the simulation its view was given.
  EnglishLocale locale;
  WorldTurnSim sim;
  ScreensHarness h;
  TownView* view = nullptr;
  int hub = -1;
  Cell town_cell{-1, -1};
};

// ---------------------------------------------------------------- recruitment

TEST(FieldCommandsRecruit, LockedTierShowsTheAmberLockAndItsButtonOpensTheDwellingCard) {
  Troops f;
  f.rich();
  f.town()["dwelling_lv"] = 4;
  f.pool("OP_T5_UPG", 4);
  f.pool("OP_T6_UPG", 2);
  f.view->recruit_page().select("OP_T5_UPG");
  f.page(TownView::RECRUIT);
  const QString five = Troops::card_text(f.card("OP_T5_UPG"));
  EXPECT_TRUE(five.contains(QString::fromUtf8("\u25B2")) && five.contains("#FCD34D")) << five.toStdString();
  // Two tiers above the dwelling: the same tag, in grey.
  const QString six = Troops::card_text(f.card("OP_T6_UPG"));
  EXPECT_TRUE(six.contains(QString::fromUtf8("\u25B2")) && !six.contains("#FCD34D")) << six.toStdString();
  EXPECT_EQ(f.card("OP_T5_UPG")->toolTip(), format_text(t("UI_TOWN_DWELLING_REQ_FMT"), {t("BLD_DWELLING"), 5, 4}));
  // The button stays enabled on a locked tier because it leads to the building instead of buying;
  // the unchanged cap at the end proves that nothing was bought.
  EXPECT_TRUE(f.view->recruit_page().confirm_button()->isEnabled());
  EXPECT_TRUE(f.view->recruit_page().confirm_button()->text().startsWith(QString::fromUtf8("\u25B2 ")));
  EXPECT_TRUE(f.view->recruit_page().confirm_button()->text().endsWith("T5"));
  const int64_t cap = f.sim.player_view(0).cap();
  ASSERT_TRUE(f.h.press(f.view->recruit_page().confirm_button()));
  EXPECT_EQ(f.view->current_page(), TownView::BUILD);
  EXPECT_EQ(f.view->building_focus(), "DWELLING");
  EXPECT_EQ(f.sim.player_view(0).cap(), cap);
}

// Follows one count through its limits: it starts at the growth of 5, two presses make 7, a
// smaller purse cuts it to 6, and repeated steps down end at 1.
TEST(FieldCommandsRecruit, BatchIsTheGrowthTheStepperMovesItAndTheMaximumClampsIt) {
  Troops f;
  f.rich();
  f.pool("OP_T4_UPG", 12);  // growth 5
  f.view->recruit_page().select("OP_T4_UPG");
  f.page(TownView::RECRUIT);
  EXPECT_EQ(f.offer("OP_T4_UPG").batch, 5);
  EXPECT_TRUE(f.view->recruit_page().more_button()->isVisibleTo(f.view));
  ASSERT_TRUE(f.h.press(f.view->recruit_page().more_button()));
  ASSERT_TRUE(f.h.press(f.view->recruit_page().more_button()));
  EXPECT_EQ(f.offer("OP_T4_UPG").batch, 7);
  EXPECT_EQ(f.view->recruit_page().count_label()->text(), "7");
  // What the player can afford caps the chosen count.
  const int64_t price = f.sim.quote_town_recruitment(0, "OP_T4_UPG", 1, true, false, f.hub).total_cost;
  // Exactly six units' worth of cap. The stock of 12 would allow more, so the purse is the tighter
  // limit and the chosen 7 must drop to 6.
  f.player()["cap"] = price * 6;
  f.refresh();
  EXPECT_EQ(f.offer("OP_T4_UPG").max_count, 6);
  EXPECT_EQ(f.offer("OP_T4_UPG").batch, 6);
  EXPECT_FALSE(f.view->recruit_page().more_button()->isEnabled());
  // Called directly because the button is disabled by now: the limit has to hold in change_count
  // itself, not just in the button's state.
  f.view->recruit_page().change_count(1);
  EXPECT_EQ(f.offer("OP_T4_UPG").batch, 6);
  // Down to one, never below.
  for (int i = 0; i < 8; ++i) f.view->recruit_page().change_count(-1);
  EXPECT_EQ(f.offer("OP_T4_UPG").batch, 1);
  EXPECT_FALSE(f.view->recruit_page().less_button()->isEnabled());
  // The confirm buys the batch the inspector shows, into the hero's army.
  f.view->recruit_page().change_count(1);
  EXPECT_TRUE(f.view->recruit_page().inspector_label()->text().contains(t("UI_TOWN_DEST_HERO")));
  // Copied before the press, since the purchase refreshes the page and its offers.
  const QString name = f.offer("OP_T4_UPG").uname;
  ASSERT_TRUE(f.h.press(f.view->recruit_page().confirm_button()));
  EXPECT_EQ(f.sim.player_view(0).cap(), price * 4);
  EXPECT_EQ(f.view->status_lbl->text(), format_text(t("UI_RECRUIT_OK"), {name, 2}));
  ASSERT_FALSE(f.h.sounds().empty());
  EXPECT_EQ(f.h.sounds().back(), "recruit");
}

TEST(FieldCommandsRecruit, FieldDropSearchesTheAffordableMaximumAndConfirmsFirst) {
  Troops f;
  f.rich();
  f.halt_supply(true);
  f.pool("OP_T3_UPG", 10);
  // The player can pay six with the delivery fee, not seven.
  const FieldAirdropQuote six = f.sim.quote_safe_zone_airdrop(0, "OP_T3_UPG", 6, true, f.hub);
  ASSERT_TRUE(six.ok) << six.reason;
  f.player()["cap"] = six.total_cost;
  f.view->recruit_page().select("OP_T3_UPG");
  f.page(TownView::RECRUIT);
  // A copy, because its name is compared after the launch has changed the page.
  const TownView::RecruitOffer o = f.offer("OP_T3_UPG");
  ASSERT_TRUE(o.use_field_drop);
  EXPECT_EQ(o.max_count, 6);
  EXPECT_EQ(o.batch, 6);  // growth 9 capped at the maximum
  EXPECT_TRUE(o.can_buy);
  EXPECT_TRUE(Troops::card_text(f.card("OP_T3_UPG")).contains(t("UI_TOWN_SAFE_1D")));
  // The fee as a rounded share of the base cost: a fee of 150 on a base of 600 would read as 25.
  const int64_t pct = std::llround(six.fee * 100.0 / six.base_cost);
  EXPECT_TRUE(f.view->recruit_page().inspector_label()->text().contains(format_text(t("UI_TOWN_AIRDROP_ETA_FMT"), {pct, 1})))
      << f.view->recruit_page().inspector_label()->text().toStdString();
  EXPECT_TRUE(o.fee_display.startsWith(format_text(t("UI_TOWN_DROP_FEE_FMT"), {six.total_cost, t("RES_CAP"), six.fee})));
  // The confirm asks first; only its confirm launches.
  ASSERT_TRUE(f.h.press(f.view->recruit_page().confirm_button()));
  ConfirmOverlay* d = f.dialog();
  ASSERT_TRUE(d);
  // Opening the dialog has charged nothing yet. After its confirm the purse is exactly 0, as it
  // held just the quoted total.
  EXPECT_EQ(f.sim.player_view(0).cap(), six.total_cost);
  ASSERT_TRUE(f.h.press(d->confirm_button()));
  f.h.frames(2);
  EXPECT_EQ(f.sim.player_view(0).cap(), 0);
  ASSERT_FALSE(f.sim.airdrops.empty());
  EXPECT_EQ(read_str(f.sim.airdrops.back(), "status"), "IN_TRANSIT");
  EXPECT_EQ(f.view->status_lbl->text(), format_text(t("UI_TOWN_DROP_OK_FMT"), {o.uname, 6}));
}

// Each block builds its own fixture, so the halted supply, the full garrison and the empty purse
// cannot mask one another.
TEST(FieldCommandsRecruit, RefusalsReadAsTheirReasons) {
  // The supply halted with the hero outside the safe radius: every card with stock says so.
  {
    Troops f;
    f.rich();
    f.halt_supply(false);
    f.pool("OP_T1_UPG", 10);
    f.pool("OP_T2_UPG", 5);
    f.page(TownView::RECRUIT);
    for (const char* uid : {"OP_T1_UPG", "OP_T2_UPG"}) {
      EXPECT_FALSE(f.offer(uid).use_field_drop);
      EXPECT_TRUE(Troops::card_text(f.card(uid)).contains(t("UI_TOWN_OUTER_HALTED"))) << uid;
    }
  }
  // The hero elsewhere: recruits go to the garrison, until it is full.
  {
    Troops f;
    f.rich();
    f.hero_away();
    f.pool("OP_T1_UPG", 10);
    f.view->recruit_page().select("OP_T1_UPG");
    f.page(TownView::RECRUIT);
    EXPECT_TRUE(f.view->recruit_page().inspector_label()->text().contains(t("UI_TOWN_DEST_GARRISON")));
    // Seven stacks fill the garrison. None of them is OP_T1_UPG, so the recruits have no stack to
    // join and would need an eighth slot.
    ojson full = ojson::array();
    for (const char* u : {"OP_T2_BASE", "OP_T3_BASE", "OP_T4_BASE", "OP_T5_BASE", "OP_T6_BASE", "OP_T7_BASE", "OP_T2_UPG"})
      full.push_back(stack(u, 1));
    f.town()["town_garrison"] = full;
    f.refresh();
    EXPECT_FALSE(f.offer("OP_T1_UPG").can_buy);
    EXPECT_EQ(f.offer("OP_T1_UPG").block_reason, t("UI_TOWN_GARRISON_FULL"));
    EXPECT_EQ(f.view->recruit_page().reason_label()->text(), t("UI_TOWN_GARRISON_FULL"));
    EXPECT_FALSE(f.view->recruit_page().confirm_button()->isEnabled());
  }
  // Too poor: the shortfall list.
  {
    Troops f;
    // rich() is left out on purpose. The shortfall is counted for a single unit, not for the stock
    // of 10: at a price of 60 with 10 in hand it would read 50.
    f.player()["cap"] = 10;
    f.pool("OP_T1_UPG", 10);
    f.page(TownView::RECRUIT);
    const int64_t price = f.sim.quote_town_recruitment(0, "OP_T1_UPG", 1, true, false, f.hub).total_cost;
    EXPECT_EQ(f.offer("OP_T1_UPG").block_reason,
              format_text(t("UI_TOWN_SHORTFALL"), {QString("%1 %2").arg(price - 10).arg(t("RES_CAP"))}));
  }
}

TEST(FieldCommandsRecruit, SoldOutIsNeverPreselectedAndAStaleQuoteSpendsNothing) {
  Troops f;
  f.rich();
  // Every unit is emptied first, so the one restocked below is the only buyable card and the
  // page's own choice is certain.
  for (const ojson& u : f.sim.get_town_recruit_units(0, f.hub)) f.pool(read_str(u, "id"), 0);
  f.pool("OP_T3_UPG", 4);
  f.view->recruit_page().select(QString());
  f.page(TownView::RECRUIT);
  EXPECT_EQ(f.view->recruit_page().selected(), "OP_T3_UPG");
  const QString sold = Troops::card_text(f.card("OP_T1_UPG"));
  EXPECT_TRUE(sold.contains(t("UI_TOWN_SOLD_OUT"))) << sold.toStdString();
  EXPECT_EQ(f.view->recruit_page().buyable_count(), 1);
  // The pool empties between the refresh and the press: the fresh quote refuses, nothing is paid.
  f.pool("OP_T3_UPG", 0);
  const int64_t cap = f.sim.player_view(0).cap();
  ASSERT_TRUE(f.h.press(f.view->recruit_page().confirm_button()));
  EXPECT_EQ(f.sim.player_view(0).cap(), cap);
  EXPECT_EQ(f.view->status_lbl->text(), t("UI_TOWN_SOLD_OUT"));
  EXPECT_FALSE(f.offer("OP_T3_UPG").can_buy);
  // Unit pictures come only from ids of the plain form.
  EXPECT_TRUE(f.view->bakes().unit_picture("../units/OP_T1_UPG").isNull());
  EXPECT_TRUE(f.view->bakes().unit_picture("OP T1").isNull());
  EXPECT_FALSE(f.view->bakes().unit_picture("OP_T1_UPG").isNull());
}

// ---------------------------------------------------------------- garrison

TEST(FieldCommandsGarrison, LastStackAndTheHeroAwayBlockTransfers) {
  Troops f;
  f.rich();
  f.player()["hero_army"] = ojson::array({stack("OP_T1_UPG", 10)});
  f.town()["town_garrison"] = ojson::array({stack("OP_T2_UPG", 4)});
  f.page(TownView::GARRISON);
  QWidget* hero = f.rows("TownHeroRow").at(0);
  QPushButton* store = f.row_button(hero, "TownStoreButton");
  ASSERT_TRUE(store);
  EXPECT_FALSE(store->isEnabled());
  EXPECT_EQ(store->toolTip(), t("UI_TOWN_LAST_STACK"));
  EXPECT_TRUE(f.row_label(hero).endsWith("\n" + t("UI_TOWN_LAST_STACK")));
  EXPECT_TRUE(f.row_button(f.rows("TownGarrisonRow").at(0), "TownTakeButton")->isEnabled());
  // The hero away: airdrop rows with the fee, store disabled.
  f.player()["hero_army"] = ojson::array({stack("OP_T1_UPG", 10), stack("OP_T3_UPG", 2)});
  f.hero_away();
  f.refresh();
  QWidget* garrison = f.rows("TownGarrisonRow").at(0);
  QPushButton* drop = f.row_button(garrison, "TownAirdropButton");
  ASSERT_TRUE(drop);
  EXPECT_FALSE(f.row_button(garrison, "TownTakeButton"));
  // The last argument is the garrison slot, matching row 0 above.
  const GarrisonAirdropQuote q = f.sim.quote_garrison_airdrop(0, f.hub, 0);
  EXPECT_EQ(drop->toolTip(), format_text(t("UI_TOWN_AIRDROP_ORDER_FMT"), {q.fee, t("RES_CAP")}));
  EXPECT_TRUE(drop->isEnabled());
  for (QWidget* r : f.rows("TownHeroRow")) {
    EXPECT_FALSE(f.row_button(r, "TownStoreButton")->isEnabled());
    EXPECT_EQ(f.row_button(r, "TownStoreButton")->toolTip(), t("UI_TOWN_TRANSFER_HERO_AWAY"));
  }
}

// The army holds seven different stacks and neither garrison unit is among them, so taking one
// cannot merge and needs a swap. Tier 6 is offered one; tier 4 stays blocked as if the army were
// simply full.
TEST(FieldCommandsGarrison, AFullArmySwapsForATierSixStackButNotForATierFour) {
  Troops f;
  f.rich();
  ojson army = ojson::array();
  for (const char* u : {"OP_T1_BASE", "OP_T1_UPG", "OP_T2_BASE", "OP_T2_UPG", "OP_T3_BASE", "OP_T3_UPG", "OP_T4_BASE"})
    army.push_back(stack(u, 1));
  f.player()["hero_army"] = army;
  f.town()["town_garrison"] = ojson::array({stack("OP_T6_UPG", 3), stack("OP_T4_UPG", 2)});
  f.page(TownView::GARRISON);
  const auto rows = f.rows("TownGarrisonRow");
  ASSERT_EQ(rows.size(), 2u);
  QPushButton* six = f.row_button(rows[0], "TownTakeButton");
  QPushButton* four = f.row_button(rows[1], "TownTakeButton");
  ASSERT_TRUE(six && four);
  EXPECT_TRUE(six->isEnabled());
  EXPECT_FALSE(four->isEnabled());
  EXPECT_EQ(four->toolTip(), t("UI_TOWN_HERO_FULL"));
  // Taken before the press, as it names the army slot to be replaced and the incoming stack; both
  // are compared after the swap has changed the army.
  const ArmySwapQuote swap = f.sim.quote_garrison_swap(0, f.hub, 0);
  ASSERT_FALSE(swap.empty());
  ASSERT_TRUE(f.h.press(six));
  ConfirmOverlay* d = f.dialog();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->title_label()->text(), t("UI_ARMY_SWAP"));
  ASSERT_TRUE(f.h.press(d->confirm_button()));
  f.h.frames(2);
  EXPECT_EQ(read_str(f.sim.player_view(0).hero_army()[static_cast<size_t>(swap.slot)], "unit_id"), "OP_T6_UPG");
  EXPECT_EQ(f.view->status_lbl->text(), format_text(t("UI_TOWN_TAKEN"), {f.view->garrison_page().swap_stack_text(swap.incoming)}));
}

// Ten units cost 800, so 80 each. A purse of 799 is short by 1, and 800 pays exactly and leaves 0.
TEST(FieldCommandsGarrison, UpgradeCostsTheFloorPerUnitAndIsRedWhenShort) {
  Troops f;
  f.player()["hero_army"] = ojson::array({stack("OP_T2_BASE", 10), stack("OP_T1_UPG", 3)});
  f.player()["cap"] = 799;
  f.page(TownView::GARRISON);
  QPushButton* up = f.row_button(f.rows("TownHeroRow").at(0), "TownUpgradeButton");
  ASSERT_TRUE(up);
  EXPECT_EQ(up->text(), format_text(t("UI_UPG_BTN_FMT"), {800}));
  // Being short does not disable the button: it still opens the dialog, which then offers no
  // visible confirm.
  EXPECT_TRUE(up->isEnabled());
  EXPECT_EQ(up->toolTip(), format_text(t("UI_TOWN_SHORTFALL"), {QString("1 %1").arg(t("RES_CAP"))}));
  EXPECT_FALSE(f.row_button(f.rows("TownHeroRow").at(1), "TownUpgradeButton"));  // already upgraded
  ASSERT_TRUE(f.h.press(up));
  ConfirmOverlay* d = f.dialog();
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->confirm_button() && d->confirm_button()->isVisibleTo(d));
  d->cancel();
  f.h.frames(2);
  f.player()["cap"] = 800;
  f.refresh();
  // The row is looked up again because the refresh may have replaced the widgets found earlier.
  ASSERT_TRUE(f.h.press(f.row_button(f.rows("TownHeroRow").at(0), "TownUpgradeButton")));
  d = f.dialog();
  ASSERT_TRUE(d && d->confirm_button());
  ASSERT_TRUE(f.h.press(d->confirm_button()));
  f.h.frames(2);
  EXPECT_EQ(f.sim.player_view(0).cap(), 0);
  EXPECT_EQ(read_str(f.sim.player_view(0).hero_army()[0], "unit_id"), "OP_T2_UPG");
}

// The quote in the dialog was made for 4 units and the garrison holds 3 by the time of the
// confirm. The order must be checked again at that point and refused whole, not sent for the
// smaller count.
TEST(FieldCommandsGarrison, AStaleAirdropIsRefusedAndPaysNothing) {
  Troops f;
  f.rich(5000);
  f.player()["hero_army"] = ojson::array({stack("OP_T1_UPG", 10)});
  f.town()["town_garrison"] = ojson::array({stack("OP_T3_UPG", 4)});
  f.hero_away();
  f.page(TownView::GARRISON);
  ASSERT_TRUE(f.h.press(f.row_button(f.rows("TownGarrisonRow").at(0), "TownAirdropButton")));
  ConfirmOverlay* d = f.dialog();
  ASSERT_TRUE(d);
  // The garrison changes under the open dialog.
  f.town()["town_garrison"][0]["count"] = 3;
  const size_t orders = f.sim.airdrops.size();
  ASSERT_TRUE(f.h.press(d->confirm_button()));
  f.h.frames(2);
  EXPECT_EQ(f.sim.player_view(0).cap(), 5000);
  EXPECT_EQ(f.sim.airdrops.size(), orders);
  EXPECT_EQ(f.view->status_lbl->text(), t("UI_TOWN_UNAVAILABLE"));
  ASSERT_FALSE(f.h.sounds().empty());
  EXPECT_EQ(f.h.sounds().back(), "ui_error");
}

// The mobile flag alone selects this layout, as the window keeps its default size. The empty
// garrison loses its column, and its header moves to the hero's.
TEST(FieldCommandsGarrison, PhonesFoldAnEmptyGarrisonIntoTheHeroColumn) {
  Troops f(true);
  f.town()["town_garrison"] = ojson::array();
  f.page(TownView::GARRISON);
  EXPECT_FALSE(f.view->garrison_page().garrison_column()->isVisibleTo(f.view));
  QLabel* head = nullptr;
  for (auto* l : f.view->garrison_page().hero_column()->findChildren<QLabel*>("TownGarrisonHeader"))
    if (!l->property("qdr_retired").toBool()) head = l;
  ASSERT_TRUE(head);
  EXPECT_EQ(head->text(), QString::fromUtf8("%1 \u00B7 0 / 7").arg(t("UI_TOWN_GARRISON")));
}

// ---------------------------------------------------------------- the airdrop dialog

struct Airdrop : Troops {
  Airdrop() {
    rich();
    hero_away();
  }
  // The dialog joins the overlay stack before it is opened on the simulation. The catalogue
  // reflects the state at this moment, so stock changes belong before the call.
  AirdropModal* open() {
    modal = new AirdropModal;
    OverlayStack::of(h.root())->add(modal, AirdropModal::NODE_NAME, OverlayStack::Z_CONFIRM);
    modal->open(sim);
    h.frames(1);
    return modal;
  }
  // Clears the stock in every town of the human player, because the catalogue draws on all of them
  // and one stocked town would keep it from being empty.
  void empty_pools() {
    for (int64_t hub_id : sim.get_ordered_town_ids(0)) {
      ojson* st = sim.get_town_state(0, hub_id);
      for (auto& [k, v] : (*st)["recruit_pool"].items()) v = 0;
    }
  }
  // A guarded pointer: it turns null if the dialog is deleted, where a raw one would dangle.
  QPointer<AirdropModal> modal;
};

TEST(FieldCommandsAirdrop, AnEmptyCatalogueIsSoldOutAndAnEmptyOrderHasNoDays) {
  {
    Airdrop f;
    f.empty_pools();
    AirdropModal* m = f.open();
    EXPECT_TRUE(m->catalog.empty());
    EXPECT_TRUE(m->quantities.empty());
    EXPECT_EQ(m->notice->text(), t("UI_TOWN_SOLD_OUT"));
    EXPECT_FALSE(m->submit->isEnabled());
  }
  Airdrop f;
  AirdropModal* m = f.open();
  ASSERT_FALSE(m->catalog.empty());
  EXPECT_TRUE(m->notice->isHidden());
  EXPECT_FALSE(m->submit->isEnabled());
  EXPECT_FALSE(m->summary->text().contains(ui::tr_count_fmt("UI_DROP_ETA", 1, {1})));
  // A copy, so the id and stock stay fixed while the order changes.
  const AirdropCatalogEntry e = m->catalog.front();
  // "+" stops at the stock, "-" at 0, which removes the unit.
  for (int64_t i = 0; i < e.stock + 3; ++i) m->_change(e.unit_id, 1);
  EXPECT_EQ(m->count_of(e.unit_id), e.stock);
  EXPECT_TRUE(m->summary->text().contains(ui::tr_count_fmt("UI_DROP_ETA", m->quote.days, {m->quote.days})));
  for (int64_t i = 0; i < e.stock + 3; ++i) m->_change(e.unit_id, -1);
  // A unit taken back to 0 loses its entry altogether, so an empty order is an empty map and not a
  // list of zeros.
  EXPECT_TRUE(m->counts.empty());
  EXPECT_EQ(m->quantities.at(e.unit_id)->text(), "0");
}

TEST(FieldCommandsAirdrop, MaxBisectsTheAffordableAmountOrShowsTheShortfall) {
  Airdrop f;
  f.player()["cap"] = 0;
  AirdropModal* m = f.open();
  const std::string uid = m->catalog.front().unit_id;
  m->_max(uid);
  EXPECT_TRUE(m->counts.empty());
  EXPECT_FALSE(m->notice->isHidden());
  EXPECT_EQ(m->notice->text(), t("UI_INSUFFICIENT_RES"));
  // With money for one: exactly one.
  const MapAirdropQuote one = f.sim.quote_map_airdrop(0, {{uid, 1}});
  // Exactly the price of one unit with its delivery. The dialog is not reopened: _max has to read
  // the new purse by itself.
  f.player()["cap"] = one.total_cost;
  m->_max(uid);
  EXPECT_EQ(m->count_of(uid), 1);
  EXPECT_TRUE(m->quote.ok);
  EXPECT_TRUE(m->submit->isEnabled());
}

TEST(FieldCommandsAirdrop, RefillWithUnsuppliedUnitsIsSoldOut) {
  Airdrop f;
  // The towns do not supply this neutral unit, so the refill finds nothing to order and reports
  // that as sold out.
  f.player()["hero_army"] = ojson::array({stack("NEU_T1_CRAWLER", 5)});
  AirdropModal* m = f.open();
  m->_refill();
  EXPECT_TRUE(m->counts.empty());
  EXPECT_EQ(m->notice->text(), t("UI_TOWN_SOLD_OUT"));
  // An army the towns supply is refilled with what can be paid.
  const std::string uid = m->catalog.front().unit_id;
  f.player()["hero_army"] = ojson::array({stack(uid, 1)});
  m->_refill();
  // The army has a single kind of unit, so the refill may spend everything on it: the same amount
  // _affordable finds with nothing else ordered. The check above 0 keeps this from passing as 0
  // equal to 0.
  EXPECT_EQ(m->count_of(uid), m->_affordable(uid, {}));
  EXPECT_GT(m->count_of(uid), 0);
}

// Seven stacks fill the army, and none is an upgraded unit. An upgraded unit is then ordered, so
// it can neither join a stack nor take a free slot and its delivery has to wait; the order is
// still accepted.
TEST(FieldCommandsAirdrop, AWaitingDeliveryStillSendsAndAFarSourceTakesTwoDays) {
  Airdrop f;
  ojson army = ojson::array();
  for (const char* u : {"NEU_T1_CRAWLER", "OP_T1_BASE", "OP_T2_BASE", "OP_T3_BASE", "OP_T4_BASE", "OP_T5_BASE", "OP_T6_BASE"})
    army.push_back(stack(u, 1));
  f.player()["hero_army"] = army;
  // The hero in the far corner, beyond a day's march from his towns.
  f.player()["hero_pos"] = ojson::array({f.sim.map_width - 1, f.sim.map_height - 1});
  AirdropModal* m = f.open();
  std::string uid;
  for (const auto& e : m->catalog)
    if (e.unit_id.find("_UPG") != std::string::npos) uid = e.unit_id;
  ASSERT_FALSE(uid.empty());
  m->_change(uid, 1);
  ASSERT_TRUE(m->quote.ok) << m->quote.reason;
  EXPECT_TRUE(m->quote.waiting);
  EXPECT_EQ(m->notice->text(), t("UI_AIRDROP_FULL_DELIVERY_HINT"));
  EXPECT_EQ(m->quote.days, 2);
  EXPECT_TRUE(m->summary->text().contains(format_text(t("UI_DROP_ETA"), {2})));
  int days = 0;
  QObject::connect(m, &AirdropModal::launched, [&days](int d) { days = d; });
  const size_t before = f.sim.airdrops.size();
  // A real press runs the event loop, which may already have deleted the closed dialog.
  QPointer<AirdropModal> alive(m);
  ASSERT_TRUE(ui_test::pressed(m->submit));
  EXPECT_EQ(days, 2);
  // Either outcome is right: the dialog is already deleted, or it still exists and is closing.
  EXPECT_TRUE(!alive || alive->closing());
  // Checks for more orders, not for exactly one more, so the test does not fix how many deliveries
  // an order becomes.
  EXPECT_GT(f.sim.airdrops.size(), before);
  // A second press on a closing dialog does nothing.
  const size_t orders = f.sim.airdrops.size();
  if (alive) alive->_send();
  EXPECT_EQ(f.sim.airdrops.size(), orders);
}

// These checks need the whole application window, because modal tracking and the button under the
// dialog belong to the shell and not to the bare dialog.
class FieldCommandsAirdropShell : public test::ShellFixture {};

TEST_F(FieldCommandsAirdropShell, TheButtonOpensOneDialogThatCountsAsModal) {
  MainApp& a = make_app();
  ojson c = ojson::object();
  c["faction"] = "OPEN_DIFFUSION";
  c["seed"] = 20261207;
  c["players"] = 3;
  a.show();
  a._on_campaign_setup_launch(c);
  frames(2);
  // Nothing modal may be left over from the launch, or the check after the press would prove
  // nothing about the airdrop dialog.
  ASSERT_FALSE(a._has_any_modal_open());
  QPushButton* airdrop = a.world_view->hud->airdrop_button;
  ASSERT_TRUE(ui_test::pressed(airdrop));
  auto* m = a.findChild<AirdropModal*>(AirdropModal::NODE_NAME, Qt::FindDirectChildrenOnly);
  ASSERT_TRUE(m);
  EXPECT_TRUE(a._has_any_modal_open());
  // The dialog covers the button, so a second press there cannot open a second dialog.
  EXPECT_FALSE(ui_test::window_hits(airdrop));
  EXPECT_EQ(a.findChildren<AirdropModal*>().size(), 1);
  // Closing must also release the modal state; the frames give the dialog time to go before that
  // is checked.
  m->close_modal();
  frames(2);
  EXPECT_FALSE(a._has_any_modal_open());
}

}  // namespace
}  // namespace qdr
