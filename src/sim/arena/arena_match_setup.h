#pragma once
// The rules half of an arena battle start, shared by the game and `qdr arena battle`: the kept match
// parameters turned into both sides (drafted armies, balanced ones where a side has none), the
// computer tier, the seed's obstacles, and the battle set up with sudden death from round 8.

#include <cstdint>
#include <string>
#include <vector>

#include "data/json_util.h"
#include "sim/army_stack.h"
#include "sim/battle/battle_records.h"
#include "sim/cell.h"

namespace qdr {

class DataLoader;
class HexCombatSim;

struct ArenaBattleSides {
  std::string fa, fb;
  BattleHero ha, hb;
  Army army_a, army_b;
  int64_t seed = 1;
  // The extras' ai_tier, "STANDARD" when missing.
  std::string ai_tier = "STANDARD";
  // skill, relic, packs of the draft, for the battle report.
  ojson draft_meta = ojson::object();
  std::vector<Cell> obstacles;
};

class ArenaMatchSetup {
 public:
  static constexpr int64_t SUDDEN_DEATH_ROUND = 8;

  // Deep copies of the kept records: the parameters never change, so a replay starts alike.
  static ArenaBattleSides sides_from_params(const DataLoader& data, const ojson& params);
  // Side B plays side 0 and side A side 1 (a balance check's second half).
  static void swap_sides(ArenaBattleSides& sides);
  // A fresh battle: sudden death, tier ("MASTER" online), obstacles, tactics for the attacker (and the
  // defender online only).
  static void setup(HexCombatSim& battle, const DataLoader& data, const ArenaBattleSides& sides, bool online);
};

}  // namespace qdr
