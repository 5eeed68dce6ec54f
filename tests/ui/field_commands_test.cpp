// Field commands on the world map: taps on the player's own towns and their floating panel, the
// long-press inspection record and card, the town picker, the castle choice, the chest, the key
// table, the canvas's input switch during an advance, and saving and loading through the slots.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <chrono>
#include <filesystem>

#include "data/data_loader.h"
#include "platform/file_ops.h"
#include "platform/saves/save_service.h"
#include "player_input.h"
#include "route_world.h"
#include "screens_harness.h"
#include "shell_test_util.h"
#include "sim/campaign/world_turn_sim.h"
#include "sim/world/map_object.h"
#include "sim/world/world_map_gen.h"
#include "ui/cards/unit_details.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/overlay_stack.h"
#include "ui/kit/ui_text.h"
#include "ui/menus/save_slots_modal.h"
#include "ui/world/world_hud.h"
#include "ui/world/world_hud_island.h"
#include "ui/world/world_map_canvas.h"
#include "ui/world/world_map_view.h"

namespace qdr {
namespace {

// Looks a text up in the current language, so the expectations hold whichever locale is active
// when the tests run.
QString t(const char* key) { return ui::tr_key(key); }

// Finds the sound anywhere in the harness's record, not just at its end. A test that means the
// sound of one action has to call clear_sounds() right before that action.
bool played(const ScreensHarness& h, const char* sound) {
  for (const QString& s : h.sounds())
    if (s == sound) return true;
  return false;
}

// Two unit ids of the shipped data.
std::vector<std::string> some_units(size_t n) {
  // Comes back shorter than n when the data holds fewer records, so the caller checks the size
  // before indexing. The size is compared after each push, so n has to be 1 or more; with 0 the
  // loop would run through all records.
  std::vector<std::string> out;
  for (const ojson& u : ScreensHarness::game_data().units.records()) {
    out.push_back(read_str(u, "id", ""));
    if (out.size() == n) break;
  }
  return out;
}

// The plain campaign of the route tests, with the human's own town.
struct FieldWorld : RouteWorld {
  using RouteWorld::RouteWorld;
  // The reference points into the world's object list, and adding another object may move that
  // list. Finish with one town before calling object() again. Owner 0 is the human, and hub 0 is
  // the id the tests expect back in open_town_requested.
  MapObject& own_town(Cell c) {
    MapObject& o = object(c, "CASTLE");
    o.owner_id = 0;
    o.hub_id = 0;
    o.faction_id = "FRONTIER_SCALE";
    return o;
  }
  // Writes the position straight into the player's record as [column, row]. No walk takes place,
  // so no movement points are spent on the way.
  void place_hero(Cell c) { sim.players[0]["hero_pos"] = ojson::array({c.c, c.r}); }
};

// A bare canvas on a test world, without the campaign screen around it. The canvas is a child of
// the harness's root widget and works on the caller's sim, so the world is declared before this
// object and outlives it. The status connection captures `this`, so an instance must stay where it
// was built.
struct FieldCanvas {
  ScreensHarness h;
  WorldMapCanvas* c = nullptr;
  std::vector<QString> statuses;
  FieldCanvas(WorldTurnSim& sim, int w = 800, int hp = 600) : h(w, hp) {
    c = new WorldMapCanvas(h.root());
    c->setGeometry(0, 0, w, hp);
    c->bind_world(ScreensHarness::game_data(), sim);
    // A fixed zoom and a zero offset make the mapping from cells to pixels the same in each test.
    // The empty minimap rectangles keep it from covering the places where the town panel may go.
    c->camera().set_zoom(1.0);
    c->camera().set_offset(QPointF(0, 0));
    c->minimap().place(QRectF(), QRectF());
    QObject::connect(c, &WorldMapCanvas::tile_previewed, [this](const QString& s) { statuses.push_back(s); });
  }
  // Lets a started walk finish.
  void walk_out() {
    // A walk advances only when the harness steps. The limit of 200 steps of 0.05 (10 in total)
    // keeps a stuck walk from hanging the run; the loop then ends silently, so callers check the
    // hero's cell afterwards.
    for (int i = 0; i < 200 && c->is_hero_walking(); ++i) h.step(0.05);
  }
};

// ---- own towns ----

TEST(FieldCommandsTown, WhenATapOpensTheTownAtOnce) {
  const Cell town{8, 2};
  struct Case {
    const char* what;
    double mp;
    bool on_town;
    bool hero_alive;
    bool touch;
    bool double_click;
  };
  // Each row has one reason of its own for skipping the route plan. Rows that are not about
  // movement points get 12, so that a shortage cannot be what opens the town; the last row has
  // 0.5, too little for the first step from (1, 2).
  const Case cases[] = {
      {"no points, far away", 0.0, false, true, true, false},
      {"the hero inside", 12.0, true, true, false, false},
      {"a mouse double click", 12.0, false, true, false, true},
      {"no living hero", 12.0, false, false, false, false},
      {"a first step he cannot pay", 0.5, false, true, false, false},
  };
  for (const Case& k : cases) {
    // A new world for each row, because the rows change the hero's place and whether he lives.
    FieldWorld w(12, 5, {1, 2}, k.mp);
    w.own_town(town);
    if (k.on_town) w.place_hero(town);
    if (!k.hero_alive) w.sim.players[0]["hero_alive"] = false;
    FieldCanvas f(w.sim);
    QSignalSpy open(f.c, &WorldMapCanvas::open_town_requested);
    f.c->routes().handle_tile_tap(town, k.touch, k.double_click);
    // Has to be an ASSERT: the next lines index open[0], which does not exist when no signal came.
    // A failure here also ends the test, so the remaining rows are not tried.
    ASSERT_EQ(open.count(), 1) << k.what;
    EXPECT_EQ(open[0][0].toString(), QString("FRONTIER_SCALE")) << k.what;
    EXPECT_EQ(open[0][1].toInt(), 0) << k.what;
    EXPECT_FALSE(f.c->pending_goal) << k.what;
    EXPECT_EQ(f.statuses.back(), t("UI_WORLD_HINT")) << k.what;
  }
}

TEST(FieldCommandsTown, MouseClicksPlanThenMarchTouchShowsThePanel) {
  const Cell town{8, 2};
  {
    FieldWorld w(12, 5, {1, 2});
    w.own_town(town);
    FieldCanvas f(w.sim);
    QSignalSpy open(f.c, &WorldMapCanvas::open_town_requested);
    f.c->routes().handle_tile_tap(town, false, false);
    EXPECT_EQ(open.count(), 0);
    ASSERT_TRUE(f.c->pending_goal);
    EXPECT_EQ(*f.c->pending_goal, town);
    // The fallback of -1 makes a missing hub id fail the comparison, since 0 is a real id here.
    EXPECT_EQ(f.c->get_selected_own_town().hub_id.value_or(-1), 0);
    EXPECT_FALSE(f.c->uses_touch_town_actions());
    EXPECT_EQ(f.c->get_town_march_action(), t("UI_MAP_MARCH_TOWN_BTN"));
    // The second single click marches.
    f.c->routes().handle_tile_tap(town, false, false);
    // The second click only starts the walk. The hero's cell can be compared with the town once
    // the steps have been played out.
    f.walk_out();
    EXPECT_EQ(w.hero(), town);
  }
  {
    FieldWorld w(12, 5, {1, 2});
    w.own_town(town);
    FieldCanvas f(w.sim);
    QSignalSpy open(f.c, &WorldMapCanvas::open_town_requested);
    f.c->routes().handle_tile_tap(town, true, false);
    EXPECT_TRUE(f.c->uses_touch_town_actions());
    auto* panel = f.c->findChild<QWidget*>("TownActions");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isHidden());
    // Every touch plans again; the panel's buttons enter or march.
    f.c->routes().handle_tile_tap(town, true, false);
    // The hero is still on his starting cell after two touches, whereas two mouse clicks on the
    // same town made him march.
    EXPECT_EQ(w.hero(), (Cell{1, 2}));
    EXPECT_EQ(open.count(), 0);
    auto* enter = panel->findChild<QPushButton*>("BtnTownManage");
    auto* march = panel->findChild<QPushButton*>("BtnTownMarch");
    ASSERT_TRUE(enter && march);
    EXPECT_EQ(enter->text(), t("UI_MAP_ENTER_TOWN_BTN"));
    EXPECT_EQ(march->text(), t("UI_MAP_MARCH_TOWN_BTN"));
    f.h.show();
    ASSERT_TRUE(ui_test::pressed(march));
    f.walk_out();
    EXPECT_EQ(w.hero(), town);
    // A tap elsewhere ends the touch mode.
    f.c->routes().handle_tile_tap(Cell{3, 3}, true, false);
    EXPECT_FALSE(f.c->uses_touch_town_actions());
    EXPECT_TRUE(panel->isHidden());
  }
}

TEST(FieldCommandsTown, ThePanelTriesAboveBelowRightLeftElseHides) {
  FieldWorld w(40, 30, {1, 2});
  const Cell town{8, 2};
  w.own_town(town);
  FieldCanvas f(w.sim);
  f.c->routes().handle_tile_tap(town, true, false);
  ASSERT_TRUE(f.c->uses_touch_town_actions());
  auto* panel = f.c->findChild<QWidget*>("TownActions");
  ASSERT_NE(panel, nullptr);
  // The edge of one cell in pixels at the current zoom. In this test the name hides the text
  // lookup t(), so no translated text can be compared here.
  const double t = f.c->_eff();
  // Places the town's centre at `at` with HUD insets top and bottom, then lays the panel out.
  auto place = [&](QPointF at, double top, double bottom) {
    // The insets are given as top, 0, bottom, 0, so only the height left for the panel changes
    // between the cases, not its width.
    f.c->camera().set_hud_insets({top, 0.0, bottom, 0.0});
    // The town's centre lies (8.5, 2.5) cells from the map's origin, so taking that off `at` puts
    // the centre exactly there. With a cell of 64 pixels and `at` (400, 300), the offset is (400 -
    // 544, 300 - 160) = (-144, 140).
    f.c->camera().set_offset(at - QPointF((town.c + 0.5) * t, (town.r + 0.5) * t));
    f.c->town_actions().layout();
    return f.c->_cell_center(town);
  };
  QPointF c = place({400, 300}, 0, 0);
  ASSERT_FALSE(panel->isHidden());
  // The panel keeps 1.3 cells from the town's centre when above it, 0.7 when below and 0.8 at
  // either side. The extra pixel in each comparison allows for widget geometry being in whole
  // pixels.
  EXPECT_LE(panel->geometry().bottom(), c.y() - 1.3 * t + 1);  // above
  c = place({400, 40}, 0, 0);
  ASSERT_FALSE(panel->isHidden());
  EXPECT_GE(panel->geometry().top(), c.y() + 0.7 * t - 1);  // below
  // Of the 600 pixels of height, the insets of 205 and 300 leave a strip of 95, from y 205 to y
  // 300. The town's centre at 250 is inside it, so the town itself stays visible.
  c = place({400, 250}, 205, 300);                           // a strip too low for either
  ASSERT_FALSE(panel->isHidden());
  EXPECT_GE(panel->geometry().left(), c.x() + 0.8 * t - 1);  // right
  // The same strip, but with the centre only 20 pixels from the right edge at 800, so the right
  // side has no room either and the left is what remains.
  c = place({780, 250}, 205, 300);
  ASSERT_FALSE(panel->isHidden());
  EXPECT_LE(panel->geometry().right(), c.x() - 0.8 * t + 1);  // left
  // The minimap over all four places hides it; so does input off or a town under the HUD.
  f.c->minimap().place(QRectF(0, 0, 800, 600), QRectF());
  place({400, 300}, 0, 0);
  EXPECT_TRUE(panel->isHidden());
  // Clearing the minimap and laying out again has to bring the panel back. This shows that hiding
  // is decided anew on each layout, and it gives the next check a visible panel to start from.
  f.c->minimap().place(QRectF(), QRectF());
  place({400, 300}, 0, 0);
  EXPECT_FALSE(panel->isHidden());
  // No layout() call follows: switching the input off has to hide the panel by itself.
  f.c->set_input_enabled(false);
  EXPECT_TRUE(panel->isHidden());
  f.c->set_input_enabled(true);
  // The centre at y 100 is above the top inset of 150, so the town is under the HUD although there
  // would be room for a panel further down.
  place({400, 100}, 150, 0);
  EXPECT_TRUE(panel->isHidden());
}

TEST(FieldCommandsTown, AGuardOnTheWayReadsAsTheChallenge) {
  // The map has only two rows, so there is no way round. The guard stands at (4, 0), and a route
  // from (0, 1) to (8, 1) has to cross column 4 at (4, 1), right beside him and inside his zone of
  // control.
  FieldWorld w(12, 2, {0, 1});
  const Cell town{8, 1};
  w.own_town(town);
  MapObject& gate = w.object({4, 0}, "GATE_GUARD");
  gate.guard_count = 6;
  gate.zoc = true;
  FieldCanvas f(w.sim);
  f.c->routes().handle_tile_tap(town, false, false);
  ASSERT_TRUE(f.c->pending_goal);
  EXPECT_EQ(f.c->get_town_march_action(), t("UI_MAP_CHALLENGE_GUARD"));
}

// ---- input off while the rivals move ----

TEST(FieldCommandsTown, NothingMovesWhileTheMapInputIsOff) {
  FieldWorld w(12, 5, {1, 2});
  const Cell town{8, 2};
  w.own_town(town);
  FieldCanvas f(w.sim);
  QSignalSpy open(f.c, &WorldMapCanvas::open_town_requested);
  f.c->routes().handle_tile_tap(town, true, false);
  // The queued route is the precondition for the rest: without one, the commands below would have
  // nothing to move and the checks would pass for the wrong reason.
  ASSERT_TRUE(f.c->has_queued_route());
  f.c->set_input_enabled(false);
  // Tries the ways a march or a town visit can start from code: confirming the preview, continuing
  // the queue, running the route controller directly and the panel's manage action. Each has to
  // respect the switch itself, since none of them comes in through a mouse or key event.
  f.c->confirm_route_preview();
  f.c->continue_queued_route();
  f.c->routes().execute_pending_route();
  f.c->manage_selected_town();
  EXPECT_EQ(w.hero(), (Cell{1, 2}));
  EXPECT_FALSE(f.c->is_hero_walking());
  EXPECT_EQ(open.count(), 0);
  // The route queued before the switch is still there and can be walked, so turning the input off
  // pauses a plan and does not drop it.
  f.c->set_input_enabled(true);
  f.c->continue_queued_route();
  f.walk_out();
  EXPECT_EQ(w.hero(), town);
}

// ---- the inspection record ----

struct Inspected {
  // Stays empty when the press emitted nothing, so `emitted` is checked first wherever a cell
  // might give no record.
  std::optional<TileInspectInfo> info;
  int emitted = 0;
};

// Calls the long-press handler directly at the cell's centre, so no timer has to run out. The
// connection writes into a local variable through a reference and must therefore be cut before
// returning. The sounds are cleared first, so that what the harness holds afterwards belongs to
// this press alone.
Inspected long_press(FieldCanvas& f, Cell cell) {
  Inspected out;
  QObject::connect(f.c, &WorldMapCanvas::tile_long_pressed, f.c, [&out](QPoint, const TileInspectInfo& i) {
    out.info = i;
    ++out.emitted;
  });
  f.h.clear_sounds();
  f.c->input().fire_long_press_inspect(f.c->_cell_center(cell));
  QObject::disconnect(f.c, &WorldMapCanvas::tile_long_pressed, f.c, nullptr);
  return out;
}

TEST(FieldCommandsInspect, EveryKindOfCell) {
  const std::vector<std::string> units = some_units(2);
  ASSERT_EQ(units.size(), 2u);
  FieldWorld w(14, 6, {1, 1});
  // Takes one cell out of the revealed set to get a fogged one, in a corner away from the objects
  // placed below.
  w.sim.fog_revealed.erase(cell_key(Cell{12, 5}));
  // Each object is set up before the next one is added (adding may move the list).
  {
    MapObject& gate = w.object({6, 0}, "GATE_GUARD");
    // The guards use the second unit and the barracks recruits the first. Two different ids make
    // the order of the record's unit list visible.
    gate.guard_army = make_army({{units[1].c_str(), 4}});
    gate.zoc = true;
  }
  w.object({10, 4}, "SANCTUM").cleared = true;
  {
    MapObject& barracks = w.object({3, 4}, "WILD_BARRACKS");
    barracks.unit_id = units[0];
    barracks.guard_army = make_army({{units[1].c_str(), 7}});
  }
  w.object({8, 4}, "WATCHTOWER").vision_radius = 5;
  // Marked as used in the week the sim is in now, which is what makes the station read as used.
  w.object({5, 4}, "CHARGE_STATION").used_week = w.sim.current_week();
  FieldCanvas f(w.sim);
  f.h.show();
  // Worked out for (6, 1) but also expected for the sanctum at (10, 4), so both cells must cost
  // the same to enter.
  const QString cost = ui::tr_fmt("UI_INSPECT_MP_COST_FMT", {WorldTurnSim::format_mp(w.sim.hero_step_cost(0, {6, 1}))});

  // Fog: the fog card alone, silent.
  Inspected fog = long_press(f, {12, 5});
  ASSERT_EQ(fog.emitted, 1);
  EXPECT_FALSE(fog.info->revealed);
  EXPECT_EQ(fog.info->title, t("UI_INSPECT_FOG_TITLE"));
  EXPECT_EQ(fog.info->body, t("UI_INSPECT_FOG_DESC"));
  // Without units the optional itself is empty; it does not hold an empty list.
  EXPECT_FALSE(fog.info->units);
  EXPECT_TRUE(f.h.sounds().empty());
  // Outside the map: nothing.
  EXPECT_EQ(long_press(f, {-3, 2}).emitted, 0);
  // The map is 14 cells wide, so its last column is 13 and column 14 is the first one outside.
  // Together with column -3 this covers both sides.
  EXPECT_EQ(long_press(f, {14, 2}).emitted, 0);
  // An empty cell in a zone of control: terrain, cost and the warning alone.
  Inspected zoc = long_press(f, {6, 1});
  ASSERT_EQ(zoc.emitted, 1);
  EXPECT_TRUE(zoc.info->revealed);
  EXPECT_EQ(zoc.info->title, t("UI_TERRAIN_PLAIN"));
  EXPECT_EQ(zoc.info->subtitle, cost);
  EXPECT_EQ(zoc.info->body, t("UI_INSPECT_ZOC_WARN"));
  EXPECT_FALSE(zoc.info->units);
  EXPECT_TRUE(played(f.h, "ui_click"));
  // A cleared sanctum: its title over the terrain's cost, nothing else.
  Inspected sanct = long_press(f, {10, 4});
  EXPECT_EQ(sanct.info->title, t("UI_MAP_SANCTUM"));
  EXPECT_EQ(sanct.info->subtitle, cost);
  EXPECT_TRUE(sanct.info->body.isEmpty());
  // A guarded wild barracks: the recruit first, then the guards; the army line ends with the threat.
  Inspected bar = long_press(f, {3, 4});
  EXPECT_EQ(bar.info->title, t("UI_WILD_BARRACKS"));
  ASSERT_TRUE(bar.info->units);
  // `units` holds the recruit at index 0 and the guards' unit at index 1, so comparing the whole
  // vector checks the order as well as the content.
  EXPECT_EQ(*bar.info->units, units);
  EXPECT_TRUE(bar.info->body.endsWith(f.c->routes().threat_tag(*w.sim.map_objects.at(Cell{3, 4}))))
      << bar.info->body.toStdString();
  EXPECT_TRUE(bar.info->subtitle.startsWith("+2 ")) << bar.info->subtitle.toStdString();
  // The gate guard: its label, the zone warning as subtitle, its army.
  Inspected g = long_press(f, {6, 0});
  EXPECT_EQ(g.info->title, WorldRouteController::gate_guard_label(*w.sim.map_objects.at(Cell{6, 0})));
  EXPECT_EQ(g.info->subtitle, t("UI_INSPECT_ZOC_WARN"));
  EXPECT_EQ(*g.info->units, std::vector<std::string>{units[1]});
  // Sites with their numbers.
  EXPECT_EQ(long_press(f, {8, 4}).info->body, ui::tr_fmt("UI_WATCHTOWER_DESC", {5}));
  Inspected st = long_press(f, {5, 4});
  EXPECT_EQ(st.info->subtitle, t("UI_SITE_USED_THIS_WEEK"));
  EXPECT_EQ(st.info->body, ui::tr_fmt("UI_CHARGE_STATION_DESC", {4}));
  // Marking a cell redraws only on a change.
  f.c->set_inspected_land_cell({7, 1});
  EXPECT_EQ(f.c->_inspected_land_cell, (Cell{7, 1}));
}

// A real campaign on the campaign screen.
struct ViewFixture {
  // Builds the campaign screen on the shipped data and lets it fill the harness's root widget. The
  // world belongs to the view, and sim() returns that same object, so a test's changes are what
  // the screen shows next. The two frames at the end let the layout settle before a test reads
  // positions or presses buttons.
  ScreensHarness h;
  WorldMapView* view = nullptr;
  WorldMapCanvas* canvas = nullptr;
  explicit ViewFixture(int w = 1280, int hp = 720) : h(w, hp) {
    auto* col = new QVBoxLayout(h.root());
    col->setContentsMargins(0, 0, 0, 0);
    view = new WorldMapView(h.root());
    col->addWidget(view);
    view->init_world(ScreensHarness::game_data());
    canvas = view->map_canvas;
    h.show();
    h.frames(2);
  }
  WorldTurnSim& sim() { return view->world_sim; }
  const MapObject* castle_of(int64_t hub) {
    // A castle without a hub id counts as -2 and so matches neither a real id nor -1. The pointer
    // leads into the map's object list, so use it before objects are added or removed.
    for (const auto& e : sim().map_objects)
      if (e.obj.type == "CASTLE" && e.obj.hub_id.value_or(-2) == hub) return &e.obj;
    return nullptr;
  }
  // A free revealed cell next to the hero that he can walk to.
  Cell free_neighbour() {
    const Cell hero = sim().get_hero_cell(0);
    // Bounds are tested first, so the object lookup and the route plan only see cells inside the
    // map. When no neighbour fits, the result is (-1, -1), which callers detect with in_map().
    for (Cell d : WorldMapCanvas::CARDINAL_STEPS) {
      const Cell c{hero.c + d.c, hero.r + d.r};
      if (sim().in_map(c) && !sim().map_objects.contains(c) && sim().hero_route_plan(0, c).reachable) return c;
    }
    return Cell{-1, -1};
  }
  ConfirmOverlay* dialog(const char* name = ConfirmOverlay::NODE_NAME) {
    // Searches the whole window, since an overlay need not be a child of the view. An overlay that
    // has closed can still exist as a widget for a while, hence the closed() test. The name
    // separates the plain confirm dialog from others of the same type, such as the chest choice.
    for (ConfirmOverlay* d : h.root()->window()->findChildren<ConfirmOverlay*>())
      if (d->objectName() == name && !d->closed()) return d;
    return nullptr;
  }
};

TEST(FieldCommandsInspect, ARivalOnHisCastleShowsTheCastleAndTheCardMarksTheCell) {
  ViewFixture f;
  WorldTurnSim& sim = f.sim();
  ASSERT_GE(sim.players.size(), 2u);
  const std::vector<int64_t> towns = sim.player_view(1).town_ids();
  ASSERT_FALSE(towns.empty());
  const MapObject* castle = f.castle_of(towns.front());
  ASSERT_NE(castle, nullptr);
  const Cell cell = *castle->pos;
  // Puts the rival's hero on the castle's cell, so that two things compete for one record. The
  // cell is then revealed, because a fogged cell would give only the fog card.
  sim.players[1]["hero_pos"] = ojson::array({cell.c, cell.r});
  sim.fog_revealed[cell_key(cell)] = true;
  const std::optional<TileInspectInfo> info = f.canvas->input().inspect_cell(cell);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->title, ui::tr_key(QString::fromStdString("FAC_" + castle->faction_id.value_or(""))));
  const CastleDefenseInfo def = sim.get_castle_defense_info(towns.front());
  ASSERT_TRUE(info->units);
  EXPECT_EQ(*info->units, UnitDetails::ids_from(def.garrison));
  // The body is read from its end: the garrison is the last line and the visiting hero's army the
  // one before it. The size check has to come first, as the index size - 2 needs two lines.
  const QStringList lines = info->body.split('\n');
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines.back(), def.garrison.empty() ? t("UI_MAP_CITY_EMPTY") : f.canvas->routes().format_army_localized(def.garrison));
  EXPECT_EQ(lines[lines.size() - 2], f.canvas->routes().format_army_localized(sim.player_view(1).hero_army()));

  // The card: title, the details button, the marked cell; a status message takes it away.
  emit f.canvas->tile_long_pressed(QPoint(cell.c, cell.r), *info);
  // The record was passed to the view by emitting the canvas's signal by hand, so the card is
  // tested without a press at a screen position.
  QWidget* card = f.view->findChild<QWidget*>("LongPressInspectCard");
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(f.canvas->_inspected_land_cell, cell);
  EXPECT_EQ(card->findChild<QPushButton*>("InspectUnitDetail") != nullptr, !info->units->empty());
  // Plain text keeps characters such as < in a name from being read as markup by the label.
  for (QLabel* l : card->findChildren<QLabel*>()) EXPECT_EQ(l->textFormat(), Qt::PlainText);
  emit f.canvas->tile_previewed(t("UI_WORLD_HINT"));
  EXPECT_EQ(f.canvas->_inspected_land_cell, (Cell{-1, -1}));
  EXPECT_EQ(f.view->_inspect_popup, nullptr);
  // A fog card marks nothing.
  TileInspectInfo fog;
  // Only the cell and the title are filled in. The card still opens, but the mark must stay at
  // (-1, -1), the value for no marked cell.
  fog.cell = QPoint(cell.c, cell.r);
  fog.title = t("UI_INSPECT_FOG_TITLE");
  emit f.canvas->tile_long_pressed(fog.cell, fog);
  EXPECT_EQ(f.canvas->_inspected_land_cell, (Cell{-1, -1}));
  EXPECT_NE(f.view->_inspect_popup, nullptr);
}

