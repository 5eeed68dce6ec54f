// Root screen: the input callback that sees every event before the controls do — the start-up
// cover, the result overlay's keys, Esc on the draft and lobby, and the battle hotkeys.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

#include "sim/battle/hex_combat_sim.h"
#include "ui/arena/arena_draft_view.h"
#include "ui/arena/lobby_settings_view.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/hero/skill_book_modal.h"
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

bool usable(const QPushButton* b) { return b && !b->isHidden() && b->isEnabled(); }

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
  const int key = key_event->key();

  // The result overlay owns the keyboard while it shows.
  if (result_modal && !result_modal->isHidden()) {
    if (key == Qt::Key_Escape) {
      _close_result_overlay();
      return true;
    }
    QList<QPushButton*> buttons;
    for (QPushButton* b : {result_secondary_btn, result_primary_btn})
      if (b && !b->isHidden()) buttons << b;
    QPushButton* focused = nullptr;
    for (QPushButton* b : buttons)
      if (b->hasFocus()) focused = b;
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Left || key == Qt::Key_Right) {
      if (buttons.isEmpty()) return true;
      const bool back = key == Qt::Key_Left || key == Qt::Key_Backtab;
      int at = focused ? static_cast<int>(buttons.indexOf(focused)) : -1;
      if (at < 0) at = 0;
      else at = (at + (back ? -1 : 1) + static_cast<int>(buttons.size())) % static_cast<int>(buttons.size());
      buttons[at]->setFocus(Qt::TabFocusReason);
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
      if (focused) focused->click();
      return true;
    }
    return true;
  }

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

bool MainApp::_on_battle_key(QKeyEvent* event) {
  const int key = event->key();
  if (!_battle_column_visible() || !sim || sim->finished) return false;
  if (skill_modal && !skill_modal->isHidden()) return false;
  if (key == Qt::Key_Escape) {
    if (battle_view->targeting_mode == "NONE") return false;
    btn_cancel->click();
    CyberTheme::play_sfx(this, "ui_click");
    return true;
  }
  if (sim->tactics_phase) return false;
  switch (key) {
    case Qt::Key_W:
      if (!usable(btn_wait)) return false;
      btn_wait->click();
      return true;
    case Qt::Key_Space:
    case Qt::Key_D:
      if (!usable(btn_skip)) return false;
      btn_skip->click();
      return true;
    case Qt::Key_Q:
      if (!usable(btn_ult)) return false;
      _on_use_ult();
      return true;
    case Qt::Key_K:
    case Qt::Key_B:
      if (!usable(btn_proto_drawer)) return false;
      btn_proto_drawer->click();
      return true;
    default:
      return false;
  }
}

}  // namespace qdr
