// Unit ultimates (concentration skills). Refused until the ultimate effects exist.

#include "sim/battle/hex_combat_sim.h"

namespace qdr {

bool HexCombatSim::act_use_concentration_skill(int target_idx, Cell target_cell) { return false; }

}  // namespace qdr
