// The world map's life: the road network of "silicon_v4" (its geometry over generated maps and
// small maps built in code, its drawing at the fog and without art) and the soundscape's beds,
// heard through the recording audio backend.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/audio/audio_mgr.h"
#include "platform/fake_platform_info.h"
#include "platform/seam.h"
#include "screens_harness.h"
#include "sim/campaign/world_turn_sim.h"
#include "sim/world/map_object.h"
#include "sim/world/world_map_gen.h"
#include "ui/kit/asset_store.h"
#include "ui/world/road_network.h"
#include "ui/world/world_map_canvas.h"
#include "ui/world/world_soundscape.h"

namespace qdr {
namespace {

using W = WorldMapGen;

double dist(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }
QPointF centre(Cell c) { return QPointF(c.c + 0.5, c.r + 0.5); }

// A campaign built in code: plain land, every cell revealed, the human's hero at (0, 0).
struct RoadWorld {
  WorldTurnSim sim;
  RoadWorld(int w, int h) {
    sim.data = &ScreensHarness::game_data();
    sim.map_width = w;
    sim.map_height = h;
    sim.world_seed = 20261207;
    sim.map_tiles.assign(static_cast<size_t>(w) * h, W::TILE_PLAIN);
    sim.map_biomes.assign(static_cast<size_t>(w) * h, 0);
    ojson rec = ojson::object();
    rec["id"] = 0;
    rec["faction_id"] = "FRONTIER_SCALE";
    rec["alive"] = true;
    rec["hero_alive"] = true;
    rec["hero_mp"] = 12;
    rec["hero_max_mp"] = 12;
    rec["hero_pos"] = ojson::array({0, 0});
    sim.players.push_back(rec);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) sim.fog_revealed[cell_key(Cell{x, y})] = true;
  }
  size_t idx(Cell c) const { return static_cast<size_t>(c.r) * sim.map_width + c.c; }
  void road(Cell a, Cell b) {  // a straight run, both ends included
    const int dx = (b.c > a.c) - (b.c < a.c), dy = (b.r > a.r) - (b.r < a.r);
    for (Cell c = a;; c = Cell{c.c + dx, c.r + dy}) {
      sim.map_tiles[idx(c)] = W::TILE_ROAD;
      if (c == b) break;
    }
  }
  void water(Cell c) { sim.map_biomes[idx(c)] |= W::WATER_BIOME_FLAG; }
  // Open water everywhere.
  void flood() {
    for (int y = 0; y < sim.map_height; ++y)
      for (int x = 0; x < sim.map_width; ++x) water(Cell{x, y});
  }
  void object(Cell c, const std::string& type) {
    MapObject o;
    o.type = type;
    o.pos = c;
    sim.map_objects.set(c, o);
  }
  void hide(Cell c) { sim.fog_revealed.erase(cell_key(c)); }
};

struct WorldLifeTest : ::testing::Test {
  void SetUp() override { ScreensHarness::ensure_app(); }
  static std::unique_ptr<WorldMapCanvas> canvas(WorldTurnSim& sim, double zoom = 1.0) {
    auto c = std::make_unique<WorldMapCanvas>();
    c->resize(800, 600);
    c->overworld_theme = "silicon_v4";
    c->bind_world(ScreensHarness::game_data(), sim);
    c->camera().set_zoom(zoom);
    c->camera().set_offset(QPointF(0, 0));
    return c;
  }
  static void draw_ground(WorldMapCanvas& c) {
    c.layers.on_camera();
    c._render_layers();
  }
};

// ---- the network over generated maps ----

// The rules every road network keeps, whatever the map.
void check_network(const roads::RoadMap& map, const roads::RoadNetwork& net) {
  auto nbrs = [&](Cell c) {
    int n = 0;
    for (Cell d : WorldMapCanvas::CARDINAL_STEPS) n += map.is_road(c.c + d.c, c.r + d.r);
    return n;
  };
  auto anchor = [&](Cell c) {
    bool bridge_next = false;
    for (Cell d : WorldMapCanvas::CARDINAL_STEPS) bridge_next = bridge_next || map.is_bridge(c.c + d.c, c.r + d.r);
    return nbrs(c) != 2 || map.is_bridge(c.c, c.r) || bridge_next || map.object_at(c.c, c.r) == roads::RoadMap::CASTLE;
  };
  for (const roads::ShapedChain& ch : net.chains) {
    ASSERT_EQ(ch.cells.size(), ch.points.size());
    EXPECT_EQ(ch.points.front(), centre(ch.cells.front()));
    EXPECT_EQ(ch.points.back(), centre(ch.cells.back()));
    for (size_t i = 0; i < ch.cells.size(); ++i) {
      const QPointF p = ch.points[i];
      EXPECT_LE(dist(p, centre(ch.cells[i])), roads::ROAD_SHIFT_LIMIT + 1e-9);
      if (ch.bridge) {
        EXPECT_EQ(p, centre(ch.cells[i])) << "bridge chains stay raw";
      }
      if (p == centre(ch.cells[i])) continue;
      const int x = static_cast<int>(std::floor(p.x())), y = static_cast<int>(std::floor(p.y()));
      ASSERT_TRUE(map.in_map(x, y));
      EXPECT_FALSE(map.water[map.index(x, y)]);
      EXPECT_FALSE(map.obstacle[map.index(x, y)]);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (map.object_at(x + dx, y + dy) == roads::RoadMap::OTHER) {
            EXPECT_GE(dist(p, centre(Cell{x + dx, y + dy})), roads::OBJECT_CLEARANCE);
          }
    }
  }
  // Only interior cells of chains have anchors, so every junction, end, bridge and castle keeps its centre.
  for (const auto& [cell, at] : net.anchors) {
    EXPECT_FALSE(anchor(cell));
    EXPECT_LE(dist(at, centre(cell)), 0.5);
  }
  // Dead ends keep their centre as a curve's end.
  for (int y = 0; y < map.height; ++y) {
    for (int x = 0; x < map.width; ++x) {
      if (!map.is_road(x, y) || nbrs(Cell{x, y}) != 1) continue;
      bool found = false;
      for (size_t i = 0; i < net.chain_curves; ++i) {
        found = found || net.curves[i].front() == centre(Cell{x, y}) || net.curves[i].back() == centre(Cell{x, y});
      }
      EXPECT_TRUE(found) << x << "," << y;
    }
  }
  // Junction arms stop short of the centre by at most 0.42; one arc a pair of arms.
  size_t arcs = 0;
  for (const auto& [cell, cuts] : net.junction_cuts) {
    for (QPointF cut : cuts) EXPECT_LE(dist(cut, centre(cell)), 0.42 + 1e-9);
    arcs += cuts.size() * (cuts.size() - 1) / 2;
  }
  EXPECT_EQ(net.curves.size(), net.chain_curves + arcs);
}

TEST(WorldLifeRoads, GeneratedMapsKeepTheRoadRules) {
  struct Case {
    int64_t seed;
    std::string_view tmpl;
    int w, h;
  };
  std::vector<Case> cases;
  const std::string_view templates[] = {W::TEMPLATE_STANDARD_RING, W::TEMPLATE_RICH_CORE, W::TEMPLATE_DUAL_CONTINENT,
                                        W::TEMPLATE_OUTER_FRONTIER};
  for (int i = 0; i < 19; ++i) cases.push_back({1000 + 37 * i, templates[i % 4], 36, 28});
  // Its channel road leaves one bridge column beside the water.
  cases.push_back({20261207, W::TEMPLATE_DUAL_CONTINENT, 68, 54});
  const std::vector<std::string> factions{"FRONTIER_SCALE", "OPEN_DIFFUSION", "SOVEREIGN_INFRA", "EMBODIED_WORLD"};
  int with_bridges = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.seed) + " " + std::string(k.tmpl));
    const GeneratedWorld world = W::generate(k.seed, factions, k.w, k.h, 1.0, k.tmpl, "NORMAL");
    ASSERT_FALSE(world.empty());
    const roads::RoadMap map = roads::RoadMap::of(world);
    const roads::RoadNetwork net = roads::build_road_network(map);
    EXPECT_FALSE(net.curves.empty());
    check_network(map, net);
    bool bridge = false;
    for (const auto& ch : net.chains) bridge = bridge || ch.bridge;
    with_bridges += bridge;
    if (k.seed == 20261207) {
      EXPECT_TRUE(bridge) << "the channel is crossed by a bridge";
    }
  }
  EXPECT_GT(with_bridges, 0);
  // The wave fades out at both ends of every chain.
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(roads::bend_offset(0.0, 20261207, k), 0.0);
    EXPECT_NEAR(roads::bend_offset(1.0, 20261207, k), 0.0, 1e-12);
    EXPECT_LE(std::abs(roads::bend_offset(0.5, 20261207, k)), roads::ROAD_SHIFT_LIMIT);
  }
}

