#pragma once
// World map generation and the static grid helpers that generation, the
// campaign and the map screen share. No state: every function is static.

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/army_stack.h"
#include "sim/hex_grid.h"  // Cell
#include "sim/rng.h"
#include "sim/world/generated_world.h"
#include "sim/world/map_object.h"

namespace qdr {

// Cell sets in row-major order (the order of cell indices).
using MapCellSet = std::set<Cell>;
// Cell -> key of the guard whose zone of control covers it.
using ZocMap = std::map<Cell, std::string>;
// One-way travel from a link end to its other end.
using LinkMap = std::map<Cell, Cell>;
// One byte per cell, index y * width + x.
using CellMask = std::vector<uint8_t>;

class WorldMapGen {
 public:
  WorldMapGen() = delete;

  // Tile codes.
  static constexpr int TILE_PLAIN = 0;
  static constexpr int TILE_ROAD = 1;
  static constexpr int TILE_OBSTACLE = 2;
  // Biome bits: zone in bits 0-2 (0-4 seats, 5 the core), then flags.
  static constexpr int ZONE_MASK = 7;
  static constexpr int CORE_ZONE = 5;
  static constexpr int WATER_BIOME_FLAG = 8;
  static constexpr int OCEAN_BIOME_FLAG = 16;

  static constexpr double GUARD_ROLL_MIN = 0.8;
  static constexpr double GUARD_ROLL_MAX = 1.3;
  static constexpr double GATE_ROLL_MIN = 0.95;
  static constexpr double GATE_ROLL_MAX = 1.08;
  static constexpr double DIAG_MULT = 1.4;
  static constexpr double HARSH_TERRAIN_COST = 1.2;
  static constexpr int GENERATION_ATTEMPTS = 8;
  static constexpr uint64_t ATTEMPT_SEED_STEP = 7919;
  static constexpr int GATES_PER_VALLEY_SOFT = 2;
  static constexpr int GATES_PER_VALLEY_HARD = 3;
  static constexpr int SEAL_ROUNDS = 24;

  static constexpr std::string_view TEMPLATE_STANDARD_RING = "STANDARD_RING";
  static constexpr std::string_view TEMPLATE_RICH_CORE = "RICH_CORE";
  static constexpr std::string_view TEMPLATE_DUAL_CONTINENT = "DUAL_CONTINENT";
  static constexpr std::string_view TEMPLATE_OUTER_FRONTIER = "OUTER_FRONTIER";
  static constexpr std::array<std::string_view, 4> VALID_TEMPLATES{
      TEMPLATE_STANDARD_RING, TEMPLATE_RICH_CORE, TEMPLATE_DUAL_CONTINENT, TEMPLATE_OUTER_FRONTIER};

  struct SizePreset {
    std::string_view name;
    int width;
    int height;
  };
  static constexpr std::array<SizePreset, 3> SIZE_PRESETS{{{"STANDARD", 36, 28}, {"LARGE", 52, 42}, {"EPIC", 68, 54}}};

