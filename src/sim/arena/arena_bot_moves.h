#pragma once
// A plain player of an online arena side, for test drivers of two clients: deploy at once, attack the
// nearest enemy, else step toward it, else skip. Every move is tried on a copy first, so what it
// returns the battle accepts.

#include <optional>
#include <string>

#include "data/json_util.h"

namespace qdr {

class HexCombatSim;

struct ArenaBotMove {
  std::string command;
  ojson args = ojson::array();
};

class ArenaBotMoves {
 public:
  // The side's next move, nullopt when the battle is over or the side is not to act.
  static std::optional<ArenaBotMove> choose(const HexCombatSim& battle, int side);
};

}  // namespace qdr