TEST(WorldLifeRoads, SmallerOperations) {
  EXPECT_EQ(roads::edge_key({3, 4}, {2, 9}), "2,9-3,4");
  EXPECT_EQ(roads::edge_key({2, 5}, {2, 4}), "2,4-2,5");
  EXPECT_EQ(roads::edge_key({2, 4}, {2, 5}), roads::edge_key({2, 5}, {2, 4}));
  EXPECT_DOUBLE_EQ(roads::polyline_length({{0, 0}, {3, 4}, {3, 5}}), 6.0);
  // Chaikin keeps both ends, and a two-point line as it is.
  const auto s = roads::chaikin_smooth({{0, 0}, {1, 0}, {1, 1}}, 1);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0], QPointF(0, 0));
  EXPECT_EQ(s[1], QPointF(0.75, 0));
  EXPECT_EQ(s[2], QPointF(1, 0.25));
  EXPECT_EQ(s[3], QPointF(1, 1));
  EXPECT_EQ(roads::chaikin_smooth({{0, 0}, {1, 0}}, 3).size(), 2u);
  // Trimming cuts at the exact distance, from either end; a short curve stays whole.
  const std::vector<QPointF> line{{0, 0}, {0.00005, 0}, {1, 0}, {2, 0}};
  const auto a = roads::trim_curve_end(line, 0.3, true);
  EXPECT_NEAR(a.cut.x(), 0.3, 1e-12);
  EXPECT_EQ(a.pts.front(), a.cut);
  EXPECT_EQ(a.pts.back(), QPointF(2, 0));
  const auto b = roads::trim_curve_end(line, 0.3, false);
  EXPECT_NEAR(b.cut.x(), 1.7, 1e-12);
  EXPECT_EQ(b.pts.back(), b.cut);
  EXPECT_EQ(b.pts.front(), QPointF(0, 0));
  const auto c = roads::trim_curve_end(line, 5.0, true);
  EXPECT_EQ(c.pts, line);
  EXPECT_EQ(c.cut, QPointF(0, 0));
}

