#pragma once
// The lobby mode's controller: the lobby's texts and account line as it shows, its queue let go when
// another mode shows, Esc and the back button to home, and a matched room handed to the arena session.

#include <QObject>

#include "ui/kit/mode_controller.h"

class QWidget;

namespace qdr {

class ArenaSession;
class LobbySettingsView;
struct ScreenContext;

class LobbyMode : public QObject, public ShellController {
  Q_OBJECT

 public:
  // `host` is the window its sounds come from.
  LobbyMode(ScreenContext& ctx, QWidget* host, LobbySettingsView* lobby_view, ArenaSession* arena);

  void leave(ShellMode next) override;
  void hide_view(ShellMode next) override;
  void show_view(ShellMode previous) override;
  void enter(ShellMode previous) override;
  void retext() override;
  // Esc leaves the lobby (the draft's own controller does the same).
  bool key(QKeyEvent* event) override;

  // The back button and the matched room.
  void _wire();

 private:
  void _back_home();

  ScreenContext& _ctx;
  QWidget* _host;
  LobbySettingsView* _lobby_view;
  ArenaSession* _arena;
};

}  // namespace qdr