  // right, left, down, up, then the diagonals.
  static constexpr std::array<Cell, 4> DIRS_4{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};
  static constexpr std::array<Cell, 8> DIRS_8{{{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}};
  static constexpr std::array<int, 8> DX_8{1, -1, 0, 0, 1, 1, -1, -1};
  static constexpr std::array<int, 8> DY_8{0, 0, 1, -1, 1, -1, 1, -1};
  // The eight neighbours around a plug in circular order; even positions are straight.
  static constexpr std::array<Cell, 8> PLUG_RING{{{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}};

  // The five factions in their fixed order (rivals, neutral castles).
  static constexpr std::array<std::string_view, 5> FACTION_ORDER{
      "FRONTIER_SCALE", "OPEN_DIFFUSION", "SOVEREIGN_INFRA", "EMBODIED_WORLD", "SAFETY_GOVERNANCE"};

  // ---- Model ----
  // The id itself when it is a valid template (case-sensitive), else STANDARD_RING.
  static std::string normalize_template(std::string_view template_id);
  // (width, height) of a preset; 36 x 28 for an unknown name.
  static std::pair<int, int> size_for_preset(std::string_view preset);
  static bool is_large_map(int width, int height) { return width >= 46 || height >= 36; }
  static bool is_epic_map(int width, int height) { return width >= 62 || height >= 48; }
  static std::string primary_rare(std::string_view faction_id);
  static std::string vault_rare(std::string_view faction_id);
  // Euclidean distance in 64-bit reals.
  static double _dist(Cell a, Cell b) {
    const double dx = static_cast<double>(a.c) - b.c;
    const double dy = static_cast<double>(a.r) - b.r;
    return std::sqrt(dx * dx + dy * dy);
  }
  static bool in_map(Cell c, int width, int height) { return c.c >= 0 && c.r >= 0 && c.c < width && c.r < height; }
  // False unless tiles holds exactly width x height entries of a positive size.
  static bool grid_ok(const std::vector<int>& tiles, int width, int height);

  // ---- Grid helpers ----
  // Cost of one step into a cell, snapped to hundredths. biome/own_zone -1 for none.
  static double terrain_step_cost(int tile, bool diagonal, int biome = -1, int own_zone = -1,
                                  double non_road_cost = 1.0);
  static bool can_step_diagonal(const std::vector<int>& tiles, int width, int height, Cell from, Cell step,
                                const MapCellSet& avoid = {});
  // The cells after the start up to and including the goal, or empty.
  static std::vector<Cell> find_path(const std::vector<int>& tiles, int width, int height, Cell start, Cell goal,
                                     bool ignore_terrain = false, const MapCellSet& avoid = {},
                                     const std::vector<int>& biomes = {}, int own_zone = -1,
                                     double non_road_cost = 1.0, bool allow_blocked_goal = true);
  // Same search with the avoid set already as a mask (empty mask: nothing avoided).
  static std::vector<Cell> find_path_masked(const std::vector<int>& tiles, int width, int height, Cell start,
                                            Cell goal, bool ignore_terrain, const CellMask& avoid_mask,
                                            const std::vector<int>& biomes, int own_zone, double non_road_cost,
                                            bool allow_blocked_goal);
  static MapCellSet reachable_cells(const std::vector<int>& tiles, int width, int height, Cell start,
                                    const MapCellSet& blocked, const LinkMap& links = {});
  static ZocMap get_zoc_map(const MapObjects& objects, const std::vector<int>& tiles, int width, int height);
  static MapCellSet _gate_blockers(const MapObjects& objects, const std::vector<int>& tiles, int width, int height);
  // The other end of a valid ferry or portal pair at the cell, else (-1, -1).
  static Cell travel_target(const MapObjects& objects, Cell cell);
  static std::string travel_guard_key(const MapObjects& objects, Cell cell);
  static Cell object_cell(const MapObject& obj);
  // Adds every in-map cell of the disc to `fog` (CellKey -> true).
  static void reveal_fog(ojson& fog, Cell centre, int radius, int width, int height);
  // The same disc as cells, rows outer, columns inner.
  static std::vector<Cell> fog_cells(Cell centre, int radius, int width, int height);
  static double _octile_h(Cell a, Cell b);
  static CellMask _flood(const std::vector<int>& tiles, int width, int height, Cell start, const CellMask& blocked,
                         const LinkMap& links, const std::vector<int>& goals, bool diagonal);
  static std::vector<Cell> _bfs_reachable(const std::vector<int>& tiles, int width, int height, Cell start);
  static bool _is_near_any_object(const MapObjects& objects, Cell cell, int min_distance);
  static std::string _key(Cell cell) { return cell_key(cell); }
  static Cell _clamp_cell(Cell cell, int width, int height);
  // A cell set as a mask; cells outside the map are ignored.
  static CellMask to_mask(const MapCellSet& cells, int width, int height);

  // ---- Guard armies ----
  static Army build_gate_guard_base_army(std::string_view template_id, std::string_view role, int64_t index);
  static void assign_land_gate_armies(MapObjects& objects, std::string_view template_id);
  static Army _build_travel_guard_base_army(std::string_view template_id);
  static double _effective_gate_mult(double multiplier, std::string_view difficulty = "NORMAL");
  static void _scale_gate_army(Army& army, double multiplier, std::string_view difficulty, Rng& rng);
  static void apply_pickup_guards(MapObjects& objects, const std::vector<Cell>& castles, std::string_view difficulty,
                                  double multiplier, int64_t seed, int width, int height,
                                  std::string_view template_id = "STANDARD_RING");
  static double clamp_guard_mult(double multiplier);
  // max(1, round(count x multiplier x factor)).
  static int64_t scaled_count(int64_t count, double multiplier, double factor = 1.0);

  // ---- Ferries and portals ----
  static void _place_ferry(const std::vector<int>& biomes, MapObjects& objects, const std::vector<Cell>& castles,
                           int width, int height, const std::vector<Cell>& reachable, std::string_view template_id,
                           double home_radius = 5.5);
  static void _place_portals(const std::vector<int>& biomes, MapObjects& objects, const std::vector<Cell>& castles,
                             int width, int height, const std::vector<Cell>& reachable, std::string_view template_id,
                             bool large, double home_radius = 5.5);
  // The portal anchor pairs of a map, in placement order.
  static std::vector<std::pair<Cell, Cell>> _portal_anchor_pairs(int width, int height, std::string_view template_id,
                                                                 bool large);
  static void _add_travel_pair(MapObjects& objects, Cell a, Cell b, std::string_view type, std::string_view name_key);
  static int _min_castle_manhattan(Cell cell, const std::vector<Cell>& castles);

  // ---- Generation ----
  // Up to GENERATION_ATTEMPTS attempts with seed + attempt x 7919; empty on failure.
  static GeneratedWorld generate(int64_t seed, const std::vector<std::string>& faction_ids, int width = 36,
                                 int height = 28, double guard_multiplier = 1.0,
                                 std::string_view template_id = "STANDARD_RING",
                                 std::string_view difficulty = "NORMAL");
  // As generate, also reporting which attempt succeeded (-1 when none).
  static GeneratedWorld generate_counted(int64_t seed, const std::vector<std::string>& faction_ids, int width,
                                         int height, double guard_multiplier, std::string_view template_id,
                                         std::string_view difficulty, int& attempt_used);
  static GeneratedWorld _generate_attempt(int64_t seed, const std::vector<std::string>& faction_ids, int width,
                                          int height, double guard_multiplier, std::string_view template_id,
                                          std::string_view difficulty);
  static double _home_radius_for(int width, int height, std::string_view template_id);
  static double _core_radius_for(int width, int height, std::string_view template_id);
  static std::vector<Cell> _compute_castle_anchors(int seat_count, int width, int height,
                                                   std::string_view template_id);
  static std::vector<Cell> _carve_road(std::vector<int>& tiles, int width, int height, Cell from, Cell to,
                                       bool horizontal_first = true);
  static void _simplify_road_blocks(std::vector<int>& tiles, int width, int height, const MapObjects& objects);
  static void _shuffle_cells(std::vector<Cell>& cells, Rng& rng);
  static int _ridge_count(int seat_count, int width, int height);

  // ---- Valley seals and seal audit ----
  static bool _homes_intact(const std::vector<int>& tiles, const MapObjects& objects, const std::vector<Cell>& castles,
                            const std::vector<std::vector<Cell>>& home_sites, int width, int height);
  static MapCellSet _protected_home_routes(const std::vector<int>& tiles, const MapObjects& objects,
                                           const std::vector<Cell>& castles,
                                           const std::vector<std::vector<Cell>>& home_sites, int width, int height);
  static bool _guard_touches_home_route(Cell cell, const MapCellSet& protected_cells);
  static bool _neighbors_connected_around_plug(const std::vector<int>& tiles, int width, int height, Cell cell);
  static bool _all_objects_connected(const std::vector<int>& tiles, const MapObjects& objects, int width, int height,
                                     Cell centre);
  static void _enforce_valley_gate_seals(std::vector<int>& tiles, MapObjects& objects,
                                         const std::vector<Cell>& castles, std::vector<Cell>& gate_cells, int width,
                                         int height, Cell centre, double home_radius, double core_radius,
                                         const std::vector<std::vector<Cell>>& home_sites,
                                         bool inner_plugs_allowed = false);
  static void _guard_home_travel_links(const std::vector<int>& tiles, MapObjects& objects,
                                       const std::vector<Cell>& castles, int width, int height,
                                       std::string_view template_id, double guard_multiplier,
                                       std::string_view difficulty);
  static std::vector<std::string> audit_home_seals(const std::vector<int>& tiles, const MapObjects& objects,
                                                   const std::vector<Cell>& castles,
                                                   const std::vector<std::vector<Cell>>& home_sites, int width,
                                                   int height);
  static bool _place_frontier_barracks(const std::vector<int>& tiles, const std::vector<int>& biomes,
                                       MapObjects& objects, const std::vector<Cell>& castles,
                                       const std::vector<Cell>& main_gates, int width, int height, Cell centre,
                                       double guard_multiplier);
  static double _frontier_path_cost(const std::vector<int>& tiles, const std::vector<int>& biomes, int width,
                                    Cell start, const std::vector<Cell>& path, int seat);

  // ---- Curated maps (world_map_gen_curated.cpp) ----
  // A hand-made definition as a campaign world; empty (and an error logged) when the definition is unusable.
  static GeneratedWorld from_curated_map(const ojson& def, int64_t seed, const std::vector<std::string>& faction_ids,
                                         double guard_multiplier = 1.0, std::string_view difficulty = "NORMAL");
  // "" when a curated definition can be imported, else what is wrong with it.
  static std::string _curated_def_problem(const ojson& def);
  static std::vector<int> _select_best_spaced_seats(const std::vector<Cell>& castle_cells, int seat_count);
  static std::vector<std::vector<Cell>> curated_home_sites(const ojson& def, const MapObjects& objects,
                                                           const std::vector<Cell>& castle_cells);
  // Authoring: mends a definition's seals in place and returns the audit's messages.
  static std::vector<std::string> repair_curated_seals(std::vector<int>& tiles, MapObjects& objects,
                                                       const std::vector<Cell>& castles,
                                                       std::vector<std::vector<Cell>>& home_sites, int width,
                                                       int height, std::string_view template_id);
  static void _rehome_cutoff_sites(const std::vector<int>& tiles, MapObjects& objects,
                                   const std::vector<Cell>& castles, std::vector<std::vector<Cell>>& home_sites,
                                   int width, int height);
};

}  // namespace qdr