// ---- small maps in code ----

TEST_F(WorldLifeTest, StraightRoadBendsGentlyBesideObjects) {
  RoadWorld w(14, 5);
  w.road({1, 2}, {12, 2});
  w.object({1, 2}, "CASTLE");
  w.object({12, 2}, "CASTLE");
  w.object({6, 1}, "MINE");  // right beside the road
  w.sim.map_tiles[w.idx({8, 3})] = W::TILE_OBSTACLE;
  const roads::RoadMap map = roads::RoadMap::of(w.sim);
  const roads::RoadNetwork net = roads::build_road_network(map);
  ASSERT_EQ(net.chains.size(), 1u);
  check_network(map, net);
  bool bent = false;
  for (size_t i = 0; i < net.chains[0].points.size(); ++i) bent = bent || net.chains[0].points[i] != centre(net.chains[0].cells[i]);
  EXPECT_TRUE(bent);
  // Castles are anchors: the hero stands on their centre, on the road's anchor elsewhere.
  auto c = canvas(w.sim);
  EXPECT_EQ(c->road_visual_point({1, 2}), centre({1, 2}));
  EXPECT_EQ(c->road_visual_point({5, 2}), net.anchors.at(Cell{5, 2}));
  EXPECT_EQ(c->road_visual_point({5, 0}), centre({5, 0}));  // off the road
}

