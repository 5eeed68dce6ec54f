// The online room client: the draft screen bound to a room and polled while both players pick, the
// pick sent, the battle built from both picks with every logged command replayed, the opponent's
// commands polled and checked, our own sent with input locked, and a broken battle rebuilt from the log.

#include <algorithm>
#include <cmath>

#include <QWidget>

#include "platform/backend/quendrel_api_service.h"
#include "platform/clock_sleep.h"
#include "platform/platform_info.h"
#include "platform/service_nodes.h"
#include "sim/battle/hex_combat_sim.h"
#include "ui/arena/arena_draft_view.h"
#include "ui/arena/arena_session.h"
#include "ui/arena/lobby_settings_view.h"
#include "ui/kit/online_board.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/screen_context.h"
#include "ui/kit/ui_text.h"

namespace qdr {

using ui::tr_key;

namespace {

// Carries one match from draft to result on a server-held action log whose first two entries are
// the picks. _open_online_draft starts a draft poll; once two actions are logged,
// _start_online_battle replays the log and hands over to a battle poll. Own commands are applied
// locally, then committed under the next sequence number, and a refusal leads back to
// _open_online_draft, which rebuilds from the log. The coroutines run detached, so after a wait
// they test the anchor guard and then whether their draft generation, or their room and battle, is
// still the current one.
QuendrelApi* api() { return service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME); }

}  // namespace

// Factor for the waits of this session, 1.0 unless the loopback variable is exactly 1. A scale of
// 0.05 turns a 2 second wait into 100 ms; 0 is raised to 0.01, so the polls still pause, and 5 is
// cut to 1.0.
double ArenaSession::online_wait_scale() {
  if (qEnvironmentVariableIntValue("QDR_BACKEND_ALLOW_HTTP_LOOPBACK") != 1) return 1.0;
  bool ok = false;
  const double v = qEnvironmentVariable("QDR_ONLINE_WAIT_SCALE").toDouble(&ok);
  return ok && !std::isnan(v) ? std::clamp(v, 0.01, 1.0) : 1.0;
}

// The poll loops end when this gives false.
QCoro::Task<bool> ArenaSession::_sleep(double seconds) {
  return ClockSleep::sleep(_anchor.get(), std::llround(seconds * 1000.0 * online_wait_scale()));
}

int ArenaSession::_wake_due_waits() { return ClockSleep::wake_due(_anchor.get()); }

// A poll loop lives as long as its generation is the latest, the draft has a room and the draft is
// not hidden inside its window. Visibility is asked relative to the window, so minimising it does
// not end the poll.
bool ArenaSession::_draft_current(int generation) const {
  return generation == _online_draft_generation && _draft && !_draft->online_room_id.isEmpty() &&
         _draft->isVisibleTo(_draft->window());
}

// The room id alone is not enough: a room rebuilt from its log keeps its id while the battle
// object may be another one. The weak pointer lets an old battle go while a coroutine still waits.
bool ArenaSession::_battle_current(const QString& room, const std::weak_ptr<HexCombatSim>& battle) const {
  const std::shared_ptr<HexCombatSim> b = battle.lock();
  return !room.isEmpty() && room == _online_battle_room && b && b == _ctx.battle;
}

void ArenaSession::_show_lobby_notice(const char* key) {
  if (_ctx.show_mode) _ctx.show_mode(ShellMode::LOBBY);
  if (_lobby) _lobby->show_notice(tr_key(key));
}

// ---------------------------------------------------------------- draft

void ArenaSession::_open_online_draft(const QString& room_id) {
  // Serves a fresh match and a resync alike: if the log already holds both picks, the first good
  // poll goes straight on to the battle.
  if (!_draft) return;
  // Retires a poll or a pick submission still waiting from an earlier opening.
  ++_online_draft_generation;
  // -1 means no sequence number is known, and _submit_online_draft refuses until a poll brings
  // one.
  _online_draft_seq = -1;
  if (_lobby) {
    const QString fid = _lobby->get_preferred_faction_id();
    if (!fid.isEmpty()) _draft->set_selected_faction_by_id(fid);
  }
  // The room is set and the draft shown before the poll starts: the coroutine runs at once up to
  // its first wait and would end on a hidden draft or an empty room id.
  _draft->configure_online_room(room_id);
  if (_ctx.show_mode) _ctx.show_mode(ShellMode::DRAFT);
  _draft->update_online_status("UI_CONNECTING", false);
  auto task = _poll_online_draft(_online_draft_generation);
  (void)task;
}