// ---- commands ----

TEST(FieldCommands, TheTownButtonOpensOneTownAndPicksAmongMany) {
  // The window is only 360 pixels high, so that the list of all towns does not fit and has to
  // scroll.
  ViewFixture f(1280, 360);
  WorldTurnSim& sim = f.sim();
  QSignalSpy open(f.view, &WorldMapView::open_town_requested);
  QPushButton* button = f.view->get_action_button("BtnTown");
  ASSERT_NE(button, nullptr);
  // None: silent.
  sim.players[0]["town_ids"] = ojson::array();
  f.h.clear_sounds();
  ASSERT_TRUE(ui_test::pressed(button));
  EXPECT_EQ(open.count(), 0);
  EXPECT_TRUE(f.h.sounds().empty());
  // One: opened at once.
  const std::vector<int64_t> all = [&] {
    // Collects the hub of each castle on the map, whoever owns it. Writing these ids into the
    // human's town_ids gives him many towns without any conquest; hubs that the sim does not know
    // are left out.
    std::vector<int64_t> ids;
    for (const auto& e : sim.map_objects)
      if (e.obj.type == "CASTLE" && e.obj.hub_id && sim.hub_view(*e.obj.hub_id).exists()) ids.push_back(*e.obj.hub_id);
    return ids;
  }();
  // The entries up to all[3] are used below, so a shorter list would be read past its end.
  ASSERT_GE(all.size(), 5u);
  sim.players[0]["town_ids"] = ojson::array({all[1]});
  ASSERT_TRUE(ui_test::pressed(button));
  ASSERT_EQ(open.count(), 1);
  EXPECT_EQ(open[0][1].toInt(), all[1]);
  // Many: the picker above the button, its list scrolling within the view.
  ojson ids = ojson::array();
  for (int64_t id : all) ids.push_back(id);
  sim.players[0]["town_ids"] = ids;
  ASSERT_TRUE(ui_test::pressed(button));
  EXPECT_EQ(open.count(), 1);
  QWidget* picker = f.view->town_picker_panel;
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->objectName(), QString("TownPickerPopup"));
  EXPECT_LE(picker->height(), f.view->height() - 24);
  EXPECT_GE(picker->y(), 12);
  // The picker ends 8 pixels above the button but never starts higher than y 12. With the button
  // at 300, a picker 250 high starts at 42; one 320 high would start at -28 and is held at 12. The
  // height limit of the view's height less 24 leaves that margin of 12 at both ends.
  EXPECT_EQ(picker->y(), std::max(12, button->mapTo(f.view, QPoint(0, 0)).y() - picker->height() - 8));
  auto* list = picker->findChild<QScrollArea*>("TownPickerList");
  ASSERT_NE(list, nullptr);
  // The scroll bar has no valid range until the list has been laid out, so one frame has to pass
  // first.
  f.h.frames(1);
  EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
  auto* entry = picker->findChild<QPushButton*>(QString("TownPickerEntry_%1").arg(all[2]));
  ASSERT_NE(entry, nullptr);
  // The name ends with the town's column and row, which tells apart towns that would otherwise
  // read the same.
  EXPECT_TRUE(entry->accessibleName().endsWith(QString("%1,%2").arg(sim.hub_view(all[2]).pos().c).arg(sim.hub_view(all[2]).pos().r)));
  EXPECT_EQ(entry->focusPolicy(), Qt::NoFocus);
  ASSERT_TRUE(ui_test::pressed(entry));
  ASSERT_EQ(open.count(), 2);
  EXPECT_EQ(open[1][1].toInt(), all[2]);
  EXPECT_EQ(f.view->town_picker_panel, nullptr);
  // Locate centres the map and closes the picker.
  ASSERT_TRUE(ui_test::pressed(button));
  // The panel is fetched again because choosing an entry closed the earlier one, and the old
  // pointer must not be used any more.
  picker = f.view->town_picker_panel;
  auto* locate = picker->findChild<QPushButton*>(QString("TownPickerLocate_%1").arg(all[3]));
  ASSERT_NE(locate, nullptr);
  EXPECT_EQ(locate->text(), QString::fromUtf8("⌖"));
  ASSERT_TRUE(ui_test::pressed(locate));
  EXPECT_EQ(f.view->town_picker_panel, nullptr);
  EXPECT_EQ(open.count(), 2);
}