TEST_F(WorldLifeTest, DeadEndJunctionAndRing) {
  RoadWorld w(16, 12);
  // A T: a long bar and a stem down from its middle, each arm ending in a dead end.
  w.road({1, 2}, {11, 2});
  w.road({6, 3}, {6, 8});
  // A ring of two-neighbour cells far from it.
  w.road({12, 6}, {14, 6});
  w.road({14, 7}, {14, 9});
  w.road({13, 9}, {12, 9});
  w.road({12, 8}, {12, 7});
  const roads::RoadMap map = roads::RoadMap::of(w.sim);
  const roads::RoadNetwork net = roads::build_road_network(map);
  check_network(map, net);
  ASSERT_EQ(net.junction_cuts.size(), 1u);
  EXPECT_EQ(net.junction_cuts[0].first, Cell({6, 2}));
  ASSERT_EQ(net.junction_cuts[0].second.size(), 3u);
  EXPECT_EQ(net.curves.size() - net.chain_curves, 3u) << "three arcs";
  for (QPointF cut : net.junction_cuts[0].second) EXPECT_NEAR(dist(cut, centre({6, 2})), 0.42, 0.02);
  // The ring is one closed chain: its start cell has no anchor and the hero stands on its centre.
  const roads::ShapedChain* ring = nullptr;
  for (const auto& ch : net.chains)
    if (ch.cells.front() == ch.cells.back()) ring = &ch;
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->cells.front(), Cell({12, 6}));
  EXPECT_EQ(ring->cells.size(), 11u);
  auto c = canvas(w.sim);
  for (Cell cell : {Cell{12, 6}, Cell{6, 2}, Cell{1, 2}, Cell{11, 2}, Cell{6, 8}}) {
    EXPECT_EQ(c->road_visual_point(cell), centre(cell)) << cell.c << "," << cell.r;
    EXPECT_FALSE(c->roads().has_anchor(cell));
  }
  EXPECT_TRUE(c->roads().has_anchor(Cell{13, 6}));
  // In "star_v3" every cell is its centre.
  c->overworld_theme = "star_v3";
  EXPECT_EQ(c->road_visual_point({13, 6}), centre({13, 6}));
}

TEST_F(WorldLifeTest, BridgeIsAStraightDeckWithPostsAtTheDrySides) {
  RoadWorld w(9, 5);
  w.road({1, 2}, {7, 2});
  for (int y = 0; y < 5; ++y) w.water({4, y});
  auto c = canvas(w.sim, 1.0);
  const double t = c->_eff();
  const auto arms = c->roads().bridge_arms({4, 2}, c->_cell_center({4, 2}), t);
  ASSERT_EQ(arms.size(), 1u);
  EXPECT_NEAR(dist(arms[0].front(), arms[0].back()) / t, 1.08, 1e-9);
  EXPECT_EQ(arms[0].front().y(), arms[0].back().y());
  const roads::RoadNetwork net = roads::build_road_network(roads::RoadMap::of(w.sim));
  for (const auto& ch : net.chains) {
    if (!ch.bridge) continue;
    for (size_t i = 0; i < ch.cells.size(); ++i) EXPECT_EQ(ch.points[i], centre(ch.cells[i]));
  }
  c->roads().reset_draws();
  draw_ground(*c);
  EXPECT_EQ(c->roads().draws().posts, 4) << "two posts at each dry landing";
  EXPECT_EQ(c->road_visual_point({4, 2}), centre({4, 2}));
  EXPECT_EQ(c->road_visual_point({3, 2}), centre({3, 2}));
}

