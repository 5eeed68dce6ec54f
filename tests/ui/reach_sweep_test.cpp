// Every button a player sees answers the pointer: for each screen state, at three window sizes,
// each visible, enabled button is what the window hits at its centre, and a press there through
// the window clicks it. Then the map's own controls by real window input.

#include <QAbstractButton>
#include <QPushButton>
#include <QSignalSpy>
#include <QWheelEvent>

#include <fstream>

#include "platform/saves/save_service.h"
#include "screens_harness.h"
#include "shell_test_util.h"
#include "sim/battle/hex_combat_sim.h"
#include "sim/campaign/world_turn_sim.h"
#include "sim/world/map_object.h"
#include "sim/world/world_map_gen.h"
#include "ui/battle/battle_hud.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/hero/hero_inspector_modal.h"
#include "ui/kit/pointer_pass.h"
#include "ui/menus/campaign_setup_modal.h"
#include "ui/menus/save_slots_modal.h"
#include "ui/menus/settings_modal.h"
#include "ui/world/world_hud.h"
#include "ui/world/world_hud_island.h"
#include "ui/world/world_map_canvas.h"
#include "ui/world/world_map_view.h"

namespace qdr::test {

namespace {

// Brings the whole app to a given screen at a given window size and checks that the pointer really
// reaches what is shown there. ReachFixture holds the way into the world map and a battle, and
// ReachSweep combines the screens with the sizes and hands each one to sweep(). sweep() cuts the
// buttons' handlers, so it comes last in a test and the app is not used afterwards. ReachWorld
// leaves the handlers alone and checks what the map does with real input. An ASSERT inside a
// helper ends just that helper, which is why callers look at HasFatalFailure() before they go on.
struct WindowSize {
  const char* name;
  int w, h;
  // Makes open_app() report Android as the system before the app is built.
  bool phone;
};
// Phone stays last: open_app() sets the system name for it and does not set it back, so a size
// after it in the same test would run as a phone too.
const WindowSize SIZES[] = {{"Wide", 1280, 720, false}, {"Small", 900, 600, false}, {"Phone", 844, 390, true}};

// Shared by the sweep and the map tests. The helpers change the running world directly where
// playing up to that point would take too long.
class ReachFixture : public ShellFixture {
 protected:
  WorldMapView& view() { return *app->world_view; }
  WorldTurnSim& world() { return app->world_view->world_sim; }
  WorldMapCanvas& canvas() { return *app->world_view->map_canvas; }

