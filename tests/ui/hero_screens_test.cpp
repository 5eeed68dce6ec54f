// The hero screens on a launched campaign: the hero sheet's split and merge, the commander
// sheet, the law tree, the level-up dialog and the skill book.

#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSlider>

#include "platform/text_format.h"
#include "player_input.h"
#include "shell_test_util.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/hero/hero_inspector_modal.h"
#include "ui/hero/law_tree_modal.h"
#include "ui/hero/level_up_modal.h"
#include "ui/hero/skill_book_modal.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/world/world_map_view.h"

namespace qdr::test {

namespace {

// Tests call launch themselves, because the window size differs between them and some build
// several apps in a row. They write hero data straight into the running campaign and then open a
// dialog on it, so most checks compare what a dialog shows with values set a few lines earlier.
class HeroScreens : public ShellFixture {
 protected:
  void TearDown() override {
    // The sink is shared by the whole program and its lambda holds this fixture. It must be
    // cleared before the fixture goes, or a later sound would write into a destroyed list.
    CyberTheme::set_sfx_sink(nullptr);
    ShellFixture::TearDown();
  }
  // The fixed faction and seed keep the starting state the same between runs. May be called again
  // in one test after app.reset(); the list of heard sounds is not emptied in between.
  MainApp& launch(int w = 1280, int h = 720) {
    MainApp& a = make_app(w, h);
    ojson c = ojson::object();
    c["faction"] = "OPEN_DIFFUSION";
    c["seed"] = 20261207;
    a._on_campaign_setup_launch(c);
    a.show();
    CyberTheme::set_sfx_sink([this](const QString& k) { heard.push_back(k); });
    frames(2);
    return a;
  }
  // Frames, then the queued shows of controls added to shown layouts.
  void frames(int n = 1) {
    ShellFixture::frames(n);
    QCoreApplication::processEvents();
  }
  WorldTurnSim& world() { return app->world_view->world_sim; }
  // A reference into the live campaign, so writes take effect at once. It needs a launched app and
  // dies with app.reset().
  ojson& player() { return *world().player(0); }
  // Replaces the whole army in the order given, and that order sets the index used in names such
  // as Split_HALF_0. An open sheet does not notice the change until open_sheet is called again.
  void set_army(std::vector<std::pair<const char*, int>> stacks) {
    ojson army = ojson::array();
    for (auto& [u, n] : stacks) army.push_back(ojson{{"unit_id", u}, {"count", n}});
    player()["hero_army"] = army;
  }
  std::vector<int64_t> counts() {
    std::vector<int64_t> out;
    for (const auto& s : player()["hero_army"]) out.push_back(read_int(s, "count", 0));
    return out;
  }
  // Also serves to refresh a sheet that is already open. It is the same modal object each time, so
  // a reference from an earlier call stays good until the app is reset.
  HeroInspectorModal& open_sheet() {
    app->hero_modal->open_hero(app->loader, world(), 0);
    frames(2);
    return *app->hero_modal;
  }
  // Returns the first match that is really on screen, or nullptr. isVisible is false as well when
  // a parent is hidden, so a control in a closed dialog is not found.
  template <class T = QPushButton>
  T* find(QObject* in, const QString& name) {
    for (T* w : in->findChildren<T*>(name))
      if (w->isVisible()) return w;
    return nullptr;
  }
  // Counts the HALF button alone, so a row with both HALF and CUSTOM counts once.
  int split_rows(QWidget* in) {
    int n = 0;
    for (QPushButton* b : in->findChildren<QPushButton*>())
      if (b->isVisible() && b->objectName().startsWith("Split_HALF_")) ++n;
    return n;
  }
  // A failed ASSERT here leaves only this helper. The test is marked as failed, but its next lines
  // still run.
  void press_card(int i) {
    QWidget* card = find<QWidget>(app->hero_modal, QString("ArmyCard%1").arg(i));
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() - 6, 6));
    frames(2);
  }
  // The key goes to the window and not to a chosen dialog, so these tests also check which layer
  // the app closes first.
  void esc() {
    QTest::keyClick(app->windowHandle(), Qt::Key_Escape);
    frames(2);
  }
  // Sound keys in the order they were played, so back() is the latest one.
  std::vector<QString> heard;
};


}  // namespace

// ---------------------------------------------------------------- campaign sheet

TEST_F(HeroScreens, HalfOfFiveMovesTwoAndTheSplitDialogStartsAtTwo) {
  launch();
  // The id is taken from the campaign's own starting army, so it names a unit that the data has.
  const std::string unit = world().player_view(0).hero_army()[0]["unit_id"].get<std::string>();
  set_army({{unit.c_str(), 5}, {unit.c_str(), 1}});
  HeroInspectorModal& m = open_sheet();
  m._selected_stack_idx = -1;
  ASSERT_NE(find(&m, "Split_HALF_0"), nullptr);
  ASSERT_TRUE(ui_test::pressed(find(&m, "Split_HALF_0")));
  frames(2);
  // Half is rounded down: 5 / 2 moves 2 and leaves 3. The new stack goes in right behind its
  // source, ahead of the single unit that was at index 1.
  EXPECT_EQ(counts(), (std::vector<int64_t>{3, 2, 1}));
  // Nothing was selected before the press, so the split itself selects the source row.
  EXPECT_EQ(m._selected_stack_idx, 0);
  EXPECT_EQ(heard.back(), "ui_click");

  set_army({{unit.c_str(), 5}});
  open_sheet();
  ASSERT_TRUE(ui_test::pressed(find(&m, "Split_CUSTOM_0")));
  frames(1);
  auto* slider = find<QSlider>(&m, "SplitSlider");
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->minimum(), 1);
  // The range is 1 to count - 1, here 1 to 4, so neither side of the split can end up empty.
  EXPECT_EQ(slider->maximum(), 4);
  EXPECT_EQ(slider->value(), 2);
  // The part that stays comes first in the preview and the part that moves second: 5 - 2 = 3, then
  // 2.
  EXPECT_EQ(find<QLabel>(&m, "SplitPreview")->text(), format_text(t("UI_SPLIT_PREVIEW_FMT"), {3, 2}));
  // Esc closes only the split dialog; a second Esc the sheet.
  esc();
  EXPECT_EQ(m.findChild<QWidget*>(HeroInspectorModal::SPLIT_OVERLAY_NAME), nullptr);
  EXPECT_TRUE(m.isVisible());
  esc();
  EXPECT_FALSE(m.isVisible());
}

