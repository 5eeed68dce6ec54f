#pragma once
// What the "battle_finish" event tells of a battle: how it was started (its mode tag, the arena's AI
// tier, the draft's picks), when, and whether auto combat ran; and the event's parameters, in their
// order, once the battle is over.

#include <cstdint>
#include <string>

#include <QString>

#include "data/json_util.h"

namespace qdr {

class HexCombatSim;
class WorldTurnSim;

struct BattleRecord {
  std::string mode_tag;
  std::string ai_tier;
  ojson draft_meta = ojson::object();
  int64_t started_unix = 0;
  bool used_auto = false;

  // A new record: `mode` started now, no auto combat yet.
  void begin(const std::string& mode);
  // The event's parameters seen from `player_side`; `world` is the campaign of a campaign battle;
  // `fallback_mode` names the mode when the battle was started without a tag.
  ojson finish_params(const HexCombatSim& battle, int player_side, const WorldTurnSim* world,
                      const std::string& fallback_mode, int winner_side, bool won, const QString& reason) const;
};

}  // namespace qdr
