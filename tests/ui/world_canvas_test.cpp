// The world map canvas: camera rules, mountain clusters and relief, the fog update, the painter's
// order, the sites' and flags' looks, the atmosphere's gates, safe asset paths, and pictures of
// both themes with and without assets.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/thermal_guard.h"
#include "sim/campaign/world_turn_sim.h"
#include "sim/world/map_object.h"
#include "sim/world/world_map_gen.h"
#include "screens_harness.h"
#include "ui_test_env.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_canvas.h"
#include "ui/world/world_soundscape.h"
#include "platform/audio/audio_mgr.h"
#include "platform/fake_platform_info.h"
#include "platform/seam.h"

namespace qdr {
namespace {

using W = WorldMapGen;

const char* const FACTIONS[] = {"FRONTIER_SCALE", "OPEN_DIFFUSION", "SOVEREIGN_INFRA", "EMBODIED_WORLD",
                                "SAFETY_GOVERNANCE"};

// A small campaign built in code: plain ground, every cell revealed, heroes where asked.
struct TinyWorld {
  WorldTurnSim sim;
  TinyWorld(int w, int h, int players = 2, Cell hero = {2, 2}) {
    sim.map_width = w;
    sim.map_height = h;
    sim.map_tiles.assign(static_cast<size_t>(w) * h, W::TILE_PLAIN);
    sim.map_biomes.assign(static_cast<size_t>(w) * h, 0);
    sim.world_seed = 77;
    for (int p = 0; p < players; ++p) {
      ojson rec = ojson::object();
      rec["id"] = p;
      // Factions follow the seat number and wrap after five, so seat 1 plays OPEN_DIFFUSION and
      // seat 2 SOVEREIGN_INFRA.
      rec["faction_id"] = FACTIONS[p % 5];
      rec["alive"] = true;
      rec["hero_alive"] = true;
      // Heroes stand three columns apart in one row: with the default start, seat 0 is at (2, 2)
      // and seat 1 at (5, 2).
      rec["hero_pos"] = ojson::array({hero.c + p * 3, hero.r});
      sim.players.push_back(rec);
    }
    // A cell is revealed when its "x,y" key is present, so a test brings fog back by erasing keys
    // or by replacing the whole object.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) sim.fog_revealed[cell_key(Cell{x, y})] = true;
  }
  // Cells are stored row by row. Zone and water flags share one biome value, so the zone must stay
  // clear of the flag bits. The tests place obstacles before canvas(), which binds the world and
  // builds the terrain from it.
  void obstacle(int x, int y, int zone = 0, int flags = 0) {
    const size_t i = static_cast<size_t>(y) * sim.map_width + x;
    sim.map_tiles[i] = W::TILE_OBSTACLE;
    sim.map_biomes[i] = zone | flags;
  }
  // Hands back the reference given by the object store, so a caller can fill in further fields,
  // such as faction_id, without another lookup.
  MapObject& object(Cell c, const std::string& type, int64_t owner = -1) {
    MapObject o;
    o.type = type;
    o.pos = c;
    o.owner_id = owner;
    return sim.map_objects.set(c, o);
  }
};

// No art at all: the canvas draws with its fallbacks.
struct AssetsOff : ui_test::ScopedAssetRoots {
  // The empty list leaves nowhere to find art. It holds as long as the object lives, so a test
  // keeps it alive while it draws.
  AssetsOff() : ui_test::ScopedAssetRoots(QStringList{}) {}
};

// The tests below work on a canvas bound to a small world and call its internal steps directly, so
// camera, terrain and layers can be checked without waiting for window events. Each canvas keeps
// using the sim it was given, so the world must outlive the calls made on it.
struct WorldCanvasTest : ::testing::Test {
  void SetUp() override { ScreensHarness::ensure_app(); }
  // A canvas of the given size, bound, never shown (camera and drawing only).
  std::unique_ptr<WorldMapCanvas> canvas(WorldTurnSim& sim, int w = 800, int h = 600,
                                         const QString& theme = "silicon_v4") {
    auto c = std::make_unique<WorldMapCanvas>();
    c->resize(w, h);
    // The theme has to be set before bind_world, because the tests read the ground effect of that
    // theme as soon as the canvas is returned.
    c->overworld_theme = theme;
    c->bind_world(ScreensHarness::game_data(), sim);
    return c;
  }
  // Marks the content layer stale first, so a change written straight into the sim shows in the
  // next picture. The image is returned by value and QImage copies on write, so a picture taken
  // earlier stays as it was.
  static QImage content(WorldMapCanvas& c) {
    c.layers.invalidate(WorldLayer::Content);
    c._render_layers();
    return *c.layers.get(WorldLayer::Content);
  }
};

// ---- camera ----

TEST_F(WorldCanvasTest, ClampKeepsTheMapClearOfTheHudInsets) {
  TinyWorld t(40, 40);
  auto c = canvas(t.sim);
  c->camera().set_zoom(1.0);
  c->set_hud_bounds(40, 0, 100, 0);
  // Both offsets lie far outside the allowed range, so the result is the limit alone. The lower
  // limit is -1510: the map is 40 x 48 = 1,920 high, its bottom edge then stands at 410, and 190
  // stay free below it.
  c->camera().set_offset(QPointF(-100, 5000));
  c->_clamp_cam();
  EXPECT_DOUBLE_EQ(c->camera().offset().y(), 104.0);  // 2.6 x the top inset
  c->camera().set_offset(QPointF(-100, -100000));
  c->_clamp_cam();
  EXPECT_DOUBLE_EQ(600.0 - (c->camera().offset().y() + 40 * 48.0), 190.0);  // 1.9 x the bottom inset
}

TEST_F(WorldCanvasTest, WidthCoverZoomUnlessBeyondTheMaximum) {
  struct Case {
    int map_w;
    bool mobile;
    double want_zoom;  // < 0: left as it was, and the map centred
  };
  // At zoom 0.7 a tile is 33.6 units wide. Forty columns make 1,344 and cover the 800, while ten
  // make only 336, so the zoom rises to 800 / 480, about 1.67. When the zoom needed is above the
  // maximum, it is not raised part of the way.
  const Case cases[] = {
      {40, false, -1},         // already wider than the canvas
      {10, false, 800.0 / 480}, // raised to cover the width
      {5, false, -1},          // 3.33 is above 3.0: centred instead
      {5, true, 800.0 / 240},  // but below a phone's 3.5
      {4, true, -1},           // 4.17 is above 3.5
  };
  for (const Case& k : cases) {
    TinyWorld t(k.map_w, 40);
    auto c = canvas(t.sim);
    c->_mobile_zoom = k.mobile;
    c->camera().set_zoom(0.7);
    c->set_hud_bounds(0, 60, 0, 60);
    c->camera().set_offset(QPointF(900, 0));
    c->_clamp_cam();
    if (k.want_zoom < 0) {
      EXPECT_DOUBLE_EQ(c->camera().zoom(), 0.7) << k.map_w;
    } else {
      EXPECT_NEAR(c->camera().zoom(), k.want_zoom, 1e-9) << k.map_w;
    }
    const double map_px = k.map_w * c->_eff();
    if (map_px <= 800) {
      // Five columns left at 0.7 are 168 wide and start at 316. The side insets of 60 given above
      // must not shift a map that fits.
      EXPECT_NEAR(c->camera().offset().x(), (800 - map_px) / 2, 1e-9) << k.map_w;  // whatever the insets
    }
  }
}

TEST_F(WorldCanvasTest, OpeningZoomStaysInItsRangeAndACentredHeroHasNoLean) {
  const QSize sizes[] = {{320, 240}, {1280, 720}, {1100, 500}, {3840, 2160}, {600, 1000}};
  for (QSize s : sizes) {
    TinyWorld t(60, 60, 2, {30, 30});
    auto c = canvas(t.sim, s.width(), s.height());
    c->_frame_opening();
    EXPECT_GE(c->camera().zoom(), 0.9) << s.width();
    EXPECT_LE(c->camera().zoom(), 2.15) << s.width();
    EXPECT_FALSE(c->_needs_opening_frame);
  }
  {
    TinyWorld t(60, 60);
    auto c = canvas(t.sim, 1100, 500);
    c->_frame_opening();
    // On this wide, low canvas the height decides: five and a half tiles of 48 fill the 500 units,
    // which gives a zoom of about 1.89, inside the range checked above.
    EXPECT_NEAR(c->camera().zoom(), 500.0 / (48 * 5.5), 1e-9);
  }
  TinyWorld t(20, 20, 1, {10, 10});  // the hero on the map's exact centre
  auto c = canvas(t.sim, 1280, 720);
  c->_frame_opening();
  const QPointF hero = c->_cell_center(Cell{10, 10});
  EXPECT_NEAR(hero.x(), 640.0, 1e-6);
  EXPECT_NEAR(hero.y(), 360.0, 1e-6);
  // A small canvas keeps the framing pending.
  auto small = canvas(t.sim);
  // A widget does not shrink below its minimum size, so that is cleared before the resize to 100
  // by 300. The flag is then set by hand, as an earlier framing may already have cleared it.
  small->setMinimumSize(0, 0);
  small->resize(100, 300);
  small->_needs_opening_frame = true;
  small->_frame_opening();
  EXPECT_TRUE(small->_needs_opening_frame);
}

TEST_F(WorldCanvasTest, ZoomStepsCentringAndOutsideCells) {
  TinyWorld t(80, 80, 1, {40, 40});
  auto c = canvas(t.sim);
  c->camera().set_zoom(2.9);
  c->set_zoom_delta(0.2);
  EXPECT_DOUBLE_EQ(c->camera().zoom(), 3.0);
  const QPointF cam = c->camera().offset();
  // At the maximum a further step must do nothing at all. If the offset were still worked out
  // anew, the map would creep with each press.
  c->set_zoom_delta(0.2);
  EXPECT_DOUBLE_EQ(c->camera().zoom(), 3.0);
  EXPECT_EQ(c->camera().offset(), cam);
  // The columns run from 0 to 79, so these two cells lie just outside on either side. Both
  // requests are ignored, and the offset still equals the one saved before.
  c->center_on_cell(Cell{-1, 3});
  c->center_on_cell(Cell{80, 3});
  EXPECT_EQ(c->camera().offset(), cam);
  c->center_on_hero();
  EXPECT_TRUE(c->is_hero_centered());
  // The hero counts as centred within a tolerance: 40 units away is still centred, 50 in total is
  // not.
  c->camera().move_by(QPointF(40, 0));
  EXPECT_TRUE(c->is_hero_centered());
  c->camera().move_by(QPointF(10, 0));
  EXPECT_FALSE(c->is_hero_centered());
  // Cell to pixel and back must give the same cell under the zoom and offset left by the steps
  // above.
  EXPECT_EQ(c->_pixel_to_cell(c->_cell_center(Cell{7, 9})), (Cell{7, 9}));
}

TEST_F(WorldCanvasTest, KeyPanAndFlingOnTheFrameClock) {
  ScreensHarness h(800, 600);
  TinyWorld t(80, 80, 1, {40, 40});
  // The harness's root widget owns this canvas and deletes it, hence the plain new.
  auto* c = new WorldMapCanvas(h.root());
  c->resize(800, 600);
  c->bind_world(ScreensHarness::game_data(), t.sim);
  h.show();
  c->camera().set_zoom(1.0);
  c->camera().set_offset(QPointF(-1500, -1500));
  // Opposite keys cancel out, so the offset must stay exactly where it was.
  c->_held_keys = {Qt::Key_W, Qt::Key_S};
  c->_on_frame(0.1);
  EXPECT_EQ(c->camera().offset(), QPointF(-1500, -1500));
  c->_held_keys = {Qt::Key_W, Qt::Key_D};
  c->_on_frame(0.1);
  const QPointF d = c->camera().offset() - QPointF(-1500, -1500);
  // The direction is brought to length one before the speed is applied: 520 x 0.1 = 52 along the
  // diagonal, about 36.8 on each axis. Without that, two keys together would pan faster than one.
  EXPECT_NEAR(std::hypot(d.x(), d.y()), 52.0, 1e-9);  // 520 units a second in total
  EXPECT_LT(d.x(), 0);  // D brings the right side into view
  EXPECT_GT(d.y(), 0);  // W the upper part
  c->_held_keys.clear();
  // A fling of 1,400 units a second decays at 9.5 a second and stops under 12.
  c->_fling_velocity = QPointF(1400, 0);
  double last = 1400;
  int frames = 0;
  // The bound of 1,000 frames ends the loop if the fling never stops, so the test fails and does
  // not hang.
  while (c->_fling_velocity.x() != 0 && frames < 1000) {
    c->_on_frame(1.0 / 60);
    const double v = c->_fling_velocity.x();
    if (v != 0) {
      // Each frame keeps 1 - 9.5 / 60, about 0.842, of the speed: 1,400 becomes 1,178 after one
      // frame. By the 28th frame it falls under 12 and is set to exactly zero, which ends the
      // loop.
      EXPECT_NEAR(v, last * (1 - 9.5 / 60), 1e-6);
      EXPECT_GE(v, 12.0);
    }
    last = v;
    ++frames;
  }
  EXPECT_EQ(c->_fling_velocity, QPointF());
  EXPECT_LT(frames, 60);
}

TEST_F(WorldCanvasTest, RebindingTheSameCampaignKeepsTheSoundscape) {
  // Both worlds hold equal data, so the canvas can tell them apart only by which sim object it is
  // given.
  TinyWorld a(20, 20), b(20, 20);
  auto c = canvas(a.sim);
  FakePlatformInfo info;
  info.display = true;
  ScopedSeam<PlatformInfo> use_info(info);
  AudioMgr audio(std::make_unique<RecordingAudioBackend>());
  audio.start();
  // The audio manager is started first, on a recording backend and with a fake platform that
  // reports a display. This call must leave something pending, or the checks on rebinding would
  // prove nothing.
  c->soundscape().advance(*c, 0.016, 1.0);
  ASSERT_TRUE(c->soundscape().pending());
  c->bind_world(ScreensHarness::game_data(), a.sim);
  EXPECT_TRUE(c->soundscape().pending());
  c->bind_world(ScreensHarness::game_data(), b.sim);
  EXPECT_FALSE(c->soundscape().pending());
}

TEST_F(WorldCanvasTest, ThemeFromTheUserArguments) {
  struct Case {
    QStringList args;
    QString current, want;
  };
  // The last known theme wins, and an unknown name such as moon is passed over, so the earlier
  // star_v3 stands. Only the form with an equals sign is read; a name given as a separate argument
  // changes nothing.
  const Case cases[] = {
      {{}, "silicon_v4", "silicon_v4"},
      {{"quendrel", "--theme=star_v3"}, "silicon_v4", "star_v3"},
      {{"--theme=star_v3", "--theme=silicon_v4"}, "star_v3", "silicon_v4"},
      {{"--theme=star_v3", "--theme=moon"}, "silicon_v4", "star_v3"},
      {{"--theme", "star_v3"}, "silicon_v4", "silicon_v4"},
  };
  for (const Case& k : cases) EXPECT_EQ(WorldMapCanvas::theme_from_args(k.args, k.current).toStdString(), k.want.toStdString()) << k.args.join(' ').toStdString();
}

// ---- terrain ----

TEST_F(WorldCanvasTest, MountainClustersFromTheTopLeft) {
  struct Case {
    const char* name;
    std::vector<std::array<int, 3>> cells;  // x, y, zone
    std::vector<std::string> kinds;
  };
  // A block of four is taken before a pair, and only a side-by-side pair of one look is joined. In
  // the 3 x 2 case the block takes columns 1 and 2; column 3 is left as a vertical pair, which
  // stays two single cells.
  const std::vector<Case> cases = {
      {"2x2, lower right of another look", {{1, 1, 0}, {2, 1, 0}, {1, 2, 0}, {2, 2, 1}}, {"2x2"}},
      {"vertical pair", {{1, 1, 0}, {1, 2, 0}}, {"1x1", "1x1"}},
      {"horizontal pair of two looks", {{1, 1, 0}, {2, 1, 1}}, {"1x1", "1x1"}},
      {"horizontal pair", {{1, 1, 0}, {2, 1, 0}}, {"2x1"}},
      {"3 x 2", {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {1, 2, 0}, {2, 2, 0}, {3, 2, 0}}, {"1x1", "1x1", "2x2"}},
      {"4 x 2", {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}, {1, 2, 0}, {2, 2, 0}, {3, 2, 0}, {4, 2, 0}}, {"2x2", "2x2"}},
  };
  for (const Case& k : cases) {
    TinyWorld t(8, 6, 3);
    for (auto [x, y, z] : k.cells) t.obstacle(x, y, z);
    auto c = canvas(t.sim);
    std::vector<std::string> kinds;
    size_t members = 0;
    for (const auto& cl : c->terrain().clusters()) {
      kinds.push_back(cl.kind.toStdString());
      // The sum must equal the number of obstacles placed: a cell left out or put in two clusters
      // would change it.
      members += cl.cells.size();
      // The mirroring follows from the variant, odd ones being flipped, so it needs no random
      // choice of its own.
      EXPECT_EQ(cl.flip_x, cl.variant % 2 == 1);
      EXPECT_GE(cl.variant, 0);
      EXPECT_LT(cl.variant, 100);
    }
    std::sort(kinds.begin(), kinds.end());
    std::vector<std::string> want = k.kinds;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(kinds, want) << k.name;
    EXPECT_EQ(members, k.cells.size()) << k.name;
    if (k.kinds == std::vector<std::string>{"2x2"}) {
      EXPECT_EQ(c->terrain().clusters()[0].biome, 0);
      // The block covers tiles 1 and 2 in both directions, so its middle is at the corner (2, 2).
      // Its depth is the top row plus 1.85, and its look is that of the top left cell even though
      // the lower right one differs.
      EXPECT_EQ(c->terrain().clusters()[0].center, QPointF(2, 2));
      EXPECT_DOUBLE_EQ(c->terrain().clusters()[0].sort_y, 1 + 1.85);
    }
  }
}

TEST_F(WorldCanvasTest, ReliefWaterAndLooks) {
  TinyWorld t(7, 7, 3);
  // A mountain ringed by four mountains, and a block of river and sea obstacles.
  for (Cell m : {Cell{2, 2}, Cell{1, 2}, Cell{3, 2}, Cell{2, 1}, Cell{2, 3}}) t.obstacle(m.c, m.r);
  // River and sea cells are obstacle tiles as well. Only the flag in the biome value sets them
  // apart from mountains, so they must neither rise in the relief nor join a cluster.
  t.obstacle(5, 5, 0, W::WATER_BIOME_FLAG);
  t.obstacle(6, 5, 0, W::WATER_BIOME_FLAG);
  t.obstacle(5, 6, 0, W::OCEAN_BIOME_FLAG);
  t.obstacle(6, 6, 0, W::OCEAN_BIOME_FLAG);
  t.sim.map_biomes[0] = 3;  // zone 3 of three players
  t.sim.map_biomes[1] = 1;  // seat 1 plays OPEN_DIFFUSION
  t.sim.map_biomes[2] = 5;  // the core
  auto c = canvas(t.sim);
  EXPECT_FLOAT_EQ(c->terrain().silicon_land_relief(Cell{2, 2}), 0.92f);
  EXPECT_FLOAT_EQ(c->terrain().silicon_land_relief(Cell{5, 5}), 0.02f);
  EXPECT_FLOAT_EQ(c->terrain().silicon_land_relief(Cell{6, 6}), 0.02f);
  EXPECT_FLOAT_EQ(c->terrain().silicon_land_relief(Cell{1, 1}), 0.34f + 0.06f);  // two mountain neighbours
  EXPECT_FALSE(c->terrain().is_land_obstacle(5, 5));
  // The index is row times width plus column, here 6 x 7 + 6 = 48, the last cell of the map.
  EXPECT_TRUE(c->terrain().is_ocean(static_cast<size_t>(6 * 7 + 6)));
  for (const auto& cl : c->terrain().clusters())
    for (Cell m : cl.cells) EXPECT_LT(m.r, 5) << "water never clusters";
  EXPECT_EQ(c->terrain().map_biome(0), 3);
  EXPECT_EQ(c->terrain().map_biome(1), 1);
  EXPECT_EQ(c->terrain().map_biome(2), 5);
  // An index past the 49 cells gives look 0 and does not read beyond the array.
  EXPECT_EQ(c->terrain().map_biome(9999), 0);
}

TEST_F(WorldCanvasTest, TerrainEffectsTakeExactlyTheirNamedInputs) {
  TinyWorld t(10, 8);
  auto c = canvas(t.sim);
  ASSERT_TRUE(c->terrain().effect());
  EXPECT_EQ(c->terrain().effect()->name().toStdString(), "world_terrain_v4");
  QStringList want{"ambient_enabled", "biome_a", "biome_b", "fog_map", "map_size", "river_centers", "seed_offset",
                   "terrain_atlas"};
  // The joined names are compared as a whole, so an extra, missing or renamed input fails, and so
  // does a changed order.
  EXPECT_EQ(c->terrain().effect()->uniform_names().join(",").toStdString(), want.join(",").toStdString());
  EXPECT_EQ(c->terrain().effect()->uniform("biome_a").value<QImage>().size(), QSize(20, 16));  // twice the grid
  // This input is one pixel wide with one entry for each of the eight map rows.
  EXPECT_EQ(c->terrain().effect()->uniform("river_centers").value<QImage>().size(), QSize(1, 8));
  auto s = canvas(t.sim, 800, 600, "star_v3");
  EXPECT_EQ(s->terrain().effect()->name().toStdString(), "world_terrain");
  want = {"biome_map", "fog_map", "map_size", "nebula", "star_offset"};
  EXPECT_EQ(s->terrain().effect()->uniform_names().join(",").toStdString(), want.join(",").toStdString());
  EXPECT_FALSE(s->atmosphere().shown());
}

TEST_F(WorldCanvasTest, FogImageFollowsOnlyNewCells) {
  TinyWorld t(12, 10);
  t.sim.fog_revealed = ojson::object();
  t.sim.fog_revealed["1,1"] = true;
  t.sim.fog_revealed["x,2"] = true;     // malformed
  t.sim.fog_revealed["40,40"] = true;   // outside the map
  auto c = canvas(t.sim);
  // Of the three keys only "1,1" names a cell of the map. The malformed key and the one outside
  // are skipped without being counted.
  EXPECT_EQ(c->terrain().fog_count(), 1);
  const int64_t bakes = c->renders().terrain;
  // QImage changes its cacheKey when its pixels are written, so an equal key shows that the update
  // left the image alone.
  const qint64 key = c->terrain().fog_texture().cacheKey();
  c->terrain().update_fog();
  c->terrain().update_fog();
  EXPECT_EQ(c->renders().terrain, bakes);
  EXPECT_EQ(c->terrain().fog_texture().cacheKey(), key);
  t.sim.fog_revealed["5,5"] = true;
  c->terrain().update_fog();
  EXPECT_EQ(c->terrain().fog_count(), 2);
  EXPECT_EQ(c->renders().terrain, bakes + 1);
  // The fog image holds one byte for each cell, 255 where it is revealed. The neighbour at column
  // 4 stays 0, so a reveal does not spread.
  EXPECT_EQ(c->terrain().fog_texture().constScanLine(5)[5], 255);
  EXPECT_EQ(c->terrain().fog_texture().constScanLine(5)[4], 0);
  // Panning and zooming move the ground; they never bake it again.
  c->_render_layers();
  c->camera().move_by(QPointF(30, 10));
  c->set_zoom_delta(0.4);
  c->_render_layers();
  EXPECT_EQ(c->renders().terrain, bakes + 1);
}

TEST_F(WorldCanvasTest, AGroundBoundHiddenIsPaintedAsideAndKeepsLaterReveals) {
  TinyWorld t(24, 18);
  t.sim.fog_revealed = ojson::object();
  t.sim.fog_revealed["2,2"] = true;
  auto hidden = canvas(t.sim);
  EXPECT_TRUE(hidden->terrain().job_pending());
  // A reveal while the ground is still being painted is baked over it, not lost.
  t.sim.fog_revealed["9,7"] = true;
  // The update finishes the pending ground job before it adds the new cell. In the other order the
  // finished job would cover the reveal.
  hidden->terrain().update_fog();
  EXPECT_FALSE(hidden->terrain().job_pending());
  ScreensHarness h(800, 600);
  auto* shown = new WorldMapCanvas(h.root());
  shown->resize(800, 600);
  shown->overworld_theme = "silicon_v4";
  h.show();
  // This canvas is shown before it is bound, so its ground is ready at once. It gives the picture
  // that the hidden canvas has to match pixel for pixel, with both reveals in it.
  shown->bind_world(ScreensHarness::game_data(), t.sim);
  EXPECT_FALSE(shown->terrain().job_pending());
  const QImage& a = hidden->layers.storage(WorldLayer::Terrain);
  // Two null images would compare as equal, so an empty ground is ruled out first.
  ASSERT_FALSE(a.isNull());
  EXPECT_TRUE(a == shown->layers.storage(WorldLayer::Terrain));
}

TEST_F(WorldCanvasTest, AMapFarBeyondAnyGeneratedOneDrawsOnlyTheBackground) {
  TinyWorld t(20, 20);
  t.sim.map_width = 600;
  t.sim.map_height = 600;
  // The arrays are enlarged together with the sizes, as binding goes by width and height when it
  // reads them.
  t.sim.map_tiles.assign(600 * 600, 0);
  t.sim.map_biomes.assign(600 * 600, 0);
  auto c = canvas(t.sim);
  EXPECT_FALSE(c->terrain().shown());
  EXPECT_TRUE(c->layers.storage(WorldLayer::Terrain).isNull());
  c->_render_layers();
  EXPECT_EQ(QColor(c->layers.get(WorldLayer::TerrainView)->pixel(10, 10)), QColor("#070B14"));
  // The largest drawn map stays under the bake limit.
  TinyWorld big(20, 20);
  big.sim.map_width = 512;
  big.sim.map_height = 512;
  auto b = std::make_unique<WorldMapCanvas>();
  // Here only the sizes were raised and the arrays still hold 400 cells. The sim is therefore
  // assigned and not bound, and nothing but the texels for each tile is asked of it.
  b->world_sim = &big.sim;
  EXPECT_LE(int64_t(512 * b->terrain().texels()) * (512 * b->terrain().texels()), WorldMapCanvas::MAX_BAKE_PIXELS);
}

// ---- objects, heroes, flags ----

TEST_F(WorldCanvasTest, PaintersListPutsADockedHeroInFrontOfItsSite) {
  TinyWorld t(12, 12, 2, {5, 5});
  t.object(Cell{5, 5}, "CASTLE", 0).faction_id = "FRONTIER_SCALE";
  t.object(Cell{8, 4}, "MINE");
  // Seat 1 is moved onto the mine before the canvas is bound, so both heroes stand on a site.
  t.sim.players[1]["hero_pos"] = ojson::array({8, 4});
  auto c = canvas(t.sim);
  std::map<std::string, double> sort;
  for (const auto& it : c->objects().silicon_paint_list("")) {
    if (it.type == WorldObjectsRenderer::PaintItem::HeroItem) sort["hero" + std::to_string(it.pid)] = it.sort_y;
    // The data pointer has no type of its own; the item's type tells what it points to, so it is
    // cast only after this check.
    if (it.type == WorldObjectsRenderer::PaintItem::ObjectItem)
      sort[static_cast<const MapObject*>(it.data)->type] = it.sort_y;
  }
  EXPECT_DOUBLE_EQ(sort["CASTLE"], 5.95);
  EXPECT_DOUBLE_EQ(sort["MINE"], 4.78);
  // Items with a larger depth are painted later. The hero's 6.88 is above the castle's 5.95 in the
  // same row, so the hero covers the building and not the other way round.
  EXPECT_NEAR(sort["hero0"], 5 + 1.88, 1e-9);
  EXPECT_NEAR(sort["hero1"], 4 + 1.88, 1e-9);
  // The docked hero's badge sits above the dock point, its radius clamped to 13..46.
  c->camera().set_zoom(1.0);
  c->camera().set_offset(QPointF(0, 0));
  const auto m = c->objects().silicon_hero_visual_metrics(0, 48.0);
  EXPECT_NEAR(m.rig_center.x(), (5.5 + 0.62) * 48, 1e-9);
  EXPECT_NEAR(m.rig_center.y(), (5.5 + 0.68) * 48, 1e-9);
  // At 48 units a tile the badge is 29.76 above the dock point. The offset grows with the tile,
  // while the radius stops at its two limits.
  EXPECT_NEAR(m.badge_center.y(), m.rig_center.y() - 0.62 * 48, 1e-9);
  EXPECT_DOUBLE_EQ(m.badge_radius, 13.0);
  EXPECT_DOUBLE_EQ(c->objects().silicon_hero_visual_metrics(0, 300.0).badge_radius, 46.0);
  // A rival under fog is left out; the human always drawn.
  t.sim.fog_revealed.erase("8,4");
  t.sim.fog_revealed.erase("5,5");
  int heroes = 0;
  for (const auto& it : c->objects().silicon_paint_list("")) heroes += it.type == WorldObjectsRenderer::PaintItem::HeroItem;
  EXPECT_EQ(heroes, 1);
}

TEST_F(WorldCanvasTest, OwnerStylesAndSiteLooks) {
  // The colours read below are those of the fallback drawings, so real art must be out of the way
  // first.
  AssetsOff off;
  TinyWorld t(12, 12, 2, {1, 10});
  t.object(Cell{3, 3}, "COMPUTE_MILL");
  t.object(Cell{6, 3}, "COMPUTE_MILL", 0);
  // The castle has a faction but its owner is -1, so it counts as neutral, which is what the red
  // dot shows.
  t.object(Cell{3, 4}, "CASTLE").faction_id = "OPEN_DIFFUSION";
  auto c = canvas(t.sim);
  c->camera().set_zoom(2.0);
  c->camera().set_offset(QPointF(0, 0));
  const QImage silicon = content(*c);
  auto at = [&](const QImage& img, QPointF p) { return QColor(img.pixel(p.toPoint())); };
  const QColor mill = at(silicon, c->_cell_center(Cell{3, 3}));
  EXPECT_GT(mill.red(), mill.blue() + 40) << "an unowned mill shows an amber disc";
  EXPECT_EQ(qAlpha(silicon.pixel(c->_cell_center(Cell{6, 3}).toPoint())), 0) << "an owned one does not";
  // Star theme: a neutral castle carries the red owner dot.
  auto s = canvas(t.sim, 800, 600, "star_v3");
  s->camera().set_zoom(2.0);
  s->camera().set_offset(QPointF(0, 0));
  const QImage star = content(*s);
  const double eff = s->_eff();
  // The site is drawn in its tile with a margin of 2 on each side, and the dot sits at 0.83 and
  // 0.8 of what remains. At 96 units a tile this gives about (366.4, 459.6).
  const QPointF dot(3 * eff + 2 + 0.83 * (eff - 4), 4 * eff + 2 + 0.8 * (eff - 4));
  EXPECT_EQ(at(star, dot), QColor("#EF4444"));
  // Owner styles.
  EXPECT_EQ(c->objects().owner_badge_style(-1).color, QColor("#94A3B8"));
  // Seat 7 does not exist in this world of two players, and the style falls back to a circle.
  EXPECT_EQ(c->objects().owner_badge_style(7).shape.toStdString(), "circle");
  EXPECT_EQ(c->objects().owner_badge_style(1).color, QColor("#22C55E"));
  EXPECT_TRUE(c->objects().owner_badge_style(0).is_ally);
  EXPECT_EQ(c->objects().owner_badge_style(0).relation.toStdString(), ui::tr_key("UI_MAP_OWNER_ALLY").toStdString());
}

TEST_F(WorldCanvasTest, UsedChargeStationTurnsGrey) {
  TinyWorld t(10, 10, 1, {1, 8});
  MapObject& st = t.object(Cell{4, 4}, "CHARGE_STATION");
  auto c = canvas(t.sim);
  c->camera().set_zoom(2.0);
  c->camera().set_offset(QPointF(0, 0));
  // Averages the colour strength over a patch 31 wide and 21 high that ends at the tile's centre.
  // Pixels below alpha 200 are skipped, since soft edges and empty ground would blur the result.
  // With no pixel left it returns 0, which fails the check on the ready station.
  auto saturation = [&](const QImage& img) {
    const QPointF ctr = c->_cell_center(Cell{4, 4});
    double sum = 0, n = 0;
    for (int y = -20; y <= 0; ++y)
      for (int x = -15; x <= 15; ++x) {
        const QColor px = QColor::fromRgba(img.pixel(int(ctr.x()) + x, int(ctr.y()) + y));
        if (px.alpha() < 200) continue;
        sum += px.hsvSaturationF();
        ++n;
      }
    return n > 0 ? sum / n : 0.0;
  };
  st.used_week = -1;
  const double ready = saturation(content(*c));
  // A station counts as used when its week equals the current one, so this write alone turns it
  // grey. The station is looked up again in the store, and content() then forces the repaint.
  t.sim.map_objects.find("4,4")->used_week = t.sim.current_week();
  const double used = saturation(content(*c));
  EXPECT_GT(ready, 0.25);
  EXPECT_LT(used, 0.15);  // the slate tint itself
}

TEST_F(WorldCanvasTest, PennantOfTheHumanAndOfARival) {
  TinyWorld t(6, 6);
  auto c = canvas(t.sim);
  for (bool ally : {true, false}) {
    QImage img(120, 120, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    c->objects().draw_mine_flag(p, QPointF(40, 100), 100.0, QColor("#22C55E"), "diamond", ally);
    p.end();
    const double pole = 38.0;  // 0.38 T
    // The foot is at y 100 and the pole is 38 high, so the knob is read at y 62.
    const QColor knob(img.pixel(38, int(100 - pole)));
    EXPECT_EQ(knob, QColor(ally ? "#FDE047" : "#EF4444")) << knob.name().toStdString();
    // A third of the way up the pole is at y 87, clear of both the knob and the flag cloth.
    const QColor mid(img.pixel(39, int(100 - pole / 3)));
    if (ally) {
      EXPECT_LT(std::abs(mid.red() - mid.blue()), 20) << "a light grey pole";
      EXPECT_GT(mid.green(), 150);
    } else {
      EXPECT_GT(mid.red(), mid.blue() + 20) << "a pink pole";
      EXPECT_GT(mid.blue(), mid.green() + 10);
    }
  }
}

TEST_F(WorldCanvasTest, RoutePreviewFeedsTheRouteEffectLayer) {
  TinyWorld t(14, 8, 1, {2, 2});
  // With only two movement points the five steps cannot all be paid today, which gives the preview
  // both kinds of steps.
  t.sim.players[0]["hero_mp"] = 2.0;
  auto c = canvas(t.sim);
  c->camera().set_zoom(1.0);
  c->camera().set_offset(QPointF(0, 0));
  c->preview_path = {{3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}};
  c->pending_goal = Cell{7, 2};
  content(*c);
  // Only the steps payable today move dots; the rest are dashed for later days.
  int payable = 0;
  double left = t.sim.hero_mp(0);
  // The path leaves out the hero's own cell, so the first step is priced from (2, 2).
  Cell prev{2, 2};
  for (Cell s : c->preview_path) {
    left -= t.sim.hero_step_cost(0, s, prev);
    prev = s;
    // The small tolerance keeps a step that uses up the points exactly payable despite rounding.
    // The remainder goes on falling below zero, so the later steps stay unpaid.
    payable += left >= -0.001;
  }
  // Both bounds are needed: with no step payable or all five payable, the dot count would not show
  // where the split lies.
  ASSERT_GT(payable, 0);
  ASSERT_LT(payable, 5);
  EXPECT_EQ(static_cast<int>(c->route_dots().size()), payable);
  EXPECT_FALSE(c->route_flash().has_value());
  // The route-effect layer alone repaints on the 15 Hz clock.
  const auto before = c->renders();
  c->set_route_fx_clock(0.0, 0);
  c->layers.invalidate(WorldLayer::RouteFx);
  c->_render_layers();
  EXPECT_EQ(c->renders().route_fx, before.route_fx + 1);
  EXPECT_EQ(c->renders().content, before.content);
  c->clear_route_preview();
  content(*c);
  EXPECT_TRUE(c->route_dots().empty());
}

// ---- atmosphere ----

TEST_F(WorldCanvasTest, WeatherSparksLightsAndLowPower) {
  ui_test::ScopedNode<ThermalGuard> guard;
  guard->set_low_power_mode(false);
  TinyWorld t(30, 30);
  t.sim.fog_revealed.erase("10,10");
  auto c = canvas(t.sim);
  c->camera().set_offset(QPointF(0, 0));
  // A tile of 37.9 units is too small for weather, and one of 48 is large enough.
  c->atmosphere().cache_weather(37.9);
  EXPECT_TRUE(c->atmosphere().weather().empty());
  c->atmosphere().cache_weather(48);
  EXPECT_FALSE(c->atmosphere().weather().empty());
  // A landmark under fog adds no light.
  c->atmosphere().set_lights({});
  c->atmosphere().add_light(c->_cell_center(Cell{10, 10}), 40, Qt::white);
  EXPECT_TRUE(c->atmosphere().lights().empty());
  // Sparks rise from a light only from 32 units a tile; its glow does not depend on the tile.
  auto ambient_at = [&](double zoom) {
    c->camera().set_zoom(zoom);
    // Weather is cleared, and the light and the time are fixed, so the tile size is all that
    // differs between two pictures.
    c->atmosphere().clear_weather();
    c->atmosphere().set_lights({{QPointF(200, 300), 60, QColor(255, 200, 80, 200), 0.3}});
    c->atmosphere().set_time(0.35);
    QImage img(400, 400, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    c->atmosphere().draw(p);
    p.end();
    return img;
  };
  EXPECT_EQ(ambient_at(20.0 / 48), ambient_at(31.0 / 48));
  EXPECT_NE(ambient_at(31.0 / 48), ambient_at(33.0 / 48));
  // Low power freezes the clock at once and tells the ground's effect.
  c->atmosphere().set_time(1.0);
  guard->set_low_power_mode(true);
  c->atmosphere().advance(0.5);
  EXPECT_DOUBLE_EQ(c->atmosphere().time(), 1.0);
  EXPECT_FALSE(c->terrain().effect()->uniform("ambient_enabled").toBool());
  guard->set_low_power_mode(false);
  c->atmosphere().advance(0.5);
  EXPECT_TRUE(c->terrain().effect()->uniform("ambient_enabled").toBool());
  // The half second spent in low power is not made up later: the clock goes from 1.0 to 1.5 and
  // not to 2.0.
  EXPECT_DOUBLE_EQ(c->atmosphere().time(), 1.5);
}

TEST_F(WorldCanvasTest, ATickRepaintsItsOwnLayerOnly) {
  ui_test::ScopedNode<ThermalGuard> guard;
  guard->set_low_power_mode(false);
  TinyWorld t(30, 30);
  t.object(Cell{4, 4}, "PORTAL");
  auto c = canvas(t.sim);
  c->camera().set_zoom(1.5);
  c->center_on_cell(Cell{4, 4});
  // The first render gathers the lights, here from the portal in the middle of the view. It also
  // leaves no layer stale, so the counts taken below can grow only through the tick.
  c->_render_layers();
  ASSERT_FALSE(c->atmosphere().lights().empty());
  const auto before = c->renders();
  // The tick is reset so that one step of 1/15 second brings exactly one repaint.
  c->atmosphere().reset_tick();
  c->atmosphere().advance(1.0 / 15);
  c->_render_layers();
  EXPECT_EQ(c->renders().ambient, before.ambient + 1);
  EXPECT_EQ(c->renders().content, before.content);
  EXPECT_EQ(c->renders().terrain_view, before.terrain_view);
  EXPECT_EQ(c->renders().terrain, before.terrain);
}

// ---- paths from data ----

TEST_F(WorldCanvasTest, AssetPathsFromDataAreCheckedIds) {
  auto id_path = [](const char* pattern, const char* id, bool keep = false) {
    return WorldMapCanvas::_data_id_path(pattern, id, keep).toStdString();
  };
  EXPECT_EQ(id_path("assets/landmarks/sites/%1.png", "PWR"), "assets/landmarks/sites/pwr.png");
  EXPECT_EQ(id_path("assets/units/%1.png", "NEU_T1_CRAWLER", true), "assets/units/NEU_T1_CRAWLER.png");
  // An id may hold capitals, digits and underscores. Anything else gives an empty path and is not
  // repaired, so data cannot reach outside the folder in the pattern.
  for (const char* bad : {"", "pwr", "../PWR", "PWR/X", "P W R", "PWR.png"}) EXPECT_EQ(id_path("assets/x/%1.png", bad), "") << bad;
  auto portrait = [](const char* p) { return WorldMapCanvas::_portrait_asset_path(p).toStdString(); };
  EXPECT_EQ(portrait("assets/concepts/hero.jpg"), "assets/concepts/hero.jpg");
  // A portrait comes as a whole path, so slashes are allowed here, but a parent step anywhere in
  // it or a leading slash gives an empty path.
  for (const char* bad : {"", "../secret.png", "assets/../../x.png", "/etc/passwd"}) EXPECT_EQ(portrait(bad), "") << bad;
}

// ---- pictures ----

TEST_F(WorldCanvasTest, PicturesOfBothThemesWithAndWithoutAssets) {
  WorldTurnSim sim;
  ASSERT_TRUE(sim.setup_world(ScreensHarness::game_data(), {"OPEN_DIFFUSION", "FRONTIER_SCALE", "SOVEREIGN_INFRA"},
                              true, false, true, 20261207, "BLACK_BOX", "NORMAL", "STANDARD_RING", "STANDARD"));
  for (bool assets : {true, false}) {
    // The switch lives outside the theme loop, so it covers both themes and ends before the next
    // round. It is made before the canvas, which could otherwise load art.
    std::unique_ptr<AssetsOff> off;
    if (!assets) off = std::make_unique<AssetsOff>();
    for (const char* theme : {"silicon_v4", "star_v3"}) {
      ScreensHarness h(1280, 720);
      auto* c = new WorldMapCanvas(h.root());
      c->resize(1280, 720);
      c->overworld_theme = theme;
      c->bind_world(ScreensHarness::game_data(), sim);
      h.show();
      h.frames(3);
      // The canvas was bound before it was shown, so the opening framing must have been done by
      // the end of the three frames.
      EXPECT_FALSE(c->_needs_opening_frame);
      const QString name = QString("world_canvas_%1_%2").arg(theme, assets ? "assets" : "plain");
      EXPECT_FALSE(h.save_png(name).isEmpty()) << name.toStdString();
    }
  }
}

TEST_F(WorldCanvasTest, BenchPictureRepeatsAndTheThemesDiffer) {
  QTemporaryDir dir;
  auto run = [&](const QStringList& extra, bool base = true) {
    QProcess p;
    const QStringList common{"--size", "STANDARD", "--frames", "1", "--zoom", "1"};
    p.start(QDR_UI_BENCH_BINARY, QStringList{"world-frame"} + (base ? common : QStringList()) + extra);
    // The exit code is read only after this wait of at most two minutes, since the bench runs as a
    // process of its own.
    p.waitForFinished(120000);
    return p.exitCode();
  };
  auto bytes = [&](const QString& f) {
    QFile file(dir.filePath(f));
    // A file that cannot be opened gives an empty hash. Two missing pictures would then compare as
    // equal, which is why the first hash is checked for being empty.
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
  };
  ASSERT_EQ(run({"--theme", "silicon_v4", "--png", dir.filePath("a.png")}), 0);
  ASSERT_EQ(run({"--theme", "silicon_v4", "--png", dir.filePath("b.png")}), 0);
  ASSERT_EQ(run({"--theme", "star_v3", "--png", dir.filePath("c.png")}), 0);
  EXPECT_FALSE(bytes("a.png").isEmpty());
  EXPECT_EQ(bytes("a.png"), bytes("b.png"));
  EXPECT_NE(bytes("a.png"), bytes("c.png"));
  // Values such as 2.x and 12abc start with a valid number, so they show that the whole text must
  // parse. The common options are left out, so the zoom and size under test are not given twice.
  for (const QStringList& bad : {QStringList{"--zoom", "2.x"}, QStringList{"--seed", "12abc"},
                                 QStringList{"--theme", "moon"}, QStringList{"--size", "HUGE"}})
    EXPECT_EQ(run(bad, false), 2) << bad.join(' ').toStdString();
}

}  // namespace
}  // namespace qdr
