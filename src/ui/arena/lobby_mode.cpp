// The lobby mode: its texts, its queue, and the ways out of it.

#include "ui/arena/lobby_mode.h"

#include <QKeyEvent>

#include "ui/arena/arena_session.h"
#include "ui/arena/lobby_settings_view.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/music.h"
#include "ui/kit/screen_context.h"
#include "ui/kit/screen_links.h"

namespace qdr {

// Ties the lobby view to the shell: showing the mode sets its look, texts and music, leaving it
// lets the queue go, and a matched room goes to the arena session. The pointers are borrowed and
// used without null tests. _wire makes the signal connections, so it must run once before the back
// button or a match has any effect.
LobbyMode::LobbyMode(ScreenContext& ctx, QWidget* host, LobbySettingsView* lobby_view, ArenaSession* arena)
    : _ctx(ctx), _host(host), _lobby_view(lobby_view), _arena(arena) {}

// An accepted match is not cancelled here: the view sets its queue to idle before it announces the
// room.
void LobbyMode::leave(ShellMode) { _lobby_view->cancel_active_queue_if_needed(); }

void LobbyMode::hide_view(ShellMode) { _lobby_view->hide(); }

void LobbyMode::show_view(ShellMode) {
  _ctx.links->set_full_bleed(false);
  _lobby_view->show();
}

void LobbyMode::enter(ShellMode) {
  _ctx.links->set_backdrop("assets/ui/home_bg.jpg", QColor::fromRgbF(0.24f, 0.28f, 0.36f), false);
  _lobby_view->refresh_texts();
  _lobby_view->refresh_account_info();
  ui::play_bgm(_host, "bgm_home");
}

void LobbyMode::retext() {
  _lobby_view->refresh_texts();
  _lobby_view->refresh_account_info();
}

bool LobbyMode::key(QKeyEvent* event) {
  // Esc typed in a text field is left unhandled here.
  if (event->key() != Qt::Key_Escape || focus_in_text_field()) return false;
  _back_home();
  return true;
}

void LobbyMode::_back_home() {
  CyberTheme::play_sfx(_host, "ui_click");
  _ctx.show_mode(ShellMode::HOME);
}

void LobbyMode::_wire() {
  connect(_lobby_view, &LobbySettingsView::back_requested, this, [this] { _back_home(); });
  connect(_lobby_view, &LobbySettingsView::arena_room_matched, this,
          [this](const QString& room_id) { _arena->_open_online_draft(room_id); });
}

}  // namespace qdr
