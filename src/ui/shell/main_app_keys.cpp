// Root screen: the input callback that sees every event before the controls do — the start-up
// cover, then the shown mode's keys (the result overlay's and the battle's are the battle HUD's).

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

#include "sim/battle/hex_combat_sim.h"
#include "ui/arena/arena_draft_view.h"
#include "ui/arena/lobby_settings_view.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/hero/skill_book_modal.h"
#include "ui/battle/battle_hud.h"
#include "ui/shell/main_app.h"
#include "ui/shell/shell_mode.h"
#include "ui/kit/mode_controller.h"
#include "ui/kit/cyber_theme.h"

namespace qdr {

namespace {

// A dialog node open under the window or the root screen.
bool node_open(const QWidget* root_screen, const char* name) {
  for (const QWidget* parent : {static_cast<const QWidget*>(root_screen->window()), root_screen}) {
    if (!parent) continue;
    const QWidget* w = parent->findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    if (w && !w->isHidden()) return true;
  }
  return false;
}


}  // namespace

bool MainApp::_on_root_input(QEvent* event) {
  // A press ends the start-up cover; the press goes on.
  if (_startup_overlay) {
    if (event->type() == QEvent::TouchBegin) _finish_home_fade();
    else if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      _finish_home_fade();
  }
  // Key presses only; a held key's repeats do nothing.
  if (event->type() != QEvent::KeyPress) return false;
  auto* key_event = static_cast<QKeyEvent*>(event);
  if (key_event->isAutoRepeat() || !_built) return false;

  // The result overlay owns the keyboard while it shows.
  if (hud->result_modal && !hud->result_modal->isHidden()) return hud->_on_result_key(key_event);

  // The settings dialog handles its own keys; nothing here acts behind it.
  const bool dialog_above =
      node_open(this, "CyberConfirmOverlay") || node_open(this, "GameSettingsOverlay") || node_open(this, "UnifiedSettingsModal");

  if (dialog_above) return false;
  ShellController* shown = controller(mode());
  return shown && shown->key(key_event);
}

bool MainApp::_on_lobby_key(QKeyEvent* event) {
  // Esc leaves the lobby (the draft's own controller does the same).
  if (event->key() != Qt::Key_Escape || focus_in_text_field()) return false;
  CyberTheme::play_sfx(this, "ui_click");
  _show_mode(ShellMode::HOME);
  return true;
}

}  // namespace qdr
