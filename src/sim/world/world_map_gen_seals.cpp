// Valley seals: plugs and extra gates that close the home valleys, travel
// guards on links out of them, the seal audit and the frontier barracks.

#include <algorithm>
#include <cmath>
#include <optional>

#include "sim/world/map_object_builders.h"
#include "sim/world/world_map_gen.h"

namespace qdr {

namespace {

using W = WorldMapGen;

// Closes the home valleys so that leaving one means breaking a guard, while the home sites stay
// reachable from their castle. _enforce_valley_gate_seals finds open paths and shuts them with
// obstacles or new gates, asking HomeRoutes, and through it HomeCuts, whether a seal would cut a
// home off. _guard_home_travel_links then puts armies on ferries and portals that lead out.
// audit_home_seals changes nothing and reports what is still open as text.
// _place_frontier_barracks adds one barracks beyond each main gate.
bool is_link(const MapObject& o) { return o.type == "FERRY" || o.type == "PORTAL"; }

CellMask blocker_mask(const MapObjects& objects, const std::vector<int>& tiles, int width, int height) {
  return W::to_mask(W::_gate_blockers(objects, tiles, width, height), width, height);
}

bool mask_has(const CellMask& m, Cell c, int width, int height) {
  // An empty mask holds no cell, so the result of a search that failed can be passed in as it is.
  return !m.empty() && W::in_map(c, width, height) && m[static_cast<size_t>(c.r) * width + c.c] != 0;
}

// The cells whose closing as an obstacle cuts one of a seat's home sites off its castle: the cut vertices
// between them, from one depth-first search, where checking each candidate plug took a flood.
// The search runs on the flood's moves with one change that keeps closing a single open cell exact: a
// diagonal step beside an open cell is left out, as the two straight steps through that cell join the same
// cells and close with it, while closing the cell also forbids the diagonal by the corner rule.
class HomeCuts {
 public:
  // False when a site is not reached at all (the caller then floods).
  bool build(const std::vector<int>& tiles, const CellMask& blocked, int castle, const std::vector<int>& sites,
             int width, int height) {
    const size_t n = tiles.size();
    // One byte per cell, read for every step the search looks at.
    constexpr uint8_t OPEN = 0, BLOCKED = 1, OBSTACLE = 2;
    std::vector<uint8_t> kind(n, OPEN);
    for (size_t i = 0; i < n; ++i) {
      // Obstacle is tested before blocked because a cell may be both, and an obstacle also forbids
      // the diagonal steps past its corner, which a blocker does not.
      if (tiles[i] == W::TILE_OBSTACLE) {
        kind[i] = OBSTACLE;
      } else if (blocked[i]) {
        kind[i] = BLOCKED;
      }
    }
    cut.assign(n, 0);
    if (kind[static_cast<size_t>(castle)] != OPEN) return false;
    // disc numbers the cells in the order they are found, -1 meaning not yet. low is the smallest
    // number that a cell and everything below it in the search tree can step back to. The search
    // keeps its own stack because a path can grow as long as the map has cells, too deep for
    // recursion.
    std::vector<int> disc(n, -1), low(n, 0), parent(n, -1);
    // The next direction to try, per cell on the depth-first stack.
    std::vector<uint8_t> next_dir(n, 0);
    std::vector<int> stack{castle};
    int clock = 0;
    disc[static_cast<size_t>(castle)] = low[static_cast<size_t>(castle)] = clock++;
    while (!stack.empty()) {
      const int v = stack.back();
      const size_t vi = static_cast<size_t>(v);
      const int vx = v % width;
      const int vy = v / width;
      bool descended = false;
      while (!descended && next_dir[vi] < 8) {
        // The direction is advanced before the step is taken, so a cell that returns to the top of
        // the stack goes on with its next neighbour.
        const int d = next_dir[vi]++;
        const int nx = vx + W::DX_8[d];
        const int ny = vy + W::DY_8[d];
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
        const size_t wi = static_cast<size_t>(ny) * width + nx;
        if (kind[wi] != OPEN) continue;
        // Directions from 4 up are the diagonals. From (2, 2) to (3, 3) the corners are (3, 2) and
        // (2, 3): an obstacle there forbids the step and an open cell makes it redundant, so it
        // counts only when both are blockers.
        if (d >= 4 && (kind[static_cast<size_t>(vy) * width + nx] != BLOCKED ||
                       kind[static_cast<size_t>(ny) * width + vx] != BLOCKED)) {
          continue;
        }
        if (disc[wi] < 0) {
          parent[wi] = v;
          disc[wi] = low[wi] = clock++;
          stack.push_back(static_cast<int>(wi));
          descended = true;
        } else if (static_cast<int>(wi) != parent[vi]) {
          // The step back to the parent is left out; counted, it would look like a second way
          // round and could hide a cut.
          low[vi] = std::min(low[vi], disc[wi]);
        }
      }
      if (descended) continue;
      stack.pop_back();
      const int up = parent[vi];
      // A cell's low is final only when it leaves the stack, so that is when it is handed up to
      // the parent.
      if (up >= 0) low[static_cast<size_t>(up)] = std::min(low[static_cast<size_t>(up)], low[vi]);
    }
    // The castle and the sites are marked outright, as closing one of them loses it whatever the
    // ways around it.
    cut[static_cast<size_t>(castle)] = 1;
    for (int s : sites) {
      if (s < 0 || static_cast<size_t>(s) >= n || disc[static_cast<size_t>(s)] < 0) return false;
      cut[static_cast<size_t>(s)] = 1;
      // An ancestor cuts the site off when nothing below it on the way reaches above it.
      for (int below = s, u = parent[static_cast<size_t>(s)]; u != castle; below = u, u = parent[static_cast<size_t>(u)]) {
        // Say the castle has number 0, u has 1 and the cell below has 2. If nothing under that
        // cell steps back past u, its low is 1 or more and u is a cut. One step from there to the
        // castle makes its low 0, and u can be closed.
        if (low[static_cast<size_t>(below)] >= disc[static_cast<size_t>(u)]) cut[static_cast<size_t>(u)] = 1;
      }
    }
    return true;
  }

