// Grid helpers: step costs, the diagonal rule, path search, floods, zones of
// control, gate blockers, travel links and fog.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "sim/world/world_map_gen.h"

namespace qdr {

namespace {

// Answers movement and visibility questions on a tile grid stored row by row, where cell (c, r)
// sits at r * width + c. The find_path variants funnel into one A* search, while reachable_cells
// runs on the breadth-first _flood. _gate_blockers combines zones of control, gates and guarded
// links into a set that callers can pass on as blocked cells. Most of the work is done on the
// arguments alone; the path search also keeps per-thread buffers, which it resets on each call
// that gets past its early checks.
inline bool bit(const CellMask& m, int i) { return !m.empty() && m[static_cast<size_t>(i)] != 0; }

bool is_link_type(const std::string& type) { return type == "FERRY" || type == "PORTAL"; }

}  // namespace

bool WorldGrid::grid_ok(const std::vector<int>& tiles, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  // Widened before multiplying, so large sides cannot overflow int and match the tile count by
  // accident.
  return static_cast<int64_t>(tiles.size()) == static_cast<int64_t>(width) * height;
}

CellMask WorldGrid::to_mask(const MapCellSet& cells, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  CellMask m(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  for (Cell c : cells) {
    // Cells off the map are dropped, since their index would fall outside the mask or on another
    // row.
    if (in_map(c, width, height)) m[static_cast<size_t>(c.r) * width + c.c] = 1;
  }
  return m;
}

// Judges only the two cells beside a diagonal: stepping (1, -1) from (2, 2) looks at (3, 2) and
// (2, 1). One obstacle there is enough to refuse, but avoided cells refuse only when both sides
// are avoided. The cell stepped onto is not examined, so callers must test it themselves.
bool WorldGrid::can_step_diagonal(const std::vector<int>& tiles, int width, int height, Cell from, Cell step,
                                    const MapCellSet& avoid) {
  if (step.c == 0 || step.r == 0) return true;
  if (!grid_ok(tiles, width, height)) return false;
  Cell a{from.c + step.c, from.r};
  Cell b{from.c, from.r + step.r};
  if (!in_map(a, width, height) || !in_map(b, width, height)) return false;
  if (tiles[static_cast<size_t>(a.r) * width + a.c] == TILE_OBSTACLE) return false;
  if (tiles[static_cast<size_t>(b.r) * width + b.c] == TILE_OBSTACLE) return false;
  if (!avoid.empty() && avoid.count(a) && avoid.count(b)) return false;
  return true;
}

double WorldGrid::_octile_h(Cell a, Cell b) {
  double dx = std::abs(static_cast<double>(a.c) - b.c);
  double dy = std::abs(static_cast<double>(a.r) - b.r);
  return (std::max(dx, dy) + 0.4 * std::min(dx, dy)) * 0.75;
}

std::vector<Cell> WorldGrid::find_path(const std::vector<int>& tiles, int width, int height, Cell start, Cell goal,
                                         bool ignore_terrain, const MapCellSet& avoid, const std::vector<int>& biomes,
                                         int own_zone, double non_road_cost, bool allow_blocked_goal) {
  if (!grid_ok(tiles, width, height)) return {};
  CellMask mask;
  // With nothing to avoid the mask stays empty, which the search reads as no mask at all.
  if (!avoid.empty()) mask = to_mask(avoid, width, height);
  return find_path_masked(tiles, width, height, start, goal, ignore_terrain, mask, biomes, own_zone, non_road_cost,
                          allow_blocked_goal);
}

std::vector<Cell> WorldGrid::find_path_masked(const std::vector<int>& tiles, int width, int height, Cell start,
                                                Cell goal, bool ignore_terrain, const CellMask& avoid_mask,
                                                const std::vector<int>& biomes, int own_zone, double non_road_cost,
                                                bool allow_blocked_goal) {
  return find_path_traced(tiles, width, height, start, goal, ignore_terrain, avoid_mask, biomes, own_zone,
                          non_road_cost, allow_blocked_goal, nullptr);
}

// A* over eight directions. The path leaves out the start and ends with the goal. An empty result
// can mean that start equals goal, that either is off the map, that the goal is an obstacle or
// that no route exists, so callers who care must tell these apart themselves.
std::vector<Cell> WorldGrid::find_path_traced(const std::vector<int>& tiles, int width, int height, Cell start,
                                                Cell goal, bool ignore_terrain, const CellMask& avoid_mask,
                                                const std::vector<int>& biomes, int own_zone, double non_road_cost,
                                                bool allow_blocked_goal, std::vector<int>* expanded) {
  if (expanded) expanded->clear();
  if (!grid_ok(tiles, width, height)) return {};
  if (start == goal || !in_map(goal, width, height) || !in_map(start, width, height)) return {};
  const int n = width * height;
  const int goal_i = goal.r * width + goal.c;
  const int start_i = start.r * width + start.c;
  // When requested, the trace lists the goal first and then the cells in the order they were
  // closed, so it holds the goal even if the search never gets there.
  if (expanded) expanded->push_back(goal_i);
  if (tiles[goal_i] == TILE_OBSTACLE) return {};

  // Searches run thousands of times a map and a day: the buffers are kept between calls.
  thread_local std::vector<float> cost;
  thread_local std::vector<int> pred;
  thread_local std::vector<uint8_t> closed;
  // The buffers still hold the previous search, perhaps for another map size, so all three are
  // refilled before use.
  cost.assign(static_cast<size_t>(n), 1e9f);
  pred.assign(static_cast<size_t>(n), -1);
  closed.assign(static_cast<size_t>(n), 0);
  // A mask whose size differs from the map is ignored rather than indexed.
  const bool has_mask = avoid_mask.size() == static_cast<size_t>(n);
  // The goal may be entered even when avoided, if asked.
  auto masked = [&](int i) {
    return has_mask && avoid_mask[static_cast<size_t>(i)] && !(allow_blocked_goal && i == goal_i);
  };

  // ignore_terrain only lowers the base cost of tiles that are not road. Obstacles still block and
  // roads keep their own cost.
  const double base = ignore_terrain ? 0.75 : non_road_cost;
  const double plain_cost[2] = {terrain_step_cost(TILE_PLAIN, false, -1, -1, base),
                                terrain_step_cost(TILE_PLAIN, true, -1, -1, base)};
  const double road_cost[2] = {terrain_step_cost(TILE_ROAD, false), terrain_step_cost(TILE_ROAD, true)};
  const double harsh_cost[2] = {terrain_step_cost(TILE_PLAIN, false, -1, -1, HARSH_TERRAIN_COST),
                                terrain_step_cost(TILE_PLAIN, true, -1, -1, HARSH_TERRAIN_COST)};
  // Harsh zones count only with a base cost of at least 1, a known own zone and a biome for every
  // tile; ignore_terrain, with its 0.75, therefore switches them off.
  const bool harsh_on = base >= 1.0 && own_zone >= 0 && static_cast<int64_t>(biomes.size()) >= n;

  // Binary min-heap in two parallel arrays; stale entries stay until popped.
  thread_local std::vector<double> prio;
  thread_local std::vector<int> heap_cell;
  prio.clear();
  heap_cell.clear();
  // Both arrays are swapped together, since a priority and its cell are matched by index alone.
  auto push = [&](double p, int cell) {
    prio.push_back(p);
    heap_cell.push_back(cell);
    size_t i = prio.size() - 1;
    while (i > 0) {
      size_t parent = (i - 1) / 2;
      if (prio[i] < prio[parent]) {
        std::swap(prio[i], prio[parent]);
        std::swap(heap_cell[i], heap_cell[parent]);
        i = parent;
      } else {
        break;
      }
    }
  };
  auto pop = [&]() {
    int top = heap_cell[0];
    if (prio.size() == 1) {
      prio.clear();
      heap_cell.clear();
      return top;
    }
    prio[0] = prio.back();
    heap_cell[0] = heap_cell.back();
    prio.pop_back();
    heap_cell.pop_back();
    size_t i = 0;
    const size_t size = prio.size();
    while (true) {
      size_t l = 2 * i + 1;
      if (l >= size) break;
      size_t r = l + 1;
      // The smaller child moves up, so the parent stays no larger than either child; on a tie the
      // left one is taken.
      size_t c = (r < size && prio[r] < prio[l]) ? r : l;
      if (prio[c] < prio[i]) {
        std::swap(prio[c], prio[i]);
        std::swap(heap_cell[c], heap_cell[i]);
        i = c;
      } else {
        break;
      }
    }
    return top;
  };

  cost[start_i] = 0.0f;
  push(_octile_h(start, goal), start_i);
  while (!prio.empty()) {
    int cur = pop();
    // A cell is pushed again whenever a cheaper way to it turns up. The cheapest entry is popped
    // first and closes the cell, and the leftovers are dropped here.
    if (closed[cur]) continue;
    if (cur == goal_i) {
      std::vector<Cell> path;
      // Walks the predecessors back from the goal and stops before the start, hence the reversal
      // that follows.
      for (int at = goal_i; at != start_i && at >= 0; at = pred[at]) path.push_back(Cell{at % width, at / width});
      std::reverse(path.begin(), path.end());
      return path;
    }
    closed[cur] = 1;
    if (expanded) expanded->push_back(cur);
    const int cx = cur % width;
    const int cy = cur / width;
    for (int d = 0; d < 8; ++d) {
      const int nx = cx + DX_8[d];
      const int ny = cy + DY_8[d];
      if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
      const int ni = ny * width + nx;
      if (closed[ni] || tiles[ni] == TILE_OBSTACLE || masked(ni)) continue;
      // Relies on the direction tables listing the four straight steps first and the diagonals
      // from index 4; _flood depends on the same order.
      const bool diag = d >= 4;
      if (diag) {
        const int sa = cy * width + nx;
        const int sb = ny * width + cx;
        // An obstacle on either side stops the diagonal, so a path cannot cut the corner of a
        // blocked tile.
        if (tiles[sa] == TILE_OBSTACLE || tiles[sb] == TILE_OBSTACLE) continue;
        if (allow_blocked_goal && masked(sa) && masked(sb)) continue;
      }
      double step;
      if (tiles[ni] == TILE_ROAD) {
        step = road_cost[diag];
      } else if (harsh_on) {
        int zone = biomes[ni] & ZONE_MASK;
        // Foreign zones 0, 2 and 3 cost more. With own_zone 2, a tile of zone 3 is harsh, while
        // tiles of zones 1 and 2 are plain. Roads were handled earlier and are never harsh.
        bool harsh = zone != own_zone && (zone == 0 || zone == 2 || zone == 3);
        step = harsh ? harsh_cost[diag] : plain_cost[diag];
      } else {
        step = plain_cost[diag];
      }
      const double tentative = static_cast<double>(cost[cur]) + step;
      if (tentative < static_cast<double>(cost[ni])) {
        pred[ni] = cur;
        cost[ni] = static_cast<float>(tentative);
        // The priority is the cost so far plus the estimate to the goal; only the cost so far is
        // stored in the cost buffer.
        push(tentative + _octile_h(Cell{nx, ny}, goal), ni);
      }
    }
  }
  return {};
}

// Breadth-first flood that returns a mask of the cells reached. A start that is off the map,
// blocked or an obstacle reaches nothing, not even itself. If goals are given, the flood stops
// once all of them have been visited, so the mask may then be incomplete elsewhere.
CellMask WorldGrid::_flood(const std::vector<int>& tiles, int width, int height, Cell start, const CellMask& blocked,
                             const LinkMap& links, const std::vector<int>& goals, bool diagonal) {
  if (!grid_ok(tiles, width, height)) return {};
  const int n = width * height;
  CellMask reached(static_cast<size_t>(n), 0);
  static const CellMask NO_MASK;
  // A blocked mask of the wrong size is swapped for the empty one, which bit() reads as nothing
  // blocked. It is static so that the reference stays valid.
  const CellMask& blk = blocked.size() == static_cast<size_t>(n) ? blocked : NO_MASK;
  if (!in_map(start, width, height)) return reached;
  const int start_i = start.r * width + start.c;
  if (bit(blk, start_i) || tiles[start_i] == TILE_OBSTACLE) return reached;

  std::vector<int> link;
  if (!links.empty()) {
    link.assign(static_cast<size_t>(n), -1);
    for (const auto& [a, b] : links) {
      // Each pair leads from a to b only; travel the other way needs a pair of its own.
      if (in_map(a, width, height) && in_map(b, width, height)) link[a.r * width + a.c] = b.r * width + b.c;
    }
  }
  CellMask pending;
  int remaining = 0;
  const bool with_goals = !goals.empty();
  if (with_goals) {
    pending.assign(static_cast<size_t>(n), 0);
    for (int g : goals) {
      // Repeated goals are counted once, or remaining would never get down to zero. Goals outside
      // the grid are not counted; if none are left, the flood simply runs to its end.
      if (g >= 0 && g < n && !pending[g]) {
        pending[g] = 1;
        ++remaining;
      }
    }
  }

  std::vector<int> queue;
  queue.reserve(static_cast<size_t>(n));
  queue.push_back(start_i);
  reached[start_i] = 1;
  const int dirs = diagonal ? 8 : 4;
  for (size_t head = 0; head < queue.size(); ++head) {
    const int cur = queue[head];
    if (with_goals && pending[cur]) {
      pending[cur] = 0;
      if (--remaining == 0) break;
    }
    if (!link.empty() && link[cur] >= 0) {
      const int far = link[cur];
      if (!reached[far] && !bit(blk, far)) {
        reached[far] = 1;
        queue.push_back(far);
      }
    }
    const int cx = cur % width;
    const int cy = cur / width;
    for (int d = 0; d < dirs; ++d) {
      const int nx = cx + DX_8[d];
      const int ny = cy + DY_8[d];
      if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
      const int ni = ny * width + nx;
      if (reached[ni] || bit(blk, ni) || tiles[ni] == TILE_OBSTACLE) continue;
      if (d >= 4 && (tiles[cy * width + nx] == TILE_OBSTACLE || tiles[ny * width + cx] == TILE_OBSTACLE)) continue;
      // Marked when queued rather than when visited, so a cell enters the queue at most once and
      // the reserved n slots are enough.
      reached[ni] = 1;
      queue.push_back(ni);
    }
  }
  return reached;
}

MapCellSet WorldGrid::reachable_cells(const std::vector<int>& tiles, int width, int height, Cell start,
                                        const MapCellSet& blocked, const LinkMap& links) {
  MapCellSet out;
  if (!grid_ok(tiles, width, height)) return out;
  // The empty goal list makes the flood run to its end, so the set is complete.
  CellMask mask = _flood(tiles, width, height, start, to_mask(blocked, width, height), links, {}, true);
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i]) out.insert(out.end(), Cell{static_cast<int>(i % width), static_cast<int>(i / width)});
  }
  return out;
}

