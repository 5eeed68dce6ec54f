/*
 * Turns the road tiles of a map into smooth curves, with posts beside them and arcs across the
 * junctions. The map is first reduced to flat per-cell arrays, and a graph of neighbouring road
 * cells is cut into chains that run from anchor to anchor, plus closed rings. Each chain is then
 * bent, smoothed and trimmed before the trimmed ends at a junction are joined in pairs. Positions
 * are in cell units, with a cell's centre at +0.5, and the map's seed drives the bends, so the
 * same input gives the same network.
 */
#include "ui/world/road_network.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <set>

#include "sim/campaign/world_turn_sim.h"
#include "sim/world/generated_world.h"
#include "sim/world/map_object.h"
#include "sim/world/world_map_gen.h"

namespace qdr::roads {

namespace {

// Up, right, down, left: the order every neighbour list keeps.
constexpr std::array<Cell, 4> STEPS{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};

double length(QPointF v) { return std::hypot(v.x(), v.y()); }
// A zero vector stays zero instead of dividing by its length.
QPointF unit(QPointF v) {
  const double l = length(v);
  return l > 0.0 ? v / l : QPointF();
}
// A quarter turn: (1, 0) becomes (0, 1), which points down the map because rows grow downwards.
QPointF left_normal(QPointF d) { return QPointF(-d.y(), d.x()); }
QPointF centre_of(Cell c) { return QPointF(c.c + 0.5, c.r + 0.5); }

// The nearest point of segment a-b to p.
QPointF nearest_on_segment(QPointF a, QPointF b, QPointF p) {
  const QPointF ab = b - a;
  const double l2 = QPointF::dotProduct(ab, ab);
  if (l2 <= 0.0) return a;
  const double t = std::clamp(QPointF::dotProduct(p - a, ab) / l2, 0.0, 1.0);
  return a + ab * t;
}

// Road cells linked to their direct neighbours, plus the set of edges already walked. It refers to
// the map without copying it, so the map must outlive it.
struct Graph {
  const RoadMap& map;
  std::vector<std::vector<Cell>> nbrs;  // per cell index
  std::vector<uint8_t> anchor;
  std::set<std::pair<size_t, size_t>> visited;

  explicit Graph(const RoadMap& m) : map(m) {
    const size_t n = static_cast<size_t>(m.width) * m.height;
    nbrs.resize(n);
    anchor.assign(n, 0);
    for (int y = 0; y < m.height; ++y) {
      for (int x = 0; x < m.width; ++x) {
        if (!m.is_road(x, y)) continue;
        const size_t i = m.index(x, y);
        bool bridge_next = false;
        for (Cell d : STEPS) {
          if (!m.is_road(x + d.c, y + d.r)) continue;
          nbrs[i].push_back(Cell{x + d.c, y + d.r});
          bridge_next = bridge_next || m.is_bridge(x + d.c, y + d.r);
        }
        // Anchors are the cells where a chain has to end: dead ends and junctions, bridges, the
        // cells next to a bridge, and castles. All other road cells have exactly two neighbours,
        // which is what lets a walk go on without a choice.
        anchor[i] = nbrs[i].size() != 2 || m.is_bridge(x, y) || bridge_next || m.object_at(x, y) == RoadMap::CASTLE;
      }
    }
  }
  size_t idx(Cell c) const { return map.index(c.c, c.r); }
  // The smaller index comes first, so an edge is the same whichever way it is walked.
  std::pair<size_t, size_t> edge(Cell a, Cell b) const { return std::minmax(idx(a), idx(b)); }
  bool seen(Cell a, Cell b) const { return visited.count(edge(a, b)) != 0; }
  void mark(Cell a, Cell b) { visited.insert(edge(a, b)); }

