// The sanctum's boss, guard and cell; the army power and guard threat measures.

#include <algorithm>

#include "sim/whole_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

// Sets the strength of the sanctum's boss and garrison, finds the sanctum's cell and rates guards
// against a hero's army. The boss level follows difficulty, map size and elapsed weeks, and
// sovereign_hero derives its stats from it. The garrison is written to the map object found
// through _sanctum_cell, which stores the cell for later calls. The threat rating divides one
// army's value by another's and sorts the ratio into bands.
int64_t WorldTurnSim::sovereign_level() const {
  int64_t base = 12;
  if (difficulty == "CASUAL") base = 8;
  if (difficulty == "HARD") base = 14;
  if (difficulty == "SINGULARITY") base = 16;
  if (map_size_preset == "EPIC") base += 4;
  if (map_size_preset == "LARGE") base += 2;
  // Day 15 adds 14 / 7 = 2 levels, and from day 29 on the bonus stays at 4.
  return base + std::clamp<int64_t>(whole_math::sat_sub(game_day, 1) / 7, 0, 4);
}

ojson WorldTurnSim::sovereign_hero() const {
  // Whole division staggers the growth: level 12 gives 5, 6, 5 and 4 in the order listed, and at
  // level 13 def alone rises.
  const int64_t l = sovereign_level();
  return ojson{{"id", "H_BLACKBOX_VOID"},
               {"name_zh", "黑盒龙皇 · 沃伊德"},
               {"level", l},
               {"portrait", "assets/ui/app_icon.png"},
               {"faction_id", "NEUTRAL"},
               {"stats", ojson{{"atk", 2 + (l + 2) / 4}, {"def", 3 + (l + 3) / 4}, {"sp", 2 + (l + 1) / 4}, {"knw", 1 + l / 4}}}};
}

void WorldTurnSim::_configure_sanctum_guard() {
  MapObject* found = map_objects.at(_sanctum_cell());
  // A cleared sanctum is left alone, so a beaten garrison does not return.
  if (!found || found->type != "SANCTUM" || found->is_cleared()) return;
  MapObject& obj = *found;
  size_t size_idx = 0;
  if (map_size_preset == "LARGE") size_idx = 1;
  if (map_size_preset == "EPIC") size_idx = 2;
  const auto& counts = difficulty_profile().sanctum_garrison[size_idx];
  obj.guard_unit = "NEU_T7_LEVIATHAN";
  Army army(3);
  army[0].unit_id = "NEU_T7_LEVIATHAN";
  army[0].count = counts[0];
  army[1].unit_id = "NEU_T6_WRAITH";
  army[1].count = counts[1];
  army[2].unit_id = "NEU_T5_WORM";
  army[2].count = counts[2];
  obj.guard_army = std::move(army);
}

// Same lookup as _sanctum_cell but without storing the cell, since the method is const. The map
// centre is the last resort.
Cell WorldTurnSim::get_sanctum_cell() const {
  if (sanctum_cell.c >= 0 && sanctum_cell.r >= 0) return sanctum_cell;
  for (const auto& e : map_objects) {
    if (e.obj.type == "SANCTUM" && e.obj.pos) return *e.obj.pos;
  }
  return Cell{map_width / 2, map_height / 2};
}

Cell WorldTurnSim::_sanctum_cell() {
  if (sanctum_cell.c >= 0 && sanctum_cell.r >= 0) return sanctum_cell;
  for (const auto& e : map_objects) {
    if (e.obj.type != "SANCTUM" || !e.obj.pos) continue;
    sanctum_cell = *e.obj.pos;
    return sanctum_cell;
  }
  return Cell{map_width / 2, map_height / 2};
}

int64_t WorldTurnSim::_estimate_army_power(int64_t pid) const {
  const ojson* p = player(pid);
  if (!p || !data) return 0;
  const ojson* army = read_arr(*p, "hero_army");
  return army ? _army_value(*army) : 0;
}

// Index of the first band whose limit exceeds the ratio, or 4 beyond them all. A hero without army
// value also gets 4, which avoids dividing by zero.
int64_t WorldTurnSim::estimate_guard_threat(int64_t pid, const ojson& guard_army) const {
  const int64_t mine = _estimate_army_power(pid);
  if (mine <= 0) return 4;
  const double ratio = static_cast<double>(_army_value(guard_army)) / static_cast<double>(mine);
  for (size_t i = 0; i < GUARD_THREAT_RATIOS.size(); ++i) {
    if (ratio < GUARD_THREAT_RATIOS[i]) return static_cast<int64_t>(i);
  }
  return 4;
}

}  // namespace qdr