// The ground is kept in squares of map pixels: a pan within them bakes none, and a reveal bakes
// again what it touches, so the view is the one a fresh canvas draws.
TEST_F(WorldLifeTest, GroundSquaresFollowPansAndReveals) {
  RoadWorld w(40, 30);
  w.road({1, 5}, {38, 5});
  w.road({6, 0}, {6, 29});
  for (int x = 12; x < 40; ++x)
    for (int y = 0; y < 30; ++y) w.hide({x, y});
  auto c = canvas(w.sim);  // T = 48, an 800 x 600 view
  draw_ground(*c);
  const int64_t first = c->terrain().ground_squares_baked();
  EXPECT_EQ(first, 12);
  c->camera().set_offset(QPointF(-100, -60));
  draw_ground(*c);
  EXPECT_EQ(c->terrain().ground_squares_baked(), first) << "a pan within the baked squares only blits them";
  for (int x = 12; x < 14; ++x)
    for (int y = 4; y < 7; ++y) w.sim.fog_revealed[cell_key(Cell{x, y})] = true;
  draw_ground(*c);
  const int64_t again = c->terrain().ground_squares_baked() - first;
  EXPECT_GT(again, 0);
  EXPECT_LT(again, first);
  auto fresh = canvas(w.sim);
  fresh->camera().set_offset(c->camera().offset());
  draw_ground(*fresh);
  ASSERT_NE(c->layers.get(WorldLayer::TerrainView), nullptr);
  EXPECT_TRUE(*c->layers.get(WorldLayer::TerrainView) == *fresh->layers.get(WorldLayer::TerrainView));
  // A zoom starts the squares afresh.
  c->camera().set_zoom(1.5);
  draw_ground(*c);
  fresh->camera().set_zoom(1.5);
  draw_ground(*fresh);
  EXPECT_TRUE(*c->layers.get(WorldLayer::TerrainView) == *fresh->layers.get(WorldLayer::TerrainView));
}

TEST_F(WorldLifeTest, RoadsStopAtTheFog) {
  RoadWorld w(12, 4);
  w.road({0, 1}, {11, 1});
  for (int x = 7; x < 12; ++x)
    for (int y = 0; y < 4; ++y) w.hide({x, y});
  auto c = canvas(w.sim);
  const double t = c->_eff();
  const auto runs = c->roads().visible_polylines(t);
  ASSERT_EQ(runs.size(), 1u);
  const QPointF last = (runs[0].back() - c->camera().offset()) / t;
  EXPECT_LT(last.x(), 7.0);
  // The next point of the curve lies under the fog.
  const auto& curve = c->roads().curves()[0];
  const auto at = std::find_if(curve.begin(), curve.end(), [](QPointF q) { return q.x() >= 7.0; });
  ASSERT_NE(at, curve.end());
  EXPECT_NEAR(dist((*(at - 1)), last), 0.0, 1e-9);
}

TEST_F(WorldLifeTest, FiveStrokesWithoutArtAndBollardsOnlyFromT34) {
  RoadWorld w(30, 6);
  w.road({1, 2}, {28, 2});
  {
    auto c = canvas(w.sim, 1.0);  // T = 48
    ASSERT_GE(c->_eff(), 34.0);
    draw_ground(*c);
    EXPECT_EQ(c->roads().draws().ribbons, 1);
    EXPECT_EQ(c->roads().draws().strokes, 0);
    EXPECT_GT(c->roads().draws().bollards, 0);
    c->camera().set_zoom(0.65);  // T = 31.2
    c->roads().reset_draws();
    draw_ground(*c);
    EXPECT_EQ(c->roads().draws().bollards, 0);
  }
  AssetStore& store = AssetStore::instance();
  const QStringList roots = store.roots();
  QTemporaryDir empty;
  store.set_roots({empty.path()});
  auto c = canvas(w.sim, 1.0);
  draw_ground(*c);
  store.set_roots(roots);
  EXPECT_EQ(c->roads().draws().ribbons, 0);
  EXPECT_EQ(c->roads().draws().strokes, 5);
}