TEST(FieldCommands, TheCastleChoiceAndEscape) {
  ViewFixture f;
  const Cell next = f.free_neighbour();
  ASSERT_TRUE(f.sim().in_map(next));
  // Escape on the castle choice selects the cell beside it.
  f.view->_on_castle_tap_ambiguity(QPoint(0, 0), QPoint(next.c, next.r), "OPEN_DIFFUSION", false, 1);
  ConfirmOverlay* d = f.dialog();
  ASSERT_NE(d, nullptr);
  // Moving to the cell sits on the cancel button. Escape cancels the dialog, and that is why it
  // ends in a selected cell and not in a dialog that closes without effect.
  EXPECT_EQ(d->cancel_button()->text(), t("UI_MAP_MOVE_HERE"));
  f.h.key(Qt::Key_Escape);
  ASSERT_TRUE(f.canvas->pending_goal);
  EXPECT_EQ(*f.canvas->pending_goal, next);
  // Escape closes the rare-resource popup first, then clears the route.
  f.view->rare_expanded = true;
  // The popup is opened by hand here, so the flag and the widget have to be set together. Each
  // Escape then undoes one layer: the first leaves the route alone and the second clears it.
  f.view->hud->rare_popup->show();
  f.h.key(Qt::Key_Escape);
  EXPECT_FALSE(f.view->rare_expanded);
  EXPECT_TRUE(f.canvas->pending_goal);
  f.h.key(Qt::Key_Escape);
  EXPECT_FALSE(f.canvas->pending_goal);
  // Space without a route does nothing; with one it walks.
  const Cell start = f.sim().get_hero_cell(0);
  f.h.key(Qt::Key_Space);
  EXPECT_EQ(f.sim().get_hero_cell(0), start);
  f.canvas->select_tile_direct(next);
  EXPECT_FALSE(f.view->hud->move_confirm->isHidden());
  f.h.key(Qt::Key_Space);
  EXPECT_EQ(f.sim().get_hero_cell(0), next);
}