  // Walks on from `start` through `next` until an anchor (or back at `stop_at` for rings).
  std::vector<Cell> walk(Cell start, Cell next, bool ring) {
    std::vector<Cell> chain{start};
    mark(start, next);
    Cell prev = start, cur = next;
    for (;;) {
      chain.push_back(cur);
      if (ring ? cur == start : static_cast<bool>(anchor[idx(cur)])) break;
      const Cell* step = nullptr;
      for (const Cell& c : nbrs[idx(cur)]) {
        if (!(c == prev)) {
          step = &c;
          break;
        }
      }
      // Also stops where the next edge has been walked already, so no edge lands in two chains.
      if (!step || seen(cur, *step)) break;
      mark(cur, *step);
      prev = cur;
      cur = *step;
    }
    return chain;
  }
};

}  // namespace

RoadMap RoadMap::of(int width, int height, int64_t seed, const std::vector<int>& tiles,
                    const std::vector<int>& biomes, const MapObjects& objects) {
  RoadMap m;
  // A size of zero or less gives an empty map, from which no network is built.
  if (width <= 0 || height <= 0) return m;
  m.width = width;
  m.height = height;
  m.seed = seed;
  const size_t n = static_cast<size_t>(width) * height;
  m.road.assign(n, 0);
  m.water.assign(n, 0);
  m.obstacle.assign(n, 0);
  m.object.assign(n, NONE);
  const int water_flags = WorldMapGen::WATER_BIOME_FLAG | WorldMapGen::OCEAN_BIOME_FLAG;
  for (size_t i = 0; i < n; ++i) {
    // Cells beyond the end of a short tile list count as neither road nor obstacle; missing biomes
    // count as dry land.
    const int tile = i < tiles.size() ? tiles[i] : -1;
    m.road[i] = tile == WorldMapGen::TILE_ROAD;
    m.obstacle[i] = tile == WorldMapGen::TILE_OBSTACLE;
    m.water[i] = i < biomes.size() && (biomes[i] & water_flags) != 0;
  }
  for (const auto& e : objects) {
    if (!e.obj.pos || !m.in_map(e.obj.pos->c, e.obj.pos->r)) continue;
    uint8_t& o = m.object[m.index(e.obj.pos->c, e.obj.pos->r)];
    // A castle wins over other objects on the same cell, whatever order they come in.
    o = e.obj.type == "CASTLE" ? CASTLE : (o == CASTLE ? CASTLE : OTHER);
  }
  return m;
}

RoadMap RoadMap::of(const WorldTurnSim& sim) {
  return of(sim.map_width, sim.map_height, sim.world_seed, sim.map_tiles, sim.map_biomes, sim.map_objects);
}

RoadMap RoadMap::of(const GeneratedWorld& world) {
  return of(world.width, world.height, world.seed, world.tiles, world.biomes, world.objects);
}

// Both directions give one key: (4,2) to (3,2) and the reverse are both "3,2-4,2".
std::string edge_key(Cell a, Cell b) {
  if (b.c < a.c || (b.c == a.c && b.r < a.r)) std::swap(a, b);
  std::string out;
  char buf[16];
  const int parts[4] = {a.c, a.r, b.c, b.r};
  for (int i = 0; i < 4; ++i) {
    if (i > 0) out += i == 2 ? '-' : ',';
    const auto r = std::to_chars(buf, buf + sizeof buf, parts[i]);
    out.append(buf, r.ptr);
  }
  return out;
}

double polyline_length(const std::vector<QPointF>& pts) {
  double sum = 0.0;
  for (size_t i = 1; i < pts.size(); ++i) sum += length(pts[i] - pts[i - 1]);
  return sum;
}

// Corner cutting that keeps both end points in place. Each pass replaces an inner point with two,
// at a quarter of the way along its segments, so n points become 2n - 2: 3, 4, 6, 10. Curves of
// fewer than three points come back unchanged.
std::vector<QPointF> chaikin_smooth(std::vector<QPointF> pts, int iterations) {
  for (int it = 0; it < iterations; ++it) {
    if (pts.size() < 3) continue;
    std::vector<QPointF> out;
    out.reserve(pts.size() * 2);
    out.push_back(pts.front());
    const size_t segs = pts.size() - 1;
    for (size_t j = 0; j < segs; ++j) {
      const QPointF a = pts[j], b = pts[j + 1];
      if (j > 0) out.push_back(a * 0.75 + b * 0.25);
      if (j + 1 < segs) out.push_back(a * 0.25 + b * 0.75);
    }
    out.push_back(pts.back());
    pts = std::move(out);
  }
  return pts;
}

// Cuts `distance` off one end, measured along the curve, and reports the new end point. Cutting
// 0.42 from the start of (0,0), (1,0), (2,0) gives (0.42,0), (1,0), (2,0). Trimming the far end
// works on a reversed copy that is turned back afterwards. If the curve is shorter than `distance`
// it stays whole, and the cut is its original end.
TrimmedCurve trim_curve_end(const std::vector<QPointF>& pts, double distance, bool from_start) {
  if (pts.empty()) return {};
  std::vector<QPointF> p = pts;
  if (!from_start) std::reverse(p.begin(), p.end());
  TrimmedCurve out{p, p.front()};
  double acc = 0.0;
  for (size_t j = 0; j + 1 < p.size(); ++j) {
    const double l = length(p[j + 1] - p[j]);
    // Skips tiny segments, which would otherwise be divided by below.
    if (l < 0.0001) {
      acc += l;
      continue;
    }
    if (acc + l >= distance) {
      const QPointF cut = p[j] + (p[j + 1] - p[j]) * ((distance - acc) / l);
      out.cut = cut;
      out.pts.assign(1, cut);
      out.pts.insert(out.pts.end(), p.begin() + static_cast<std::ptrdiff_t>(j + 1), p.end());
      break;
    }
    acc += l;
  }
  if (!from_start) std::reverse(out.pts.begin(), out.pts.end());
  return out;
}

// Decides whether a road point may leave its cell centre: it must not land on an obstacle, in
// water or too close to an object. Castles are not tested. Centres outside the 3x3 block are at
// least 1.5 cells away from the point.
bool is_safe_shift(const RoadMap& map, QPointF p) {
  const int cx = static_cast<int>(std::floor(p.x()));
  const int cy = static_cast<int>(std::floor(p.y()));
  if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !map.in_map(cx, cy)) return false;
  const size_t i = map.index(cx, cy);
  if (map.obstacle[i] || map.water[i]) return false;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (map.object_at(cx + dx, cy + dy) != RoadMap::OTHER) continue;
      if (length(p - centre_of(Cell{cx + dx, cy + dy})) < OBJECT_CLEARANCE) return false;
    }
  }
  return true;
}