TEST_F(WorldLifeTest, RibbonPiecesStayWithinOneRepeatAndMitresAreCapped) {
  const std::vector<std::vector<QPointF>> runs{{{0, 0}, {30, 0}, {30.005, 0}, {31, 20}, {0, 21}, {40, 60}}};
  const QSize tex(128, 32);
  const double width = 10.0;
  const Mesh m = WorldRoads::ribbon_mesh(runs, tex, width, 0.0, 1.0, 24.0, Qt::white);
  ASSERT_FALSE(m.indices.empty());
  ASSERT_EQ(m.indices.size() % 6, 0u);
  for (size_t q = 0; q < m.vertices.size(); q += 4) {
    const double u0 = m.vertices[q].uv.x(), u1 = m.vertices[q + 2].uv.x();
    EXPECT_GE(u0, 0.0);
    EXPECT_LE(u1, tex.width() + 1e-6);
    EXPECT_LT(u0, u1 + 1e-9);
    for (size_t k = 0; k < 4; k += 2) {
      const QPointF mid = (m.vertices[q + k].pos + m.vertices[q + k + 1].pos) / 2.0;
      EXPECT_LE(dist(m.vertices[q + k].pos, mid), 1.45 * width / 2.0 + 1e-6);
    }
    EXPECT_EQ(m.vertices[q].uv.y(), 0.0);
    EXPECT_EQ(m.vertices[q + 1].uv.y(), tex.height());
  }
  EXPECT_TRUE(WorldRoads::ribbon_mesh(runs, tex, 0.5, 0, 1, 24, Qt::white).indices.empty());
  EXPECT_TRUE(WorldRoads::ribbon_mesh(runs, tex, 8, 0, 1, 1.0, Qt::white).indices.empty());
}

TEST_F(WorldLifeTest, TheWalkFollowsTheAnchors) {
  RoadWorld w(14, 4);
  w.road({0, 1}, {12, 1});
  w.sim.players[0]["hero_pos"] = ojson::array({0, 1});
  auto c = canvas(w.sim);
  std::vector<Cell> cells;
  for (int x = 1; x <= 9; ++x) cells.push_back(Cell{x, 1});
  c->routes().start_hero_walk({0, 1}, cells, nullptr);
  ASSERT_EQ(c->_walk_points.size(), cells.size() + 1);
  bool off_centre = false;
  for (size_t i = 0; i + 1 < cells.size(); ++i) {
    EXPECT_EQ(c->_walk_points[i + 1], c->road_visual_point(cells[i]));
    off_centre = off_centre || c->_walk_points[i + 1] != centre(cells[i]);
  }
  EXPECT_TRUE(off_centre);
  EXPECT_EQ(c->_walk_points.back(), centre(cells.back()));
  c->routes().skip_hero_walk();
}

// ---- the soundscape ----

struct WorldLifeSound : WorldLifeTest {
  FakePlatformInfo info;
  std::unique_ptr<ScopedSeam<PlatformInfo>> use_info;
  RecordingAudioBackend* rec = nullptr;
  std::unique_ptr<AudioMgr> audio;
  void SetUp() override {
    WorldLifeTest::SetUp();
    info.display = true;
    use_info = std::make_unique<ScopedSeam<PlatformInfo>>(info);
    auto backend = std::make_unique<RecordingAudioBackend>();
    rec = backend.get();
    audio = std::make_unique<AudioMgr>(std::move(backend));
    audio->start();
  }
  void TearDown() override {
    audio.reset();
    use_info.reset();
  }
  // The camera with cell `cell` under the canvas's middle.
  static void look_at(WorldMapCanvas& c, QPointF cell) {
    c.camera().set_offset(QPointF(c.width() / 2.0, c.height() / 2.0) - (cell + QPointF(0.5, 0.5)) * c._eff());
  }
  // Stems the bed voices play now.
  std::map<std::string, double> beds() const {
    std::map<std::string, double> out;
    for (int s = 0; s < AudioMgr::BED_SLOTS; ++s) {
      const int v = AudioMixer::BED + s;
      if (rec->is_playing(v) && rec->stream(v)) out[rec->stream(v)->stem] = rec->volume_db(v);
    }
    return out;
  }
};

