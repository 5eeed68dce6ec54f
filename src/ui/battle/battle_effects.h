#pragma once
// The battle effects annotator: one sound per moment and layer, the material and weight of each hit.
// Plain contacts alternate two variants over the annotator's life, so it lives as long as the view.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ui/battle/battle_motion.h"

namespace qdr {

class HexCombatSim;

class BattleEffects {
 public:
  // Faction -> apex release sound name.
  static std::string apex_release(const std::string& faction);

  void annotate(std::vector<CombatCue>& cues, const HexCombatSim& sim, const std::map<int, StackHealth>& health);

  int64_t variant_counter() const { return _variant; }

 private:
  int64_t _variant = 0;
};

}  // namespace qdr
