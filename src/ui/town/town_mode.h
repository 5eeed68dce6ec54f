#pragma once
// The town mode's controller: the door from the world map into a town, the town's way back and its
// end of day, and the town's texts. The town view keeps its pages; the world view keeps the campaign.

#include <QObject>

#include "ui/kit/mode_controller.h"

namespace qdr {

class TownView;
class WorldMapView;
struct ScreenContext;

class TownMode : public QObject, public ShellController {
  Q_OBJECT

 public:
  TownMode(ScreenContext& ctx, TownView* town_view, WorldMapView* world_view);

  void leave(ShellMode next) override;
  void enter(ShellMode previous) override;
  void retext() override;

  // The world view's door into a town and the town's signals.
  void _wire();

 private:
  ScreenContext& _ctx;
  TownView* _town_view;
  WorldMapView* _world_view;
};

}  // namespace qdr