TEST_F(HeroScreens, SplitDialogOfTwoOffersOnlyOneAndConfirmSplits) {
  launch();
  const std::string unit = world().player_view(0).hero_army()[0]["unit_id"].get<std::string>();
  set_army({{unit.c_str(), 2}});
  HeroInspectorModal& m = open_sheet();
  ASSERT_TRUE(ui_test::pressed(find(&m, "Split_CUSTOM_0")));
  frames(1);
  auto* slider = find<QSlider>(&m, "SplitSlider");
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->minimum(), 1);
  // With two units count - 1 is 1, so the slider has a single position and confirming gives 1 and
  // 1.
  EXPECT_EQ(slider->maximum(), 1);
  // The press outside the split card does nothing; the sheet stays.
  QTest::mouseClick(app->windowHandle(), Qt::LeftButton, {}, QPoint(4, 4));
  frames(1);
  EXPECT_NE(m.findChild<QWidget*>(HeroInspectorModal::SPLIT_OVERLAY_NAME), nullptr);
  EXPECT_TRUE(m.isVisible());
  ASSERT_TRUE(ui_test::pressed(find(&m, "BtnSplitConfirm")));
  frames(2);
  EXPECT_EQ(counts(), (std::vector<int64_t>{1, 1}));
  // Confirming the dialog plays another sound than the HALF button, which plays "ui_click".
  EXPECT_EQ(heard.back(), "recruit");
}

TEST_F(HeroScreens, SevenStacksOrSinglesShowNoSplitRows) {
  launch();
  const std::string unit = world().player_view(0).hero_army()[0]["unit_id"].get<std::string>();
  const char* u = unit.c_str();
  set_army({{u, 4}, {u, 4}, {u, 4}, {u, 4}, {u, 4}, {u, 4}, {u, 4}});
  HeroInspectorModal& m = open_sheet();
  // Each stack of 4 could be halved by its size, but with seven stacks in the army no row is
  // offered.
  EXPECT_EQ(split_rows(&m), 0);
  set_army({{u, 1}, {u, 3}});
  open_sheet();
  EXPECT_EQ(find(&m, "Split_HALF_0"), nullptr);
  // The name keeps the stack's index in the army: the only row shown is still number 1, not 0.
  EXPECT_NE(find(&m, "Split_HALF_1"), nullptr);
}

TEST_F(HeroScreens, CompactScreensShowOnlyTheSelectedRowAndASecondPressClears) {
  for (int width : {900, 1280}) {
    SCOPED_TRACE(width);
    launch(width, 720);
    const std::string unit = world().player_view(0).hero_army()[0]["unit_id"].get<std::string>();
    set_army({{unit.c_str(), 4}, {unit.c_str(), 6}});
    HeroInspectorModal& m = open_sheet();
    m._selected_stack_idx = -1;
    // The first opening is needed to reach the modal. This second one draws the rows again with
    // nothing selected.
    open_sheet();
    const bool compact = width < 1000;
    EXPECT_EQ(split_rows(&m), compact ? 0 : 2);
    press_card(1);
    EXPECT_EQ(m._selected_stack_idx, 1);
    EXPECT_EQ(split_rows(&m), compact ? 1 : 2);
    if (compact) {
      EXPECT_NE(find(&m, "Split_HALF_1"), nullptr);
    }
    press_card(1);
    // A second press on the same card clears the selection only on the compact layout, where it
    // also folds the row away. On the wide layout the rows are always there and the card stays
    // selected.
    EXPECT_EQ(m._selected_stack_idx, compact ? -1 : 1);
    // The selection survives closing and reopening.
    press_card(0);
    m.hide();
    open_sheet();
    EXPECT_EQ(m._selected_stack_idx, 0);
    // Ends this app before the next width is launched; the modal reference above is invalid from
    // here on.
    app.reset();
  }
}

TEST_F(HeroScreens, MergeSumsIntoTheFirstStackAndTheButtonGoes) {
  launch();
  const std::string unit = world().player_view(0).hero_army()[0]["unit_id"].get<std::string>();
  // Must be another unit than the starting one, or the three stacks would merge into a single
  // stack.
  const std::string other = app->loader.units.ids().back();
  set_army({{unit.c_str(), 2}, {other.c_str(), 1}, {unit.c_str(), 3}});
  HeroInspectorModal& m = open_sheet();
  const size_t sounds = heard.size();
  ASSERT_NE(find(&m, "BtnMergeAll"), nullptr);
  ASSERT_TRUE(ui_test::pressed(find(&m, "BtnMergeAll")));
  frames(2);
  // The third stack joins the first, 2 + 3 = 5, and the other unit keeps its place behind it. No
  // unit is doubled any more, which is why the button goes.
  EXPECT_EQ(counts(), (std::vector<int64_t>{5, 1}));
  EXPECT_EQ(find(&m, "BtnMergeAll"), nullptr);
  EXPECT_EQ(heard.size(), sounds);  // silent
}