TEST(FieldCommands, KeysAreIgnoredUnderDialogsAndInTextFields) {
  ViewFixture f;
  QSignalSpy hero(f.view, &WorldMapView::open_hero_requested);
  QSignalSpy laws(f.view, &WorldMapView::open_laws_requested);
  f.h.key(Qt::Key_H);
  // Shows that the key works when nothing is in the way. Without this, the unchanged counts below
  // could also come from a key that never worked.
  EXPECT_EQ(hero.count(), 1);
  // A confirm dialog.
  ConfirmOptions o;
  o.title = "x";
  CyberTheme::show_confirm(f.view, o);
  f.h.key(Qt::Key_H);
  EXPECT_EQ(hero.count(), 1);
  // The dialog has to be gone before the next part, or it would be the reason for ignored keys
  // there. The two frames give it time to go.
  f.dialog()->cancel();
  f.h.frames(2);
  // A text field with the focus.
  auto* edit = new QLineEdit(f.h.root());
  // A hidden widget does not receive the keyboard focus, so the field is shown before setFocus().
  edit->show();
  edit->setFocus();
  f.h.key(Qt::Key_L);
  EXPECT_EQ(laws.count(), 0);
  // Removed before the root dialog check, so that a focused field cannot be what holds the key
  // back there.
  delete edit;
  // One of the root screen's dialogs.
  bool root_dialog = true;
  // The callback reads the local flag by reference, so the test can end the dialog's state by
  // changing the flag alone.
  f.view->root_dialog_open = [&] { return root_dialog; };
  f.h.key(Qt::Key_L);
  EXPECT_EQ(laws.count(), 0);
  root_dialog = false;
  f.h.key(Qt::Key_L);
  // The same key that was ignored twice now counts once, so the earlier zeros came from the field
  // and the dialog.
  EXPECT_EQ(laws.count(), 1);
  // Held keys repeat nothing.
  f.h.key_repeat(Qt::Key_L);
  EXPECT_EQ(laws.count(), 1);
}