double bend_offset(double u, int64_t seed, int k) {
  // Adding 97 before the second remainder keeps a negative seed in 0..96: -1 gives 96.
  const double phase = static_cast<double>(((seed % 97) + 97) % 97) * 0.31;
  // The last sine is zero at u = 0 and u = 1, so the bend fades out at the chain's ends, and the
  // offset stays within ROAD_SHIFT_LIMIT. `k` gives each chain a different wave.
  return std::sin(u * M_PI * 1.45 + phase + k * 1.51) * ROAD_SHIFT_LIMIT * std::sin(u * M_PI);
}

// Stores, for each inner cell of the chain, the curve point nearest to its centre. The two end
// cells get none here. If a cell already has an anchor, the nearer point is kept.
void cache_road_anchors(const std::vector<Cell>& chain, const std::vector<QPointF>& curve,
                        std::map<Cell, QPointF>& anchors) {
  if (curve.empty()) return;
  for (size_t i = 1; i + 1 < chain.size(); ++i) {
    const QPointF c = centre_of(chain[i]);
    QPointF best = curve.front();
    double best_d = length(best - c);
    for (size_t j = 0; j + 1 < curve.size(); ++j) {
      const QPointF q = nearest_on_segment(curve[j], curve[j + 1], c);
      const double d = length(q - c);
      if (d < best_d) {
        best_d = d;
        best = q;
      }
    }
    auto it = anchors.find(chain[i]);
    if (it == anchors.end()) anchors.emplace(chain[i], best);
    else if (best_d < length(it->second - c)) it->second = best;
  }
}