// Asks from sequence 0 in each round, so the reply that shows both picks also carries the records
// the battle is built from.
QCoro::Task<> ArenaSession::_poll_online_draft(int generation) {
  QPointer<QObject> guard(_anchor.get());
  while (_draft_current(generation)) {
    QuendrelApi* client = api();
    const QString room = _draft->online_room_id;
    GatewayResult r = GatewayResult::failure("no backend client");
    // (gcc 12 mishandles co_await inside ?:)
    if (client) r = co_await client->poll_room_state(room.toStdString(), 0);
    if (!guard || !_draft_current(generation)) co_return;
    if (r.ok) {
      const RoomState s = RoomState::from_json(r.rsp);
      // The 64-bit number is squeezed into an int: -5 becomes -1, which still blocks sending, and
      // a huge value stops at 2^30.
      _online_draft_seq = static_cast<int>(std::clamp<int64_t>(s.latestSeq, -1, 1 << 30));
      const int64_t deadline = s.turnDeadlineMs;
      // Tested before the sequence number, so an aborted room with both picks logged does not
      // start a battle.
      if (s.roomStatus == "aborted") {
        if (_lobby) _lobby->abort_arena_room(room);
        _show_lobby_notice("UI_ONLINE_DRAFT_ABORTED");
        co_return;
      }
      // At 0 or 1 logged actions a pick is still due, and the server's active user says whose it
      // is.
      const bool may_pick = s.roomStatus == "drafting" && (s.latestSeq == 0 || s.latestSeq == 1) && client &&
                            s.activeUserId == client->user_id;
      const char* key = may_pick ? "UI_ONLINE_DRAFT_YOUR_TURN"
                                 : (s.latestSeq >= 2 ? "UI_CONNECTING" : "UI_ONLINE_WAIT_DRAFT");
      _draft->update_online_status(key, may_pick, deadline);
      // Both picks are in. A finished room goes on as well, so that its log is replayed to the
      // final board; any other status is shown as a desync and polling ends.
      if (s.latestSeq >= 2) {
        if (s.roomStatus == "combat" || s.roomStatus == "finished")
          _start_online_battle(room, s.deltaActions, deadline, s.roomStatus, s.winnerResult);
        else
          _draft->update_online_status("UI_ONLINE_DESYNC", false, deadline);
        co_return;
      }
      // Finished with fewer than two actions: there is nothing to replay, so the saved room is
      // dropped.
      if (s.roomStatus == "finished") {
        if (_lobby) _lobby->forget_arena_room();
        if (_ctx.show_mode) _ctx.show_mode(ShellMode::LOBBY);
        co_return;
      }
    } else {
      _online_draft_seq = -1;
      _draft->update_online_status("UI_OFFLINE_NOTICE", false);
    }
    const bool slept = co_await _sleep(DRAFT_POLL_SEC);
    if (!slept) co_return;
  }
}

void ArenaSession::_submit_online_draft(const ojson& hero, const ojson& army) {
  if (!_draft || _online_draft_seq < 0) return;
  const int generation = _online_draft_generation;
  const int64_t seq = _online_draft_seq;
  // Ends the running poll, so that none of its replies reopens picking while the pick is out.
  // _submit_pick gets the old number and tests for old + 1: from 4 this becomes 5, and a reopened
  // draft at 6 makes the submission stale.
  ++_online_draft_generation;
  _draft->update_online_status("UI_CONNECTING", false);
  DraftPickPayload pick;
  pick.hero = hero;
  pick.army = army.is_array() ? army : ojson::array();
  _online_pick = pick.to_json();
  ++_online_picks_submitted;
  auto task = _submit_pick(generation, _draft->online_room_id, _online_pick, seq);
  (void)task;
}

