// Zone tests of the collapse: the safe radius around the sanctum and the outer supply zone.

#include <algorithm>
#include <cmath>

#include "sim/campaign/world_turn_sim.h"

namespace qdr {

int64_t WorldTurnSim::collapse_phase() const { return collapse_active ? collapse_stage : 0; }

double WorldTurnSim::outer_supply_safe_radius() {
  if (!collapse_active) return 999.0;
  for (const auto& e : collapse_schedule) {
    if (read_int(e, "stage", 0) == collapse_stage) return read_real(e, "radius", -1.0);
  }
  // Older saves may lack the schedule: the same formulas from the map size.
  const double s = static_cast<double>(std::max(map_width, map_height));
  if (collapse_stage <= 1) return std::max(4.5, 0.38 * s);
  if (collapse_stage == 2) return std::max(3.0, 0.24 * s);
  if (collapse_stage == 3) return 1.6;
  return -1.0;
}

bool WorldTurnSim::is_cell_in_outer_supply_zone(Cell cell) {
  if (!collapse_active) return false;
  const double radius = outer_supply_safe_radius();
  if (radius < 0.0) return true;
  const Cell centre = get_sanctum_cell();
  const double dx = static_cast<double>(cell.c) - static_cast<double>(centre.c);
  const double dy = static_cast<double>(cell.r) - static_cast<double>(centre.r);
  return std::sqrt(dx * dx + dy * dy) > radius;
}

bool WorldTurnSim::is_player_in_outer_supply_zone(int64_t pid) {
  if (!collapse_active || !valid_player(pid)) return false;
  for (const auto& e : map_objects) {
    const MapObject& obj = e.obj;
    if (obj.type != "CASTLE" || obj.owner_id.value_or(-1) != pid || !obj.pos) continue;
    if (!is_cell_in_outer_supply_zone(*obj.pos)) return false;
  }
  return true;
}

bool WorldTurnSim::is_player_outer_supply_halted(int64_t pid) {
  return collapse_phase() >= 2 && is_player_in_outer_supply_zone(pid);
}

}  // namespace qdr
