// The world-frame bench's route scenarios: route (a drawn 40-step route with an interception and
// its route-effect tick), collapse (the frame at collapse stage 3), route_card (the route analysis),
// water_crossing (the nearest-crossing search), minimap (a minimap rebuild) and tap (a first tap
// to the drawn preview) and long_press (the inspection record of every site).

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <functional>
#include <vector>

#include "sim/campaign/world_turn_sim.h"
#include "sim/world/map_object.h"
#include "tools/ui_bench/ui_bench.h"
#include "ui/world/world_map_canvas.h"

namespace qdr::uibench {

namespace {

// Drawing the layers and compositing them into the target count as one frame. The painter is ended
// before the clock is read, so painting that finishes in end() is part of the time.
double render(WorldMapCanvas& c, QImage& target) {
  QElapsedTimer t;
  t.start();
  c._render_layers();
  QPainter p(&target);
  c._composite(p);
  p.end();
  return ms_since(t);
}

// A route of 40 steps from the hero that meets a guard on the way, when the map has one.
struct BenchRoute {
  // A route that was not found keeps this goal and an empty path; the scenarios test the path, not
  // the goal.
  Cell goal{-1, -1};
  std::vector<Cell> path;
  bool intercept = false;
};

// Tries five goals for each uncleared guard, five rows below it and at column offsets -6, -3, 0, 3
// and 6. The first route that meets a guard is returned at once. Otherwise the first route that is
// long enough is kept with intercept false, and with none at all the path stays empty.
BenchRoute find_route(const WorldTurnSim& sim) {
  BenchRoute best;
  const Cell hero = sim.get_hero_cell(0);
  const ZocMap zoc = sim.get_active_zoc_map();
  for (const auto& e : sim.map_objects) {
    if (e.obj.type != "GATE_GUARD" || e.obj.is_cleared() || !e.obj.pos) continue;
    // A goal beyond the guard, so the route passes its zone.
    const Cell g = *e.obj.pos;
    for (int dx = -6; dx <= 6; dx += 3) {
      const Cell goal{g.c + dx, g.r + 5};
      if (!sim.in_map(goal)) continue;
      std::vector<Cell> path = sim.hero_path(0, goal);
      if (path.size() < 40) continue;
      // Every benched route has exactly 40 steps, so a 55-step path loses its last 15. The goal
      // stored below is therefore the last kept step, not the cell the search aimed at.
      path.resize(40);
      bool hit = false;
      Cell prev = hero;
      for (Cell s : path) {
        // Encounters are checked on each pair of neighbouring cells, and the first pair begins at
        // the hero's own cell.
        if (!sim.step_guard_encounter(prev, s, zoc).empty()) hit = true;
        prev = s;
      }
      if (hit || best.path.empty()) best = BenchRoute{path.back(), path, hit};
      if (hit) return best;
    }
  }
  return best;
}

}  // namespace

// Runs the wanted scenarios in a fixed order on one shared canvas and sim, so each sets up the
// state it needs before its clock starts. Scenarios that need a route print nothing when none was
// found.
void world_route_scenarios(WorldMapCanvas& canvas, WorldTurnSim& sim, int frames, QImage& target,
                           const std::string& theme, const std::string& zoom,
                           const std::function<bool(const char*)>& want) {
  const BenchRoute route = find_route(sim);
  auto fields = [&]() { return std::vector<std::pair<std::string, std::string>>{{"theme", theme}, {"zoom", zoom}}; };
  auto set_route = [&]() {
    RoutePlan plan;
    plan.reachable = !route.path.empty();
    plan.path = route.path;
    canvas.routes().set_route_plan(route.goal, plan);
  };
  if (want("route") && !route.path.empty()) {
    set_route();
    canvas.center_on_cell(route.path[route.path.size() / 2]);
    // One untimed frame after the jump to the middle of the route keeps the cost of recentring out
    // of the samples.
    render(canvas, target);
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
      // The route-effect tick, and every fourth frame the whole pass (the preview redrawn).
      canvas.set_route_fx_clock(i / 15.0);
      canvas.layers.invalidate(WorldLayer::RouteFx);
      if (i % 4 == 0) canvas.layers.invalidate(WorldLayer::Content);
      // With 60 frames, 15 samples (0, 4, ... 56) also redraw the content. If those are the slower
      // ones, they show in the p95 and the maximum rather than in the median.
      ms.push_back(render(canvas, target));
    }
    auto f = fields();
    f.push_back({"intercept", route.intercept ? "1" : "0"});
    print_scenario("route", f, ms);
  }
  if (want("route_card") && !route.path.empty()) {
    set_route();
    std::vector<double> ms;
    // Takes at least 200 samples, so a run asked for 60 frames still measures 200 analyses.
    for (int i = 0; i < std::max(frames, 200); ++i) {
      QElapsedTimer t;
      t.start();
      const auto card = canvas.routes().analyze_route_preview(canvas.preview_path, route.goal);
      ms.push_back(ms_since(t));
      if (card.summary.isEmpty()) std::fprintf(stderr, "world-frame: empty summary\n");
    }
    print_scenario("route_card", fields(), ms);
  }
  if (want("water_crossing")) {
    // The water cell nearest the hero.
    Cell near{sim.map_width / 2, sim.map_height / 2};
    const Cell hero = sim.get_hero_cell(0);
    double best = 1e9;
    // The strict comparison below keeps the first of several equally near cells in row order. A
    // map without water leaves the search starting from the map's centre, and the scenario still
    // runs.
    for (int y = 0; y < sim.map_height; ++y)
      for (int x = 0; x < sim.map_width; ++x) {
        const size_t i = static_cast<size_t>(y) * sim.map_width + x;
        // A biome list shorter than width times height is tolerated: cells past its end are
        // skipped like land.
        if (i >= sim.map_biomes.size() || !(sim.map_biomes[i] & (WorldGrid::WATER_BIOME_FLAG | WorldGrid::OCEAN_BIOME_FLAG)))
          continue;
        const double d = std::hypot(double(x - hero.c), double(y - hero.r));
        if (d < best) {
          best = d;
          near = Cell{x, y};
        }
      }
    std::vector<double> ms;
    // Capped at 40 searches however many frames were asked for.
    for (int i = 0; i < std::min(frames, 40); ++i) {
      QElapsedTimer t;
      t.start();
      canvas.routes().find_nearest_water_crossing(near);
      ms.push_back(ms_since(t));
    }
    print_scenario("water_crossing", fields(), ms);
  }
  if (want("minimap")) {
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
      // The texture is dropped outside the timed span and in every round, so ensure_texture() has
      // something to build each time.
      canvas.minimap().forget_texture();
      QElapsedTimer t;
      t.start();
      canvas.minimap().ensure_texture();
      ms.push_back(ms_since(t));
    }
    print_scenario("minimap", fields(), ms);
  }
  if (want("tap") && !route.path.empty()) {
    std::vector<double> ms;
    for (int i = 0; i < std::min(frames, 30); ++i) {
      // Clearing the preview makes each round a first tap, and the untimed render takes up the
      // recentring.
      canvas.clear_route_preview();
      canvas.center_on_cell(route.goal);
      render(canvas, target);
      QElapsedTimer t;
      t.start();
      canvas.routes().tap_map(canvas._cell_center(route.goal));
      // The frame is written out here because render() starts its own clock, while this sample has
      // to include the tap as well.
      canvas._render_layers();
      QPainter p(&target);
      canvas._composite(p);
      p.end();
      ms.push_back(ms_since(t));
    }
    canvas.clear_route_preview();
    print_scenario("tap", fields(), ms);
  }
  if (want("long_press")) {
    // The inspection record of every site (and a plain cell beside the hero), as a long press makes it.
    std::vector<Cell> cells{sim.get_hero_cell(0)};
    for (const auto& e : sim.map_objects)
      if (e.obj.pos) cells.push_back(*e.obj.pos);
    std::vector<double> ms;
    size_t filled = 0;
    // One round for every 20 frames and at least one: 60 frames over 11 cells give 3 rounds and 33
    // samples.
    for (int round = 0; round < std::max(1, frames / 20); ++round) {
      for (Cell c : cells) {
        QElapsedTimer t;
        t.start();
        const auto info = canvas.input().inspect_cell(c);
        ms.push_back(ms_since(t));
        if (info && !info->title.isEmpty()) ++filled;
      }
    }
    if (filled == 0) std::fprintf(stderr, "world-frame: no inspection record\n");
    auto f = fields();
    f.push_back({"cells", std::to_string(cells.size())});
    print_scenario("long_press", f, ms);
  }
  if (want("collapse")) {
    // The sim belongs to the caller, so the collapse fields are put back after the last frame.
    const bool was_active = sim.collapse_active;
    const int64_t was_stage = sim.collapse_stage;
    sim.collapse_active = true;
    sim.collapse_stage = 3;
    // The route scenarios can leave their plan on the canvas, and it must not be drawn into these
    // frames.
    canvas.clear_route_preview();
    canvas.center_on_cell(sim.get_sanctum_cell());
    render(canvas, target);
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
      canvas.atmosphere().set_time(i / 60.0);
      canvas.layers.on_camera();
      canvas.layers.invalidate(WorldLayer::Ambient);
      ms.push_back(render(canvas, target));
    }
    print_scenario("collapse", fields(), ms);
    sim.collapse_active = was_active;
    sim.collapse_stage = was_stage;
  }
  canvas.clear_route_preview();
}

}  // namespace qdr::uibench