// The arguments are taken by value because the coroutine outlives the call that started it.
QCoro::Task<> ArenaSession::_submit_pick(int generation, QString room_id, ojson pick, int64_t seq) {
  QPointer<QObject> guard(_anchor.get());
  QuendrelApi* client = api();
  GatewayResult r = GatewayResult::failure("no backend client");
    if (client) r = co_await client->submit_room_action(room_id.toStdString(), seq,
                                                                 ArenaRoomProtocol::DRAFT_PICK, dump_json(pick), "");
  if (!guard || !_draft_current(generation + 1)) co_return;
  if (!r.ok) _draft->update_online_status("UI_OFFLINE_NOTICE", false);
  // Polling resumes after success and failure alike; the log then shows whether the pick was
  // taken.
  auto task = _poll_online_draft(_online_draft_generation);
  (void)task;
}

// ---------------------------------------------------------------- battle

void ArenaSession::_start_online_battle(const QString& room_id, const std::vector<RoomActionRecord>& records,
                                        int64_t first_deadline_ms, const std::string& room_status,
                                        const std::string& server_result) {
  // The caller's draft poll ends after this call, so a notice set on the early returns stays on
  // the screen.
  std::string why;
  const RoomPicks picks = ArenaRoomProtocol::read_picks(_ctx.data, records, &why);
  if (!picks.readable) {
    qWarning("arena room %s unreadable: %s", qPrintable(room_id), why.c_str());
    if (_draft) _draft->update_online_status("UI_OFFLINE_NOTICE", false);
    return;
  }
  _online_players = picks.actors;
  QuendrelApi* client = api();
  const int side = ArenaRoomProtocol::side_of(picks, client ? client->user_id : 0);
  if (side < 0) {
    // Not our room, or both picks from one user: no battle. Say so rather than wait forever.
    qWarning("arena room %s: the player is not one of two pick actors", qPrintable(room_id));
    if (_draft) _draft->update_online_status("UI_OFFLINE_NOTICE", false);
    return;
  }
  last_match_params = ArenaRoomProtocol::match_params(picks, room_id.toStdString());
  _online_battle_room = room_id;
  _online_battle_failed = false;
  // The two picks are actions 1 and 2, so the first command is due as number 3.
  _online_battle_seq = 2;
  _online_turn_deadline_ms = first_deadline_ms;
  _online_turn_last_sec = -1;
  _online_finish_reason.clear();
  // Looks the view up anew at each call and leaves it locked, so the player cannot act on a
  // half-replayed board.
  auto bind_view = [this, side] {
    if (OnlineBoard* v = _hooks.battle_view ? _hooks.battle_view() : nullptr) {
      v->set_board_side(side);
      v->set_online_sender([this](const std::string& c, const ojson& a) { return _begin_online_action(c, a); });
      v->set_board_locked(true);
    }
  };
  // A view that already exists gets its side, sender and lock before the start hook runs.
  bind_view();
  if (_hooks.start_battle) _hooks.start_battle();
  // The battle screen may have been made by the start.
  bind_view();
  if (_hooks.dismiss_tutorial) _hooks.dismiss_tutorial();
  const std::shared_ptr<HexCombatSim> battle = _ctx.battle;
  // The hook may have brought no battle or led to another room, so both are tested before the
  // replay.
  if (!battle || _online_battle_room != room_id) return;

  // Drops the picks: 5 records leave commands 3 to 5. The min keeps the iterator in range for a
  // shorter log.
  std::vector<RoomActionRecord> commands(records.begin() + std::min<size_t>(2, records.size()), records.end());
  if (!_apply_online_actions(commands) || battle->finished) return;
  // The replay left the battle open although the server has closed the room, so the server's
  // result decides it.
  if (room_status == "finished") {
    if (const auto won = ArenaRoomProtocol::server_result_side(server_result)) {
      _end_online_by_timeout(*won);
      return;
    }
  }
  OnlineBoard* view = _hooks.battle_view ? _hooks.battle_view() : nullptr;
  if (view) {
    // Unlocked before the poll starts, because the poll skips its request while the board is
    // locked.
    view->set_board_locked(false);
    view->board_refresh();
  }
  auto task = _poll_online_battle(room_id, battle);
  (void)task;
}

