#pragma once
// The root screen's wiring: binds each mode controller's links and connects the views once they
// are built; also opens the dialogs laid over the modes. Holds nothing of its own.

#include <QList>
#include <QRect>
#include <QString>

#include "ui/arena/arena_session.h"
#include "ui/shell/main_app.h"

namespace qdr {

class ShellWiring {
 public:
  explicit ShellWiring(MainApp& app);

  // Once, after every view and controller is built.
  void wire();
  // What the online room client asks of the root screen.
  ArenaRoomHooks arena_room_hooks();

  void open_campaign_setup_modal();
  // A dialog or overlay over the modes shows (the result overlay, the hero modals, the named dialogs).
  bool any_modal_open() const;
  void open_game_settings(const QString& initial_page);
  // Where the tutorial points in `mode` ("WORLD" or "BATTLE") at `step`, in global coordinates.
  QList<QRect> tutorial_targets(int step, const QString& mode) const;

 private:
  MainApp& app;
};

}  // namespace qdr
