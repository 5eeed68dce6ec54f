#pragma once
// The hero inspector: the campaign hero, or one side's commander in a running battle.

#include "ui/kit/modal_frame.h"

namespace qdr {

class DataLoader;
class HexCombatSim;
class WorldTurnSim;

class HeroInspectorModal : public ModalFrame {
  Q_OBJECT

 public:
  explicit HeroInspectorModal(QWidget* parent = nullptr);
  void open_hero(const DataLoader& loader, const WorldTurnSim& world_sim, int64_t player_id = 0);
  void open_battle_hero(const DataLoader& loader, const HexCombatSim& sim, int side, int player_side);
};

}  // namespace qdr