TEST(FieldCommands, SpaceTheMoveButtonAndThePanelMoveNothingDuringAnAdvance) {
  ViewFixture f;
  const Cell next = f.free_neighbour();
  ASSERT_TRUE(f.sim().in_map(next));
  const Cell start = f.sim().get_hero_cell(0);
  f.canvas->select_tile_direct(next);
  ASSERT_FALSE(f.view->hud->move_confirm->isHidden());
  QPushButton* move = f.view->hud->move_confirm;
  f.view->request_end_day(f.view, nullptr);
  // Ending the day may ask for confirmation first, depending on the state of the campaign. Both
  // ways are accepted, as long as the advance has begun afterwards.
  if (ConfirmOverlay* d = f.dialog()) {
    ASSERT_TRUE(ui_test::pressed(d->confirm_button()));
  }
  // The advance must still be running when the commands below are tried; otherwise a hero who
  // stays put would prove nothing.
  ASSERT_FALSE(f.canvas->input_enabled());
  f.h.key(Qt::Key_Space);
  // The move button is gone while the rivals move; a press where it stood reaches the idle map.
  EXPECT_FALSE(ui_test::window_hits(move));
  f.h.click(ui_test::window_point(move));
  f.canvas->confirm_route_preview();
  f.canvas->continue_queued_route();
  EXPECT_EQ(f.sim().get_hero_cell(0), start);
  // Waits for the rivals to finish, at most 60 steps. If the input has not come back by then, the
  // loop ends and the next line reports it.
  for (int i = 0; i < 60 && !f.canvas->input_enabled(); ++i) f.h.step();
  EXPECT_TRUE(f.canvas->input_enabled());
}

