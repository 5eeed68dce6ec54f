// A rival's turn. The rivals' own rules come later; until then a rival passes its turn.

#include "sim/campaign/world_turn_sim.h"

namespace qdr {

void WorldTurnSim::_run_single_ai_turn(int64_t pid) { (void)pid; }

}  // namespace qdr
