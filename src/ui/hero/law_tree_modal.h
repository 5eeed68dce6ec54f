#pragma once
// The law tree of the campaign.

#include "ui/kit/modal_frame.h"

namespace qdr {

class DataLoader;
class WorldTurnSim;

class LawTreeModal : public ModalFrame {
  Q_OBJECT

 public:
  explicit LawTreeModal(QWidget* parent = nullptr);
  void open_laws(const DataLoader& loader, WorldTurnSim& world_sim);

 signals:
  void law_enacted(const QString& law_id);
};

}  // namespace qdr
