#pragma once
// The online lobby: account, matchmaking, arena room, leaderboard. A plain panel for now; the
// lobby replaces the bodies.

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace qdr {

class LobbySettingsView : public QWidget {
  Q_OBJECT

 public:
  explicit LobbySettingsView(QWidget* parent = nullptr);

  void init_lobby();
  void cancel_active_queue_if_needed();
  void forget_arena_room();
  // The room ended without a result: its resume file goes.
  void abort_arena_room(const QString& room_id);
  // A line on the lobby's status (outside text shown plain).
  void show_notice(const QString& text);
  // The faction the player prefers for a room's draft ("" when none).
  QString get_preferred_faction_id() const { return _preferred_faction; }
  void invalidate_leaderboard();
  void refresh_texts();
  void refresh_account_info();

  // Matchmaking queue state: "IDLE", "RESUMING", "JOINING", "WAITING", "CANCEL_RETRY".
  QString queue_state = "IDLE";
  bool leaderboard_stale = true;
  int cancel_requests = 0;

 signals:
  void arena_room_matched(const QString& room_id);
  void back_requested();

 private:
  QLabel* _title = nullptr;
  QLabel* _account = nullptr;
  QLabel* _status = nullptr;
  QString _preferred_faction;
  QPushButton* _back = nullptr;
};

}  // namespace qdr