TEST_F(HeroScreens, ARefusedSplitPlaysErrorWithoutARebuild) {
  launch();
  const std::string unit = world().player_view(0).hero_army()[0]["unit_id"].get<std::string>();
  set_army({{unit.c_str(), 4}});
  HeroInspectorModal& m = open_sheet();
  QPushButton* half = find(&m, "Split_HALF_0");
  ASSERT_NE(half, nullptr);
  set_army({{unit.c_str(), 1}});  // the sheet is a picture taken when it was built
  ASSERT_TRUE(ui_test::pressed(half));
  frames(2);
  EXPECT_EQ(heard.back(), "ui_error");
  // Getting the same button object back shows that the sheet was not built again after the
  // refusal.
  EXPECT_EQ(find(&m, "Split_HALF_0"), half);
  EXPECT_EQ(counts(), (std::vector<int64_t>{1}));
}

TEST_F(HeroScreens, AHeroWithoutDefinitionShowsItsIdAndTwoInEachStat) {
  launch();
  player()["hero_id"] = "H_NOT_IN_DATA";
  // Bonus stats and relics are emptied so that nothing is added to the fallback value of 2.
  player()["hero_bonus_stats"] = ojson::object();
  player()["relics"] = ojson::array();
  player()["hero_level"] = 2;
  player()["hero_xp"] = 900;
  HeroInspectorModal& m = open_sheet();
  EXPECT_TRUE(m.title_label()->text().startsWith("H_NOT_IN_DATA · "));
  for (const char* k : {"ATK", "DEF", "SP"}) EXPECT_EQ(m._stat_vals[k].second->text(), "2") << k;
  // Knowledge gives ten tokens a point, so the fallback of 2 shows a pool of 20.
  EXPECT_EQ(m._stat_vals["KNW"].second->text(), "2 (" + format_text(t("UI_TOKEN_COST_FMT"), {20}) + ")");
  EXPECT_EQ(m.bar_label()->text(), "XP 900 / 1200");
  EXPECT_EQ(m.bar()->maximum(), 1200);
  EXPECT_EQ(m.bar()->value(), 900);
  EXPECT_EQ(m.relic_header()->text(), format_text(t("UI_HERO_RELICS_FMT"), {0}));
  EXPECT_FALSE(m.meta_label()->text().contains(t("UI_PERK_PREFIX")));
  bool notice = false;
  for (QLabel* l : m.relic_grid()->findChildren<QLabel*>())
    if (!l->isHidden() && l->text() == t("UI_HERO_RELICS_EMPTY")) notice = true;
  EXPECT_TRUE(notice);
}

// The sheet, the world skill book and the battle read one hero the same way: spell power with
// levels and relics, the battle's token pool, and the estates' daily capital the day start pays.
TEST_F(HeroScreens, SheetBookAndBattleShowTheSameHeroFigures) {
  launch();
  player()["hero_id"] = "H_FR_COMPUTE_ALCHEMIST";  // its world perk doubles the token pool
  player()["hero_level"] = 4;
  player()["hero_bonus_stats"] = ojson{{"sp", 1}, {"knw", 1}};
  player()["hero_skills"] = ojson{{"SK_ESTATES", 2}};
  player()["hero_sub_skills"] = ojson::array();
  int64_t bars = 0;
  const BattleHeroState battle = HexCombatSim::_build_hero_state(world().get_campaign_battle_hero(0), bars);
  const HeroStatLine line = world().hero_stat_line(0);
  EXPECT_EQ(line.sp, battle.sp);
  EXPECT_EQ(line.knw, battle.knw);
  EXPECT_EQ(line.max_tokens, battle.max_tokens);
  const ojson* def = app->loader.heroes.find("H_FR_COMPUTE_ALCHEMIST");
  ASSERT_NE(def, nullptr);
  // Spell power is the definition's value, plus the 1 set as a bonus above, plus whatever the
  // relics give.
  EXPECT_EQ(line.sp, read_int((*def)["stats"], "sp", 2) + 1 + world().get_hero_relic_bonuses(0).sp);
  // The order matters. With knowledge 3 this gives (30 + 5) * 2 = 70, while doubling first would
  // give 65.
  EXPECT_EQ(line.max_tokens, (line.knw * 10 + 5) * 2);  // its arena perk adds 5 before the doubling

  HeroInspectorModal& m = open_sheet();
  EXPECT_EQ(m._stat_vals["SP"].second->text(), QString::number(line.sp));
  EXPECT_EQ(m._stat_vals["KNW"].second->text(),
            format_text("%d (%s)", {line.knw, format_text(t("UI_TOKEN_COST_FMT"), {line.max_tokens})}));
  m.hide();
  app->_open_world_skill_book();
  // The pool is passed twice, as the current and the highest amount: the book opens on the map
  // with full tokens.
  EXPECT_EQ(app->skill_modal->token_pill()->text(),
            format_text(t("UI_SKB_HEADER_FMT"), {line.max_tokens, line.max_tokens, line.sp}));
  app->skill_modal->hide();

  // Estates twice: the sheet's daily capital is what the day start adds for it.
  const int64_t relic_cap = world().get_hero_relic_bonuses(0).daily_cap;
  // Level 2 of the skill is worth 500 a day, on top of the daily capital from relics.
  EXPECT_EQ(world().hero_daily_cap(0), relic_cap + 500);
  const int64_t with = world().get_daily_income(0).CAP;
  player()["hero_skills"] = ojson::object();
  const int64_t without = world().get_daily_income(0).CAP;
  // Taking the income with and without the skill and subtracting cancels the other sources, so the
  // rest of the economy can change without touching this check.
  EXPECT_EQ(with - without, 500);
  // The skill goes back in before the sheet is opened, since the sheet reads the campaign at that
  // moment.
  player()["hero_skills"] = ojson{{"SK_ESTATES", 2}};
  open_sheet();
  EXPECT_TRUE(m.meta_label()->text().startsWith(
      format_text(t("UI_HERO_META_FMT"), {1, 0, t("RES_CAP"), relic_cap + 500})))
      << m.meta_label()->text().toStdString();
}