TEST_F(WorldLifeSound, OpenWaterPlaysSurfAlone) {
  RoadWorld w(30, 30);
  w.flood();
  auto c = canvas(w.sim);
  look_at(*c, {15, 15});
  const auto mix = WorldSoundscape::sample(*c);
  ASSERT_EQ(mix.size(), 1u);
  EXPECT_NEAR(mix.at("surf"), 0.52, 1e-9);
  const double volume = 0.6;
  for (int i = 0; i < 120; ++i) c->soundscape().advance(*c, 1.0 / 60, volume);
  const auto playing = beds();
  ASSERT_EQ(playing.size(), 1u);
  ASSERT_EQ(playing.begin()->first, "sfx_world_surf");
  EXPECT_NEAR(std::pow(10.0, playing.begin()->second / 20.0), 0.52 * volume, 1e-6);
  for (const auto& call : rec->calls("set_volume_db"))
    if (call.voice >= AudioMixer::BED) {
      EXPECT_LE(std::pow(10.0, call.value / 20.0), 0.52 * volume + 1e-9);
    }
}

TEST_F(WorldLifeSound, LandmarksAndFog) {
  RoadWorld w(20, 20);
  w.object({10, 8}, "CASTLE");
  auto c = canvas(w.sim);
  look_at(*c, {10, 10});
  auto mix = WorldSoundscape::sample(*c);
  EXPECT_NEAR(mix.at("city"), 0.7 * (1 - 4.0 / 30.25), 1e-9);
  EXPECT_NEAR(mix.at("city"), 0.61, 0.005);
  EXPECT_EQ(mix.size(), 2u);  // and the frost terrain
  // A sanctum and a mill equally far: the sanctum wins.
  RoadWorld v(20, 20);
  v.object({12, 10}, "COMPUTE_MILL");
  v.object({8, 10}, "SANCTUM");
  auto c2 = canvas(v.sim);
  look_at(*c2, {10, 10});
  mix = WorldSoundscape::sample(*c2);
  EXPECT_EQ(mix.count("mill"), 0u);
  EXPECT_NEAR(mix.at("void"), 0.5 * 0.85, 1e-9);
  // A view entirely in fog is silent.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) v.hide({x, y});
  EXPECT_TRUE(WorldSoundscape::sample(*c2).empty());
}

TEST_F(WorldLifeSound, VolumeZeroStopsEveryBedAndRaisingItSamplesAtOnce) {
  RoadWorld w(20, 20);
  w.object({10, 9}, "CASTLE");
  auto c = canvas(w.sim);
  look_at(*c, {10, 10});
  for (int i = 0; i < 60; ++i) c->soundscape().advance(*c, 1.0 / 60, 1.0);
  EXPECT_EQ(beds().size(), 2u);
  c->soundscape().advance(*c, 1.0 / 60, 0.0);
  EXPECT_TRUE(beds().empty());
  EXPECT_FALSE(c->soundscape().pending());
  rec->clear_calls();
  c->soundscape().advance(*c, 1.0 / 60, 1.0);
  EXPECT_EQ(beds().size(), 2u) << "the next frame samples at once";
  EXPECT_FALSE(rec->calls("play").empty());
  // Hiding or another campaign cuts the beds without a fade.
  c->soundscape().silence();
  EXPECT_TRUE(beds().empty());
}

