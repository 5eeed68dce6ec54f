#pragma once
// World map generation, on top of the grid helpers it shares with the campaign.
// No state: every function is static.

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
#include "sim/world/world_grid.h"

namespace qdr {

class WorldMapGen : public WorldGrid {
 public:
  WorldMapGen() = delete;

  static constexpr double GUARD_ROLL_MIN = 0.8;
  static constexpr double GUARD_ROLL_MAX = 1.3;
  static constexpr double GATE_ROLL_MIN = 0.95;
  static constexpr double GATE_ROLL_MAX = 1.08;
  // Nearly every set-up succeeds within 8 attempts; the later ones only serve the few that do
  // not, so no map that generated within 8 changes.
  static constexpr int GENERATION_ATTEMPTS = 16;
  static constexpr uint64_t ATTEMPT_SEED_STEP = 7919;
  static constexpr int GATES_PER_VALLEY_SOFT = 2;
  static constexpr int GATES_PER_VALLEY_HARD = 3;
  static constexpr int SEAL_ROUNDS = 24;

  // ---- Model ----
  static std::string primary_rare(std::string_view faction_id);
  static std::string vault_rare(std::string_view faction_id);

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
  // Thins 2x2 blocks of road while the network stays joined. A thinned cell on water (river or sea
  // flag in `biomes`; an empty list is dry land) becomes water again, not walkable ground.
  static void _simplify_road_blocks(std::vector<int>& tiles, const std::vector<int>& biomes, int width, int height,
                                    const MapObjects& objects);
  // One "walkable_water cell=X,Y" line per plain cell that carries a water or sea flag.
  static std::vector<std::string> audit_walkable_water(const std::vector<int>& tiles, const std::vector<int>& biomes,
                                                       int width, int height);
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
                                         bool inner_plugs_allowed = false, const std::vector<int>& biomes = {});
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