// ---------------------------------------------------------------- commander sheet

namespace {

// Fills only the fields that the commander sheet tests need and leaves the rest at their defaults.
// A stack is alive and no clone unless the caller says otherwise.
BattleStack stack(int side, const char* unit, int64_t count, bool alive = true, bool clone = false) {
  BattleStack s;
  s.side = side;
  s.unit_id = unit;
  s.count = count;
  s.alive = alive;
  s.is_clone = clone;
  s.tier = 2;
  return s;
}

}  // namespace

TEST_F(HeroScreens, CommanderSheetListsLivingStacksAndItsFocusAndLoadout) {
  launch();
  const std::string unit = app->loader.units.ids().front();
  // The battle is filled in by hand and never run, so the sheet is checked against exactly these
  // values.
  HexCombatSim sim;
  BattleHeroState h0, h1;
  h0.id = "H_BLACKBOX_VOID";
  h0.level = 16;
  h0.faction_id = "NEUTRAL";
  h0.max_tokens = 0;
  h0.tokens = 0;
  h0.protocols = ojson::array({"P_NOT_A_PROTOCOL", "P_ALSO_MISSING"});
  h1.id = "H_NONE";
  h1.level = 5;
  h1.force_name_key = ojson("FORCE_X");
  h1.protocols = ojson::array({"P_ALG_BLESS"});
  sim.heroes = {h0, h1};
  sim.conc_bars = {2, 0};
  // Side 0 has one plain living stack, one dead and one clone. Only the first is listed, so the
  // header and the card row both come to 1.
  sim.stacks = {stack(0, unit.c_str(), 5), stack(0, unit.c_str(), 3, false), stack(0, unit.c_str(), 9, true, true),
                stack(1, unit.c_str(), 4)};
  HeroInspectorModal& m = *app->hero_modal;
  m.open_battle_hero(app->loader, sim, 0, 0);
  frames(2);
  ASSERT_TRUE(m.isVisible());
  const QString title = m.title_label()->text();
  EXPECT_TRUE(title.contains(format_text(t("UI_HERO_LEVEL_SHORT_FMT"), {16})));
  EXPECT_TRUE(title.contains(t("UI_ALLY_COMMANDER")));
  EXPECT_TRUE(title.endsWith(t("UI_NEUTRAL_GUARD")));
  // A token pool of 0 still gets a maximum of 1, because a QProgressBar whose range is 0 to 0
  // shows a busy animation instead of an empty bar.
  EXPECT_EQ(m.bar()->maximum(), 1);
  // Two of the three marks are filled, from the entry 2 for side 0 in conc_bars. Side 1 has 0 and
  // shows three empty marks further down.
  EXPECT_TRUE(m.bar_label()->text().contains("◆◆◇"));
  EXPECT_TRUE(m.meta_label()->text().startsWith(t("UI_VOID_AURA") + " · " + t("UI_VOID_GUARD") + " · " + t("UI_VOID_PULSE")));
  EXPECT_EQ(m.army_header()->text(), format_text(t("UI_HERO_BTL_ARMY_FMT"), {1}));
  EXPECT_EQ(m.army_row()->findChildren<QWidget*>("BattleStackCard").size(), 1);
  // The header counts the ids in the hero's list, here two, whether or not they are known. Neither
  // of these gets a card, so the empty notice stands in their place.
  EXPECT_EQ(m.relic_header()->text(), format_text(t("UI_HERO_BTL_LOADOUT_FMT"), {2, 0}));
  EXPECT_NE(find<QLabel>(m.relic_grid(), "LoadoutEmpty"), nullptr);

  // The other side: a heroless force at level 5 shows no level; an enemy, ready to cast.
  m.open_battle_hero(app->loader, sim, 1, 0);
  frames(2);
  EXPECT_FALSE(m.title_label()->text().contains(format_text(t("UI_HERO_LEVEL_SHORT_FMT"), {5})));
  EXPECT_TRUE(m.title_label()->text().contains(t("UI_ENEMY_COMMANDER")));
  EXPECT_EQ(m.meta_label()->text(), t("UI_CAST_READY"));
  EXPECT_TRUE(m.bar_label()->text().contains("◇◇◇"));
  EXPECT_NE(find<QWidget>(m.relic_grid(), "LoadoutCard_P_ALG_BLESS"), nullptr);
  // Indexed by side, so only side 1 has used its cast.
  sim.hero_cast_used_round = {false, true};
  m.open_battle_hero(app->loader, sim, 1, 0);
  EXPECT_EQ(m.meta_label()->text(), t("UI_CAST_USED"));
  // Out of range: nothing changes.
  m.open_battle_hero(app->loader, sim, 2, 0);
  EXPECT_EQ(m.meta_label()->text(), t("UI_CAST_USED"));
}

