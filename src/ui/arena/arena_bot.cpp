/*
 * Plays an online arena room by pressing the real screens' buttons, one small step a frame. The
 * frame signal drives _tick, which looks at the current mode and state and returns after the first
 * step that applies, so the order of its checks is their priority: timeout, resync, sign-in,
 * lobby, draft, battle. Waiting is simply returning and looking again on the next frame. Every
 * ending goes through _finish, which prints the result line and asks the application to exit.
 */
#include "ui/arena/arena_bot.h"

#include <cstdio>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include "platform/backend/quendrel_api_service.h"
#include "platform/platform_info.h"
#include "platform/service_nodes.h"
#include "sim/arena/arena_bot_moves.h"
#include "sim/battle/hex_combat_sim.h"
#include "ui/arena/arena_draft_view.h"
#include "ui/arena/arena_session.h"
#include "ui/arena/lobby_settings_view.h"
#include "ui/kit/online_board.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/kit/frame_driver.h"

namespace qdr {

namespace {

QuendrelApi* api() { return service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME); }

}  // namespace

// A missing session also refuses the start, because _tick dereferences it without a check. The
// parent owns the bot.
ArenaBot* ArenaBot::start_if_requested(QObject* parent, ArenaBotHooks hooks) {
  if (!parent || !hooks.session || !PlatformInfo::current().is_debug_build() ||
      qEnvironmentVariable("QDR_ARENA_BOT") != "1")
    return nullptr;
  return new ArenaBot(parent, std::move(hooks));
}

ArenaBot::ArenaBot(QObject* parent, ArenaBotHooks hooks) : QObject(parent), _hooks(std::move(hooks)) {
  bool ok = false;
  const qlonglong quit = qEnvironmentVariable("QDR_ARENA_BOT_QUIT_AT_SEQ").toLongLong(&ok);
  // Values under 3 and unreadable text leave -1 in place, which switches the early quit off.
  if (ok && quit >= 3) _quit_at_seq = quit;
  if (FrameDriver* fd = FrameDriver::instance()) connect(fd, &FrameDriver::frame, this, &ArenaBot::_tick);
}

// exit() only asks the event loop to stop, so _done is set first to keep a further frame from
// printing a second line.
void ArenaBot::_finish(int code, const QString& line) {
  _done = true;
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
  QCoreApplication::exit(code);
}

void ArenaBot::_tick(double dt) {
  if (_done) return;
  // Checked ahead of everything else, so a run stuck in any state ends with code 1 once the summed
  // frame time passes 240 seconds.
  _elapsed_sec += dt;
  if (_elapsed_sec > DEFAULT_TIMEOUT_SEC) {
    _finish(1, "arena_bot timeout mode=" + _hooks.mode());
    return;
  }
  QuendrelApi* client = api();
  if (!client) return;
  ArenaSession& room = *_hooks.session;
  // A desync dialog: resync, as a player would.
  if (auto* dialog = _hooks.host ? _hooks.host->findChild<ConfirmOverlay*>() : nullptr;
      dialog && dialog->isVisible() && room._online_battle_failed) {
    // Returning after the click leaves the remaining checks to a later frame, when the session has
    // had time to react.
    ++_resyncs;
    dialog->confirm_button()->click();
    return;
  }
  const QString mode = _hooks.mode();
  if (client->user_id <= 0) {
    if (!_signing_in && !client->is_signing_in()) {
      // Stays set, so sign-in is asked for once; until a user id arrives, each tick ends here and
      // the timeout bounds the wait.
      _signing_in = true;
      auto task = client->sign_in(QuendrelApi::PROVIDER_ANONYMOUS);
      (void)task;
    }
    return;
  }
  if (mode == "HOME" && !_queued) {
    _hooks.show_mode(ShellMode::LOBBY);
    return;
  }
  // The room id is remembered while a screen still has it, so the lobby line can name the room
  // after it has ended.
  if (mode == "DRAFT" && _hooks.draft && !_hooks.draft->online_room_id.isEmpty()) _room = _hooks.draft->online_room_id;
  if (mode == "BATTLE" && !room._online_battle_room.isEmpty()) _room = room._online_battle_room;
  // Back in the lobby with the queue over (a room ended without a result, or the queue itself did):
  // after a second, what the player reads there.
  if (mode == "LOBBY" && _queued && _hooks.lobby && _hooks.lobby->_queue_state == QueueState::IDLE) {
    // Only an unbroken second counts: 0.6 seconds of idle lobby followed by another state starts
    // again from zero, through the reset below.
    _lobby_sec += dt;
    if (_lobby_sec < 1.0) return;
    auto* status = _hooks.lobby->findChild<QLabel*>("LobbyStatus");
    const bool shown = status && status->isVisible() && !status->text().isEmpty();
    int dialogs = 0;
    // A dialog that is closed but still visible is left out of the count.
    for (ConfirmOverlay* d : _hooks.host ? _hooks.host->findChildren<ConfirmOverlay*>() : QList<ConfirmOverlay*>())
      if (d->isVisible() && !d->closed()) ++dialogs;
    _finish(0, QString("arena_bot lobby room=%1 resyncs=%2 dialogs=%3 notices=%4 notice=%5")
                   .arg(_room)
                   .arg(_resyncs)
                   .arg(dialogs)
                   .arg(shown ? 1 : 0)
                   .arg(shown ? status->text() : QString()));
    return;
  }
  _lobby_sec = 0.0;
  if (mode == "LOBBY" && !_queued && _hooks.lobby) {
    _hooks.lobby->refresh_account_info();
    auto* queue = _hooks.lobby->findChild<QPushButton*>("BtnMatchmake");
    if (queue && queue->isEnabled()) {
      // Set before the click, since click() runs the connected handlers before it returns. While
      // the button is disabled nothing is marked, and the next tick tries again.
      _queued = true;
      queue->click();
    }
    return;
  }
  if (mode == "DRAFT" && _hooks.draft && _hooks.draft->online_status == "UI_ONLINE_DRAFT_YOUR_TURN") {
    if (auto* go = _hooks.draft->findChild<QPushButton*>("BtnDraftStart"); go && go->isEnabled()) go->click();
    return;
  }
  const std::shared_ptr<HexCombatSim> battle = _hooks.battle();
  if (mode != "BATTLE" || !battle || room._online_battle_room.isEmpty()) return;
  OnlineBoard* view = _hooks.battle_view();
  // Reached on the first tick at or past the limit, so a sequence that jumps from 9 to 11 still
  // quits with a limit of 10.
  if (_quit_at_seq > 0 && room._online_battle_seq >= _quit_at_seq) {
    _finish(0, QString("arena_bot quit seq=%1").arg(room._online_battle_seq));
    return;
  }
  // A finished battle is reported only once the board has unlocked; until then the ticks fall
  // through and do nothing.
  if (battle->finished && view && !view->board_locked()) {
    _finish(0, QString("arena_bot room=%1 side=%2 winner=%3 rounds=%4 reason=%5 seq=%6 resyncs=%7 digest=%8")
                   .arg(room._online_battle_room)
                   .arg(view->board_side())
                   .arg(battle->winner_side)
                   .arg(battle->round_num)
                   .arg(room._online_finish_reason)
                   .arg(room._online_battle_seq)
                   .arg(_resyncs)
                   .arg(QString::fromStdString(battle->arena_state_digest())));
    return;
  }
  if (!view || view->board_locked() || room._online_battle_failed) return;
  // At most one move a tick, and none when choose() finds nothing to do.
  if (const auto move = ArenaBotMoves::choose(*battle, view->board_side())) view->board_perform(move->command, move->args);
}

}  // namespace qdr
