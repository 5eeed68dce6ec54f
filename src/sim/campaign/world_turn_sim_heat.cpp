// The world-wide heat gauge and the tide it sets off.

#include <algorithm>

#include "sim/whole_math.h"
#include "sim/campaign/world_turn_sim.h"

namespace qdr {

using whole_math::sat_add;
using whole_math::sat_sub;

// Gains are scaled by 4 / living players and doubled in fast multiplayer, while each audit always
// takes off a flat 2. With two living players at normal speed the factor is 2, so one high
// dwelling and five t7 units add 2 * (3 + 4) = 14. The divisor is at least 1, so a count of zero
// cannot divide by zero.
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

const char* tide_stage_name(TideStage stage) {
  switch (stage) {
    case TideStage::QUIET: return "QUIET";
    case TideStage::WARNING: return "WARNING";
    case TideStage::OUTBREAK: return "OUTBREAK";
    case TideStage::ACTIVE: return "ACTIVE";
    case TideStage::CLEARED: return "CLEARED";
  }
  return "QUIET";
}

// The order of the tests matters: a full day counter means the tide has just begun, a lower one
// that it is running, and only with no days left can the cleared day or the wait for the next tide
// show.
TideStage WorldTurnSim::tide_stage() const {
  if (!enable_tide || !tide_critical_reached) return TideStage::QUIET;
  if (tide_active_days_left == TIDE_DURATION_DAYS) return TideStage::OUTBREAK;
  if (tide_active_days_left > 0) return TideStage::ACTIVE;
  if (tide_cleared_day == game_day) return TideStage::CLEARED;
  return TideStage::WARNING;
}

// Only a running tide costs income. A mitigation of 0.5 halves the 0.15 to 0.075, and the cap of
// 0.7 keeps the penalty at 0.045 or more.
double WorldTurnSim::tide_income_penalty(int64_t owner_id) const {
  const ojson* p = player(owner_id);
  if (tide_active_days_left <= 0 || !p) return 0.0;
  return 0.15 * (1.0 - std::clamp(read_real(*p, "tide_mitigation", 0.0), 0.0, 0.7));
}

void WorldTurnSim::_advance_tide() {
  if (!enable_tide) return;
  // The running tide is counted down before a new one can start below, so a fresh tide leaves this
  // call with its full duration, which tide_stage() reports as OUTBREAK.
  if (tide_active_days_left > 0) {
    --tide_active_days_left;
    // Stored as the following day, so CLEARED shows once game_day has moved on by one, and for
    // that day only.
    if (tide_active_days_left == 0) tide_cleared_day = sat_add(game_day, 1);
  }
  // Heat matters only for the first tide. Once the flag is set, later tides follow the day counter
  // even if the heat has dropped. The call that sets the flag does not count a day; a warning of 3
  // days would end on the third call after it.
  if (!tide_critical_reached && singularity_heat >= TIDE_TRIGGER_HEAT) {
    tide_critical_reached = true;
    days_until_next_tide = TIDE_WARNING_DAYS;
  } else if (tide_critical_reached) {
    // Saturating: a wrapped count from a damaged save would hold the tide off for ever.
    days_until_next_tide = sat_sub(days_until_next_tide, 1);
    if (days_until_next_tide <= 0) {
      tide_active_days_left = TIDE_DURATION_DAYS;
      // The interval runs from the start of this tide, not from its end.
      days_until_next_tide = TIDE_INTERVAL_DAYS;
      // Older saves kept a tide site in the fourth neutral node.
      if (neutral_nodes.size() >= 4 && neutral_nodes[3].is_object()) {
        ojson& node = neutral_nodes[3];
        node["cleared"] = false;
        node["guard_count"] = std::min<int64_t>(3, sat_add(read_int(node, "guard_count", 0), 1));
      }
    }
  }
}

}  // namespace qdr
