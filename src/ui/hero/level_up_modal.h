#pragma once
// The level-up dialog: it closes only by a confirmed choice.

#include <vector>

#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/modal_frame.h"

namespace qdr {

class DataLoader;

class LevelUpModal : public ModalFrame {
  Q_OBJECT

 public:
  explicit LevelUpModal(QWidget* parent = nullptr);
  void open_level_up(const DataLoader& loader, int64_t hero_level, const std::vector<LevelUpChoice>& choices);
  const std::vector<LevelUpChoice>& offered() const { return _choices; }
  // Confirms the offer at `index` (what a press on it does).
  void choose(size_t index);

 signals:
  void choice_selected(const qdr::LevelUpChoice& choice);

 private:
  std::vector<LevelUpChoice> _choices;
};

}  // namespace qdr