  // Indexed by cell, 1 where closing the cell loses a home site. It holds for the tiles and
  // blockers given to build, and only after build returned true.
  CellMask cut;
};

// The route a castle's search found to one home site. `cells` are what must stay open for the route to
// stand: the castle, the path and the corner cells of its diagonal steps.
struct HomeRoute {
  std::vector<Cell> path;
  std::vector<int> cells;
  std::vector<int> expanded;  // what the search expanded, see find_path_traced
};

// The protected home routes: one search from each castle to each of its home sites. Seal enforcement asks for
// them again after every seal on a protected cell and checks the homes after every candidate seal; both look
// only at the routes that a change can touch, which gives the same answers as searching everything again.
class HomeRoutes {
 public:
  // Searches again the routes whose search read a cell that changed since the last refresh (all of them the
  // first time). False when a site has no route; `any` is then empty.
  bool refresh(const std::vector<int>& tiles, const MapObjects& objects, const std::vector<Cell>& castles,
               const std::vector<std::vector<Cell>>& home_sites, int width, int height) {
    // Cleared first so that each early return leaves it empty, which callers read as having no
    // protected routes.
    any.clear();
    if (!W::grid_ok(tiles, width, height)) return false;
    const CellMask avoid = blocker_mask(objects, tiles, width, height);
    const size_t seats = std::min(castles.size(), home_sites.size());
    // A failed refresh empties by_seat, so with any seats at all the next call counts as a first
    // one and searches everything.
    const bool first = by_seat.size() != seats;
    CellMask near_change;
    if (first) {
      by_seat.assign(seats, {});
    } else {
      near_change = cells_near_changes(tiles, avoid, width, height);
    }
    bool routed = false;
    CellMask out(tiles.size(), 0);
    castle_open.assign(seats, false);
    for (size_t p = 0; p < seats; ++p) {
      const Cell castle = castles[p];
      // Recorded apart from the routes because a path search does not test its own start: a route
      // can exist from a castle that is itself closed.
      castle_open[p] = W::in_map(castle, width, height) && !mask_has(avoid, castle, width, height) &&
                       tiles[static_cast<size_t>(castle.r) * width + castle.c] != W::TILE_OBSTACLE;
      std::vector<HomeRoute>& routes = by_seat[p];
      if (routes.size() != home_sites[p].size()) routes.assign(home_sites[p].size(), {});
      for (size_t k = 0; k < routes.size(); ++k) {
        HomeRoute& r = routes[k];
        // A kept route is still right because its search would read the same cells again. A site
        // without a path, as after a change in the number of sites, is searched in any case.
        if (first || r.path.empty() || touched(r.expanded, near_change)) {
          r.path = W::find_path_traced(tiles, width, height, castles[p], home_sites[p][k], false, avoid, {}, -1, 1.0,
                                       false, &r.expanded);
          r.cells = route_cells(castles[p], r.path, width);
        }
        if (r.path.empty()) {
          // The routes are now partly new and partly old while the snapshots below still show the
          // earlier state, so all of them are dropped.
          by_seat.clear();
          return false;
        }
        // Starts at 1 because entry 0 is the castle, which is not part of the protected cells.
        for (size_t j = 1; j < r.cells.size(); ++j) out[static_cast<size_t>(r.cells[j])] = 1;
        routed = true;
      }
    }
    // The snapshot is taken only after all routes are found. The next refresh compares with it, so
    // seals set in between without a refresh are still noticed.
    tiles_seen = tiles;
    blockers_seen = avoid;
    if (routed) any = std::move(out);
    return routed;
  }

  // _homes_intact once the open cell `plug` turns obstacle, asked before it does, with `blocked` the blockers
  // now; `cuts` holds each seat's cut cells for the current tiles, built when first asked. Empty when the cut
  // search cannot tell.
  std::optional<bool> plug_verdict(int plug, const std::vector<int>& tiles, const CellMask& blocked,
                                   const std::vector<Cell>& castles, const std::vector<std::vector<Cell>>& home_sites,
                                   int width, int height, std::vector<std::optional<HomeCuts>>& cuts) const {
    cuts.resize(by_seat.size());
    for (size_t p = 0; p < by_seat.size(); ++p) {
      // A seat whose routes all miss the plug keeps them standing, so it needs no cut search.
      const bool hit = std::any_of(by_seat[p].begin(), by_seat[p].end(), [&](const HomeRoute& r) {
        return std::find(r.cells.begin(), r.cells.end(), plug) != r.cells.end();
      });
      if (!hit) continue;
      if (!castle_open[p]) return false;
      if (!cuts[p]) {
        std::vector<int> sites;
        for (Cell s : home_sites[p]) sites.push_back(s.r * width + s.c);
        HomeCuts c;
        // The cut search gives up on a closed castle or an unreached site. The empty answer tells
        // the caller to flood instead, and nothing is stored for this seat.
        if (!c.build(tiles, blocked, castles[p].r * width + castles[p].c, sites, width, height)) return std::nullopt;
        cuts[p] = std::move(c);
      }
      // Lying on a route is not enough to refuse a plug. If the site can be reached another way
      // round, the cell is no cut and the next seat is checked.
      if (cuts[p]->cut[static_cast<size_t>(plug)]) return false;
    }
    return true;
  }