// Used for the first replay and for polled commands. An empty batch gives true; false means no
// battle, an earlier failure or a desync found now.
bool ArenaSession::_apply_online_actions(const std::vector<RoomActionRecord>& records) {
  const std::shared_ptr<HexCombatSim> battle = _ctx.battle;
  if (!battle || _online_battle_failed) return false;
  OnlineBoard* view = _hooks.battle_view ? _hooks.battle_view() : nullptr;
  const OnlineApplyResult res =
      ArenaRoomProtocol::_apply_online_actions(*battle, records, _online_players, _online_battle_seq,
                                               [view](const RoomActionRecord&) {
                                                 if (view) view->board_action_applied();
                                               });
  if (res.failed) {
    qWarning("arena room %s: desync at action %lld (%s)", qPrintable(_online_battle_room),
             static_cast<long long>(res.failed_seq), res.reason.c_str());
    _fail_online_battle();
    return false;
  }
  // Without the test for applied records, an empty batch on a finished battle would report the
  // result again.
  if (res.applied > 0 && battle->finished) {
    if (view) view->set_board_locked(false);
    if (_hooks.battle_finished) _hooks.battle_finished(battle->winner_side);
  }
  return true;
}

QCoro::Task<> ArenaSession::_poll_online_battle(QString room_id, std::weak_ptr<HexCombatSim> battle) {
  QPointer<QObject> guard(_anchor.get());
  // _battle_current comes first because it proves the battle is still alive before b is
  // dereferenced.
  auto running = [&] {
    const auto b = battle.lock();
    return _battle_current(room_id, battle) && !b->finished && !_online_battle_failed;
  };
  while (running()) {
    OnlineBoard* view = _hooks.battle_view ? _hooks.battle_view() : nullptr;
    // A locked board means a command of ours is out; both answers would move _online_battle_seq,
    // so no request is made until it is settled.
    if (view && !view->board_locked()) {
      QuendrelApi* client = api();
      GatewayResult r = GatewayResult::failure("no backend client");
    if (client) r = co_await client->poll_room_state(room_id.toStdString(), _online_battle_seq);
      if (!guard || !_battle_current(room_id, battle)) co_return;
      view = _hooks.battle_view ? _hooks.battle_view() : nullptr;
      // A command of ours began while the poll was out: its answer is stale.
      if (view && !view->board_locked()) {
        if (r.ok) {
          const RoomState s = RoomState::from_json(r.rsp);
          if (s.turnDeadlineMs > 0) _online_turn_deadline_ms = s.turnDeadlineMs;
          // The result can be ignored: a failure sets _online_battle_failed, which is tested next
          // and ends the loop.
          _apply_online_actions(s.deltaActions);
          const auto b = battle.lock();
          if (b && !b->finished && !_online_battle_failed) {
            // Looked at after the new commands are applied, so a battle ended by its last command
            // reports that result and not a timeout.
            if (s.roomStatus == "finished") {
              if (const auto won = ArenaRoomProtocol::server_result_side(s.winnerResult)) {
                _end_online_by_timeout(*won);
                co_return;
              }
            } else if (s.roomStatus == "aborted") {
              if (_lobby) _lobby->abort_arena_room(room_id);
              _show_lobby_notice("UI_ONLINE_DRAFT_ABORTED");
              co_return;
            }
          }
        } else if (_hooks.battle_status) {
          _hooks.battle_status(tr_key("UI_CONNECTING"));
        }
      }
    }
    const bool slept = co_await _sleep(BATTLE_POLL_SEC);
    if (!slept) co_return;
  }
}

// The board's sender: false means the command was not applied and nothing is sent. Surrender is
// the one command allowed outside the player's turn.
bool ArenaSession::_begin_online_action(const std::string& command, const ojson& args) {
  const std::shared_ptr<HexCombatSim> battle = _ctx.battle;
  OnlineBoard* view = _hooks.battle_view ? _hooks.battle_view() : nullptr;
  if (_online_battle_failed || _online_battle_room.isEmpty() || !battle || !view) return false;
  const int side = view->board_side();
  if (command != "surrender" && battle->arena_next_side() != side) return false;
  if (!battle->apply_arena_command(command, args, side)) return false;
  // Locked before the commit starts, since a second command would go out under the same sequence
  // number.
  view->set_board_locked(true);
  auto task = _commit_online_action(_online_battle_room, battle, CombatActionPayload::after_command(*battle, command, args));
  (void)task;
  return true;
}