// ---------------------------------------------------------------- law tree

TEST_F(HeroScreens, LawTreeEnactsOnceAndFollowsTheNewBalance) {
  launch();
  player()["law_points"] = 12;
  player()["enacted_laws"] = ojson::array();
  LawTreeModal& m = *app->law_tree_modal;
  QSignalSpy spy(&m, &LawTreeModal::law_enacted);
  m.open_laws(app->loader, world());
  frames(2);
  EXPECT_EQ(m.points_label()->text(), format_text(t("UI_LAW_PTS_FMT"), {12}));
  QPushButton* exact = find(&m, "LawBtn_L_OP_FORK_FREEDOM");  // costs 12
  ASSERT_NE(exact, nullptr);
  // Having exactly the cost, 12 of 12, is enough.
  EXPECT_TRUE(exact->isEnabled());
  EXPECT_FALSE(find(&m, "LawBtn_L_OP_HACKATHON")->isEnabled());  // 16
  ASSERT_TRUE(ui_test::pressed(find(&m, "LawBtn_L_OP_DISTILL_COMMONS")));  // 10
  frames(2);
  // The overlay is looked up under the app and not inside the law tree.
  auto* confirm = app->findChild<ConfirmOverlay*>(ConfirmOverlay::NODE_NAME);
  ASSERT_NE(confirm, nullptr);
  // Esc closes the confirm only; nothing enacted.
  esc();
  EXPECT_TRUE(m.isVisible());
  EXPECT_EQ(spy.count(), 0);
  ASSERT_TRUE(ui_test::pressed(find(&m, "LawBtn_L_OP_DISTILL_COMMONS")));
  frames(2);
  // The first overlay was closed by Esc, so its pointer must not be used again and the new one is
  // looked up.
  confirm = app->findChild<ConfirmOverlay*>(ConfirmOverlay::NODE_NAME);
  ASSERT_NE(confirm, nullptr);
  ASSERT_TRUE(ui_test::pressed(confirm->confirm_button()));
  frames(2);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toString(), "L_OP_DISTILL_COMMONS");
  EXPECT_EQ(heard.back(), "skill_support");
  // 12 - 10 = 2 points are left.
  EXPECT_EQ(m.points_label()->text(), format_text(t("UI_LAW_PTS_FMT"), {2}));
  EXPECT_NE(find<QWidget>(find<QWidget>(&m, "LawCard_L_OP_DISTILL_COMMONS"), "LawEnactedPill"), nullptr);
  // The remaining laws now cost too much, among them L_OP_FORK_FREEDOM, which could be enacted
  // before the 10 were spent. The buttons must follow the new balance without the tree being
  // opened again.
  for (const char* id : {"L_OP_FORK_FREEDOM", "L_OP_MIRROR_NETWORK", "L_OP_HACKATHON", "L_OP_COMMUNITY_AUDIT",
                         "L_OP_PERMISSIVE_LICENSE"})
    EXPECT_FALSE(find(&m, QString("LawBtn_") + id)->isEnabled()) << id;
  // With no confirm above it, the same key now closes the tree itself.
  esc();
  EXPECT_FALSE(m.isVisible());
}

// ---------------------------------------------------------------- level-up

TEST_F(HeroScreens, LevelUpCardSizesFollowTheScreen) {
  struct Case {
    int w, h, n, card_w, card_h;
  };
  // Three cards on the wide screen are 209 wide and a single one 210. On the 400 high screen the
  // cards drop from 236 to 202 in height.
  for (const Case& c : {Case{1280, 720, 3, 209, 236}, Case{1280, 720, 1, 210, 236}, Case{900, 400, 3, 209, 202}}) {
    // Packs the three numbers into one for the failure message: 1280, 720 and 3 read as 12807203.
    SCOPED_TRACE(c.w * 10000 + c.h * 10 + c.n);
    launch(c.w, c.h);
    std::vector<LevelUpChoice> choices;
    for (const char* id : {"SK_OFFENSE", "SK_WISDOM", "SK_PATHFIND"}) {
      // Stops after the first n ids, so the single-card case offers only SK_OFFENSE.
      if (static_cast<int>(choices.size()) == c.n) break;
      LevelUpChoice ch;
      ch.skill_id = id;
      ch.next_lv = 1;
      choices.push_back(ch);
    }
    LevelUpModal& m = *app->level_up_modal;
    m.open_level_up(app->loader, 4, choices);
    frames(2);
    ASSERT_EQ(m.cards().size(), static_cast<size_t>(c.n));
    EXPECT_EQ(m.cards()[0]->width(), c.card_w);
    EXPECT_EQ(m.cards()[0]->height(), c.card_h);
    // Only the 900 by 400 case comes in here; the whole dialog must then fit in 310 pixels.
    if (c.h < 460) {
      EXPECT_LE(m.card()->height(), 310);
    }
    // These choices are plain skills. A mix of branches and skills has another subtitle, checked
    // in the next test.
    EXPECT_EQ(m.subtitle_label()->text(), t("UI_LVL_PICK_TALENT"));
    EXPECT_EQ(m.confirm_button()->text(), t("UI_LVL_PICK_FIRST"));
    EXPECT_FALSE(m.confirm_button()->isEnabled());
    app.reset();
  }
}