  // _homes_intact after `changed` cells were closed (made obstacles or blockers) since the last refresh, with
  // `blocked` the blockers now. A site whose route misses every changed cell is still reached by it; the others
  // are looked for by one flood from the castle and the routes still standing.
  bool intact_after(const std::vector<int>& changed, const std::vector<int>& tiles, const CellMask& blocked,
                    const std::vector<Cell>& castles, const std::vector<std::vector<Cell>>& home_sites, int width,
                    int height) const {
    for (size_t p = 0; p < by_seat.size(); ++p) {
      // A closed castle reaches nothing (the searches do not look at their own start).
      if (!castle_open[p] && !by_seat[p].empty()) return false;
      std::vector<int> cut_off;
      // The flood starts from the castle and from all cells of the routes still standing, since
      // those are joined to the castle. A lost site near another route is then found after a few
      // steps.
      std::vector<int> standing{castles[p].r * width + castles[p].c};
      for (size_t k = 0; k < by_seat[p].size(); ++k) {
        const HomeRoute& r = by_seat[p][k];
        // The route's cells include the corners of its diagonal steps, so an obstacle beside the
        // path counts as a hit too.
        const bool hit = std::any_of(changed.begin(), changed.end(), [&](int c) {
          return std::find(r.cells.begin(), r.cells.end(), c) != r.cells.end();
        });
        if (hit) {
          const Cell s = home_sites[p][k];
          cut_off.push_back(s.r * width + s.c);
        } else {
          for (Cell c : r.path) standing.push_back(c.r * width + c.c);
        }
      }
      if (cut_off.empty()) continue;
      // All sites of the seat are tested, not just those cut off: a site that has become a blocker
      // itself fails the seat, as in _homes_intact.
      for (Cell s : home_sites[p]) {
        if (!W::in_map(s, width, height) || blocked[static_cast<size_t>(s.r) * width + s.c]) return false;
      }
      if (!flood_reaches(tiles, width, height, blocked, standing, cut_off)) return false;
    }
    return true;
  }

  CellMask any;  // every route cell but the castles: the protected cells

 private:
  static std::vector<int> route_cells(Cell castle, const std::vector<Cell>& path, int width) {
    std::vector<int> out{castle.r * width + castle.c};
    Cell prev = castle;
    for (Cell c : path) {
      out.push_back(c.r * width + c.c);
      if (c.c != prev.c && c.r != prev.r) {
        // A step from (2, 2) to (3, 3) adds (3, 2) and (2, 3), because an obstacle on either would
        // forbid the diagonal. A blocker there would not, so a hit on a corner means the route may
        // be lost, not that it is.
        out.push_back(prev.r * width + c.c);
        out.push_back(c.r * width + prev.c);
      }
      prev = c;
    }
    return out;
  }

  // Cells within one step of a tile or blocker that changed since the last refresh.
  CellMask cells_near_changes(const std::vector<int>& tiles, const CellMask& avoid, int width, int height) const {
    CellMask near(tiles.size(), 0);
    for (size_t i = 0; i < tiles.size(); ++i) {
      // A cell past the end of the last snapshot counts as changed.
      const bool same = i < tiles_seen.size() && tiles_seen[i] == tiles[i] && i < blockers_seen.size() &&
                        blockers_seen[i] == avoid[i];
      if (same) continue;
      const int x = static_cast<int>(i % static_cast<size_t>(width));
      const int y = static_cast<int>(i / static_cast<size_t>(width));
      // A search that expands a cell reads its eight neighbours, so a change matters to each
      // expanded cell within one step of it. Marking that square lets touched test the expanded
      // cells alone.
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          if (W::in_map(Cell{x + dx, y + dy}, width, height)) near[static_cast<size_t>(y + dy) * width + x + dx] = 1;
        }
      }
    }
    return near;
  }

