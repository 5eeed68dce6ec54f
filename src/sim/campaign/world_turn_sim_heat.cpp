// The world-wide heat gauge.

#include <algorithm>

#include "sim/campaign/world_turn_sim.h"

namespace qdr {

void WorldTurnSim::record_entropy_event(int64_t high_dwellings, int64_t t7_units, int64_t overclocks,
                                        int64_t safety_audits) {
  if (!enable_tide) return;
  const double m = (4.0 / static_cast<double>(std::max<int64_t>(1, _living_player_count()))) *
                   (fast_multiplayer ? 2.0 : 1.0);
  const double delta = m * (3.0 * static_cast<double>(high_dwellings) + 0.8 * static_cast<double>(t7_units) +
                            1.0 * static_cast<double>(overclocks)) -
                       2.0 * static_cast<double>(safety_audits);
  singularity_heat = std::clamp(singularity_heat + delta, 0.0, 100.0);
}

}  // namespace qdr
