#pragma once
// The road network of the "silicon_v4" map as plain geometry, in cell units (the centre of cell
// (x, y) is (x + 0.5, y + 0.5)): road cells joined into chains, bent by a seeded wave, relaxed,
// smoothed, trimmed at junctions and joined there by arcs, with bollards and the hero's anchors.
// No widget and no painter: the canvas draws what this builds, and the tests read it directly.

#include <QPointF>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/cell.h"

namespace qdr {

class MapObjects;
class WorldTurnSim;
struct GeneratedWorld;

namespace roads {

inline constexpr double ROAD_SHIFT_LIMIT = 0.1;
// No bent point comes closer than this to a map object other than a castle.
inline constexpr double OBJECT_CLEARANCE = 0.72;

// What the roads are built from: one entry a cell, row by row.
struct RoadMap {
  enum Object : uint8_t { NONE = 0, CASTLE = 1, OTHER = 2 };
  int width = 0;
  int height = 0;
  int64_t seed = 0;
  std::vector<uint8_t> road;
  std::vector<uint8_t> water;     // river or sea
  std::vector<uint8_t> obstacle;  // an obstacle tile
  std::vector<uint8_t> object;    // Object

  bool in_map(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  size_t index(int x, int y) const { return static_cast<size_t>(y) * width + x; }
  bool is_road(int x, int y) const { return in_map(x, y) && road[index(x, y)]; }
  bool is_bridge(int x, int y) const { return is_road(x, y) && water[index(x, y)]; }
  uint8_t object_at(int x, int y) const { return in_map(x, y) ? object[index(x, y)] : uint8_t{NONE}; }

  static RoadMap of(int width, int height, int64_t seed, const std::vector<int>& tiles, const std::vector<int>& biomes,
                    const MapObjects& objects);
  static RoadMap of(const WorldTurnSim& sim);
  static RoadMap of(const GeneratedWorld& world);
};

struct Bollard {
  QPointF pos;
  Cell cell;
};

// One chain as shaped before smoothing (kept for the tests of the bend limits).
struct ShapedChain {
  std::vector<Cell> cells;
  std::vector<QPointF> points;
  bool bridge = false;
};

struct TrimmedCurve {
  std::vector<QPointF> pts;
  QPointF cut;
};

struct RoadNetwork {
  std::vector<std::vector<QPointF>> curves;  // chains first, in chain order, then junction arcs
  size_t chain_curves = 0;
  std::vector<Bollard> bollards;
  std::map<Cell, QPointF> anchors;  // interior chain cells -> nearest curve point to the centre
  std::vector<ShapedChain> chains;
  // Junction cells in the order first cut, with their cut points.
  std::vector<std::pair<Cell, std::vector<QPointF>>> junction_cuts;
};

// "%d,%d-%d,%d" of the two cells, the smaller (column, then row) first.
std::string edge_key(Cell a, Cell b);
double polyline_length(const std::vector<QPointF>& pts);
std::vector<QPointF> chaikin_smooth(std::vector<QPointF> pts, int iterations);
TrimmedCurve trim_curve_end(const std::vector<QPointF>& pts, double distance, bool from_start);
bool is_safe_shift(const RoadMap& map, QPointF p);
// The sideways bend of point u (0..1 along chain k) before the clearance checks, in cells.
double bend_offset(double u, int64_t seed, int k);
// The stored curve's nearest point to each interior cell of the chain, kept when nearer than before.
void cache_road_anchors(const std::vector<Cell>& chain, const std::vector<QPointF>& curve,
                        std::map<Cell, QPointF>& anchors);
RoadNetwork build_road_network(const RoadMap& map);

}  // namespace roads
}  // namespace qdr