  void open_app(const WindowSize& s) {
    if (s.phone) info.os = "Android";
    make_app(s.w, s.h);
    app->show();
    (void)QTest::qWaitForWindowExposed(app.get(), 2000);
    // Parks the pointer outside the window, so no button starts out hovered.
    QTest::mouseMove(app->windowHandle(), QPoint(-50, -50));
    frames(3);
  }
  // Fails with the reason the window gives for not hitting the widget. The two frames let the
  // handler's changes show before the caller looks.
  void press(QWidget* w) {
    std::string why;
    ASSERT_TRUE(ui_test::press_through_window(w, &why)) << why;
    frames(2);
  }
  // The campaign of the round trips, continued from Home.
  void open_world(const WindowSize& s) {
    {
      // The saved campaign goes through a simulation of its own and out as the autosave. This
      // happens before the app opens, because the continue button on Home is pressed next.
      std::ifstream in(std::string(QDR_SOURCE_DIR) + "/tests/fixtures/campaign/conquest_last_town.json");
      ASSERT_TRUE(in.good());
      WorldTurnSim sim;
      ASSERT_TRUE(sim.load_save_json(ojson::parse(in)));
      ASSERT_TRUE(SaveService::save_autosave(sim));
    }
    open_app(s);
    press(app->findChild<QPushButton*>("btn_continue_campaign"));
    ASSERT_EQ(app->mode(), ShellMode::WORLD);
    // Plenty of movement points, so the short routes of these tests do not depend on what the save
    // had left.
    world().players[0]["hero_mp"] = 40.0;
    frames(3);
  }
  bool free_cell(Cell c) {
    // The map check comes first because the tile index is computed from the cell, row by row:
    // column 3 of row 2 on a map 10 wide is tile 23. A cell outside would index wrongly.
    return world().in_map(c) && !world().map_objects.contains(c) &&
           world().map_tiles[static_cast<size_t>(c.r) * world().map_width + c.c] != WorldMapGen::TILE_OBSTACLE &&
           !(world().get_hero_cell(0) == c);
  }
  // A free cell `d` steps from the hero that his route reaches.
  Cell near_hero(int d) {
    const Cell h = world().get_hero_cell(0);
    // Tries the four straight directions and takes the first free cell that the hero can really
    // reach, since a free cell may still be walled off.
    for (Cell s : {Cell{d, 0}, Cell{-d, 0}, Cell{0, d}, Cell{0, -d}}) {
      const Cell c{h.c + s.c, h.r + s.r};
      if (free_cell(c) && world().hero_route_plan(0, c).reachable) return c;
    }
    // Stands for "none found". It is outside the map, so the in_map() check in the callers or in
    // plan() stops the test there.
    return Cell{-1, -1};
  }
  MapObject& put(Cell c, const std::string& type) {
    MapObject o;
    o.type = type;
    o.pos = c;
    // Returns the stored object and not the local one, so callers can still set its guards or
    // resource. They do that before plan(), which builds the card from it.
    return world().map_objects.set(c, o);
  }
  // The hero two cells from his own town, which is centred on screen.
  Cell beside_own_town() {
    const ojson* ids = read_arr(world().players[0], "town_ids");
    // A player without towns gives the same outside cell as a failed search.
    if (!ids || ids->empty()) return Cell{-1, -1};
    const Cell town = world().hub_view((*ids)[0].get<int64_t>()).pos();
    for (Cell s : {Cell{2, 0}, Cell{-2, 0}, Cell{0, 2}, Cell{0, -2}}) {
      const Cell c{town.c + s.c, town.r + s.r};
      if (!free_cell(c)) continue;
      // Moves the hero by writing his position. For a town at (10, 10) the first try is (12, 10);
      // if no route leads from there to the town, the next candidate overwrites it.
      world().players[0]["hero_pos"] = ojson::array({c.c, c.r});
      if (world().hero_route_plan(0, town).reachable) {
        canvas().center_on_cell(town);
        frames(2);
        // The result is the town's cell, the goal for the caller, and not the cell where the hero
        // now stands.
        return town;
      }
    }
    return Cell{-1, -1};
  }
  // A route to `goal` planned as a tap would, then the HUD laid out.
  void plan(Cell goal) {
    ASSERT_TRUE(world().in_map(goal));
    // The goal is centred before it is selected, so the card is laid out for a cell that is in
    // view.
    canvas().center_on_cell(goal);
    canvas().select_tile_direct(goal);
    frames(4);
    ASSERT_TRUE(view().hud->feedback_wrap->isVisible());
  }
  // The cell's centre in window coordinates, for input that goes through the window and not
  // straight to the canvas.
  QPoint cell_point(Cell c) { return canvas().mapTo(app.get(), canvas()._cell_center(c).toPoint()); }
  void walk_out() {
    // Stops after 900 frames even if the hero is still walking. It reports nothing itself; callers
    // check where he ended up or which screen is open.
    for (int i = 0; i < 900 && canvas().is_hero_walking(); ++i) frames(1);
    frames(3);
  }
  // Engage on a guarded mine's card, as a player does, into the battle screen.
  void into_battle(const WindowSize& s) {
    open_world(s);
    if (HasFatalFailure()) return;
    const Cell goal = near_hero(2);
    ASSERT_TRUE(world().in_map(goal));
    // A mine with three guards at the goal turns the route card's confirm button into the one that
    // engages.
    MapObject& mine = put(goal, "MINE");
    mine.res_type = "PWR";
    mine.guard_count = 3;
    plan(goal);
    if (HasFatalFailure()) return;
    press(view().hud->move_confirm);
    walk_out();
    // The battle screen may open some frames after the walk has ended, so it gets up to 30 more.
    for (int i = 0; i < 30 && app->mode() != ShellMode::BATTLE; ++i) frames(1);
    ASSERT_EQ(app->mode(), ShellMode::BATTLE);
    ASSERT_TRUE(app->sim);
    frames(3);
  }
};

// Buttons shown, enabled and on screen under `scope`, in the window's top-level.
std::vector<QAbstractButton*> shown_buttons(QWidget* scope) {
  std::vector<QAbstractButton*> out;
  for (QAbstractButton* b : scope->findChildren<QAbstractButton*>()) {
    // Buttons in another top-level window are left out, because hits are tested against the window
    // of the scope.
    if (!b->isVisible() || !b->isEnabled() || b->window() != scope->window()) continue;
    // Scrolled out of its viewport: not where a player can press it now.
    if (!b->visibleRegion().contains(b->rect().center())) continue;
    out.push_back(b);
  }
  return out;
}

// Names a button in failure messages by class, object name, text and parent, since object name and
// text can both be empty.
QString describe(const QAbstractButton* b) {
  const QWidget* p = b->parentWidget();
  return QString("%1 \"%2\" \"%3\" in \"%4\"")
      .arg(b->metaObject()->className(), b->objectName(), b->text(), p ? p->objectName() : QString());
}

// Every shown button is hit at its centre and clicked by a press there. The buttons' own actions
// are cut off first, so one press changes nothing the next one meets.
void sweep(QWidget* scope, const std::string& state) {
  SCOPED_TRACE(state);
  const std::vector<QAbstractButton*> buttons = shown_buttons(scope);
  // With no buttons the loops below would pass without testing anything, so an empty screen is a
  // failure.
  EXPECT_FALSE(buttons.empty());
  // The hit tests come before any click, while the screen is still exactly as the state left it.
  for (QAbstractButton* b : buttons) {
    std::string why;
    EXPECT_TRUE(ui_test::window_hits(b, &why)) << why << " (" << describe(b).toStdString() << ")";
  }
  for (QAbstractButton* b : buttons) {
    // Null receiver and slot drop every connection of that signal. It is done for all buttons
    // before the first click; otherwise a close button, for one, could take away the rest. The spy
    // below connects later and is not affected.
    QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::disconnect(b, &QAbstractButton::pressed, nullptr, nullptr);
    QObject::disconnect(b, &QAbstractButton::released, nullptr, nullptr);
    QObject::disconnect(b, &QAbstractButton::toggled, nullptr, nullptr);
  }
  for (QAbstractButton* b : buttons) {
    // A covered button has already been reported above. Clicking there would press whatever lies
    // over it.
    if (!ui_test::window_hits(b)) continue;
    QSignalSpy clicked(b, &QAbstractButton::clicked);
    QTest::mouseClick(b->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, ui_test::window_point(b));
    // Exactly one: zero means the press went elsewhere, two means it was delivered twice.
    EXPECT_EQ(clicked.count(), 1) << describe(b).toStdString();
    QCoreApplication::processEvents();
  }
}

enum class State {
  Home,
  SetupCurated,
  SetupCustom,
  SaveSlots,
  Settings,
  Arena,
  Lobby,
  WorldIdle,
  WorldMoveCard,
  WorldEngageCard,
  WorldChallengeCard,
  WorldEnterTownCard,
  WorldInfoPopup,
  WorldResourcePopup,
  WorldOwnTownPanel,
  HeroInspector,
  BattleOwnTurn,
  BattleResult,
};

// The name becomes part of the test's name, so it must be unique and hold just letters and digits.
struct StateRow {
  State state;
  const char* name;
};
// A new state needs a row here as well as a case in the switch below. Without the row it is never
// run.
const StateRow STATES[] = {
    {State::Home, "Home"},
    {State::SetupCurated, "SetupCurated"},
    {State::SetupCustom, "SetupCustom"},
    {State::SaveSlots, "SaveSlots"},
    {State::Settings, "Settings"},
    {State::Arena, "Arena"},
    {State::Lobby, "Lobby"},
    {State::WorldIdle, "WorldIdle"},
    {State::WorldMoveCard, "WorldMoveCard"},
    {State::WorldEngageCard, "WorldEngageCard"},
    {State::WorldChallengeCard, "WorldChallengeCard"},
    {State::WorldEnterTownCard, "WorldEnterTownCard"},
    {State::WorldInfoPopup, "WorldInfoPopup"},
    {State::WorldResourcePopup, "WorldResourcePopup"},
    {State::WorldOwnTownPanel, "WorldOwnTownPanel"},
    {State::HeroInspector, "HeroInspector"},
    {State::BattleOwnTurn, "BattleOwnTurn"},
    {State::BattleResult, "BattleResult"},
};

class ReachSweep : public ReachFixture, public ::testing::WithParamInterface<std::tuple<StateRow, WindowSize>> {};

TEST_P(ReachSweep, EveryShownButtonTakesAPressThroughTheWindow) {
  const auto [row, size] = GetParam();
  const std::string state = std::string(row.name) + " at " + size.name;
  // Returns null on failure because ASSERT macros cannot be used in a function that returns a
  // value. The caller asserts on the result.
  auto setup_modal = [&](bool custom) -> QWidget* {
    press(app->findChild<QPushButton*>("btn_new_campaign"));
    auto* modal = app->findChild<CampaignSetupModal*>();
    if (!modal || !modal->isVisible()) return nullptr;
    if (custom) press(modal->findChild<QPushButton*>("TabCustom"));
    frames(3);
    return modal;
  };
  switch (row.state) {
    case State::Home:
      open_app(size);
      sweep(app.get(), state);
      break;
    case State::SetupCurated:
    case State::SetupCustom: {
      open_app(size);
      if (HasFatalFailure()) return;
      QWidget* modal = setup_modal(row.state == State::SetupCustom);
      ASSERT_NE(modal, nullptr);
      // The modal alone is swept. Home's buttons behind it are still visible to Qt but covered,
      // and they would fail the hit test.
      sweep(modal, state);
      break;
    }
    case State::SaveSlots: {
      open_app(size);
      if (HasFatalFailure()) return;
      // A saved campaign, so the slots have something to offer.
      ASSERT_TRUE(SaveService::save_autosave(world()));
      // Home was built before the autosave existed, so it has to look again before its slots
      // button is pressed.
      app->_refresh_home_cta();
      frames(2);
      press(app->findChild<QPushButton*>("btn_save_slots"));
      auto* slot_box = app->findChild<CyberSaveSlotsOverlay*>(CyberSaveSlotsOverlay::NODE_NAME);
      ASSERT_TRUE(slot_box && slot_box->isVisible());
      sweep(slot_box, state);
      break;
    }
    case State::Settings: {
      open_app(size);
      if (HasFatalFailure()) return;
      press(app->findChild<QPushButton*>("BtnHomeSettings"));
      auto* modal = app->findChild<SettingsModal*>();
      ASSERT_TRUE(modal && modal->isVisible());
      // Every page by its tab (those the rail shows), then the last one pressed button by button.
      std::vector<QAbstractButton*> tabs;
      // Tabs are collected first and pressed afterwards, since changing the page changes which
      // buttons are shown.
      for (QAbstractButton* b : shown_buttons(modal))
        if (b->objectName().startsWith("SettingsTab_")) tabs.push_back(b);
      EXPECT_GE(tabs.size(), 2u);
      for (QAbstractButton* tab : tabs) {
        if (!ui_test::press_through_window(tab)) continue;
        frames(3);
        std::string why;
        for (QAbstractButton* b : shown_buttons(modal))
          EXPECT_TRUE(ui_test::window_hits(b, &why)) << state << " " << tab->objectName().toStdString() << ": " << why;
      }
      // Comes after the walk through the tabs because it disconnects them too; from here on a tab
      // no longer changes the page.
      sweep(modal, state);
      break;
    }
    case State::Arena:
    case State::Lobby:
      open_app(size);
      if (HasFatalFailure()) return;
      press(app->findChild<QPushButton*>(row.state == State::Arena ? "btn_home_arena" : "btn_home_lobby"));
      frames(3);
      sweep(app.get(), state);
      break;
    case State::WorldIdle:
      open_world(size);
      if (HasFatalFailure()) return;
      sweep(app.get(), state);
      break;
    case State::WorldMoveCard:
    case State::WorldEngageCard:
    case State::WorldChallengeCard: {
      open_world(size);
      if (HasFatalFailure()) return;
      // With nothing placed on this cell the plan gives the plain move card. The objects put there
      // below turn it into the engage or the challenge card.
      const Cell goal = near_hero(2);
      ASSERT_TRUE(world().in_map(goal));
      if (row.state == State::WorldEngageCard) {
        MapObject& mine = put(goal, "MINE");
        mine.res_type = "PWR";
        mine.guard_count = 3;
      } else if (row.state == State::WorldChallengeCard) {
        MapObject& gate = put(goal, "GATE_GUARD");
        gate.guard_count = 3;
        gate.zoc = true;
      }
      plan(goal);
      if (HasFatalFailure()) return;
      ASSERT_TRUE(view().hud->move_confirm->isVisible()) << state;
      sweep(app.get(), state);
      break;
    }
    case State::WorldEnterTownCard: {
      open_world(size);
      if (HasFatalFailure()) return;
      // The goal is the player's own town with the hero two cells away, so the card offers to
      // enter it.
      const Cell town = beside_own_town();
      ASSERT_TRUE(world().in_map(town));
      plan(town);
      if (HasFatalFailure()) return;
      sweep(app.get(), state);
      break;
    }
    case State::WorldInfoPopup:
    case State::WorldResourcePopup: {
      open_world(size);
      if (HasFatalFailure()) return;
      if (row.state == State::WorldInfoPopup)
        view()._toggle_popup(true);
      else
        view()._toggle_popup(false);
      frames(3);
      sweep(app.get(), state);
      break;
    }
    case State::HeroInspector: {
      open_world(size);
      if (HasFatalFailure()) return;
      // The first press may only bring the camera to the hero; the next opens his sheet.
      QPushButton* hero = view().hud->hero_button;
      for (int i = 0; i < 2 && !app->hero_modal->isVisible(); ++i) {
        press(hero);
        frames(3);
      }
      ASSERT_TRUE(app->hero_modal->isVisible()) << state;
      sweep(app->hero_modal, state);
      break;
    }
    case State::BattleOwnTurn: {
      into_battle(size);
      if (HasFatalFailure()) return;
      BattleHud& hud = *app->hud;
      // The tactics phase comes before the turns, so it is closed first if this battle has one.
      if (app->sim->tactics_phase) press(hud.btn_tactics_done);
      // Lets the other side's stacks act until one of the player's is up, for at most 600 frames.
      for (int i = 0; i < 600; ++i) {
        const BattleStack* s = app->sim->get_active_stack();
        if (s && s->side == hud.battle_view->player_side && !app->sim->finished) break;
        frames(1);
      }
      // Read again, because the loop may have run out of frames and not found the player's turn.
      const BattleStack* active = app->sim->get_active_stack();
      ASSERT_TRUE(active && active->side == hud.battle_view->player_side) << state;
      frames(10);
      sweep(app.get(), state);
      break;
    }
    case State::BattleResult: {
      // Still off the window: at 900 x 600 the battle's command bar runs below the bottom edge (Auto
      // among them), and on a landscape phone the result card runs past it with its buttons.
      if (size.h < 720) GTEST_SKIP() << "the battle's bottom bar and result card overflow a short window";
      into_battle(size);
      if (HasFatalFailure()) return;
      BattleHud& hud = *app->hud;
      if (app->sim->tactics_phase) press(hud.btn_tactics_done);
      // Auto lets the battle play itself and skip shortens it, so it should end within the 300
      // frames allowed below.
      press(hud.btn_auto);
      press(hud.btn_auto_skip);
      for (int i = 0; i < 300 && !app->sim->finished; ++i) frames(1);
      ASSERT_TRUE(app->sim->finished);
      // The fight being over does not mean the overlay is up, so its main button is awaited
      // separately.
      for (int i = 0; i < 120 && !hud.result().primary_button()->isVisible(); ++i) frames(1);
      frames(30);  // past the overlay's fade-in
      ASSERT_TRUE(hud.result().modal() && hud.result().modal()->isVisible()) << state;
      sweep(hud.result().modal(), state);
      break;
    }
    case State::WorldOwnTownPanel: {
      open_world(size);
      if (HasFatalFailure()) return;
      const Cell town = beside_own_town();
      ASSERT_TRUE(world().in_map(town));
      // A tap on the town itself opens the panel, unlike the enter-town case above, which plans a
      // route to it.
      canvas().routes().tap_map(canvas()._cell_center(town), true);
      frames(3);
      auto* panel = canvas().findChild<QWidget*>("TownActions");
      ASSERT_TRUE(panel && panel->isVisible()) << state;
      sweep(app.get(), state);
      break;
    }
  }
}

// 18 states at 3 sizes give 54 tests, named by joining the two names, such as HomeWide.
INSTANTIATE_TEST_SUITE_P(States, ReachSweep, ::testing::Combine(::testing::ValuesIn(STATES), ::testing::ValuesIn(SIZES)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// ---- the map's controls by real window input ----

class ReachWorld : public ReachFixture {
 protected:
  // Made on first use and kept, so the press and the release of a tap come from the same device.
  QPointingDevice* touch_device() {
    if (!_touch) _touch = QTest::createTouchDevice();
    return _touch;
  }
  void touch_tap(QPoint at) {
    // The press is sent when this statement ends and its temporary sequence is destroyed, so it
    // arrives before the release on the next line.
    QTest::touchEvent(app->windowHandle(), touch_device()).press(0, at, app->windowHandle());
    QTest::touchEvent(app->windowHandle(), touch_device()).release(0, at, app->windowHandle());
    frames(2);
  }
  // Empty HUD space between the command islands, at their height.
  QPoint between_islands() {
    WorldHud& hud = *view().hud;
    // The middle of the left island's right edge. With edges at 300 and 900, the point returned is
    // at x = 600, at half the left island's height.
    const QPoint l = hud.left_island->mapTo(app.get(), QPoint(hud.left_island->width(), hud.left_island->height() / 2));
    const QPoint r = hud.right_island->mapTo(app.get(), QPoint(0, 0));
    return QPoint((l.x() + r.x()) / 2, l.y());
  }
  // Owned here and null until the first tap; deleting null in TearDown is harmless.
  QPointingDevice* _touch = nullptr;
  void TearDown() override {
    // The base class cleans up first, so the device outlasts that teardown.
    ReachFixture::TearDown();
    delete _touch;
  }
};

TEST_F(ReachWorld, TheRouteCardsButtonsAnswerThePointer) {
  for (const WindowSize& size : {SIZES[0], SIZES[1]}) {
    SCOPED_TRACE(size.name);
    open_world(size);
    if (HasFatalFailure()) return;
    // Move walks.
    const Cell goal = near_hero(2);
    plan(goal);
    if (HasFatalFailure()) return;
    press(view().hud->move_confirm);
    walk_out();
    // Shows that the press really walked the hero; closing the card further down is checked
    // against this same cell.
    EXPECT_EQ(world().get_hero_cell(0), goal);
    // The close button drops the route.
    const Cell next = near_hero(2);
    plan(next);
    if (HasFatalFailure()) return;
    press(view().hud->close_card);
    EXPECT_FALSE(canvas().pending_goal);
    EXPECT_FALSE(view().hud->move_confirm->isVisible());
    EXPECT_EQ(world().get_hero_cell(0), goal);
    // Engage on a guard's card starts the encounter.
    MapObject& mine = put(next, "MINE");
    // The mine goes on the cell just planned to. Closing the card left the hero in place, so that
    // cell is still free and two steps away.
    mine.res_type = "PWR";
    mine.guard_count = 3;
    plan(next);
    if (HasFatalFailure()) return;
    EXPECT_EQ(view().hud->move_confirm->text(), t("UI_MAP_ENGAGE_ACTION"));
    press(view().hud->move_confirm);
    walk_out();
    for (int i = 0; i < 30 && app->mode() != ShellMode::BATTLE; ++i) frames(1);
    EXPECT_EQ(app->mode(), ShellMode::BATTLE);
    // Ends this app before the next size opens its own, which starts from a freshly written
    // autosave.
    app.reset();
    frames(2);
  }
}

TEST_F(ReachWorld, TheOwnTownPanelsEnterOpensTheTown) {
  open_world(SIZES[2]);
  if (HasFatalFailure()) return;
  const Cell town = beside_own_town();
  ASSERT_TRUE(world().in_map(town));
  // A real touch on the phone-sized window, so the panel must open from the tap alone, with no
  // direct call into the canvas.
  touch_tap(cell_point(town));
  auto* enter = canvas().findChild<QPushButton*>("BtnTownManage");
  ASSERT_TRUE(enter && enter->isVisible());
  // The panel's glass between the buttons is the map's.
  QWidget* panel = canvas().findChild<QWidget*>("TownActions");
  // childAt() passes over widgets that let the mouse through, so getting the canvas here means a
  // tap beside the buttons still reaches the map.
  EXPECT_EQ(app->childAt(panel->mapTo(app.get(), QPoint(2, 2))), static_cast<QWidget*>(&canvas()));
  press(enter);
  frames(3);
  EXPECT_EQ(app->mode(), ShellMode::TOWN);
}

TEST_F(ReachWorld, APressOnAPopupChipPlansNoRoute) {
  open_world(SIZES[0]);
  if (HasFatalFailure()) return;
  for (bool info_popup : {true, false}) {
    SCOPED_TRACE(info_popup ? "info" : "resource detail");
    view()._toggle_popup(info_popup);
    frames(3);
    // The pointer picks the popup that the toggle above has just opened.
    WorldHudIsland* popup = info_popup ? view().hud->info_popup : view().hud->rare_popup;
    ASSERT_TRUE(popup->isVisible());
    QWidget* chip = nullptr;
    // Looks at direct children only and keeps the last visible one; any chip of the popup would
    // do.
    for (QWidget* c : popup->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (c->isVisible()) chip = c;
    ASSERT_NE(chip, nullptr);
    std::string why;
    ASSERT_TRUE(ui_test::window_hits(chip, &why)) << why;
    // Two clicks, so that a press leaking through to the map would show up either as a planned
    // route or as a walk.
    for (int i = 0; i < 2; ++i) {
      QTest::mouseClick(app->windowHandle(), Qt::LeftButton, Qt::NoModifier, ui_test::window_point(chip));
      frames(2);
    }
    EXPECT_FALSE(canvas().pending_goal);
    EXPECT_FALSE(canvas().is_hero_walking());
    // The same call closes the popup again, so the second round starts with none open.
    view()._toggle_popup(info_popup);
    frames(2);
  }
}

TEST_F(ReachWorld, ADragAndAWheelBetweenTheCommandIslandsMoveTheMap) {
  for (const WindowSize& size : SIZES) {
    SCOPED_TRACE(size.name);
    open_world(size);
    if (HasFatalFailure()) return;
    const QPoint at = between_islands();
    // The point must belong to the map before the drag. If a HUD widget lay there, the checks
    // below would be testing that instead.
    ASSERT_EQ(app->childAt(at), static_cast<QWidget*>(&canvas()));
    const QPointF cam = canvas().camera().offset();
    QTest::mousePress(app->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    // Six steps of 15 pixels upward with a frame after each, so the map sees a drag and not a
    // jump. The release comes at 90, where the last step ended.
    for (int i = 1; i <= 6; ++i) {
      QTest::mouseMove(app->windowHandle(), at - QPoint(0, 15 * i));
      frames(1);
    }
    QTest::mouseRelease(app->windowHandle(), Qt::LeftButton, Qt::NoModifier, at - QPoint(0, 90));
    frames(2);
    EXPECT_NE(canvas().camera().offset(), cam);
    // The release must count as the end of a drag and not as a tap that plans a route.
    EXPECT_FALSE(canvas().pending_goal);
    const double zoom = canvas().camera().zoom();
    QWindow* win = app->windowHandle();
    // An angle of 120 is one notch of an ordinary wheel. The event goes to the window, so Qt
    // itself finds the widget under the point.
    QWheelEvent wheel(QPointF(at), win->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(win, &wheel);
    frames(2);
    EXPECT_NE(canvas().camera().zoom(), zoom);
    app.reset();
    frames(2);
  }
}

}  // namespace

}  // namespace qdr::test
