// The town's ambient life: each faction's scene and its counts, the patrol, the 15 Hz cadence,
// low-power mode and the build celebration.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPushButton>

#include <memory>

#include "data/data_loader.h"
#include "platform/thermal_guard.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/town/town_picture.h"
#include "ui/town/town_view.h"
#include "screens_harness.h"

namespace qdr {
namespace {

// Player 0's capital of `faction` on the town screen.
struct Town {
  // The rival must differ from the played faction: FRONTIER_SCALE meets OPEN_DIFFUSION, and every
  // other faction meets FRONTIER_SCALE. The world is set up before init_town receives it, and the
  // view stays hidden until a hub is selected, so the first showing already has a town. The two
  // frames at the end let the opened screen run before a test reads it.
  explicit Town(const std::string& faction) : h(1280, 720) {
    const std::string rival = faction == "FRONTIER_SCALE" ? "OPEN_DIFFUSION" : "FRONTIER_SCALE";
    EXPECT_TRUE(sim.setup_world(ScreensHarness::game_data(), {faction, rival}, true, false, false, 7, "CONQUEST"));
    view = new TownView(h.root(), false);
    view->hide();
    view->init_town(ScreensHarness::game_data(), sim);
    view->setGeometry(0, 0, 1280, 720);
    h.show();
    hub = static_cast<int>(sim.get_ordered_town_ids(0).front());
    view->select_town(hub, QString::fromStdString(faction));
    view->show();
    view->open_town();
    h.frames(2);
  }
  // This is a reference into the simulation's own state, so a write through it changes the
  // campaign at once, but the screen follows only after a refresh. The hub must belong to player
  // 0, because the result is dereferenced unchecked.
  ojson& town() { return *sim.get_town_state(0, hub); }
  TownEffects& fx() { return view->_effects; }
  // Sets the town's levels (absent keys stay absent) and refreshes the screen.
  void levels(int hall, int academy, int dwelling) {
    town()["hall_lv"] = hall;
    town()["academy_lv"] = academy;
    // A dwelling of 0 stands for an absent key, not for level 0: the key is erased, so the code
    // under test falls back to its own default.
    if (dwelling > 0) town()["dwelling_lv"] = dwelling;
    else town().erase("dwelling_lv");
    view->refresh_town();
  }
  // What one paint of a layer draws, on a picture of the panorama's size.
  const TownEffects::Drawn& ground() { return paint(&TownEffects::paint_ground, &TownEffects::ground_drawn); }
  const TownEffects::Drawn& foreground() { return paint(&TownEffects::paint_foreground, &TownEffects::foreground_drawn); }
  // Takes a layer's paint method and the getter for its counts as member pointers, so both layers
  // share one path: paint onto a transparent image, then ask what was drawn. The getter hands back
  // a reference, so compare a layer's counts before painting that layer again. The painter is
  // declared after the image and so ends before the image is destroyed.
  const TownEffects::Drawn& paint(void (TownEffects::*pass)(QPainter&),
                                  const TownEffects::Drawn& (TownEffects::*drawn)() const) {
    QImage img(view->panorama->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    (fx().*pass)(p);
    return (fx().*drawn)();
  }
  // Declared before the harness, so it is destroyed after it: the view is a child of the harness
  // root and was given this simulation in init_town.
  WorldTurnSim sim;
  ScreensHarness h;
  TownView* view = nullptr;
  int hub = -1;
};

TEST(WorldLifeTown, FrontierSpiresOrbitConduitsAndSnow) {
  Town f("FRONTIER_SCALE");
  ASSERT_FALSE(f.view->backdrop().isNull()) << "the generated backdrop";
  // In these rows the spire pairs are the hall level minus 1, while orbit lights appear from hall
  // 3, one per level. The last row pairs hall 1 with academy 3 to show that the conduits follow
  // the academy alone. Its position matters too, since the low-power checks after the loop count
  // on the hall still being at 1.
  struct Row {
    int hall, academy, spire_pairs, orbit_lights, conduits;
  } rows[] = {{1, 1, 0, 0, 0}, {2, 1, 1, 0, 0}, {3, 1, 2, 3, 0}, {4, 2, 3, 4, 4}, {1, 3, 0, 0, 4}};
  for (const Row& r : rows) {
    f.levels(r.hall, r.academy, 2);
    const auto& g = f.ground();
    EXPECT_EQ(g.spire_pairs, r.spire_pairs) << "hall " << r.hall;
    EXPECT_EQ(g.orbit_lights, r.orbit_lights) << "hall " << r.hall;
    EXPECT_EQ(g.conduits, r.conduits) << "academy " << r.academy;
    EXPECT_EQ(g.core_glows, r.academy >= 2 ? 1 : 0);
    EXPECT_EQ(f.foreground().snow_motes, TownEffects::SNOW_MOTES);
  }
  // The guard is not passed to the town; the effects pick up its mode by themselves. As a later
  // local than the town it is also destroyed first.
  ThermalGuard guard;
  guard.set_low_power_mode(true);
  f.view->refresh_town();
  EXPECT_EQ(f.foreground().snow_motes, 0) << "no particles in low-power mode";
  EXPECT_EQ(f.ground().spire_pairs, 0) << "hall 1 still";
}

TEST(WorldLifeTown, EachSceneCountsGrowWithTheHall) {
  for (int hall : {1, 3}) {
    Town swarm("OPEN_DIFFUSION");
    swarm.levels(hall, 2, 2);
    // The formula gives 15 fireflies at hall 1 and 25 at hall 3.
    EXPECT_EQ(swarm.ground().fireflies, 10 + 5 * hall);
    EXPECT_EQ(swarm.ground().hive_glows, 1);
    EXPECT_EQ(swarm.ground().pulse_paths, 2);

    Town foundry("SOVEREIGN_INFRA");
    foundry.levels(hall, 1, 2);
    EXPECT_EQ(foundry.ground().vents, 2);
    // Two vents give 2 * 8 = 16 sparks at hall 1 and 2 * 14 = 28 at hall 3. The smoke is a step
    // instead of a slope: none at hall 1, 12 puffs at hall 3.
    EXPECT_EQ(foundry.ground().sparks, 2 * (5 + 3 * hall)) << "5 + 3h per vent";
    EXPECT_EQ(foundry.ground().smoke_puffs, hall >= 2 ? 12 : 0);
    EXPECT_EQ(foundry.ground().pulse_paths, 0) << "academy 1";

    Town dock("EMBODIED_WORLD");
    dock.levels(hall, 2, 2);
    EXPECT_EQ(dock.ground().runway_lights, 4 + 2 * hall);
    EXPECT_EQ(dock.ground().welding_arms, 1);

    Town order("SAFETY_GOVERNANCE");
    order.levels(hall, 1, 2);
    EXPECT_EQ(order.ground().arcs, hall);
    EXPECT_EQ(order.ground().domes, hall >= 2 ? 1 : 0);
    EXPECT_EQ(order.ground().rays, 0);
  }
  // The swarms stay out in low-power mode; the rest is drawn still.
  Town swarm("OPEN_DIFFUSION");
  Town foundry("SOVEREIGN_INFRA");
  ThermalGuard guard;
  guard.set_low_power_mode(true);
  // The levels are set after low power is switched on, so the refresh inside runs in that mode.
  // Hall 3 would otherwise give 25 fireflies and 28 sparks, which makes the zeros below
  // meaningful, while the smoke keeps its 12 puffs.
  swarm.levels(3, 1, 2);
  foundry.levels(3, 1, 2);
  EXPECT_EQ(swarm.ground().fireflies, 0);
  EXPECT_EQ(foundry.ground().sparks, 0);
  EXPECT_EQ(foundry.ground().smoke_puffs, 12);
  const double frozen = swarm.fx().clock();
  swarm.h.frames(10);
  EXPECT_EQ(swarm.fx().clock(), frozen);
}

TEST(WorldLifeTown, PatrolOnlyFromDwellingThree) {
  struct Row {
    const char* faction;
    // Picks the layer that must hold the patrol; the loop also checks that the other layer holds
    // no units, so a patrol drawn on both would fail.
    bool on_ground;  // the frontier's glides on the foreground
    int units_at_hall_3;
  } rows[] = {{"FRONTIER_SCALE", false, 1}, {"OPEN_DIFFUSION", true, 3}, {"SOVEREIGN_INFRA", true, 1},
              {"EMBODIED_WORLD", true, 1},  {"SAFETY_GOVERNANCE", true, 2}};
  for (const Row& r : rows) {
    Town f(r.faction);
    f.levels(3, 1, 0);
    EXPECT_FALSE(f.fx().has_patrol()) << r.faction << ": dwelling_lv absent reads as 2";
    f.levels(3, 1, 2);
    EXPECT_FALSE(f.fx().has_patrol()) << r.faction;
    f.levels(3, 1, 3);
    ASSERT_TRUE(f.fx().has_patrol()) << r.faction;
    const int units = r.on_ground ? f.ground().units : f.foreground().units;
    EXPECT_EQ(units, r.units_at_hall_3) << r.faction;
    EXPECT_EQ(r.on_ground ? f.foreground().units : f.ground().units, 0) << r.faction;
  }
  // A faction without a patrol unit yields a null pointer, not an empty string, so callers have to
  // test for null before using the name.
  EXPECT_EQ(TownEffects::patrol_unit("NEUTRAL"), nullptr);
  EXPECT_STREQ(TownEffects::patrol_unit("EMBODIED_WORLD"), "EM_T3_BASE");
  // A faction outside the table never patrols, whatever its dwelling.
  TownEffects loose;
  QWidget pano;
  pano.resize(400, 300);
  loose.attach(&pano, {});
  // Syncs the effects directly, without a simulation or a town view. Dwelling 7 is well above the
  // threshold of 3, so only the unknown faction can be what keeps the patrol away.
  loose.sync(3, "NEUTRAL", ojson{{"dwelling_lv", 7}}, Qt::cyan, false);
  EXPECT_FALSE(loose.has_patrol());
  // The hive patrol is min(3, h) sprites.
  Town hive("OPEN_DIFFUSION");
  hive.levels(1, 1, 3);
  EXPECT_EQ(hive.ground().units, 1);
}

TEST(WorldLifeTown, FifteenRepaintsASecondAndQuietFreezesTheClock) {
  struct Row {
    const char* faction;
    int foreground;  // repaints in one second without a celebration
  } rows[] = {{"FRONTIER_SCALE", 15}, {"OPEN_DIFFUSION", 0}, {"SAFETY_GOVERNANCE", 0}};
  for (const Row& r : rows) {
    Town f(r.faction);
    const int64_t g0 = f.fx().ground_repaints(), fg0 = f.fx().foreground_repaints();
    const double c0 = f.fx().clock();
    // Sixty frames make one second of effect time, as the clock check below confirms. The repaint
    // counts are allowed to differ by one, because the second may begin anywhere between two 15 Hz
    // beats.
    f.h.frames(60);
    EXPECT_NEAR(f.fx().clock() - c0, 1.0, 1e-9) << r.faction;
    EXPECT_NEAR(double(f.fx().ground_repaints() - g0), 15.0, 1.0) << r.faction;
    EXPECT_NEAR(double(f.fx().foreground_repaints() - fg0), r.foreground, 1.0) << r.faction;
  }
  Town f("FRONTIER_SCALE");
  ThermalGuard guard;
  guard.set_low_power_mode(true);
  // One frame runs before the baselines are read, so the effects have already met the new mode.
  // From there the comparisons are exact: a frozen clock must not move even by a rounding error.
  f.h.frames(1);
  const double frozen = f.fx().clock();
  const int64_t g0 = f.fx().ground_repaints(), fg0 = f.fx().foreground_repaints();
  f.h.frames(60);
  EXPECT_EQ(f.fx().clock(), frozen);
  EXPECT_EQ(f.fx().ground_repaints(), g0);
  EXPECT_EQ(f.fx().foreground_repaints(), fg0);
  // Hidden behind a page the clock stands still too.
  guard.set_low_power_mode(false);
  f.view->_select_page(TownView::BUILD);
  f.h.frames(1);
  const double paged = f.fx().clock();
  f.h.frames(30);
  EXPECT_EQ(f.fx().clock(), paged);
}

// Builds the hall through its card and the confirm dialog, as a player does.
bool build_hall(Town& f) {
  auto& player = f.sim.players[0];
  // Plenty of every resource, set before the build page opens, so that price is no reason for the
  // hall to be refused. The old amounts are overwritten, not added to.
  player["cap"] = 100000;
  player["pwr"] = 50;
  player["stl"] = 50;
  player["rare"] = ojson{{"SIL", 10}, {"DAT", 10}, {"RAR", 10}};
  f.view->_select_page(TownView::BUILD);
  QPushButton* card = nullptr;
  // Only direct children of the host that are not marked retired count, since replaced cards can
  // still be in the widget tree. Without that test the click could go to a card that is no longer
  // in use.
  for (QPushButton* b : f.view->build_page().host()->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
    if (!b->property("qdr_retired").toBool() && b->property("building_kind").toString() == "HALL") card = b;
  if (!card) return false;
  f.h.click(card);
  // Closed or hidden dialogs can still be found under the root, so they are skipped. A true result
  // means that the confirm button was clicked; whether the hall rose is for the caller to check.
  for (auto* c : f.h.root()->findChildren<ConfirmOverlay*>()) {
    if (c->closed() || !c->isVisible()) continue;
    if (auto* ok = c->findChild<QPushButton*>("ConfirmConfirm")) {
      f.h.click(ok);
      return true;
    }
  }
  return false;
}

TEST(WorldLifeTown, CelebrationRingScanStreaksAndWhatEndsIt) {
  {
    Town f("OPEN_DIFFUSION");
    ASSERT_TRUE(build_hall(f));
    EXPECT_EQ(f.view->current_page(), TownView::OVERVIEW);
    EXPECT_EQ(f.fx().celebrating(), 0) << "the hall is landmark 0";
    // Half a second in, the celebration is still running. With the 10 and 40 frames that follow,
    // 80 frames or about 1.33 seconds have passed, by which time it must be over.
    f.h.frames(30);
    const auto& fg = f.foreground();
    EXPECT_EQ(fg.rings, 1);
    EXPECT_EQ(fg.scans, 1);
    EXPECT_EQ(fg.streaks, TownEffects::STREAKS);
    // Repainted every frame while it runs, gone after DURATION.
    const int64_t before = f.fx().foreground_repaints();
    f.h.frames(10);
    // At the ambient 15 Hz, ten frames would bring only two or three repaints, so at least ten
    // proves that the celebration drives the layer on every frame.
    EXPECT_GE(f.fx().foreground_repaints() - before, 10);
    f.h.frames(40);
    EXPECT_EQ(f.fx().celebrating(), -1);
    EXPECT_EQ(f.foreground().rings, 0);
  }
  {
    // Low-power mode: no celebration at all.
    Town f("SOVEREIGN_INFRA");
    ThermalGuard guard;
    guard.set_low_power_mode(true);
    ASSERT_TRUE(build_hall(f));
    EXPECT_EQ(f.view->current_page(), TownView::OVERVIEW);
    EXPECT_EQ(f.fx().celebrating(), -1);
  }
  {
    // Switched on during a celebration, low-power mode ends it.
    Town f("EMBODIED_WORLD");
    ASSERT_TRUE(build_hall(f));
    ASSERT_EQ(f.fx().celebrating(), 0);
    f.h.frames(5);
    ThermalGuard guard;
    guard.set_low_power_mode(true);
    // The running celebration is dropped on a frame, not by the switch itself, so one frame has to
    // pass before the check.
    f.h.frames(1);
    EXPECT_EQ(f.fx().celebrating(), -1);
  }
  {
    // Opening any drawer page cancels it; a new town drops it too.
    Town f("SAFETY_GOVERNANCE");
    for (TownView::Page page : {TownView::RECRUIT, TownView::GARRISON, TownView::MARKET, TownView::BUILD}) {
      f.view->_select_page(TownView::OVERVIEW);
      f.fx().celebrate(3);
      ASSERT_EQ(f.fx().celebrating(), 3);
      f.view->_select_page(page);
      EXPECT_EQ(f.fx().celebrating(), -1) << page;
    }
    f.view->_select_page(TownView::OVERVIEW);
    f.fx().celebrate(1);
    // The faction and the town data stay the same and only the id changes, which shows that a
    // different town id alone is enough to drop the celebration.
    f.fx().sync(f.hub + 1000, f.fx().faction(), f.town(), Qt::white, false);
    EXPECT_EQ(f.fx().celebrating(), -1);
    f.fx().celebrate(99);
    EXPECT_EQ(f.fx().celebrating(), -1) << "no such landmark";
  }
}

TEST(WorldLifeTown, FootGlowOnlyUnderLandmarksWithArt) {
  Town f("FRONTIER_SCALE");
  int with_art = 0;
  for (TownPicture* b : f.view->city_buttons) with_art += b->has_picture() && !b->isHidden() ? 1 : 0;
  ASSERT_GT(with_art, 0);
  // The glows are counted at paint time from the landmarks' current pictures. That is why clearing
  // the hall's picture further down lowers the count by exactly one without a refresh.
  EXPECT_EQ(f.ground().foot_glows, with_art);
  // The unbuilt grail has a pressable area but no art: no glow there.
  TownPicture* grail = f.view->city_buttons[6];
  EXPECT_FALSE(grail->has_picture());
  TownPicture* hall = f.view->city_buttons[0];
  hall->set_picture(QImage());
  EXPECT_EQ(f.ground().foot_glows, with_art - 1);
  // The layers lie under and over the landmarks.
  const QObjectList& kids = f.view->panorama->children();
  ASSERT_FALSE(kids.isEmpty());
  // Qt keeps child widgets in stacking order, so the first child lies under all the others and the
  // last one over them. Another child added to the panorama later would take the last place unless
  // the foreground is raised again.
  EXPECT_EQ(kids.front(), f.fx().ground());
  EXPECT_EQ(kids.back(), f.fx().foreground());
  // Closing the town hides both layers and forgets the town.
  f.view->close_town();
  EXPECT_TRUE(f.fx().ground()->isHidden());
  EXPECT_TRUE(f.fx().foreground()->isHidden());
  EXPECT_EQ(f.fx().town_id(), -1);
  EXPECT_FALSE(f.fx().has_patrol());
}

}  // namespace
}  // namespace qdr