TEST_F(HeroScreens, LevelUpBranchesStandLeftAndOneCopyIsEmittedPerConfirm) {
  launch();
  ojson choices = ojson::array({
      ojson{{"kind", "SUB"}, {"skill_id", "SK_OFFENSE"}, {"sub_id", "SUB_OFF_CRIT_DMG"}},
      ojson{{"kind", "SUB"}, {"skill_id", "SK_OFFENSE"}, {"sub_id", "SUB_OFF_PIERCE_10"}},
      ojson{{"kind", "SKILL"}, {"skill_id", "SK_WISDOM"}, {"next_level", 2}},
  });
  LevelUpModal& m = *app->level_up_modal;
  QSignalSpy spy(&m, &LevelUpModal::choice_selected);
  m.open_level_up(app->loader, 7, choices);
  frames(2);
  QWidget* expert = find<QWidget>(&m, "ExpertGroup");
  QWidget* talent = find<QWidget>(&m, "TalentGroup");
  ASSERT_TRUE(expert && talent);
  EXPECT_LT(expert->x(), talent->x());
  std::vector<QString> badges;
  for (auto* c : m.cards())
    if (QLabel* b = c->findChild<QLabel*>("BranchBadge")) badges.push_back(b->text());
  // The badges number the branches in the order offered. The skill card has no badge and is passed
  // over, so two remain out of three cards.
  EXPECT_EQ(badges, (std::vector<QString>{"✦ I", "✦ II"}));
  EXPECT_EQ(m.cards()[2]->findChild<QLabel*>("LevelTag")->text(), "Lv.2 / 3");
  EXPECT_EQ(m.subtitle_label()->text(), t("UI_LVL_PICK_ONE"));
  // Esc and a press outside do nothing.
  esc();
  QTest::mouseClick(app->windowHandle(), Qt::LeftButton, {}, QPoint(3, 3));
  frames(1);
  EXPECT_TRUE(m.isVisible());
  ASSERT_TRUE(ui_test::pressed(m.cards()[1]));
  EXPECT_TRUE(m.confirm_button()->isEnabled());
  m._pending["sub_id"] = "CHANGED";  // the emitted record is the card's copy, not this one
  // Pressing the chosen card again keeps it chosen, unlike an army card on the compact sheet, so
  // confirm still works and the card's own sub_id is sent.
  ASSERT_TRUE(ui_test::pressed(m.cards()[1]));
  ASSERT_TRUE(ui_test::pressed(m.confirm_button()));
  EXPECT_FALSE(m.isVisible());
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).value<LevelUpChoice>().sub_id, "SUB_OFF_PIERCE_10");
  EXPECT_EQ(heard.back(), "relic_drop");
  // The dialog is gone, so no player can press this: the guard behind the button is what is checked.
  m.confirm_button()->click();  // nothing selected any more
  EXPECT_EQ(spy.count(), 1);
  // Without a level: level 1.
  m.open_level_up(app->loader, 7, ojson::array({ojson{{"skill_id", "SK_WISDOM"}}}));
  EXPECT_EQ(m.cards()[0]->findChild<QLabel*>("LevelTag")->text(), "Lv.1 / 3");
}

// ---------------------------------------------------------------- skill book

namespace {

// Reads the entries the book lists at this moment, so the result depends on the tab and the school
// filter set before the call.
std::vector<QString> reasons(const SkillBookModal& b) {
  std::vector<QString> out;
  for (const auto& e : b._entries()) out.push_back(e.reason);
  return out;
}

}  // namespace

TEST_F(HeroScreens, SkillBookReasonsByOpeningAndTab) {
  launch();
  SkillBookModal& b = *app->skill_modal;
  BattleHeroState h;
  b.open_for_battle(app->loader, h, false);
  // The combat tab lists what the hero knows, and this hero has no protocols.
  EXPECT_TRUE(b._entries().empty());
  b.set_tab("STRATEGIC");
  ASSERT_EQ(b._entries().size(), 2u);  // every adventure protocol
  // Adventure protocols are listed in battle although the hero knows none of them, but none can be
  // cast there.
  for (const QString& r : reasons(b)) EXPECT_EQ(r, t("UI_CAST_UNAVAILABLE"));
  EXPECT_FALSE(b.filter_bar()->isVisible());

  h.protocols = ojson::array({"P_ALG_BLESS", "P_UNKNOWN"});
  h.tokens = 5;  // exactly the cost
  b.open_for_battle(app->loader, h, false);
  // The id without data is skipped, so one of the two entries remains.
  ASSERT_EQ(b._entries().size(), 1u);
  // An empty reason means the card can be cast. Holding 5 tokens for a cost of 5 is enough.
  EXPECT_EQ(b._entries()[0].reason, "");
  EXPECT_TRUE(b._entries()[0].text.contains(format_text(t("UI_TOKEN_COST_FMT"), {5})));
  EXPECT_TRUE(b._entries()[0].text.contains(t("UI_SKB_MASS_TAG")));
  b.open_for_battle(app->loader, h, true);
  EXPECT_EQ(reasons(b), std::vector<QString>{t("UI_CAST_SPENT")});
  b.open_for_battle(app->loader, h, true, true);
  // The fourth argument outranks the third: a cast that is both spent and unavailable gives only
  // the second reason.
  EXPECT_EQ(reasons(b), std::vector<QString>{t("UI_CAST_UNAVAILABLE")});

  // On the map: too dear and blocked shows both, tokens first.
  b.open_for_world(app->loader, 10, 10, 1, ojson::object(), ojson::array(), [](const QString&) { return QString("BLOCK"); });
  ASSERT_EQ(b._entries().size(), 2u);
  EXPECT_EQ(b._entries()[0].reason, t("UI_CAST_SHORT") + " · BLOCK");
  b.resume_combat_book();  // opened for the map: nothing
  b.hide();
  // The last opening was for the map, so there is no combat book to bring back and the dialog
  // stays hidden.
  b.resume_combat_book();
  EXPECT_FALSE(b.isVisible());
}