// Uses straight steps only and returns cells in order of step count, with the start first. The
// start is included even if its own tile is an obstacle.
std::vector<Cell> WorldGrid::_bfs_reachable(const std::vector<int>& tiles, int width, int height, Cell start) {
  std::vector<Cell> out;
  if (!grid_ok(tiles, width, height) || !in_map(start, width, height)) return out;
  CellMask seen(static_cast<size_t>(width) * height, 0);
  seen[start.r * width + start.c] = 1;
  out.push_back(start);
  // The output doubles as the queue, so its size is read anew on each pass. The current cell is
  // copied because push_back may move the stored ones.
  for (size_t head = 0; head < out.size(); ++head) {
    Cell cur = out[head];
    for (Cell d : DIRS_4) {
      Cell nb{cur.c + d.c, cur.r + d.r};
      if (!in_map(nb, width, height)) continue;
      const int ni = nb.r * width + nb.c;
      if (seen[ni] || tiles[ni] == TILE_OBSTACLE) continue;
      seen[ni] = 1;
      out.push_back(nb);
    }
  }
  return out;
}

Cell WorldGrid::object_cell(const MapObject& obj) { return obj.pos ? *obj.pos : Cell{-1, -1}; }

// Maps each controlled cell to the key of the object that controls it. Control covers the four
// straight neighbours, not the object's own cell.
ZocMap WorldGrid::get_zoc_map(const MapObjects& objects, const std::vector<int>& tiles, int width, int height) {
  ZocMap zoc;
  if (!grid_ok(tiles, width, height)) return zoc;
  for (const auto& e : objects) {
    const MapObject& o = e.obj;
    if (o.is_cleared() || !o.zoc.value_or(false) || !o.pos) continue;
    for (Cell d : DIRS_4) {
      Cell nb{o.pos->c + d.c, o.pos->r + d.r};
      if (!in_map(nb, width, height) || tiles[nb.r * width + nb.c] == TILE_OBSTACLE) continue;
      const MapObject* there = objects.at(nb);
      // A castle's cell is left out, so a neighbour's control does not cover it.
      if (there && there->type == "CASTLE") continue;
      // Where two objects control the same cell, the later one in object order wins.
      zoc[nb] = e.key;
    }
  }
  return zoc;
}

