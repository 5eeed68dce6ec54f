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
  QPushButton* _back = nullptr;
};

}  // namespace qdr