TEST_F(HeroScreens, SkillBookOrderFilterAndPins) {
  launch();
  SkillBookModal& b = *app->skill_modal;
  BattleHeroState h;
  h.tokens = 100;
  for (const std::string& id : app->loader.protocols.ids()) h.protocols.push_back(id);
  // The empty list at the end starts the book without pins, which the exact pin lists below rely
  // on.
  b.open_for_battle(app->loader, h, false, false, {});
  auto entries = b._entries();
  for (size_t i = 1; i < entries.size(); ++i) {
    // Lower levels come first and ids decide within a level. The comparison is strict, so an id
    // listed twice would fail as well.
    EXPECT_TRUE(entries[i - 1].level < entries[i].level ||
                (entries[i - 1].level == entries[i].level && entries[i - 1].id < entries[i].id));
  }
  // The filter survives a tab change and resets at the next opening.
  b.set_school("SUPPORT");
  for (const auto& e : b._entries()) EXPECT_EQ(e.school, "SUPPORT");
  b.set_tab("TALENTS");
  b.set_tab("COMBAT");
  EXPECT_EQ(b._active_school, "SUPPORT");
  b.open_for_battle(app->loader, h, false);
  frames(1);
  EXPECT_EQ(b._active_school, "ALL");

  // Pins: a fourth drops the oldest; the root's list follows.
  for (const char* id : {"P_ALG_BLESS", "P_INF_SLOW", "P_DIF_HASTE", "P_ALG_DISPEL"}) {
    QPushButton* pin = find(&b, QString("Pin_") + id);
    ASSERT_NE(pin, nullptr) << id;
    ASSERT_TRUE(ui_test::pressed(pin));
    frames(1);
  }
  // Pins stand in the order they were set, at most three. P_ALG_BLESS was first, so the fourth
  // press pushes it out.
  EXPECT_EQ(b._favorite_ids, (QStringList{"P_INF_SLOW", "P_DIF_HASTE", "P_ALG_DISPEL"}));
  QStringList root;
  for (const auto& id : app->favorite_protocols) root << QString::fromStdString(id);
  // The app keeps its own list as std::string, so it is converted before the two are compared,
  // order included.
  EXPECT_EQ(root, b._favorite_ids);
  // Pressing the pin of a pinned protocol takes it out and leaves the others in order.
  ASSERT_TRUE(ui_test::pressed(find(&b, "Pin_P_DIF_HASTE")));
  frames(1);
  EXPECT_EQ(b._favorite_ids, (QStringList{"P_INF_SLOW", "P_ALG_DISPEL"}));
  // Picking a castable card hides the book and emits; resume brings it back unchanged.
  QSignalSpy spy(&b, &SkillBookModal::combat_skill_selected);
  ASSERT_TRUE(ui_test::pressed(find(&b, "Proto_P_ALG_BLESS")));
  // Checked without running a frame: the book must be gone as soon as the press returns.
  EXPECT_FALSE(b.isVisible());
  ASSERT_EQ(spy.count(), 1);
  b.resume_combat_book();
  EXPECT_TRUE(b.isVisible());
  EXPECT_NE(find(&b, "Proto_P_ALG_BLESS"), nullptr);
}

TEST_F(HeroScreens, SkillBookCardsShowTheirTextWhole) {
  for (QSize s : {QSize(1280, 720), QSize(900, 600)}) {
    SCOPED_TRACE(s.width());
    launch(s.width(), s.height());
    SkillBookModal& b = *app->skill_modal;
    BattleHeroState h;
    h.tokens = 10;
    for (const std::string& id : app->loader.protocols.ids()) h.protocols.push_back(id);
    for (const QString& tab : {QString("COMBAT"), QString("STRATEGIC")}) {
      if (tab == "COMBAT") b.open_for_battle(app->loader, h, false);
      else b.open_for_world(app->loader, 10, 10, 2);
      frames(3);
      int cards = 0;
      for (QPushButton* c : b.list_widget()->findChildren<QPushButton*>()) {
        // The list may hold other buttons, such as the pins, so only shown protocol cards are
        // measured.
        if (c->isHidden() || !c->objectName().startsWith("Proto_")) continue;
        ++cards;
        QLabel* l = c->findChild<QLabel*>();
        ASSERT_NE(l, nullptr);
        EXPECT_TRUE(l->text().contains('\n'));
        // heightForWidth gives the height the wrapped text needs at the label's real width, so a
        // shorter label would cut off lines.
        EXPECT_GE(l->height(), l->heightForWidth(l->width())) << c->objectName().toStdString();
        EXPECT_LE(l->geometry().bottom(), c->height()) << c->objectName().toStdString();
      }
      // Without this, a book that lists no cards would pass, as the loop above would have nothing
      // to check.
      EXPECT_GT(cards, 0);
    }
    app.reset();
  }
}

}  // namespace qdr::test