MapCellSet WorldGrid::_gate_blockers(const MapObjects& objects, const std::vector<int>& tiles, int width,
                                       int height) {
  MapCellSet out;
  for (const auto& [cell, key] : get_zoc_map(objects, tiles, width, height)) out.insert(cell);
  for (const auto& e : objects) {
    const MapObject& o = e.obj;
    if (o.is_cleared() || !o.pos) continue;
    // Added separately because the zone map covers only the cells around a gate.
    if (o.type == "GATE_GUARD") out.insert(*o.pos);
    if (o.travel_guard.value_or(false)) {
      out.insert(*o.pos);
      // A guard closes both ends of its link, so the far cell is blocked too, even if only the
      // near end carries the flag.
      Cell far = travel_target(objects, *o.pos);
      if (far.c >= 0 || far.r >= 0) out.insert(far);
    }
  }
  return out;
}

// Gives the far end only when both ends are links of the same type and name each other; in all
// other cases it returns (-1, -1).
Cell WorldGrid::travel_target(const MapObjects& objects, Cell cell) {
  const Cell none{-1, -1};
  const MapObject* o = objects.at(cell);
  if (!o || !is_link_type(o->type) || !o->destination) return none;
  const Cell dest = *o->destination;
  const MapObject* other = objects.at(dest);
  if (!other || other->type != o->type || !other->destination || !(*other->destination == cell)) return none;
  return dest;
}

