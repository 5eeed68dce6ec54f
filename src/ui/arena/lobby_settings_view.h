#pragma once
// The online arena lobby: the account banner, the arena queue with a faction and the way back into a
// matched room (the resume file), the season's leaderboard, and the asynchronous matches' card (its
// controls built but never shown).

#include <cstdint>
#include <optional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "data/json_util.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qdr {

enum class QueueState { IDLE, RESUMING, JOINING, WAITING, CANCELLING, CANCEL_RETRY };
const char* queue_state_name(QueueState s);

// arena_room.cfg in the user data folder: the room a user was matched into.
struct ArenaRoomResume {
  static constexpr const char* FILE_NAME = "arena_room.cfg";
  int64_t user = 0;
  std::string room;
  // The saved room of `user_id`, nullopt when the file is missing, unreadable or another user's.
  static std::optional<ArenaRoomResume> load(const std::string& path, int64_t user_id);
  bool save(const std::string& path) const;
};

// One row of getArenaLeaderboard's entries.
struct ArenaLeaderboardEntry {
  int64_t rank = 0;
  std::string displayName = "Quendrel";
  int64_t rating = 1000;
  int64_t wins = 0;
  int64_t losses = 0;
  static ArenaLeaderboardEntry from_json(const ojson& j);
};

class LobbySettingsView : public QWidget {
  Q_OBJECT

 public:
  static constexpr double STATUS_HIDE_SEC = 4.0;
  static constexpr double WAIT_PAUSE_SEC = 2.0;
  static constexpr double WAIT_PAUSE_MAX_SEC = 8.0;
  static constexpr int CANCEL_ATTEMPTS = 3;
  static constexpr int LEADERBOARD_LIMIT = 8;
  // Bounds on what the asynchronous-match replies may show.
  static constexpr int MAX_INVITE_CODE_BYTES = 64;
  static constexpr int MAX_ASYNC_LISTED = 20;
  // A board longer than asked for is cut here.
  static constexpr int MAX_BOARD_ROWS = 100;
  static constexpr const char* FACTIONS[5] = {"FRONTIER_SCALE", "OPEN_DIFFUSION", "SOVEREIGN_INFRA",
                                              "EMBODIED_WORLD", "SAFETY_GOVERNANCE"};

  explicit LobbySettingsView(QWidget* parent = nullptr);

  void init_lobby();
  void refresh_texts();
  void refresh_account_info();
  QString get_preferred_faction_id() const;
  void cancel_active_queue_if_needed();
  void forget_arena_room();
  // The room ended without a result: forgotten like any other.
  void abort_arena_room(const QString& room_id);
  void invalidate_leaderboard();
  // A line on the status panel (outside text shown plain).
  void show_notice(const QString& text);

  // The hidden asynchronous-match controls' actions (the create and join buttons stay disabled, so
  // tests run them here): create and join with the picked faction, list the player's matches, and
  // copy the last invite code.
  QCoro::Task<> _on_create_async();
  QCoro::Task<> _on_join_async();
  QCoro::Task<> _on_list_async();
  void _on_copy_invite();

  // Wakes the lobby's due waits (tests move a test clock, then call this).
  int _wake_due_waits();

  QueueState _queue_state = QueueState::IDLE;
  int64_t _queue_user = 0;
  bool _leave_requested = false;
  QString active_room_id;
  bool _mp_busy = false;
  int _mp_req_seq = 0;
  int _status_seq = 0;
  bool _lb_fetched_once = false;
  bool _lb_loading = false;
  int _lb_generation = 0;
  QString last_invite_code;
  std::string arena_resume_path;
  // Leaderboard requests sent (tests).
  int _lb_requests = 0;

 signals:
  void arena_room_matched(const QString& room_id);
  void back_requested();

 private:
  void _set_status(const QString& text);
  bool _queue_current(int generation) const;
  void _reset_queue();
  bool _shown() const;
  bool _signed_in() const;
  int64_t _user_id() const;
  void _begin_attempt();
  void _refresh_queue_button();
  QCoro::Task<> _on_matchmake_arena();
  QCoro::Task<> _wait_for_arena_room(int generation);
  void _accept_match();
  QCoro::Task<> _cancel_queue(bool join_failed = false);
  QCoro::Task<> _on_refresh_leaderboard(bool silent = false, int retry = 0);
  QCoro::Task<> _on_sign_in();
  // The step is stale (a newer one, or another user): the room goes with another user.
  bool _step_gone(int generation);
  // The board's rows (entries that are not records are skipped); how many were shown.
  int _show_rows(const ojson& entries);
  void _schedule_silent_board();

  QScrollArea* _scroll = nullptr;
  QPushButton* _back = nullptr;
  QLabel* _name = nullptr;
  QLabel* _account = nullptr;
  QPushButton* _sign_in = nullptr;
  QWidget* _status_panel = nullptr;
  QLabel* _status = nullptr;
  QLabel* _mp_title = nullptr;
  QLabel* _mp_desc = nullptr;
  QComboBox* _faction = nullptr;
  QPushButton* _matchmake = nullptr;
  QPushButton* _cancel = nullptr;
  QLabel* _offline_hint = nullptr;
  QLabel* _async_title = nullptr;
  QLabel* _async_badge = nullptr;
  QLabel* _async_notice = nullptr;
  QWidget* _dormant = nullptr;
  QPushButton* _create_async = nullptr;
  QPushButton* _join_async = nullptr;
  QPushButton* _list_async = nullptr;
  QPushButton* _copy_invite = nullptr;
  QLineEdit* _invite = nullptr;
  QLabel* _async_list = nullptr;
  QLabel* _lb_title = nullptr;
  QPushButton* _lb_refresh = nullptr;
  QVBoxLayout* _lb_rows = nullptr;
  QPointer<QWidget> _lb_list;
  // Parent of the lobby's waits.
  QObject* _waits = nullptr;
};

}  // namespace qdr
