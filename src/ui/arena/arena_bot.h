#pragma once
// QDR_ARENA_BOT=1 (debug-feature builds only): a test driver that plays one online arena room through
// the game's own screens, so two game processes can fight each other in CI. It signs in, queues from
// the lobby, confirms its draft turn, plays its side through the battle screen, presses resync on a
// desync dialog, and prints one result line before quitting (or, when the room ends without a result,
// what the lobby says).

#include <cstdint>
#include <functional>
#include <memory>

#include <QObject>
#include <QString>

#include "ui/kit/mode_controller.h"

class QWidget;

namespace qdr {

class ArenaDraftView;
class ArenaSession;
class OnlineBoard;
class HexCombatSim;
class LobbySettingsView;

// What the bot sees of the root screen.
struct ArenaBotHooks {
  std::function<QString()> mode;
  std::function<void(ShellMode)> show_mode;
  // Where dialogs are laid.
  QWidget* host = nullptr;
  LobbySettingsView* lobby = nullptr;
  ArenaDraftView* draft = nullptr;
  std::function<OnlineBoard*()> battle_view;
  std::function<std::shared_ptr<HexCombatSim>()> battle;
  ArenaSession* session = nullptr;
};

class ArenaBot : public QObject {
  Q_OBJECT

 public:
  static constexpr int DEFAULT_TIMEOUT_SEC = 240;

  // Starts the bot (a child of `parent`, run by the frame clock) when QDR_ARENA_BOT=1 in a
  // debug-feature build; nullptr otherwise.
  static ArenaBot* start_if_requested(QObject* parent, ArenaBotHooks hooks);

 private:
  ArenaBot(QObject* parent, ArenaBotHooks hooks);
  void _tick(double dt);
  void _finish(int code, const QString& line);

  ArenaBotHooks _hooks;
  bool _done = false;
  double _elapsed_sec = 0.0;
  int64_t _quit_at_seq = -1;
  bool _signing_in = false;
  bool _queued = false;
  int _resyncs = 0;
  // The room last played, and how long the lobby has shown since it ended.
  QString _room;
  double _lobby_sec = 0.0;
};

}  // namespace qdr
