#pragma once
// The world map's grid: tile and biome codes, templates and sizes, and the static path, reach, zone and
// fog helpers that the campaign and the map screens use. Generation (WorldMapGen) builds on it.

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/json_util.h"
#include "sim/cell.h"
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

struct WorldGrid {
  WorldGrid() = delete;

  // Tile codes.
  static constexpr int TILE_PLAIN = 0;
  static constexpr int TILE_ROAD = 1;
  static constexpr int TILE_OBSTACLE = 2;
  // Biome bits: zone in bits 0-2 (0-4 seats, 5 the core), then flags.
  static constexpr int ZONE_MASK = 7;
  static constexpr int CORE_ZONE = 5;
  static constexpr int WATER_BIOME_FLAG = 8;
  static constexpr int OCEAN_BIOME_FLAG = 16;

  static constexpr double DIAG_MULT = 1.4;
  static constexpr double HARSH_TERRAIN_COST = 1.2;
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
  // Inline: the campaign's searches ask for it on every step.
  static double terrain_step_cost(int tile, bool diagonal, int biome = -1, int own_zone = -1,
                                  double non_road_cost = 1.0) {
    double cost = tile == TILE_ROAD ? 0.75 : non_road_cost;
    if (cost >= 1.0 && biome >= 0 && own_zone >= 0) {
      int zone = biome & ZONE_MASK;
      if (zone != own_zone && (zone == 0 || zone == 2 || zone == 3)) cost = HARSH_TERRAIN_COST;
    }
    if (diagonal) cost *= DIAG_MULT;
    return std::floor(cost / 0.01 + 0.5) * 0.01;
  }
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
  // The same search; `expanded` (if given) receives the goal and every cell the search expanded. The
  // search reads tiles and mask only at those cells and their eight neighbours, so a change elsewhere
  // leaves its result as it was.
  static std::vector<Cell> find_path_traced(const std::vector<int>& tiles, int width, int height, Cell start,
                                            Cell goal, bool ignore_terrain, const CellMask& avoid_mask,
                                            const std::vector<int>& biomes, int own_zone, double non_road_cost,
                                            bool allow_blocked_goal, std::vector<int>* expanded);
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

};

}  // namespace qdr
