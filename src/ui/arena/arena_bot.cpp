#include "ui/arena/arena_bot.h"

#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include "platform/backend/quendrel_api_service.h"
#include "platform/platform_info.h"
#include "platform/service_nodes.h"
#include "sim/arena/arena_bot_moves.h"
#include "sim/battle/hex_combat_sim.h"
#include "ui/arena/arena_draft_view.h"
#include "ui/arena/arena_session.h"
#include "ui/arena/lobby_settings_view.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/shell/main_app.h"

namespace qdr {

namespace {

QuendrelApi* api() { return service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME); }

int64_t wall_ms() {
  static QElapsedTimer t;
  if (!t.isValid()) t.start();
  return t.elapsed();
}

}  // namespace

ArenaBot* ArenaBot::start_if_requested(MainApp* app) {
  if (!app || !PlatformInfo::current().is_debug_build() || qEnvironmentVariable("QDR_ARENA_BOT") != "1")
    return nullptr;
  return new ArenaBot(app);
}

ArenaBot::ArenaBot(MainApp* app) : QObject(app), _app(app) {
  bool ok = false;
  const qlonglong quit = qEnvironmentVariable("QDR_ARENA_BOT_QUIT_AT_SEQ").toLongLong(&ok);
  if (ok && quit >= 3) _quit_at_seq = quit;
  _started_ms = wall_ms();
  connect(&_timer, &QTimer::timeout, this, &ArenaBot::_tick);
  _timer.start(TICK_MS);
}

void ArenaBot::_finish(int code, const QString& line) {
  _timer.stop();
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
  QCoreApplication::exit(code);
}

void ArenaBot::_tick() {
  if (wall_ms() - _started_ms > DEFAULT_TIMEOUT_SEC * 1000LL) {
    _finish(1, "arena_bot timeout mode=" + _app->current_mode());
    return;
  }
  QuendrelApi* client = api();
  if (!client) return;
  ArenaSession& room = *_app->arena;
  // A desync dialog: resync, as a player would.
  if (auto* dialog = _app->findChild<ConfirmOverlay*>(); dialog && dialog->isVisible() && room._online_battle_failed) {
    ++_resyncs;
    dialog->confirm_button()->click();
    return;
  }
  const QString mode = _app->current_mode();
  if (client->user_id <= 0) {
    if (!_signing_in && !client->is_signing_in()) {
      _signing_in = true;
      auto task = client->sign_in(QuendrelApi::PROVIDER_ANONYMOUS);
      (void)task;
    }
    return;
  }
  if (mode == "HOME" && !_queued) {
    _app->_show_mode(ShellMode::LOBBY);
    return;
  }
  if (mode == "LOBBY" && !_queued && _app->lobby_view) {
    _app->lobby_view->refresh_account_info();
    auto* queue = _app->lobby_view->findChild<QPushButton*>("BtnMatchmake");
    if (queue && queue->isEnabled()) {
      _queued = true;
      queue->click();
    }
    return;
  }
  if (mode == "DRAFT" && _app->draft_view && _app->draft_view->online_status == "UI_ONLINE_DRAFT_YOUR_TURN") {
    if (auto* go = _app->draft_view->findChild<QPushButton*>("BtnDraftStart"); go && go->isEnabled()) go->click();
    return;
  }
  if (mode != "BATTLE" || !_app->sim || room._online_battle_room.isEmpty()) return;
  HexBattleView* view = _app->battle_view;
  const std::shared_ptr<HexCombatSim> battle = _app->sim;
  if (_quit_at_seq > 0 && room._online_battle_seq >= _quit_at_seq) {
    _finish(0, QString("arena_bot quit seq=%1").arg(room._online_battle_seq));
    return;
  }
  if (battle->finished && view && !view->online_input_locked) {
    _finish(0, QString("arena_bot room=%1 side=%2 winner=%3 rounds=%4 reason=%5 seq=%6 resyncs=%7 digest=%8")
                   .arg(room._online_battle_room)
                   .arg(view->player_side)
                   .arg(battle->winner_side)
                   .arg(battle->round_num)
                   .arg(room._online_finish_reason)
                   .arg(room._online_battle_seq)
                   .arg(_resyncs)
                   .arg(QString::fromStdString(battle->arena_state_digest())));
    return;
  }
  if (!view || view->online_input_locked || room._online_battle_failed) return;
  if (const auto move = ArenaBotMoves::choose(*battle, view->player_side)) view->perform_action(move->command, move->args);
}

}  // namespace qdr