QCoro::Task<> ArenaSession::_commit_online_action(QString room_id, std::weak_ptr<HexCombatSim> battle,
                                                  CombatActionPayload payload) {
  QPointer<QObject> guard(_anchor.get());
  const std::shared_ptr<HexCombatSim> b = battle.lock();
  if (!b) co_return;
  const int64_t seq = _online_battle_seq;
  // Taken before the wait, so it describes the state this very command led to.
  const std::string digest = b->arena_state_digest();
  QuendrelApi* client = api();
  GatewayResult r = GatewayResult::failure("no backend client");
    if (client) r = co_await client->submit_room_action(room_id.toStdString(), seq,
                                                                 ArenaRoomProtocol::COMBAT_ACTION,
                                                                 dump_json(payload.to_json()), digest);
  if (!guard || !_battle_current(room_id, battle)) co_return;
  const RoomState s = RoomState::from_json(r.rsp);
  // Sent at 2, the command must make the latest number exactly 3.
  if (!r.ok || s.latestSeq != seq + 1) {
    // The server did not take it as the next action: rebuild from its log.
    _open_online_draft(room_id);
    co_return;
  }
  if (s.turnDeadlineMs > 0) _online_turn_deadline_ms = s.turnDeadlineMs;
  // The command was already applied locally, so it is counted here and the next poll asks from the
  // number after it.
  _online_battle_seq = seq + 1;
  if (OnlineBoard* view = _hooks.battle_view ? _hooks.battle_view() : nullptr) {
    view->set_board_locked(false);
    view->board_refresh();
  }
  // A battle won by our own command is reported after the server has taken the command, not when
  // it is applied.
  if (b->finished && _hooks.battle_finished) _hooks.battle_finished(b->winner_side);
}

// Ends a battle whose commands did not finish it, with the winner the server names. The reason is
// set before the finish hook runs, so the hook can read it.
void ArenaSession::_end_online_by_timeout(int winner_side) {
  const std::shared_ptr<HexCombatSim> battle = _ctx.battle;
  if (!battle) return;
  ArenaRoomProtocol::end_by_server_result(*battle, winner_side);
  _online_finish_reason = "TIMEOUT";
  if (OnlineBoard* view = _hooks.battle_view ? _hooks.battle_view() : nullptr) view->set_board_locked(false);
  if (_hooks.battle_finished) _hooks.battle_finished(winner_side);
}

// The flag stops the battle poll and blocks further commands until _start_online_battle clears it.
// Without a display or a host widget, the lock and the status line are all that shows.
void ArenaSession::_fail_online_battle() {
  _online_battle_failed = true;
  if (OnlineBoard* view = _hooks.battle_view ? _hooks.battle_view() : nullptr) view->set_board_locked(true);
  if (_hooks.battle_status) _hooks.battle_status(tr_key("UI_ONLINE_DESYNC"));
  if (!PlatformInfo::current().has_display()) return;
  QWidget* host = _hooks.dialog_host ? _hooks.dialog_host() : nullptr;
  if (!host) return;
  // Copied, because the session's room may change while the dialog is open.
  const QString room = _online_battle_room;
  ConfirmOptions o;
  o.title = tr_key("UI_ONLINE_DESYNC");
  o.body = tr_key("UI_ONLINE_DESYNC");
  o.accent = QColor("#F59E0B");
  o.confirm_text = tr_key("UI_ONLINE_RESYNC_BTN");
  o.cancel_text = tr_key("UI_ONLINE_RETURN_LOBBY");
  QPointer<QObject> guard(_anchor.get());
  o.on_confirm = [this, guard, room] {
    if (guard && !room.isEmpty()) _open_online_draft(room);
  };
  o.on_cancel = [this, guard] {
    if (guard && _ctx.show_mode) _ctx.show_mode(ShellMode::LOBBY);
  };
  CyberTheme::show_confirm(host, o);
}

}  // namespace qdr