// Gives the key of the guard that still holds a link, or an empty string. The near end is asked
// first, so if both ends are guarded its own key is returned.
std::string WorldGrid::travel_guard_key(const MapObjects& objects, Cell cell) {
  const MapObject* o = objects.at(cell);
  if (!o || !is_link_type(o->type)) return "";
  if (o->travel_guard.value_or(false) && !o->is_cleared()) return cell_key(cell);
  Cell far = travel_target(objects, cell);
  if (far == Cell{-1, -1}) return "";
  const MapObject* other = objects.at(far);
  if (other && other->travel_guard.value_or(false) && !other->is_cleared()) return cell_key(far);
  return "";
}

std::vector<Cell> WorldGrid::fog_cells(Cell centre, int radius, int width, int height) {
  std::vector<Cell> out;
  if (radius < 0 || width <= 0 || height <= 0) return out;
  const int64_t r = radius;
  // Clip the offsets to the map so a huge radius costs no more than the map.
  const int64_t dy0 = std::max<int64_t>(-r, -static_cast<int64_t>(centre.r));
  const int64_t dy1 = std::min<int64_t>(r, static_cast<int64_t>(height) - 1 - centre.r);
  const int64_t dx0 = std::max<int64_t>(-r, -static_cast<int64_t>(centre.c));
  const int64_t dx1 = std::min<int64_t>(r, static_cast<int64_t>(width) - 1 - centre.c);
  for (int64_t dy = dy0; dy <= dy1; ++dy) {
    for (int64_t dx = dx0; dx <= dx1; ++dx) {
      // Keeps the shape round: for radius 2 the offset (1, 1) gives 2 and stays, while (2, 1)
      // gives 5, above 4, and is dropped.
      if (dx * dx + dy * dy > r * r) continue;
      out.push_back(Cell{static_cast<int>(centre.c + dx), static_cast<int>(centre.r + dy)});
    }
  }
  return out;
}

