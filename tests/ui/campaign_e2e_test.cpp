// Whole campaigns played on screen through the window: continued from Home, saved to a manual slot
// and loaded back through the slots dialog, battles fought on the battle screen with its auto play,
// to the result dialog and back Home. The fixtures are made by
// tests/fixtures/campaign/make_e2e_campaigns.py (its docstring says how each one is set up).

#include <QMenu>
#include <QPushButton>

#include <fstream>

#include "platform/fake_clock.h"
#include "platform/saves/save_service.h"
#include "shell_test_util.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/battle/battle_hud.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/menus/save_slots_modal.h"
#include "ui/town/town_view.h"
#include "ui/world/world_map_canvas.h"
#include "ui/world/world_map_view.h"

namespace qdr::test {

namespace {

std::string fixture(const char* name) { return std::string(QDR_SOURCE_DIR) + "/tests/fixtures/campaign/" + name; }

class CampaignE2e : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    // Battle seeds come from the clock: a fixed one keeps every run the same.
    use_clock = std::make_unique<ScopedSeam<Clock>>(clock);
  }
  void TearDown() override {
    ShellFixture::TearDown();
    use_clock.reset();
  }
  WorldMapView& view() { return *app->world_view; }
  WorldTurnSim& world() { return app->world_view->world_sim; }

  // A press where a player's pointer would land: at the widget's centre, through the window.
  void press(QWidget* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    const QPoint at = w->mapTo(app.get(), w->rect().center());
    ASSERT_EQ(app->childAt(at), w) << "covered: " << w->objectName().toStdString();
    QTest::mouseClick(app->windowHandle(), Qt::LeftButton, {}, at);
    // A player's second: saves written one after another keep their order by time.
    clock.advance_ms(1000);
    frames(2);
  }
  ConfirmOverlay* dialog() { return shown_dialog(); }
  QString dialog_title() { return shown_dialog_title(); }
  CyberSaveSlotsOverlay* slot_dialog() {
    auto* o = app->findChild<CyberSaveSlotsOverlay*>(CyberSaveSlotsOverlay::NODE_NAME);
    return o && !o->isHidden() ? o : nullptr;
  }

