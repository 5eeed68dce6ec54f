#pragma once
// The law tree of the campaign.

#include "ui/hero/hero_modal_base.h"

namespace qdr {

class DataLoader;
class WorldTurnSim;

class LawTreeModal : public HeroModalBase {
  Q_OBJECT

 public:
  explicit LawTreeModal(QWidget* parent = nullptr);
  void open_laws(const DataLoader& loader, WorldTurnSim& world_sim);

 signals:
  void law_enacted(const QString& law_id);
};

}  // namespace qdr