TEST(FieldCommands, AChestWithoutRewardFieldsGrantsTheDefaults) {
  // Each choice gets a campaign of its own, because taking the chest removes it and changes the
  // player's values.
  for (bool take_xp : {false, true}) {
    ViewFixture f;
    WorldTurnSim& sim = f.sim();
    Cell spot{-1, -1};
    // Tiles are stored row by row, so on a map 40 wide cell (3, 2) is index 2 * 40 + 3 = 83. The
    // break leaves only the inner loop; the outer one stops because spot.c is no longer negative.
    for (int y = 0; y < sim.map_height && spot.c < 0; ++y)
      for (int x = 0; x < sim.map_width; ++x)
        if (!sim.map_objects.contains(Cell{x, y}) && sim.map_tiles[static_cast<size_t>(y) * sim.map_width + x] ==
                                                       WorldMapGen::TILE_PLAIN) {
          spot = Cell{x, y};
          break;
        }
    ASSERT_GE(spot.c, 0);
    // Only the type and the position are set. With no reward in the object, the amounts on the
    // buttons and in the result must be the dialog's defaults of 1,500 and 1,000.
    MapObject chest;
    chest.type = "PICKUP_CHEST";
    chest.pos = spot;
    sim.map_objects.set(spot, chest);
    const std::string key = cell_key(spot);
    // Read before the dialog opens, so the later comparison shows exactly what the choice changed.
    const int64_t cap = sim.player_view(0).cap(), xp = sim.player_view(0).hero_xp();
    QSignalSpy level(f.view, &WorldMapView::level_up_check_requested);
    f.view->_show_chest_dialog(QString::fromStdString(key));
    ConfirmOverlay* d = f.dialog("ChestChoiceOverlay");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(f.dialog(), nullptr);  // not the confirm dialog's name
    auto* cap_btn = d->findChild<QPushButton*>("ChestTakeCap");
    auto* xp_btn = d->findChild<QPushButton*>("ChestTakeXp");
    ASSERT_TRUE(cap_btn && xp_btn);
    // The buttons group the digits with a comma, while the status line after the choice shows the
    // same amount without one: "+1,500" here, "+1500" there.
    EXPECT_EQ(cap_btn->accessibleName(), QString("+1,500 ") + t("RES_CAP"));
    EXPECT_EQ(xp_btn->accessibleName(), QString::fromUtf8("✦ +1,000 XP"));
    // Later keeps the chest.
    ASSERT_TRUE(ui_test::pressed(d->cancel_button()));
    EXPECT_TRUE(sim.map_objects.contains(key));
    f.view->_show_chest_dialog(QString::fromStdString(key));
    d = f.dialog("ChestChoiceOverlay");
    ASSERT_NE(d, nullptr);
    f.h.clear_sounds();
    ASSERT_TRUE(ui_test::pressed(d->findChild<QPushButton*>(take_xp ? "ChestTakeXp" : "ChestTakeCap")));
    EXPECT_TRUE(played(f.h, "relic_drop"));
    EXPECT_FALSE(sim.map_objects.contains(key));
    EXPECT_EQ(f.dialog("ChestChoiceOverlay"), nullptr);
    if (take_xp) {
      EXPECT_EQ(sim.player_view(0).cap(), cap);
      // Two outcomes are accepted: more experience than before, or one request for the level-up
      // check.
      EXPECT_TRUE(sim.player_view(0).hero_xp() > xp || level.count() == 1);
      EXPECT_EQ(f.view->status_label->text(), QString("+1000 XP"));
    } else {
      EXPECT_EQ(sim.player_view(0).cap(), cap + 1500);
      EXPECT_EQ(f.view->status_label->text(), QString("+1500 ") + t("RES_CAP"));
    }
    // A vanished chest opens nothing.
    f.view->_show_chest_dialog(QString::fromStdString(key));
    EXPECT_EQ(f.dialog("ChestChoiceOverlay"), nullptr);
  }
}