void WorldGrid::reveal_fog(ojson& fog, Cell centre, int radius, int width, int height) {
  // A null fog is started as an empty record, while any other value that is not an object is left
  // untouched. Cells are only ever set to true, so earlier reveals remain.
  if (fog.is_null()) fog = ojson::object();
  if (!fog.is_object()) return;
  for (Cell c : fog_cells(centre, radius, width, height)) fog[cell_key(c)] = true;
}

// True if an object lies fewer than min_distance cells away on both axes, the cell itself
// included. A distance of 3 searches the 5 by 5 square around it; 1 or less checks only the cell.
bool WorldGrid::_is_near_any_object(const MapObjects& objects, Cell cell, int min_distance) {
  const int64_t r = static_cast<int64_t>(min_distance) - 1;
  if (r <= 0) return objects.contains(cell);
  const int64_t side = 2 * r + 1;
  // Picks the cheaper search. For a square of 25 cells, 6 objects give 24 and the objects are
  // scanned; with 7 the limit is 28 and the cells are probed instead.
  if (side * side > static_cast<int64_t>(objects.size()) * 4) {
    for (const auto& e : objects) {
      Cell k;
      if (!parse_cell_key(e.key, k)) continue;
      if (std::abs(static_cast<int64_t>(k.c) - cell.c) <= r && std::abs(static_cast<int64_t>(k.r) - cell.r) <= r)
        return true;
    }
    return false;
  }
  for (int64_t dy = -r; dy <= r; ++dy) {
    for (int64_t dx = -r; dx <= r; ++dx) {
      if (objects.contains(Cell{static_cast<int>(cell.c + dx), static_cast<int>(cell.r + dy)})) return true;
    }
  }
  return false;
}

Cell WorldGrid::_clamp_cell(Cell cell, int width, int height) {
  // Keeps a cell off the outer border: on a map 10 wide, columns are held to 1 through 8.
  return Cell{std::max(1, std::min(cell.c, width - 2)), std::max(1, std::min(cell.r, height - 2))};
}

}  // namespace qdr
