// qdr-ui-bench world-frame: the world map canvas at 1080p on a seeded campaign. Scenarios: full
// (the whole pass), pan (520 units a second), tick (an ambient repaint alone), reveal (the fog
// update of nine new cells alone), bind (binding with the ground bake and the roads), roads_bind
// (the road network alone) and sample (one soundscape sample of the view).

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

#include "data/data_loader.h"
#include "sim/campaign/world_turn_sim.h"
#include "sim/world/map_object.h"
#include "tools/ui_bench/ui_bench.h"
#include "ui/kit/frame_driver.h"
#include "ui/world/world_map_canvas.h"
#include "ui/world/world_soundscape.h"

namespace qdr::uibench {

// Times the world map canvas by calling its layer, fog, road and binding steps directly on one
// seeded campaign. world_frame() checks the options, reveals the whole map and then builds a
// canvas for each theme, which goes through the chosen scenarios in a fixed order. They share the
// campaign, the canvas and the target image, so a scenario sets the camera it needs, and the one
// that changes the fog opens the map again afterwards. The remaining scenarios are run by
// world_route_scenarios(), which gets the same canvas and name filter.
void world_route_scenarios(WorldMapCanvas& canvas, WorldTurnSim& sim, int frames, QImage& target,
                           const std::string& theme, const std::string& zoom,
                           const std::function<bool(const char*)>& want);

namespace {

// The scenario names here repeat the SCENARIOS table in world_frame(), which does the checking; a
// new scenario has to be added to both.
constexpr const char* USAGE =
    "[--size P] [--seed S] [--theme T] [--zoom Z] [--width W --height H] [--frames N] [--png FILE] "
    "[--scenario full|pan|tick|reveal|bind|roads_bind|sample|route|collapse|route_card|water_crossing|minimap|tap|long_press]";

std::string zoom_text(double z) {
  // to_chars writes the shortest text that reads back as the same double, so 0.65 gives "0.65" and
  // 1.0 gives "1". It adds no terminating zero, hence the length taken from r.ptr.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, z);
  return std::string(buf, r.ptr);
}

// Holds plain pointers and owns nothing: the canvas and the target must outlive it.
struct Frame {
  WorldMapCanvas* canvas;
  QImage* target;
  double render() {
    QElapsedTimer t;
    t.start();
    canvas->_render_layers();
    QPainter p(target);
    canvas->_composite(p);
    // The painter is ended before the clock is read, so that its closing work is part of the
    // sample.
    p.end();
    return ms_since(t);
  }
};

void reveal_all(WorldTurnSim& sim) {
  // Writes one entry for each cell of the map; it must run again whenever fog_revealed has been
  // set back.
  for (int y = 0; y < sim.map_height; ++y)
    for (int x = 0; x < sim.map_width; ++x) sim.fog_revealed[cell_key(Cell{x, y})] = true;
}

// The camera at the hero with the zoom asked for (the clamp may still cover the width).
void frame_at(WorldMapCanvas& c, double zoom) {
  c._frame_opening();
  c.camera().set_zoom(zoom);
  c.center_on_hero();
}

int world_frame(const std::vector<std::string>& args) {
  // A value that cannot be read exits 2 (BadOption), like every reader of the bench.
  auto bad = [](const std::string& what) { throw BadOption("world-frame: " + what); };
  const std::string size = str_arg(args, "--size", "EPIC");
  if (size != "STANDARD" && size != "LARGE" && size != "EPIC") bad("--size must be STANDARD, LARGE or EPIC");
  const int64_t seed = int64_arg(args, "--seed", 20261207);
  const double zoom_arg = real_arg(args, "--zoom", -1.0);
  const std::string theme_arg = str_arg(args, "--theme", "");
  const int w = int_arg(args, "--width", 1920);
  const int h = int_arg(args, "--height", 1080);
  const int frames = int_arg(args, "--frames", 60);
  const std::string png = str_arg(args, "--png", "");
  const std::string only = str_arg(args, "--scenario", "");
  // An empty --scenario selects everything. The lambda refers to only, so it must not outlive this
  // function.
  const std::function<bool(const char*)> want = [&only](const char* name) { return only.empty() || only == name; };
  if (!theme_arg.empty() && theme_arg != "silicon_v4" && theme_arg != "star_v3")
    bad("--theme must be silicon_v4 or star_v3");
  // -1.0 stands for "no --zoom given", so it has to pass the range check.
  if (zoom_arg != -1.0 && (zoom_arg < WorldMapCanvas::MIN_ZOOM || zoom_arg > WorldMapCanvas::MOBILE_MAX_ZOOM))
    bad("--zoom must lie in 0.65..3.5");
  if (w < 320 || w > 7680 || h < 240 || h > 4320) bad("--width and --height must give 320x240 .. 7680x4320");
  if (frames < 1) bad("--frames must be at least 1");
  static const char* const SCENARIOS[] = {"full", "pan", "tick", "reveal", "bind", "roads_bind", "sample", "route",
                                          "collapse", "route_card", "water_crossing", "minimap", "tap",
                                          "long_press"};
  // A misspelt name is refused here, as it would otherwise match no scenario and print nothing.
  if (!only.empty() && std::none_of(std::begin(SCENARIOS), std::end(SCENARIOS), [&](const char* n) { return only == n; }))
    bad("--scenario is not one of the world-frame scenarios");

  BenchEnv env;
  FrameDriver driver(FrameDriver::Mode::Manual);
  DataLoader data;
  if (!data.load_all()) {
    std::fprintf(stderr, "world-frame: game data not found\n");
    return 1;
  }
  WorldTurnSim sim;
  const std::vector<std::string> factions{"FRONTIER_SCALE", "OPEN_DIFFUSION", "SOVEREIGN_INFRA", "EMBODIED_WORLD",
                                          "SAFETY_GOVERNANCE"};
  if (!sim.setup_world(data, factions, true, false, true, seed, "BLACK_BOX", "NORMAL", "STANDARD_RING", size)) {
    std::fprintf(stderr, "world-frame: the campaign could not be set up\n");
    return 1;
  }
  // A copy of the opening fog, taken before the map is revealed, because the reveal scenario needs
  // cells that are still hidden.
  const ojson start_fog = sim.fog_revealed;
  reveal_all(sim);

  const std::vector<std::string> themes =
      theme_arg.empty() ? std::vector<std::string>{"silicon_v4", "star_v3"} : std::vector<std::string>{theme_arg};
  // The list of zooms serves the full scenario; the others run at the single zoom z0.
  const std::vector<double> zooms =
      zoom_arg > 0 ? std::vector<double>{zoom_arg} : std::vector<double>{0.65, 1.0, 2.15, 3.0};
  QImage target(w, h, QImage::Format_ARGB32_Premultiplied);
  QImage last_full;
  for (const std::string& theme : themes) {
    WorldMapCanvas canvas;
    canvas.resize(w, h);
    // The theme is set before bind_world(), since binding includes the ground bake.
    canvas.overworld_theme = QString::fromStdString(theme);
    canvas.bind_world(data, sim);
    Frame fr{&canvas, &target};
    for (double z : zooms) {
      if (!want("full")) break;
      frame_at(canvas, z);
      // One untimed pass, so that first-use work does not land in the first sample.
      fr.render();
      std::vector<double> ms;
      for (int i = 0; i < frames; ++i) {
        // A stepped clock, so the picture repeats.
        canvas.atmosphere().set_time(i / 60.0);
        canvas.layers.on_camera();
        canvas.layers.invalidate(WorldLayer::Ambient);
        ms.push_back(fr.render());
      }
      print_scenario("full", {{"theme", theme}, {"zoom", zoom_text(z)}}, ms);
      // The target is painted over by the next pass, so a copy is kept. After the loops it holds
      // the last theme at its last zoom, which is the picture --png writes.
      last_full = target.copy();
    }
    // With --zoom 2.15 the list has one entry and z0 is 2.15; without the option it has four and
    // z0 is 1.0.
    const double z0 = zooms.size() == 1 ? zooms[0] : 1.0;
    if (want("pan")) {
      frame_at(canvas, z0);
      fr.render();
      std::vector<double> ms;
      double dir = 1.0;
      for (int i = 0; i < 120; ++i) {
        const QPointF before = canvas.camera().offset();
        // 520 units a second at 60 steps a second is about 8.67 units a step across and, at 0.35
        // of that, about 3.03 along the other axis.
        canvas.camera().move_by(QPointF(dir * 520.0 / 60.0, 0.35 * 520.0 / 60.0));
        canvas._clamp_cam();
        // The offset is compared after the clamp: if it has not moved at all, the camera is stuck
        // at the border and the sideways direction turns round.
        if (canvas.camera().offset() == before) dir = -dir;
        canvas.layers.on_camera();
        ms.push_back(fr.render());
      }
      print_scenario("pan", {{"theme", theme}, {"zoom", zoom_text(z0)}}, ms);
    }
    if (want("tick")) {
      frame_at(canvas, z0);
      fr.render();
      std::vector<double> ms;
      for (int i = 0; i < frames; ++i) {
        canvas.atmosphere().advance(1.0 / 15.0);
        // Unlike in the full scenario, the camera is not reported as changed, so the ambient layer
        // is the one marked for repainting.
        canvas.layers.invalidate(WorldLayer::Ambient);
        ms.push_back(fr.render());
      }
      print_scenario("tick", {{"theme", theme}, {"zoom", zoom_text(z0)}}, ms);
    }
    if (want("reveal")) {
      sim.fog_revealed = start_fog;
      // The canvas was bound with the whole map open, so it has to be bound again to start from
      // the opening fog.
      canvas.bind_world(data, sim);
      frame_at(canvas, z0);
      fr.render();
      std::vector<double> ms;
      // The scan position lives outside the loop, so a search goes on where the last one ended. If
      // block (0, 0) is taken, bx becomes 3 and the next search starts at (3, 0); at the end of a
      // row bx returns to 0 and by grows by 3. A block with even one revealed cell is passed over,
      // so each sample opens exactly nine cells.
      int bx = 0, by = 0;
      for (int i = 0; i < frames; ++i) {
        // The next 3 x 3 block still under fog.
        bool found = false;
        for (; by + 3 <= sim.map_height && !found; by += 3) {
          for (; bx + 3 <= sim.map_width; bx += 3) {
            bool hidden = true;
            for (int y = by; y < by + 3; ++y)
              for (int x = bx; x < bx + 3; ++x) hidden = hidden && !sim.is_revealed(Cell{x, y});
            if (hidden) {
              found = true;
              break;
            }
          }
          if (found) break;
          bx = 0;
        }
        // No hidden block is left, so the scenario ends with fewer samples than --frames asked
        // for.
        if (!found) break;
        for (int y = by; y < by + 3; ++y)
          for (int x = bx; x < bx + 3; ++x) sim.fog_revealed[cell_key(Cell{x, y})] = true;
        QElapsedTimer t;
        t.start();
        canvas.terrain().update_fog();
        ms.push_back(ms_since(t));
        bx += 3;
      }
      print_scenario("reveal", {{"theme", theme}, {"zoom", zoom_text(z0)}}, ms);
      // The campaign is shared with the scenarios and themes that follow, which expect an open
      // map.
      reveal_all(sim);
    }
    if (want("bind")) {
      std::vector<double> ms;
      // Binding is capped at 7 samples, so the default of 60 frames does not mean 60 ground bakes.
      for (int i = 0; i < std::min(frames, 7); ++i) {
        QElapsedTimer t;
        t.start();
        canvas.bind_world(data, sim);
        ms.push_back(ms_since(t));
      }
      print_scenario("bind", {{"theme", theme}, {"zoom", zoom_text(z0)}}, ms);
    }
    // The road network is timed for silicon_v4 alone; under star_v3 no roads_bind line is printed.
    if (want("roads_bind") && theme == "silicon_v4") {
      std::vector<double> ms;
      for (int i = 0; i < std::min(frames, 20); ++i) {
        QElapsedTimer t;
        t.start();
        canvas.roads().build();
        ms.push_back(ms_since(t));
      }
      print_scenario("roads_bind", {{"theme", theme}, {"zoom", zoom_text(z0)}}, ms);
    }
    if (want("sample")) {
      frame_at(canvas, z0);
      std::vector<double> ms;
      // The sizes are summed to notice a view that yields no sound at all; that prints a warning
      // but does not fail the bench.
      size_t beds = 0;
      for (int i = 0; i < frames; ++i) {
        QElapsedTimer t;
        t.start();
        beds += WorldSoundscape::sample(canvas).size();
        ms.push_back(ms_since(t));
      }
      if (beds == 0) std::fprintf(stderr, "world-frame: the sampled view is silent\n");
      print_scenario("sample", {{"theme", theme}, {"zoom", zoom_text(z0)}}, ms);
    }
    // The scenarios above may have moved the camera, so it is put back at the hero before the
    // route scenarios start.
    frame_at(canvas, z0);
    world_route_scenarios(canvas, sim, frames, target, theme, zoom_text(z0), want);
  }
  if (!png.empty() && !last_full.save(QString::fromStdString(png), "PNG")) {
    std::fprintf(stderr, "world-frame: cannot write %s\n", png.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

QDR_UI_BENCH("world-frame", USAGE, world_frame);

}  // namespace qdr::uibench