TEST_F(WorldLifeSound, ABedFadesInAndOutAtAFixedRate) {
  RoadWorld w(30, 30);
  w.flood();
  auto c = canvas(w.sim);
  look_at(*c, {15, 15});
  const double dt = 1.0 / 100;
  int frames = 0;
  while (c->soundscape().amplitude("surf") < 0.52 - 1e-9 && frames < 1000) {
    c->soundscape().advance(*c, dt, 1.0);
    ++frames;
  }
  EXPECT_NEAR(frames * dt, 0.65, 0.02);
  // Fog over everything: it fades out again over the same time, then stops.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) w.hide({x, y});
  frames = 0;
  while (c->soundscape().playing("surf") && frames < 1000) {
    c->soundscape().advance(*c, dt, 1.0);
    ++frames;
  }
  // The fog is heard at the next sample, then the fall takes 0.65 s.
  EXPECT_GE(frames * dt, 0.63);
  EXPECT_LE(frames * dt, 0.65 + WorldSoundscape::INTERVAL + 0.02);
  EXPECT_TRUE(beds().empty());
}

TEST_F(WorldLifeSound, BedsLeavingTheMixFadeOutWhileTheNextFadeIn) {
  // Frost with a town on the left, a grove with a mill on the right: a pan from one to the other
  // wants two new beds while the two old ones still sound.
  RoadWorld w(44, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 22; x < 44; ++x) w.sim.map_biomes[w.idx(Cell{x, y})] = 1;
  w.object({10, 9}, "CASTLE");
  w.object({32, 9}, "COMPUTE_MILL");
  auto c = canvas(w.sim);
  look_at(*c, {10, 10});
  const double dt = 1.0 / 60;
  for (int i = 0; i < 90; ++i) c->soundscape().advance(*c, dt, 1.0);
  const double ice0 = c->soundscape().amplitude("ice"), city0 = c->soundscape().amplitude("city");
  ASSERT_GT(ice0, 0.3);
  ASSERT_GT(city0, 0.3);
  look_at(*c, {32, 10});
  std::map<std::string, double> last{{"ice", ice0}, {"city", city0}};
  bool fading = true;
  for (int i = 0; i < 120; ++i) {
    c->soundscape().advance(*c, dt, 1.0);
    for (auto& [bed, amp] : last) {
      const double now = c->soundscape().amplitude(bed);
      // Down by the fade's rate a frame at most; it stops only from the last step of its fade.
      EXPECT_LE(now > 0.0 ? amp - now : amp, WorldSoundscape::SLEW_PER_SEC * dt + (now > 0.0 ? 0.0 : WorldSoundscape::STOP_AMP) + 1e-9)
          << bed << " at frame " << i;
      amp = now;
    }
    if (i == 20) fading = c->soundscape().playing("ice") && c->soundscape().playing("city") &&
                          c->soundscape().playing("grove") && c->soundscape().playing("mill");
  }
  EXPECT_TRUE(fading) << "all four beds sound together while the old ones fade";
  EXPECT_FALSE(c->soundscape().playing("ice"));
  EXPECT_FALSE(c->soundscape().playing("city"));
  const auto now = beds();
  EXPECT_EQ(now.size(), 2u);
  EXPECT_EQ(now.count("sfx_world_grove"), 1u);
  EXPECT_EQ(now.count("sfx_world_mill"), 1u);
}

TEST_F(WorldLifeSound, AMissingBedIsTriedOnce) {
  QTemporaryDir empty;
  qputenv("QDR_ASSET_DIR", empty.path().toUtf8());
  RoadWorld w(30, 30);
  w.flood();
  auto c = canvas(w.sim);
  look_at(*c, {15, 15});
  for (int i = 0; i < 200; ++i) c->soundscape().advance(*c, 1.0 / 60, 1.0);
  qunsetenv("QDR_ASSET_DIR");
  EXPECT_EQ(c->soundscape().load_attempts(), 1);
  EXPECT_TRUE(beds().empty());
  EXPECT_TRUE(c->soundscape().pending()) << "it stays silent but keeps sampling";
}

}  // namespace
}  // namespace qdr