  // Whether a flood with _flood's moves from the `home` cells (the castle and cells joined to it) reaches every
  // site. Candidate seals are checked thousands of times a map, so the flood is a plain loop over one
  // passability mask.
  static bool flood_reaches(const std::vector<int>& tiles, int width, int height, const CellMask& blocked,
                            const std::vector<int>& home, const std::vector<int>& sites) {
    // Kept between calls to save allocations, so both buffers must be reset at each start. The
    // site list must not be empty, as the flood reports success only on reaching the last site.
    thread_local CellMask state;  // 0 unseen, 1 seen, 2 site still to reach, 3 closed
    constexpr uint8_t SEEN = 1, SITE = 2, CLOSED = 3;
    state.assign(tiles.size(), 0);
    for (size_t i = 0; i < tiles.size(); ++i) {
      if (tiles[i] == W::TILE_OBSTACLE || blocked[i]) state[i] = CLOSED;
    }
    size_t left = 0;
    for (int s : sites) {
      if (state[static_cast<size_t>(s)] == CLOSED) return false;
      // A site listed twice is counted once; otherwise the count could never come down to 0.
      if (state[static_cast<size_t>(s)] != SITE) ++left;
      state[static_cast<size_t>(s)] = SITE;
    }
    thread_local std::vector<int> queue;
    queue.clear();
    for (int c : home) {
      if (state[static_cast<size_t>(c)] == CLOSED || state[static_cast<size_t>(c)] == SEEN) continue;
      // A start cell can itself be a site, as when a standing route runs over it, and it then
      // counts as reached.
      if (state[static_cast<size_t>(c)] == SITE && --left == 0) return true;
      state[static_cast<size_t>(c)] = SEEN;
      queue.push_back(c);
    }
    for (size_t head = 0; head < queue.size(); ++head) {
      const int cur = queue[head];
      const int cx = cur % width;
      const int cy = cur / width;
      for (int d = 0; d < 8; ++d) {
        const int nx = cx + W::DX_8[d];
        const int ny = cy + W::DY_8[d];
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
        const size_t ni = static_cast<size_t>(ny) * width + nx;
        const uint8_t st = state[ni];
        if (st == SEEN || st == CLOSED) continue;
        // Only obstacles forbid a diagonal. A blocker cannot be entered but can be passed at its
        // corner, so the tiles are asked here and not the state, where both are closed.
        if (d >= 4 && (tiles[static_cast<size_t>(cy) * width + nx] == W::TILE_OBSTACLE ||
                       tiles[static_cast<size_t>(ny) * width + cx] == W::TILE_OBSTACLE)) {
          continue;
        }
        if (st == SITE && --left == 0) return true;
        state[ni] = SEEN;
        queue.push_back(static_cast<int>(ni));
      }
    }
    return false;
  }

  static bool touched(const std::vector<int>& expanded, const CellMask& near_change) {
    return std::any_of(expanded.begin(), expanded.end(),
                       [&](int i) { return near_change[static_cast<size_t>(i)] != 0; });
  }

  // Indexed by seat, then by home site, in the order of the home_sites given to refresh.
  std::vector<std::vector<HomeRoute>> by_seat;
  std::vector<bool> castle_open;
  std::vector<int> tiles_seen;
  CellMask blockers_seen;
};

CellMask protected_mask(const std::vector<int>& tiles, const MapObjects& objects, const std::vector<Cell>& castles,
                        const std::vector<std::vector<Cell>>& home_sites, int width, int height) {
  HomeRoutes routes;
  routes.refresh(tiles, objects, castles, home_sites, width, height);
  // Empty when refresh failed, so a caller cannot tell a missing route from a map without home
  // sites.
  return routes.any;
}

// Cells that are blockers in `after` but not in `before`; false when a cell stopped being one.
bool new_blockers(const CellMask& before, const CellMask& after, std::vector<int>& out) {
  out.clear();
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] && !before[i]) out.push_back(static_cast<int>(i));
    // The route shortcuts hold only while cells are being closed. Once one opens, the list of new
    // blockers is not the whole change, and the caller has to check the homes in full.
    if (before[i] && !after[i]) return false;
  }
  return true;
}

bool touches(Cell c, const CellMask& prot, int width, int height) {
  if (mask_has(prot, c, width, height)) return true;
  for (Cell d : W::DIRS_4) {
    if (mask_has(prot, Cell{c.c + d.c, c.r + d.r}, width, height)) return true;
  }
  return false;
}

bool near_home_site(Cell c, const std::vector<std::vector<Cell>>& home_sites) {
  for (const auto& sites : home_sites) {
    for (Cell s : sites) {
      if (std::abs(s.c - c.c) + std::abs(s.r - c.r) <= 1) return true;
    }
  }
  return false;
}

LinkMap valid_links(const MapObjects& objects, int width, int height) {
  LinkMap links;
  for (const auto& e : objects) {
    if (!is_link(e.obj) || !e.obj.pos) continue;
    Cell far = W::travel_target(objects, *e.obj.pos);
    // A link whose far end lies outside the map is left out, so a flood that follows links does
    // not leave the grid.
    if (W::in_map(far, width, height)) links[*e.obj.pos] = far;
  }
  return links;
}

}  // namespace

bool WorldMapGen::_homes_intact(const std::vector<int>& tiles, const MapObjects& objects,
                                const std::vector<Cell>& castles, const std::vector<std::vector<Cell>>& home_sites,
                                int width, int height) {
  if (!grid_ok(tiles, width, height)) return false;
  const CellMask blocked = blocker_mask(objects, tiles, width, height);
  for (size_t p = 0; p < castles.size() && p < home_sites.size(); ++p) {
    std::vector<int> goals;
    for (Cell s : home_sites[p]) {
      // A site under a blocker fails at once, without a flood.
      if (!in_map(s, width, height) || blocked[s.r * width + s.c]) return false;
      goals.push_back(s.r * width + s.c);
    }
    if (goals.empty()) continue;
    const CellMask reached = _flood(tiles, width, height, castles[p], blocked, {}, goals, true);
    for (int g : goals) {
      if (!reached[g]) return false;
    }
  }
  return true;
}

MapCellSet WorldMapGen::_protected_home_routes(const std::vector<int>& tiles, const MapObjects& objects,
                                               const std::vector<Cell>& castles,
                                               const std::vector<std::vector<Cell>>& home_sites, int width,
                                               int height) {
  MapCellSet out;
  const CellMask m = protected_mask(tiles, objects, castles, home_sites, width, height);
  for (size_t i = 0; i < m.size(); ++i) {
    if (m[i]) out.insert(out.end(), Cell{static_cast<int>(i % width), static_cast<int>(i / width)});
  }
  return out;
}

