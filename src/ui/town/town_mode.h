#pragma once
// The town mode's controller: the door from the world map into a town, the town's way back and its
// end of day, and the town's texts. The town view keeps its pages; the root screen wires the town's
// requests to the world view (the campaign's screen), so the town never includes the world room.

#include <QObject>
#include <QString>

#include "ui/kit/mode_controller.h"

namespace qdr {

class TownView;
struct ScreenContext;

class TownMode : public QObject, public ShellController {
  Q_OBJECT

 public:
  TownMode(ScreenContext& ctx, TownView* town_view);

  void leave(ShellMode next) override;
  void hide_view(ShellMode next) override;
  void show_view(ShellMode previous) override;
  void enter(ShellMode previous) override;
  void retext() override;

  // The door into a town from the world map.
  void open(const QString& faction_id, int hub_id);

 private:
  ScreenContext& _ctx;
  TownView* _town_view;
};

}  // namespace qdr
