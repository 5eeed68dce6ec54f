#pragma once
// QDR_ARENA_BOT=1 (debug-feature builds only): a test driver that plays one online arena room through
// the game's own screens, so two game processes can fight each other in CI. It signs in, queues from
// the lobby, confirms its draft turn, plays its side through the battle screen, presses resync on a
// desync dialog, and prints one result line before quitting.

#include <cstdint>

#include <QObject>
#include <QTimer>

namespace qdr {

class MainApp;

class ArenaBot : public QObject {
  Q_OBJECT

 public:
  static constexpr int TICK_MS = 50;
  static constexpr int DEFAULT_TIMEOUT_SEC = 240;

  // Starts the bot when QDR_ARENA_BOT=1 in a debug-feature build; nullptr otherwise.
  static ArenaBot* start_if_requested(MainApp* app);

 private:
  explicit ArenaBot(MainApp* app);
  void _tick();
  void _finish(int code, const QString& line);

  MainApp* _app;
  QTimer _timer;
  int64_t _started_ms = 0;
  int64_t _quit_at_seq = -1;
  bool _signing_in = false;
  bool _queued = false;
  int _resyncs = 0;
};

}  // namespace qdr