bool WorldMapGen::_guard_touches_home_route(Cell cell, const MapCellSet& protected_cells) {
  if (protected_cells.count(cell)) return true;
  for (Cell d : DIRS_4) {
    if (protected_cells.count(Cell{cell.c + d.c, cell.r + d.r})) return true;
  }
  return false;
}

bool WorldMapGen::_neighbors_connected_around_plug(const std::vector<int>& tiles, int width, int height, Cell cell) {
  if (!grid_ok(tiles, width, height)) return false;
  bool open[8];
  int start = -1;
  for (int k = 0; k < 8; ++k) {
    Cell c{cell.c + PLUG_RING[k].c, cell.r + PLUG_RING[k].r};
    open[k] = in_map(c, width, height) && tiles[c.r * width + c.c] != TILE_OBSTACLE;
    // Even ring positions are the straight sides. A diagonal neighbour needs no test of its own,
    // because the corner rule lets it step to the plugged cell only when both sides beside it are
    // open.
    if (open[k] && k % 2 == 0) start = k;
  }
  // With no open side nothing could pass through the cell, so closing it parts nothing.
  if (start < 0) return true;
  bool got[8] = {false};
  got[start] = true;
  // Walks the ring both ways from an open side until a closed cell stops it. With sides 0 and 2
  // open and corner 1 closed, they are joined only if 3 to 7 are all open. False means undecided
  // and not parted, as a way may exist farther out; the caller then checks the whole map.
  for (int dir : {1, -1}) {
    int pos = start;
    for (int step = 0; step < 7; ++step) {
      pos = (pos + dir + 8) % 8;
      if (!open[pos]) break;
      got[pos] = true;
    }
  }
  for (int k = 0; k < 8; k += 2) {
    if (open[k] && !got[k]) return false;
  }
  return true;
}

bool WorldMapGen::_all_objects_connected(const std::vector<int>& tiles, const MapObjects& objects, int width,
                                         int height, Cell centre) {
  // No blockers are passed, so gates count as open: the question is whether the ground itself
  // still joins all objects to the centre.
  const CellMask reached = _flood(tiles, width, height, centre, {}, {}, {}, false);
  if (reached.empty()) return false;
  for (const auto& e : objects) {
    if (!mask_has(reached, object_cell(e.obj), width, height)) return false;
  }
  return true;
}