  // A tap on a map cell, through the window where the map's input router listens.
  void tap_cell(Cell c) {
    WorldMapCanvas* canvas = view().map_canvas;
    canvas->center_on_cell(c);
    frames(2);
    const QPoint at = canvas->mapTo(app.get(), canvas->_cell_center(c).toPoint());
    QTest::mouseClick(app->windowHandle(), Qt::LeftButton, {}, at);
    frames(1);
  }
  // The first tap previews the route, the second walks it; frames until the walk is over.
  void walk_to(Cell c) {
    tap_cell(c);
    tap_cell(c);
    for (int i = 0; i < 900 && view().map_canvas->is_hero_walking(); ++i) frames(1);
    frames(3);
  }
  QPushButton* town_card(QWidget* host, const char* prop, const QString& value) {
    for (QPushButton* b : host->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
      if (!b->property("qdr_retired").toBool() && b->isVisible() && (value.isEmpty() || b->property(prop).toString() == value))
        return b;
    return nullptr;
  }

  // The fixture as the latest autosave, continued from Home.
  void continue_fixture(const char* name) {
    {
      std::ifstream in(fixture(name));
      ASSERT_TRUE(in.good()) << name;
      WorldTurnSim sim;
      ASSERT_TRUE(sim.load_save_json(ojson::parse(in)));
      ASSERT_TRUE(SaveService::save_autosave(sim));
    }
    make_app();
    app->show();
    frames(3);
    press(app->findChild<QPushButton*>("btn_continue_campaign"));
    ASSERT_EQ(app->mode(), ShellMode::WORLD);
    frames(3);
  }

  // One entry of the map's game menu, opened from its button.
  void map_menu(const QString& entry) {
    press(app->findChild<QPushButton*>("BtnMapMenu"));
    auto* menu = app->findChild<QMenu*>("MapMenuPopup");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    QAction* hit = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == entry) hit = a;
    ASSERT_NE(hit, nullptr) << entry.toStdString();
    ASSERT_TRUE(hit->isEnabled());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(hit).center());
    frames(2);
  }
  void save_to_slot(const QString& slot) {
    map_menu(t("UI_SAVE"));
    ASSERT_NE(slot_dialog(), nullptr);
    ASSERT_TRUE(slot_dialog()->choose_slot(slot));
    frames(2);
    EXPECT_EQ(view().status_label->text(), t("UI_SAVE_OK"));
  }
  void load_from_slot(const QString& slot) {
    map_menu(t("UI_LOAD"));
    ASSERT_NE(slot_dialog(), nullptr);
    press(slot_dialog()->tab_manual());
    ASSERT_TRUE(slot_dialog()->choose_slot(slot));
    frames(2);
    if (ConfirmOverlay* c = dialog()) press(c->confirm_button());
    frames(3);
    EXPECT_EQ(view().status_label->text(), t("UI_LOAD_OK"));
  }

  // Presses End Day and answers its reminder; the day then runs frame by frame until the button is
  // back, the campaign ended or a dialog (a rival's assault) waits for the player.
  void end_day() {
    const int64_t day = world().game_day;
    press(view().get_action_button("BtnEndDay"));
    if (dialog() && dialog_title() == t("UI_END_DAY_Q_FMT").replace("%d", QString::number(day)))
      press(dialog()->confirm_button());
    for (int i = 0; i < 120 && !view().get_action_button("BtnEndDay")->isEnabled() && !dialog() &&
                    app->mode() == ShellMode::WORLD && world().campaign_result == "ONGOING";
         ++i)
      frames(1);
    frames(2);
  }

  // The battle on the battle screen: tactics closed, auto play on, skipped to its end, and the
  // result overlay's primary button back to the campaign. Returns whether the player won.
  bool fight_battle() {
    EXPECT_EQ(app->mode(), ShellMode::BATTLE);
    if (app->mode() != ShellMode::BATTLE || !app->sim) return false;
    BattleHud& hud = *app->hud;
    frames(3);
    if (app->sim->tactics_phase) press(hud.btn_tactics_done);
    press(hud.btn_auto);
    press(hud.btn_auto_skip);
    for (int i = 0; i < 300 && !app->sim->finished; ++i) frames(1);
    EXPECT_TRUE(app->sim->finished);
    const bool won = app->sim->winner_side == hud.battle_view->player_side;
    for (int i = 0; i < 120 && !hud.result_primary_btn->isVisible(); ++i) frames(1);
    frames(30);  // past the overlay's fade-in
    press(hud.result_primary_btn);
    frames(3);
    return won;
  }

  // The campaign's result dialog, whose button leads Home.
  void result_leads_home(const char* title_key) {
    for (int i = 0; i < 60 && dialog_title() != t(title_key); ++i) frames(1);
    ASSERT_EQ(dialog_title(), t(title_key));
    EXPECT_FALSE(view().get_action_button("BtnEndDay")->isEnabled());
    press(dialog()->confirm_button());
    frames(3);
    EXPECT_EQ(app->mode(), ShellMode::HOME);
    EXPECT_FALSE(app->findChild<QPushButton*>("btn_continue_campaign")->isVisible());
  }

  FakeClock clock;
  std::unique_ptr<ScopedSeam<Clock>> use_clock;
};

}  // namespace