TEST(FieldCommands, NewKeysExistAndTheComparedTextsDifferInEveryLanguage) {
  // This test builds no harness, so the application object has to be made here before the locale
  // manager is used.
  ScreensHarness::ensure_app();
  LocaleMgr* lm = LocaleMgr::instance();
  const QStringList keys = {"UI_TOWN_LOCATE", "UI_MAP_CHOICE_TITLE", "UI_MAP_CHOICE_BODY_FMT", "UI_MAP_MOVE_HERE",
                            "UI_CHEST_LATER", "UI_CHEST_SUB", "UI_CHEST_CAP_DESC", "UI_CHEST_XP_DESC",
                            "UI_MAP_ENTER_TOWN_BTN", "UI_MAP_MARCH_TOWN_BTN", "UI_INSPECT_FOG_TITLE",
                            "UI_INSPECT_FOG_DESC", "UI_TERRAIN_OBSTACLE", "UI_TERRAIN_ROAD", "UI_TERRAIN_PLAIN",
                            "UI_TERRAIN_IMPASSABLE", "UI_INSPECT_MP_COST_FMT", "UI_INSPECT_ZOC_WARN",
                            "UI_WILD_BARRACKS_WEEKLY_FMT", "UI_SITE_READY_THIS_WEEK", "UI_SITE_USED_THIS_WEEK",
                            "UI_CHARGE_STATION_DESC", "UI_WATCHTOWER_DESC", "UI_COMPUTE_MILL_DESC"};
  // The language is shared by the whole process and is put back at the end. The checks in between
  // are EXPECTs for that reason: an ASSERT would return early and leave the following tests in
  // another language.
  const std::string before = lm->current_code();
  for (const char* code : {"en", "de", "es", "fr", "pt_BR", "ja", "ko", "zh_CN", "zh_TW"}) {
    lm->set_locale(code, false);
    // A missing text shows up as its own key, so a result equal to the key counts as not
    // translated.
    for (const QString& k : keys) EXPECT_NE(lm->t(k), k) << code << " " << k.toStdString();
    // The set merges equal strings, so a size below 4 means that two of the labels read the same
    // in that language, and a comparison by text could no longer tell those actions apart.
    const QSet<QString> compared = {lm->t("UI_MAP_ENTER_TOWN"), lm->t("UI_MAP_MOVE_ACTION"),
                                    lm->t("UI_MAP_CHALLENGE_GUARD"), lm->t("UI_MAP_MARCH_TOWN_BTN")};
    EXPECT_EQ(compared.size(), 4) << code;
  }
  lm->set_locale(before, false);
}

}  // namespace