void WorldMapGen::_enforce_valley_gate_seals(std::vector<int>& tiles, MapObjects& objects,
                                             const std::vector<Cell>& castles, std::vector<Cell>& gate_cells,
                                             int width, int height, Cell centre, double home_radius,
                                             double core_radius, const std::vector<std::vector<Cell>>& home_sites,
                                             bool inner_plugs_allowed, const std::vector<int>& biomes) {
  if (!grid_ok(tiles, width, height)) return;
  const int n = static_cast<int>(castles.size());
  // The least distance of a new gate from any castle: a home radius of 6.16 gives 3.66, and one
  // below 5.5 gives 3.0.
  const double g = std::max(3.0, home_radius - 2.5);
  std::vector<int> gates(static_cast<size_t>(n), 0);
  for (const auto& e : objects) {
    if (e.obj.type != "GATE_GUARD") continue;
    // Gates without an owner, or with one outside the seats, count for nobody.
    const int64_t z = e.obj.owner_zone.value_or(-1);
    if (z >= 0 && z < n) ++gates[z];
  }
  HomeRoutes routes;
  // A reference and not a copy, so each refresh below renews the protected cells in place.
  const CellMask& prot = routes.any;
  bool plugged = false;
  auto on_edge = [&](Cell c) { return c.c == 0 || c.r == 0 || c.c == width - 1 || c.r == height - 1; };
  // _homes_intact with a gate just set; `before` the blockers without it.
  std::vector<int> closed;
  auto gate_keeps_homes = [&](const CellMask& before) {
    const CellMask after = blocker_mask(objects, tiles, width, height);
    // When the new gate also opened some cell, the route check does not apply and every home is
    // flooded again.
    if (!new_blockers(before, after, closed)) return _homes_intact(tiles, objects, castles, home_sites, width, height);
    return routes.intact_after(closed, tiles, after, castles, home_sites, width, height);
  };

  for (int p = 0; p < n; ++p) {
    const Cell castle = castles[p];
    if (!in_map(castle, width, height)) continue;
    const CellMask first =
        _flood(tiles, width, height, castle, blocker_mask(objects, tiles, width, height), {}, {}, true);
    // The centre comes first, so any later index is a rival castle. That decides between a MAIN
    // and a BORDER gate further down.
    std::vector<Cell> targets{centre};
    for (int q = 0; q < n; ++q) {
      if (q != p) targets.push_back(castles[q]);
    }
    for (size_t t = 0; t < targets.size(); ++t) {
      const Cell target = targets[t];
      if (!mask_has(first, target, width, height)) continue;
      // Routes are searched when the first open target turns up, so a map that is already closed
      // pays nothing. Without them no seal can be checked against the homes, and the work ends.
      if (prot.empty()) {
        if (!routes.refresh(tiles, objects, castles, home_sites, width, height)) return;
      }
      const bool rival = t > 0;
      // Each round shuts one way and searches again, since another may remain. It ends when no
      // path is left, when nothing can be placed or when the rounds are used up.
      for (int round = 0; round < SEAL_ROUNDS; ++round) {
        const CellMask blockers = blocker_mask(objects, tiles, width, height);
        const std::vector<Cell> sneak =
            find_path_masked(tiles, width, height, castle, target, false, blockers, {}, -1, 1.0, false);
        if (sneak.empty()) break;

        // Plugs: single obstacle cells on the sneak path.
        const double min_plug = inner_plugs_allowed ? 1.5 : std::max(2.6, home_radius - 1.6);
        // Plugs may lie farther out once the valley has its soft number of gates: with a home
        // radius of 6.16 the limit grows from 9.16 to 12.16.
        const double max_plug = home_radius + (gates[p] >= GATES_PER_VALLEY_SOFT ? 6.0 : 3.0);
        std::vector<std::pair<double, Cell>> plugs;
        for (Cell c : sneak) {
          if (c == castle || c == centre || c == target || objects.contains(c)) continue;
          // Roads are not plugged; a path along one can still be closed by a gate below.
          if (tiles[c.r * width + c.c] == TILE_ROAD) continue;
          const double d = _dist(c, castle);
          if (d < min_plug || d > max_plug || _dist(c, centre) <= 0.75 * core_radius) continue;
          // The lowest score is tried first: near the home radius, with 1.5 off at the map edge.
          // At radius 6 an edge cell at distance 7 scores -0.5 and beats an inland cell at 6 with
          // 0.
          plugs.push_back({std::abs(d - home_radius) - (on_edge(c) ? 1.5 : 0.0), c});
        }
        // The stable sort leaves equal scores in path order, so the same map gets the same plug
        // each time.
        std::stable_sort(plugs.begin(), plugs.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        bool placed = false;
        std::vector<std::optional<HomeCuts>> cuts;  // for the tiles of this round, without a plug
        for (const auto& [score, c] : plugs) {
          const int i = c.r * width + c.c;
          const int old = tiles[i];
          const bool was_protected = mask_has(prot, c, width, height);
          // The objects are as they were when `blockers` was taken, and the plug only adds an obstacle.
          const std::optional<bool> verdict =
              was_protected ? routes.plug_verdict(i, tiles, blockers, castles, home_sites, width, height, cuts)
                            : std::optional<bool>(true);
          // Has to come after plug_verdict, which reads the tiles with this cell still open and
          // shares its cut search among the candidates of the round.
          tiles[i] = TILE_OBSTACLE;
          const bool homes_ok =
              verdict ? *verdict : routes.intact_after({i}, tiles, blockers, castles, home_sites, width, height);
          // The look at the eight neighbours comes first because it is cheap; the flood over all
          // objects runs only when that leaves the question open.
          const bool joined = homes_ok && (_neighbors_connected_around_plug(tiles, width, height, c) ||
                                           _all_objects_connected(tiles, objects, width, height, centre));
          if (homes_ok && joined) {
            // A plug off the protected cells leaves each route as it was, so only a protected one
            // calls for new routes.
            if (was_protected) routes.refresh(tiles, objects, castles, home_sites, width, height);
            placed = true;
            plugged = true;
            break;
          }
          // The tile is put back because the next candidates and the cut cells in `cuts` rely on
          // the tiles as the round found them.
          tiles[i] = old;
        }

        // Else a new gate, while the valley has room for one.
        if (!placed && gates[p] < GATES_PER_VALLEY_HARD) {
          std::vector<std::pair<double, Cell>> cands;
          for (Cell c : sneak) {
            if (c == castle || c == centre || c == target || objects.contains(c) || on_edge(c)) continue;
            const double d = _dist(c, castle);
            // Keeps gates out of the core: a core radius of 4.8 asks for at least 4.3 from the
            // centre.
            if (d < g || _dist(c, centre) < std::max(3.2, core_radius - 0.5)) continue;
            if (near_home_site(c, home_sites)) continue;
            bool near_other = false;
            for (int q = 0; q < n; ++q) {
              if (q != p && _dist(c, castles[q]) < g) near_other = true;
            }
            if (near_other) continue;
            const bool road = tiles[c.r * width + c.c] == TILE_ROAD;
            // Gates prefer roads. At radius 6 a road cell at 6.5 scores -0.25 and goes before open
            // ground at 6.2 with 0.2.
            cands.push_back({std::abs(d - home_radius) - (road ? 0.75 : 0.0), c});
          }
          std::stable_sort(cands.begin(), cands.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
          for (const auto& [score, c] : cands) {
            const std::string key = cell_key(c);
            // The gate is set before it is judged, because the blockers are worked out from the
            // objects. If the homes do not hold, it is erased below.
            objects.set(key, map_objects::gate_guard(c, p, rival ? "BORDER" : "MAIN"));
            const bool touch = touches(c, prot, width, height);
            // A gate that neither lies on a protected cell nor has one straight beside it is
            // accepted without a check.
            if (!touch || gate_keeps_homes(blockers)) {
              if (touch) routes.refresh(tiles, objects, castles, home_sites, width, height);
              gate_cells.push_back(c);
              ++gates[p];
              placed = true;
              break;
            }
            objects.erase(key);
          }
        }
        // Nothing has changed, so another round would find the same path and fail again; the next
        // target gets its turn.
        if (!placed) break;
      }
    }
  }
  if (plugged) _simplify_road_blocks(tiles, biomes, width, height, objects);
}

void WorldMapGen::_guard_home_travel_links(const std::vector<int>& tiles, MapObjects& objects,
                                           const std::vector<Cell>& castles, int width, int height,
                                           std::string_view template_id, double guard_multiplier,
                                           std::string_view difficulty) {
  if (!grid_ok(tiles, width, height)) return;
  // Taken once, before any guard is added, so the floods of later seats do not depend on the
  // guards given to earlier ones.
  const CellMask blocked = blocker_mask(objects, tiles, width, height);
  std::vector<Cell> ends;
  for (const auto& e : objects) {
    if (is_link(e.obj) && e.obj.pos) ends.push_back(*e.obj.pos);
  }
  if (ends.empty()) return;
  const double m = _effective_gate_mult(guard_multiplier, difficulty);
  for (size_t p = 0; p < castles.size(); ++p) {
    const CellMask reached = _flood(tiles, width, height, castles[p], blocked, {}, {}, true);
    if (reached.empty()) continue;
    for (Cell end : ends) {
      if (!mask_has(reached, end, width, height)) continue;
      const Cell far = travel_target(objects, end);
      // A guard is needed only where the link leads out: the near end is within the closed valley
      // and the far end is not. A link with both ends inside stays free.
      if (!in_map(far, width, height) || mask_has(reached, far, width, height)) continue;
      // A link that already has a travel guard keeps it, so the first seat to reach an unguarded
      // one becomes its owner.
      if (!travel_guard_key(objects, end).empty()) continue;
      MapObject* o = objects.at(end);
      if (!o) continue;
      Army army = _build_travel_guard_base_army(template_id);
      for (ArmyStack& s : army) s.count = scaled_count(s.count, m);
      o->guard_army = std::move(army);
      o->guard_unit = "NEU_T5_WORM";
      o->reward_cap = 1500;
      o->owner_zone = static_cast<int64_t>(p);
      o->gate_role = "MAIN";
      o->travel_guard = true;
      o->cleared = false;
    }
  }
}

std::vector<std::string> WorldMapGen::audit_home_seals(const std::vector<int>& tiles, const MapObjects& objects,
                                                       const std::vector<Cell>& castles,
                                                       const std::vector<std::vector<Cell>>& home_sites, int width,
                                                       int height) {
  std::vector<std::string> msgs;
  if (!grid_ok(tiles, width, height)) {
    msgs.push_back("Map grid does not match its size");
    return msgs;
  }
  // The middle of the map stands in until a SANCTUM with a position is found; the first one found
  // wins.
  Cell centre{width / 2, height / 2};
  for (const auto& e : objects) {
    if (e.obj.type == "SANCTUM" && e.obj.pos) {
      centre = *e.obj.pos;
      break;
    }
  }
  LinkMap links;
  for (const auto& e : objects) {
    if (!is_link(e.obj)) continue;
    const Cell cell = object_cell(e.obj);
    const Cell far = travel_target(objects, cell);
    // A broken link is reported and kept out of `links`, so the floods below do not follow it.
    if (!in_map(far, width, height) || tiles[far.r * width + far.c] == TILE_OBSTACLE) {
      msgs.push_back("Invalid travel link at " + cell_text(cell));
    } else {
      links[cell] = far;
    }
  }
  const CellMask open = _flood(tiles, width, height, centre, {}, links, {}, true);
  const CellMask blocked = blocker_mask(objects, tiles, width, height);
  for (size_t i = 0; i < castles.size(); ++i) {
    const std::string seat = std::to_string(i);
    if (!mask_has(open, castles[i], width, height))
      msgs.push_back("Seat " + seat + " cannot reach the center after opening the gates");
    // The flood above ignores blockers and shows what can be reached with all gates open; this one
    // respects them. A sound seat is found by the first, while its own flood finds its home sites
    // but neither the centre nor a rival.
    const CellMask closed = _flood(tiles, width, height, castles[i], blocked, links, {}, true);
    if (mask_has(closed, centre, width, height))
      msgs.push_back("Seat " + seat + " can reach the center without breaking a gate");
    for (size_t j = 0; j < castles.size(); ++j) {
      if (j != i && mask_has(closed, castles[j], width, height))
        msgs.push_back("Seat " + seat + " can reach rival seat " + std::to_string(j) + " without breaking a gate");
    }
    // A seat beyond the end of home_sites is treated as having no sites, so it is reported by the
    // count below.
    const std::vector<Cell> none;
    const std::vector<Cell>& sites = i < home_sites.size() ? home_sites[i] : none;
    if (sites.size() != 10) msgs.push_back("Seat " + seat + " does not have ten starting sites");
    for (Cell s : sites) {
      if (!mask_has(closed, s, width, height)) msgs.push_back("Seat " + seat + " cannot reach home site " + cell_text(s));
    }
  }
  return msgs;
}

double WorldMapGen::_frontier_path_cost(const std::vector<int>& tiles, const std::vector<int>& biomes, int width,
                                        Cell start, const std::vector<Cell>& path, int seat) {
  double total = 0.0;
  Cell prev = start;
  for (Cell c : path) {
    const size_t i = static_cast<size_t>(c.r) * width + c.c;
    if (i >= tiles.size()) break;
    // Measured against the cell before, beginning with the start, which itself costs nothing. A
    // missing biome is passed on as -1.
    const bool diag = c.c != prev.c && c.r != prev.r;
    total += terrain_step_cost(tiles[i], diag, i < biomes.size() ? biomes[i] : -1, seat);
    prev = c;
  }
  return total;
}

bool WorldMapGen::_place_frontier_barracks(const std::vector<int>& tiles, const std::vector<int>& biomes,
                                           MapObjects& objects, const std::vector<Cell>& castles,
                                           const std::vector<Cell>& main_gates, int width, int height, Cell centre,
                                           double guard_multiplier) {
  if (main_gates.size() != castles.size()) return false;
  if (!grid_ok(tiles, width, height) || !grid_ok(biomes, width, height)) return false;
  const size_t cells = tiles.size();
  // All cells that any castle reaches with the gates closed, links included. A barracks on one of
  // them could be had without breaking a gate.
  CellMask home(cells, 0);
  {
    const MapCellSet blockers = _gate_blockers(objects, tiles, width, height);
    const LinkMap links = valid_links(objects, width, height);
    for (Cell castle : castles) {
      for (Cell c : reachable_cells(tiles, width, height, castle, blockers, links)) home[c.r * width + c.c] = 1;
    }
  }
  // Collects the routes chosen for the gates handled so far, so that a later barracks does not
  // stand in their way.
  CellMask reserved(cells, 0);
  for (Cell gate : main_gates) {
    const MapObject* gobj = objects.at(gate);
    if (!gobj) return false;
    const int seat = static_cast<int>(gobj->owner_zone.value_or(0));
    // Works on a copy in which this gate is a cleared object without a guard, so the paths can
    // start there as if it had been broken. The real objects keep their gate.
    MapObjects opened = objects;
    MapObject stub;
    stub.pos = gate;
    stub.cleared = true;
    opened.set(gate, stub);
    CellMask closed = blocker_mask(opened, tiles, width, height);
    for (const auto& e : opened) {
      const Cell c = object_cell(e.obj);
      if (!in_map(c, width, height) || c == centre) continue;
      // Other standing guards are closed too, apart from the centre, so the paths measured are
      // those open after breaking this one gate.
      if (!e.obj.is_cleared() && e.obj.has_guard()) closed[c.r * width + c.c] = 1;
    }
    for (size_t q = 0; q < castles.size(); ++q) {
      if (static_cast<int>(q) != seat && in_map(castles[q], width, height))
        closed[castles[q].r * width + castles[q].c] = 1;
    }
    // The way out to the barracks may not run through the centre, while the direct and onward
    // paths must end there; hence two masks.
    CellMask closed_centre = closed;
    if (in_map(centre, width, height)) closed_centre[centre.r * width + centre.c] = 1;

    const std::vector<Cell> direct =
        find_path_masked(tiles, width, height, gate, centre, false, closed, biomes, seat, 1.0, false);
    if (direct.empty()) return false;
    const double direct_cost = _frontier_path_cost(tiles, biomes, width, gate, direct, seat);
    CellMask on_direct(cells, 0);
    for (Cell c : direct) on_direct[c.r * width + c.c] = 1;

    Cell best{-1, -1};
    double best_score = 0.0;
    std::vector<Cell> best_out, best_on;
    for (int y = std::max(1, gate.r - 6); y <= std::min(height - 2, gate.r + 6); ++y) {
      for (int x = std::max(1, gate.c - 6); x <= std::min(width - 2, gate.c + 6); ++x) {
        const Cell c{x, y};
        const int i = y * width + x;
        if (tiles[i] == TILE_OBSTACLE || (biomes[i] & (WATER_BIOME_FLAG | OCEAN_BIOME_FLAG))) continue;
        // The 1.5 rules out the gate's direct neighbours, as even a diagonal one is only about
        // 1.41 away. Cells on the direct path are refused so that the barracks is a real detour.
        if (_octile_h(gate, c) < 1.5 || on_direct[i] || reserved[i] || home[i] || closed[i]) continue;
        if (objects.contains(c)) continue;
        const std::vector<Cell> out =
            find_path_masked(tiles, width, height, gate, c, false, closed_centre, biomes, seat, 1.0, false);
        if (out.empty()) continue;
        const double out_cost = _frontier_path_cost(tiles, biomes, width, gate, out, seat);
        if (out_cost < 2.5 || out_cost > 9.0) continue;
        const std::vector<Cell> onward =
            find_path_masked(tiles, width, height, c, centre, false, closed, biomes, seat, 1.0, false);
        if (onward.empty()) continue;
        // The extra cost of going by way of the barracks. With 20 direct, 4.5 out and 21.5 onward
        // it is 6, which with the 4.5 out scores a perfect 0 off the road.
        const double detour = out_cost + _frontier_path_cost(tiles, biomes, width, c, onward, seat) - direct_cost;
        if (detour < 3.5 || detour > 11.0) continue;
        const double score =
            std::abs(detour - 6.0) + std::abs(out_cost - 4.5) + (tiles[i] == TILE_ROAD ? 0.75 : 0.0);
        // Only a strictly better score replaces the best, so of equal cells the first wins, by row
        // from the top and then from the left.
        if (best.c < 0 || score < best_score) {
          best = c;
          best_score = score;
          best_out = out;
          best_on = onward;
        }
      }
      // Asked after each full row: a score this good ends the search, as each further candidate
      // can cost two path searches.
      if (best.c >= 0 && best_score <= 0.75) break;
    }
    // Barracks already set for earlier gates stay in the objects when this returns false.
    if (best.c < 0) return false;
    for (Cell c : direct) reserved[c.r * width + c.c] = 1;
    for (Cell c : best_out) reserved[c.r * width + c.c] = 1;
    for (Cell c : best_on) reserved[c.r * width + c.c] = 1;
    // Set at once, so the next gate's search finds the cell taken.
    objects.set(best, map_objects::frontier_barracks(best, seat, guard_multiplier));
  }
  return true;
}

}  // namespace qdr
