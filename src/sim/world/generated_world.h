#pragma once
// The map that generation or the curated import hands to the campaign set-up.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/json_util.h"
#include "sim/hex_grid.h"  // Cell
#include "sim/world/map_object.h"

namespace qdr {

struct NeutralCastle {
  int64_t hub_id = 0;
  std::string faction_id;
  Cell pos{-1, -1};
  bool operator==(const NeutralCastle&) const = default;
};

struct GeneratedWorld {
  // The seed of the attempt that succeeded (requested + attempt x 7919, wrapping).
  int64_t seed = 0;
  std::optional<int64_t> requested_seed;      // generated maps only
  std::optional<std::string> curated_map_id;  // curated maps only
  std::string template_id;
  int width = 0;
  int height = 0;
  std::vector<int> tiles;
  std::vector<int> biomes;
  MapObjects objects;
  std::vector<Cell> castle_cells;
  std::vector<NeutralCastle> neutral_castles;
  std::vector<Cell> gate_cells;
  std::vector<std::vector<Cell>> home_sites;

  // No map could be made.
  bool empty() const { return width <= 0 || height <= 0; }

  bool operator==(const GeneratedWorld&) const = default;

  // An empty world writes an empty object.
  ojson to_json() const;
  static GeneratedWorld from_json(const ojson& j);
};

}  // namespace qdr