// ---- saving and loading through the slots, on the root screen ----

namespace test {
namespace {

// Runs the slots against the whole application, with the world inside its campaign screen. Dialogs
// are looked up anew on each call, because they come and go between steps; a hidden one counts as
// none.
class FieldCommandsSaves : public ShellFixture {
 protected:
  WorldTurnSim& world() { return app->world_view->world_sim; }
  CyberSaveSlotsOverlay* slot_dialog() {
    auto* o = app->findChild<CyberSaveSlotsOverlay*>(CyberSaveSlotsOverlay::NODE_NAME);
    return o && !o->isHidden() ? o : nullptr;
  }
  ConfirmOverlay* confirm() {
    auto* c = app->findChild<ConfirmOverlay*>(ConfirmOverlay::NODE_NAME);
    return c && !c->isHidden() && !c->closed() ? c : nullptr;
  }
  static void damage(const std::string& slot) {
    const SlotPaths p = SaveService::slot_paths(slot);
    // Damages the backup as well as the main file, so that the slot cannot be read from the copy.
    // A file that is missing or empty is passed over.
    for (const std::string& path : {p.path, p.bak}) {
      std::string bytes;
      if (!FileOps::current().read_file(path, bytes) || bytes.empty()) continue;
      // Changes the bytes from one third to one half of the file: for 900 bytes, 300 to 449. XOR
      // with a value other than zero alters each byte it touches, but a second pass over the same
      // bytes would restore them, so damage a saved slot only once.
      for (size_t i = bytes.size() / 3; i < bytes.size() / 2; ++i) bytes[i] ^= 0x5A;
      // In this helper an ASSERT leaves only damage() itself, and the test that called it carries
      // on.
      ASSERT_TRUE(FileOps::current().write_file(path, bytes, {}));
      // Moves the file's time five seconds ahead, so that it differs from before even where the
      // file system records times coarsely.
      std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    }
  }
  QString status() const { return app->world_view->status_label->text(); }
};

TEST_F(FieldCommandsSaves, SaveChangeLoadBringsTheCampaignBack) {
  MainApp& a = make_app();
  a.show();
  WorldMapView* view = a.world_view;
  // No save at all: the error cue and no dialog.
  ASSERT_FALSE(SaveService::has_world_save());
  view->open_load_slots();
  EXPECT_EQ(slot_dialog(), nullptr);
  EXPECT_EQ(status(), t("UI_LOAD_FAIL"));
  // Save into the first manual slot.
  view->open_save_slots();
  ASSERT_NE(slot_dialog(), nullptr);
  ASSERT_TRUE(slot_dialog()->choose_slot("manual_1"));
  EXPECT_EQ(status(), t("UI_SAVE_OK"));
  // These three values are remembered after saving and then changed separately below, so a load
  // that restores only part of the campaign is noticed.
  const int64_t day = world().game_day;
  const Cell cell = world().get_hero_cell(0);
  const int64_t cap = world().player_view(0).cap();
  // Change the campaign.
  world().game_day += 3;
  world().players[0]["cap"] = cap + 777;
  world().players[0]["hero_pos"] = ojson::array({cell.c + 1, cell.r});
  QSignalSpy loaded(view, &WorldMapView::world_loaded);
  view->open_load_slots();
  ASSERT_NE(slot_dialog(), nullptr);
  // The slot is on the manual tab, so that tab is opened before it is chosen.
  ASSERT_TRUE(ui_test::pressed(slot_dialog()->tab_manual()));
  ASSERT_TRUE(slot_dialog()->choose_slot("manual_1"));
  if (ConfirmOverlay* c = confirm()) {
    ASSERT_TRUE(ui_test::pressed(c->confirm_button()));
  }
  EXPECT_EQ(loaded.count(), 1);
  EXPECT_EQ(world().game_day, day);
  EXPECT_EQ(world().get_hero_cell(0), cell);
  EXPECT_EQ(world().player_view(0).cap(), cap);
  // Loading must leave the canvas on the view's own world object. If it pointed at another one,
  // the map would go on showing a different campaign from the one the screen plays.
  EXPECT_EQ(view->map_canvas->world_sim, &world());
  EXPECT_FALSE(view->map_canvas->pending_goal);
  EXPECT_EQ(status(), t("UI_LOAD_OK"));
}

TEST_F(FieldCommandsSaves, UnreadableSlotsCannotBeLoadedAndAFailedLoadChangesNothing) {
  MainApp& a = make_app();
  a.show();
  WorldMapView* view = a.world_view;
  ASSERT_TRUE(SaveService::save_world(world(), "manual_1"));
  ASSERT_TRUE(SaveService::save_world(world(), "manual_2"));
  damage("manual_2");
  // Moves the campaign away from what was saved. Without this, a load that did go through would
  // give the same state and the comparison at the end could not notice it.
  world().game_day += 5;
  // Compares the whole campaign in its saved form, so a change in any saved field counts, not just
  // the day.
  const std::string before = dump_json(world().to_save_json());
  view->open_load_slots();
  ASSERT_NE(slot_dialog(), nullptr);
  ASSERT_TRUE(ui_test::pressed(slot_dialog()->tab_manual()));
  EXPECT_FALSE(slot_dialog()->choose_slot("manual_2"));
  // Readable when listed, damaged before the press.
  damage("manual_1");
  // The damage may be noticed when the slot is chosen or only after the confirmation. The test
  // allows both and checks the result: the same campaign and the message for an unreadable save.
  if (slot_dialog()->choose_slot("manual_1"))
    if (ConfirmOverlay* c = confirm()) {
      ASSERT_TRUE(ui_test::pressed(c->confirm_button()));
    }
  EXPECT_EQ(dump_json(world().to_save_json()), before);
  EXPECT_EQ(status(), t("UI_LOAD_UNREADABLE"));
}

}  // namespace
}  // namespace test
}  // namespace qdr