RoadNetwork build_road_network(const RoadMap& map) {
  RoadNetwork net;
  const size_t cells = static_cast<size_t>(std::max(0, map.width)) * std::max(0, map.height);
  // All four layers must match the map size, because the code below indexes them without further
  // checks.
  if (cells == 0 || map.road.size() != cells || map.water.size() != cells || map.obstacle.size() != cells ||
      map.object.size() != cells)
    return net;
  Graph g(map);

  // 1-3. Chains from the anchors in scan order, then the closed rings that are left.
  std::vector<std::vector<Cell>> chains;
  // Anchored chains have to come first: the edges still unwalked afterwards belong to rings
  // without an anchor, and only there can a walk safely run until it is back at its start.
  for (int y = 0; y < map.height; ++y) {
    for (int x = 0; x < map.width; ++x) {
      const size_t i = map.index(x, y);
      if (!map.road[i] || !g.anchor[i]) continue;
      for (const Cell& n : g.nbrs[i]) {
        if (!g.seen(Cell{x, y}, n)) chains.push_back(g.walk(Cell{x, y}, n, false));
      }
    }
  }
  for (int y = 0; y < map.height; ++y) {
    for (int x = 0; x < map.width; ++x) {
      const size_t i = map.index(x, y);
      if (!map.road[i]) continue;
      for (const Cell& n : g.nbrs[i]) {
        if (!g.seen(Cell{x, y}, n)) chains.push_back(g.walk(Cell{x, y}, n, true));
      }
    }
  }

  auto is_junction = [&](Cell c) {
    // Bridges and castles are anchors too, but roads run right up to them, without trimming or
    // arcs.
    return !map.is_bridge(c.c, c.r) && map.object_at(c.c, c.r) != RoadMap::CASTLE && g.nbrs[g.idx(c)].size() >= 3;
  };
  auto remember_cut = [&](Cell junction, QPointF cut) {
    for (auto& [cell, cuts] : net.junction_cuts) {
      if (cell == junction) {
        cuts.push_back(cut);
        return;
      }
    }
    net.junction_cuts.push_back({junction, {cut}});
  };

  // Shaping, chain by chain.
  for (size_t k = 0; k < chains.size(); ++k) {
    const std::vector<Cell>& chain = chains[k];
    if (chain.size() < 2) continue;
    const size_t n = chain.size();
    std::vector<QPointF> centres;
    centres.reserve(n);
    for (Cell c : chain) centres.push_back(centre_of(c));
    // Checking the ends is enough: bridge cells are anchors, so none can lie inside a chain.
    const bool bridge = map.is_bridge(chain.front().c, chain.front().r) || map.is_bridge(chain.back().c, chain.back().r);
    std::vector<QPointF> pts = centres;
    if (!bridge && n >= 3) {
      // The end points stay on their cell centres, so chains that share a cell still meet.
      for (size_t i = 1; i + 1 < n; ++i) {
        const QPointF e = unit(centres[i] - centres[i - 1]);
        const QPointF f = unit(centres[i + 1] - centres[i]);
        // Between neighbouring cells the product is 1 on a straight and 0 at a corner, so corners
        // are not shifted here.
        if (QPointF::dotProduct(e, f) < 0.35) continue;
        const double u = static_cast<double>(i) / static_cast<double>(n - 1);
        const QPointF target = centres[i] + left_normal(e) * bend_offset(u, map.seed, static_cast<int>(k));
        if (is_safe_shift(map, target)) pts[i] = target;
      }
      for (int pass = 0; pass < 3; ++pass) {
        // Each pass reads from a copy, so the result does not depend on the order of the points. A
        // point moves only if it stays near its own cell centre and clear of obstacles; otherwise
        // it keeps its place.
        const std::vector<QPointF> prev = pts;
        for (size_t i = 1; i + 1 < n; ++i) {
          const QPointF cand = prev[i - 1] * 0.28 + prev[i] * 0.44 + prev[i + 1] * 0.28;
          if (length(cand - centres[i]) <= ROAD_SHIFT_LIMIT && is_safe_shift(map, cand)) pts[i] = cand;
        }
      }
    }
    // Keeps the shape before smoothing and trimming, even if the curve is dropped further down.
    net.chains.push_back(ShapedChain{chain, pts, bridge});
    std::vector<QPointF> curve = bridge ? pts : chaikin_smooth(pts, 3);

    // Each end loses at most 26 % of the length, so about half remains after two cuts. A chain of
    // length 1 is trimmed by 0.26; from about 1.62 on the cap of 0.42 applies.
    const double radius = std::min(0.42, 0.26 * polyline_length(curve));
    if (radius > 0.08 && curve.size() >= 2) {
      if (is_junction(chain.front())) {
        TrimmedCurve t = trim_curve_end(curve, radius, true);
        curve = std::move(t.pts);
        remember_cut(chain.front(), t.cut);
      }
      if (is_junction(chain.back())) {
        TrimmedCurve t = trim_curve_end(curve, radius, false);
        curve = std::move(t.pts);
        remember_cut(chain.back(), t.cut);
      }
    }
    if (curve.size() < 2) continue;
    if (!bridge) {
      cache_road_anchors(chain, curve, net.anchors);
      // Starts partly filled, so the first post can come after 0.83 of road; later ones need at
      // least 1.55.
      double run = 0.72;
      for (size_t j = 0; j + 1 < curve.size(); ++j) {
        const QPointF a = curve[j], b = curve[j + 1];
        const double l = length(b - a);
        run += l;
        if (run < 1.55 || l <= 0.001) continue;
        run = 0.0;
        // The parity of the segment index picks the side of the road.
        const QPointF side = left_normal(unit(b - a)) * (j % 2 == 0 ? 0.165 : -0.165);
        const QPointF at = (a + b) * 0.5 + side;
        const Cell cell{static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y()))};
        // The distance was reset above, so a spot taken by an object is left out, not moved to the
        // next segment.
        if (map.object_at(cell.c, cell.r) != RoadMap::NONE) continue;
        net.bollards.push_back(Bollard{at, cell});
      }
    }
    net.curves.push_back(std::move(curve));
  }
  // Taken before the arcs are added, so curves below this index come from chains and those from it
  // on are arcs.
  net.chain_curves = net.curves.size();

  // Junction arcs: one for every pair of arms.
  for (const auto& [cell, cuts] : net.junction_cuts) {
    const QPointF c = centre_of(cell);
    for (size_t a = 0; a < cuts.size(); ++a) {
      // Three arms give 3 arcs, four give 6; a single cut gives none.
      for (size_t b = a + 1; b < cuts.size(); ++b) {
        const QPointF p0 = cuts[a], p2 = cuts[b];
        // The control point lies near the centre, 24 % of the way to the midpoint of the two cuts.
        // Arms at a right angle get a rounded turn, while opposite arms get an almost straight
        // line.
        const QPointF ctrl = c + ((p0 + p2) * 0.5 - c) * 0.24;
        std::vector<QPointF> arc;
        arc.reserve(11);
        for (int s = 0; s <= 10; ++s) {
          const double t = s / 10.0;
          // A quadratic Bézier curve. At t = 0 and t = 1 it hits the two cuts, so the arc joins
          // the trimmed roads without a gap.
          arc.push_back(p0 * ((1 - t) * (1 - t)) + ctrl * (2 * t * (1 - t)) + p2 * (t * t));
        }
        net.curves.push_back(std::move(arc));
      }
    }
  }
  return net;
}

}  // namespace qdr::roads
