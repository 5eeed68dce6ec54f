#pragma once
// The arena side of the root screen and the draft mode's controller: the draft's confirmation kept as
// the match a replay starts again, the battle built from it, and what the online draft and battle rooms
// hold while their modes show (the online room client lands here).

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "data/json_util.h"
#include "sim/arena/arena_room_protocol.h"
#include "ui/kit/mode_controller.h"

namespace qdr {

class ArenaDraftView;
class OnlineBoard;
class HexCombatSim;
class LobbySettingsView;
class QuendrelApi;
struct ScreenContext;

// What the online room client asks of the root screen.
struct ArenaRoomHooks {
  std::function<OnlineBoard*()> battle_view;
  // The kept match shown as a battle (the arena battle start).
  std::function<void()> start_battle;
  std::function<void(int winner_side)> battle_finished;
  // The battle bar's status line.
  std::function<void(const QString& text)> battle_status;
  std::function<void()> dismiss_tutorial;
  // The window a dialog is laid over.
  std::function<QWidget*()> dialog_host;
};

class ArenaSession : public ShellController {
 public:
  // A room's waits: the draft poll, the battle poll.
  static constexpr double DRAFT_POLL_SEC = 2.0;
  static constexpr double BATTLE_POLL_SEC = 0.75;

  explicit ArenaSession(ScreenContext& ctx);
  ~ArenaSession() override;
  void bind_room_hooks(ArenaRoomHooks hooks) { _hooks = std::move(hooks); }
  // The draft and lobby views, once the root screen has built them (a battle may start before).
  void bind_views(ArenaDraftView* draft, LobbySettingsView* lobby);

  // The draft mode.
  void leave(ShellMode next) override;
  void hide_view(ShellMode next) override;
  void show_view(ShellMode previous) override;
  void enter(ShellMode previous) override;
  void retext() override;
  // Esc leaves the draft for home.
  bool key(QKeyEvent* event) override;

  // The draft's confirmation, kept with a seed from the clock; reports "arena_start".
  void keep_match(const std::string& fa, const ojson& ha, const std::string& fb, const ojson& hb, const ojson& sk);
  bool has_match() const { return last_match_params.is_object() && !last_match_params.empty(); }

  // A battle of the kept match, set up and not yet shown.
  struct MatchBattle {
    std::shared_ptr<HexCombatSim> battle;
    std::string faction_a;
    std::string ai_tier;
    ojson draft_meta;
  };
  MatchBattle build_battle() const;
  // ---- The online room client (arena_session_room.cpp) ----
  // The lobby's matched (or resumed) room, and the way back into one (resynchronisation).
  void _open_online_draft(const QString& room_id);
  QCoro::Task<> _poll_online_draft(int generation);
  // A confirmation inside a room: the player's built hero and drafted army become the room pick.
  void _submit_online_draft(const ojson& hero, const ojson& army);
  void _start_online_battle(const QString& room_id, const std::vector<RoomActionRecord>& records,
                            int64_t first_deadline_ms = 0, const std::string& room_status = "combat",
                            const std::string& server_result = "");
  QCoro::Task<> _poll_online_battle(QString room_id, std::weak_ptr<HexCombatSim> battle);
  // The battle screen's online_action: the player's own command.
  bool _begin_online_action(const std::string& command, const ojson& args);
  QCoro::Task<> _commit_online_action(QString room_id, std::weak_ptr<HexCombatSim> battle,
                                      CombatActionPayload payload);
  void _fail_online_battle();
  // Received commands applied to the current battle; false when one failed its checks.
  bool _apply_online_actions(const std::vector<RoomActionRecord>& records);
  // The server ended the battle (a turn deadline): 0, 1 or -1 for a draw.
  void _end_online_by_timeout(int winner_side);
  // Every wait of the room client: a sleep on the clock seam, scaled for local test play.
  QCoro::Task<bool> _sleep(double seconds);
  // Wakes the waits that are due on the clock in use (tests move a test clock, then call this).
  int _wake_due_waits();
  // 1, or QDR_ONLINE_WAIT_SCALE (0.01 to 1) when loopback play is allowed.
  static double online_wait_scale();

  // Leaving the battle mode closes the online battle room (kept saved while unfinished, so the lobby
  // can resume it); true when one was open.
  bool close_battle_room(bool battle_over);
  bool online_battle() const { return !_online_battle_room.isEmpty(); }

  // The kept match: {fa, ha, fb, hb, sk, seed}.
  ojson last_match_params = ojson::object();
  int _online_draft_generation = 0;
  int _online_draft_seq = -1;
  QString _online_battle_room;
  int64_t _online_battle_seq = 2;
  std::array<int64_t, 2> _online_players{0, 0};
  bool _online_battle_failed = false;
  int64_t _online_turn_deadline_ms = 0;
  int _online_turn_last_sec = -1;
  QString _online_finish_reason;
  // The last pick sent to the room, and how many were.
  ojson _online_pick = ojson::object();
  int _online_picks_submitted = 0;

 private:
  bool _draft_current(int generation) const;
  bool _battle_current(const QString& room, const std::weak_ptr<HexCombatSim>& battle) const;
  QCoro::Task<> _submit_pick(int generation, QString room_id, ojson pick, int64_t seq);
  void _show_lobby_notice(const char* key);

  ScreenContext& _ctx;
  ArenaRoomHooks _hooks;
  // Parent of the waits; its QPointer tells a resumed loop the session is gone.
  std::unique_ptr<QObject> _anchor;
  ArenaDraftView* _draft = nullptr;
  LobbySettingsView* _lobby = nullptr;
};

}  // namespace qdr
