#pragma once
// The ground as one renderer: the map's biome, water and obstacle queries, the terrain baked per
// binding by the theme's Effect (at once when shown, else on a thread of its own), its fog
// texture, the silicon theme's obstacle clusters and lanes, and the ground view made of squares
// of map pixels at the current zoom (a pan only blits them, a reveal bakes again the squares it
// touches, a zoom starts afresh), with the roads drawn into them. It owns all of that; it reads
// the map and the camera through the canvas and keeps its picture in the canvas's layer cache.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <utility>
#include <vector>
#include "sim/cell.h"
#include "sim/world/world_grid.h"
#include "ui/kit/effect.h"

class QPainter;

namespace qdr {

class WorldMapCanvas;

class WorldTerrainRenderer {
 public:
  explicit WorldTerrainRenderer(WorldMapCanvas& canvas) : _c(canvas) {}

  int map_biome(size_t index) const;
  QColor biome_color(int look) const;
  bool is_water(size_t index) const;
  bool is_ocean(size_t index) const;
  bool is_land_obstacle(int x, int y) const;
  int tile_at(int x, int y) const;
  float silicon_land_relief(Cell cell) const;
  void setup();
  void _setup_silicon();
  void update_fog();
  void bake(const QRect& cells);
  // The whole ground: at once when shown, else on a thread of its own, taken by the first paint.
  void bake_whole();
  void take_job();
  int texels() const;
  struct Cluster {
    std::vector<Cell> cells;
    QPointF center;
    double sort_y = 0.0;
    int biome = 0;
    QString kind;
    int variant = 0;
    bool flip_x = false;
  };
  struct ClusterSprite {
    QString path;
    double sw = 0.0;
    double sh = 0.0;
    double y_lift = 0.0;
  };
  void build_silicon_obstacle_clusters();
  ClusterSprite silicon_cluster_texture(const Cluster& cluster) const;
  void draw_silicon_cluster(QPainter& p, const Cluster& cluster, double eff);
  void draw_mountain_grounded_shadow(QPainter& p, QPointF centre, double sw, double sh, int look);
  void draw_lane(QPainter& p, Cell cell, QPointF centre, double eff);
  // The fixed 64-bit hash of a cell and a seed value.
  static uint64_t cell_hash(int x, int y, uint64_t seed);
  // The ground and its roads at the current zoom, in squares of map pixels: a pan only blits them,
  // a reveal bakes again the squares it touches, a zoom starts afresh.
  static constexpr int GROUND_TILE = 256;
  void paint_ground_view(QImage& view);
  QImage bake_ground_tile(int tx, int ty, double eff);
  void drop_ground_tiles(const QRectF& cells);
  void follow_ground_fog();
  void release_ground();

  // What the tests and the other layers read.
  Effect* effect() const { return _terrain_fx.get(); }
  bool shown() const { return _terrain_shown; }
  QSize grid() const { return _terrain_grid; }
  const QImage& fog_texture() const { return _fog_texture; }
  int64_t fog_count() const { return _fog_count; }
  bool job_pending() const { return _terrain_job.valid(); }
  const std::vector<Cluster>& clusters() const { return _silicon_clusters; }
  // Squares of the ground view baked so far.
  int64_t ground_squares_baked() const { return _ground.baked; }
  // A hidden map keeps none of its squares.
  void drop_ground_squares() { _ground.tiles.clear(); }

 private:
  WorldMapCanvas& _c;
  std::unique_ptr<Effect> _terrain_fx;
  std::future<QImage> _terrain_job;
  bool _terrain_shown = false;
  QImage _fog_texture;
  int64_t _fog_count = -1;
  QSize _terrain_grid;  // map cells the baked terrain covers
  std::vector<Cluster> _silicon_clusters;
  struct GroundTiles {
    double eff = -1.0;
    std::map<std::pair<int, int>, QImage> tiles;
    CellMask fog;                                // the fog the squares were baked under
    std::vector<std::vector<QPointF>> road_runs;  // and its road runs, in cells
    int64_t baked = 0;                            // squares baked so far, for the tests
  } _ground;
};

}  // namespace qdr