TEST_F(CampaignE2e, ARivalAssaultOnTheLastTownEndsInDefeat) {
  continue_fixture("conquest_assault_eve.json");
  ASSERT_EQ(world().game_mode, "CONQUEST");
  // The rival closes in on the first day.
  const int64_t day = world().game_day;
  end_day();
  ASSERT_EQ(world().game_day, day + 1);
  ASSERT_EQ(dialog(), nullptr) << dialog_title().toStdString();
  const Cell rival_at = world().get_hero_cell(1);
  save_to_slot("manual_1");
  // The campaign changed after the save; the slot brings the saved one back.
  world().game_day += 3;
  world().players[1]["hero_pos"] = ojson::array({rival_at.c - 6, rival_at.r});
  load_from_slot("manual_1");
  ASSERT_EQ(world().game_day, day + 1);
  ASSERT_EQ(world().get_hero_cell(1), rival_at);
  ASSERT_EQ(world().campaign_result, "ONGOING");

  end_day();
  ASSERT_EQ(dialog_title(), t("UI_AI_ASSAULT_TITLE"));
  press(dialog()->confirm_button());
  frames(3);
  EXPECT_FALSE(fight_battle());
  EXPECT_EQ(world().campaign_result, "DEFEAT");
  const ojson* towns = read_arr(world().players[0], "town_ids");
  EXPECT_TRUE(!towns || towns->empty());
  result_leads_home("UI_WORLD_RESULT_DEFEAT");
}

TEST_F(CampaignE2e, TheRivalsLastTownTakenWinsTheConquest) {
  continue_fixture("conquest_last_town.json");
  ASSERT_EQ(world().game_mode, "CONQUEST");
  // Walk into the mine's guard and fight it.
  const Cell mine{5, 12};
  walk_to(mine);
  ASSERT_TRUE(fight_battle());
  ASSERT_EQ(app->mode(), ShellMode::WORLD);
  const MapObject* guarded = world().map_objects.at(mine);
  ASSERT_NE(guarded, nullptr);
  EXPECT_FALSE(WorldTurnSim::has_blocking_neutral_guard(*guarded));

  // The own town, far off, through the town key: build the hall, then recruit.
  QTest::keyClick(app->windowHandle(), Qt::Key_T);
  frames(3);
  TownView* town = app->town_view;
  ASSERT_TRUE(town && town->isVisible());
  const int64_t hall = read_int(*world().get_town_state(0, 0), "hall_lv", 1);
  press(town->findChild<QPushButton*>("TownDock0"));
  press(town_card(town->build_page().host(), "building_kind", "HALL"));
  ASSERT_NE(dialog(), nullptr);
  press(dialog()->findChild<QPushButton*>("ConfirmConfirm"));
  EXPECT_EQ(read_int(*world().get_town_state(0, 0), "hall_lv", 1), hall + 1);
  const int64_t cap = world().player_view(0).cap();
  press(town->findChild<QPushButton*>("TownDock1"));
  press(town_card(town->recruit_page().host(), "unit_id", QString()));
  press(town->recruit_page().confirm_button());
  if (ConfirmOverlay* d = dialog()) press(d->findChild<QPushButton*>("ConfirmConfirm"));
  EXPECT_LT(world().player_view(0).cap(), cap);
  press(town->findChild<QPushButton*>("BtnTownBack"));
  ASSERT_EQ(app->mode(), ShellMode::WORLD);

  // A new day; saved, changed, loaded back.
  const int64_t day = world().game_day;
  end_day();
  ASSERT_EQ(world().game_day, day + 1);
  const Cell hero = world().get_hero_cell(0);
  save_to_slot("manual_1");
  world().players[0]["hero_pos"] = ojson::array({hero.c + 5, hero.r});
  world().game_day += 2;
  load_from_slot("manual_1");
  ASSERT_EQ(world().game_day, day + 1);
  ASSERT_EQ(world().get_hero_cell(0), hero);

  // The siege of the rival's last town.
  walk_to(Cell{3, 14});
  ASSERT_TRUE(fight_battle());
  EXPECT_EQ(world().hub_view(1).owner_id(), 0);
  EXPECT_EQ(world().campaign_result, "VICTORY_ELIMINATION");
  result_leads_home("UI_WORLD_RESULT_VICTORY");
}

}  // namespace qdr::test