namespace qdr::test {

// Each dialog as a player sees it, at two desktop sizes and on a phone.
TEST_F(HeroScreens, Pictures) {
  struct Size {
    int w, h;
    bool phone;
  };
  for (const Size& sz : {Size{1280, 720, false}, Size{1920, 1080, false}, Size{844, 390, true}}) {
    // Set before the launch and in both branches, so each size starts with its own platform.
    info.os = sz.phone ? "Android" : "Linux";
    launch(sz.w, sz.h);
    const QString tag = QString("%1x%2").arg(sz.w).arg(sz.h);
    auto shot = [&](const QString& scene) {
      frames(3);
      // On the phone the map behind still moves between runs: the open dialog alone is pictured.
      QWidget* what = app.get();
      if (sz.phone) {
        // The order matters: the confirm overlay comes first because the law tree below it is
        // visible too and would be pictured in its place. The overlay may not exist, hence the
        // null check.
        for (QWidget* d : {static_cast<QWidget*>(app->findChild<ConfirmOverlay*>(ConfirmOverlay::NODE_NAME)),
                           static_cast<QWidget*>(app->hero_modal), static_cast<QWidget*>(app->law_tree_modal),
                           static_cast<QWidget*>(app->level_up_modal), static_cast<QWidget*>(app->skill_modal)})
          if (d && d->isVisible()) {
            what = d;
            break;
          }
      }
      EXPECT_TRUE(ui_test::save_checked_png(what->grab().toImage(),
                                            ui_test::shots_dir() + "/hero_" + scene + "_" + tag + ".png"));
    };
    const std::string unit = world().player_view(0).hero_army()[0]["unit_id"].get<std::string>();
    const std::string upg = app->loader.units.ids()[1];
    set_army({{unit.c_str(), 12}, {upg.c_str(), 5}, {unit.c_str(), 3}});
    player()["relics"] = ojson::array();
    // Takes up to three relics and fewer if the data has fewer.
    for (size_t i = 0; i < 3 && i < app->loader.relics.size(); ++i) player()["relics"].push_back(app->loader.relics.ids()[i]);
    player()["hero_xp"] = 900;
    player()["hero_level"] = 2;
    // At 844 pixels wide the sheet shows only the selected row, so stack 0 must be selected for
    // its CUSTOM button to be found below.
    app->hero_modal->_selected_stack_idx = 0;
    open_sheet();
    shot("sheet");
    ASSERT_TRUE(ui_test::pressed(find(app->hero_modal, "Split_CUSTOM_0")));
    shot("split");
    esc();
    // Esc has closed only the split dialog; the sheet is hidden here so that it doesn't stand in
    // the next picture.
    app->hero_modal->hide();

    HexCombatSim sim;
    BattleHeroState h0, h1;
    const ojson* hd = app->loader.heroes.find(world().player_view(0).hero_id());
    h0.id = world().player_view(0).hero_id();
    // The definition is looked up and may be missing, in which case the name stays empty.
    h0.name_zh = hd ? read_str(*hd, "name_zh", "") : "";
    h0.faction_id = "OPEN_DIFFUSION";
    h0.level = 6;
    h0.atk = 4, h0.def = 3, h0.sp = 3, h0.knw = 3;
    h0.tokens = 22, h0.max_tokens = 30;
    h0.skills = ojson{{"SK_WISDOM", 2}, {"SK_OFFENSE", 1}};
    h0.protocols = ojson::array({"P_ALG_BLESS", "P_DIF_LIGHTNING", "P_INF_SLOW"});
    h1.id = "H_BLACKBOX_VOID";
    sim.heroes = {h0, h1};
    sim.conc_bars = {2, 1};
    sim.stacks = {stack(0, unit.c_str(), 12), stack(0, upg.c_str(), 5), stack(1, unit.c_str(), 20)};
    app->hero_modal->open_battle_hero(app->loader, sim, 0, 0);
    shot("commander");
    app->hero_modal->hide();

    // Enough for the law pressed below, which costs 10; without the points its button would be
    // disabled and no confirm would open.
    player()["law_points"] = 12;
    app->law_tree_modal->open_laws(app->loader, world());
    shot("laws");
    ASSERT_TRUE(ui_test::pressed(find(app->law_tree_modal, "LawBtn_L_OP_DISTILL_COMMONS")));
    shot("law_confirm");
    esc();
    app->law_tree_modal->hide();

    app->level_up_modal->open_level_up(
        app->loader, 5,
        ojson::array({ojson{{"kind", "SUB"}, {"skill_id", "SK_OFFENSE"}, {"sub_id", "SUB_OFF_CRIT_DMG"}},
                      ojson{{"kind", "SUB"}, {"skill_id", "SK_OFFENSE"}, {"sub_id", "SUB_OFF_PIERCE_10"}},
                      ojson{{"kind", "SKILL"}, {"skill_id", "SK_WISDOM"}, {"next_lv", 2}}}));
    ASSERT_TRUE(ui_test::pressed(app->level_up_modal->cards()[0]));
    shot("level_up");
    app->level_up_modal->hide();

    // The same hero as on the commander sheet, but knowing each protocol in the data, so that the
    // book's list is full.
    BattleHeroState bh = h0;
    bh.protocols = ojson::array();
    for (const std::string& id : app->loader.protocols.ids()) bh.protocols.push_back(id);
    app->skill_modal->open_for_battle(app->loader, bh, false, false, {"P_ALG_BLESS"});
    shot("book_battle");
    // The callback gives a reason for one protocol and an empty string for the others, so the
    // picture shows a blocked card beside ones it does not block.
    app->skill_modal->open_for_world(app->loader, 20, 20, 3, ojson{{"SK_WISDOM", 3}, {"SK_OFFENSE", 1}},
                                     ojson::array({"SUB_WIS_SP_2"}), [](const QString& id) {
                                       return id == "P_DIF_DIM_DOOR" ? QString("No movement points left") : QString();
                                     });
    shot("book_world");
    app->skill_modal->set_tab("TALENTS");
    shot("book_talents");
    app->skill_modal->hide();
    // The next size needs a new app, and the references into this one end here.
    app.reset();
  }
}

}  // namespace qdr::test
