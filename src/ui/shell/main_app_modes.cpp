// Root screen: the mode switch, one view visible at a time.

#include <QPushButton>

#include "platform/platform_info.h"
#include "sim/battle/hex_combat_sim.h"
#include "ui/arena/arena_draft_view.h"
#include "ui/arena/lobby_settings_view.h"
#include "ui/battle/hex_battle_view.h"
#include "ui/hero/hero_inspector_modal.h"
#include "ui/hero/law_tree_modal.h"
#include "ui/hero/level_up_modal.h"
#include "ui/hero/skill_book_modal.h"
#include "ui/menus/tutorial_overlay.h"
#include "ui/shell/home_account_button.h"
#include "ui/shell/home_backdrop.h"
#include "ui/arena/arena_session.h"
#include "ui/shell/home_screen.h"
#include "ui/battle/battle_hud.h"
#include "ui/shell/main_app.h"
#include "ui/shell/shell_mode.h"
#include "ui/kit/music.h"
#include "ui/kit/ui_text.h"
#include "ui/town/town_view.h"
#include "ui/world/world_map_view.h"

namespace qdr {

namespace {

bool shown(const QWidget* w) { return w && !w->isHidden(); }

}  // namespace

QString MainApp::current_mode() const { return shell_mode_name(mode()); }

ShellMode MainApp::mode() const {
  if (home && shown(home->home_view)) return ShellMode::HOME;
  if (shown(draft_view)) return ShellMode::DRAFT;
  if (shown(hud->battle_container)) return ShellMode::BATTLE;
  if (shown(world_view)) return ShellMode::WORLD;
  if (shown(town_view)) return ShellMode::TOWN;
  if (shown(lobby_view)) return ShellMode::LOBBY;
  return ShellMode::NONE;
}

ShellController* MainApp::controller(ShellMode mode) const {
  for (size_t i = 0; i < SHELL_MODES.size(); ++i)
    if (SHELL_MODES[i] == mode) return _controllers[i];
  return nullptr;
}

void MainApp::_set_home_background(const QString& path, const QColor& tint, bool scrim) {
  home_bg_path = path;
  home_bg_tint = tint;
  auto* bg = static_cast<HomeBackdrop*>(home_bg_tex);
  bg->set_picture(path, tint, scrim);
  bg->setVisible(!path.isEmpty());
  home_scrim_tex->setVisible(scrim);
  // With a picture the scrim is baked into it (one full-window blend fewer each frame).
  static_cast<HomeScrim*>(home_scrim_tex)->set_baked_below(scrim && bg->has_picture());
}

void MainApp::_show_mode(const QString& mode) { _show_mode(shell_mode_from_name(mode)); }

void MainApp::_show_mode(ShellMode mode) {
  if (!_built) return;
  const ShellMode previous = this->mode();
  // The lobby's queue, the online draft room and the online battle room go first, in that order.
  for (size_t i = SHELL_MODES.size(); i-- > 0;)
    if (SHELL_MODES[i] != mode && _controllers[i]) _controllers[i]->leave(mode);
  // Overlays belong to the mode they were opened in.
  hud->result_modal->hide();
  for (QWidget* w : {static_cast<QWidget*>(skill_modal), static_cast<QWidget*>(level_up_modal),
                     static_cast<QWidget*>(hero_modal), static_cast<QWidget*>(law_tree_modal)})
    if (w) w->hide();
  if (hud->bot_bar_ref) hud->bot_bar_ref->show();
  tutorial_overlay->dismiss();
  nav_bar->setVisible(mode == ShellMode::HOME);
  map_menu->setVisible(mode == ShellMode::WORLD);
  if (mode == ShellMode::HOME) {
    _set_home_background("assets/ui/home_bg.jpg", QColor::fromRgbF(0.97f, 0.98f, 1.0f), true);
  } else if (mode == ShellMode::LOBBY) {
    _set_home_background("assets/ui/home_bg.jpg", QColor::fromRgbF(0.24f, 0.28f, 0.36f), false);
  } else if (mode == ShellMode::DRAFT) {
    // A draft opened from home keeps the home picture; from elsewhere it shows a town.
    QString path = previous == ShellMode::HOME ? QString("assets/ui/home_bg.jpg")
                                               : TownView::backdrop_path("FRONTIER_SCALE");
    _set_home_background(path, QColor::fromRgbF(0.22f, 0.26f, 0.34f), false);
  } else {
    _set_home_background(QString(), QColor(Qt::white), false);
  }
  home->home_view->setVisible(mode == ShellMode::HOME);
  draft_view->setVisible(mode == ShellMode::DRAFT);
  hud->battle_container->setVisible(mode == ShellMode::BATTLE);
  world_view->setVisible(mode == ShellMode::WORLD);
  btn_home_account->refresh();
  draft_view->_refresh_town_preview();
  const bool mobile = PlatformInfo::current().is_mobile();
  _apply_safe_area(mode == ShellMode::TOWN || mode == ShellMode::WORLD || (mode == ShellMode::BATTLE && mobile));
  // The town releases its pictures when left.
  if (mode != ShellMode::TOWN && shown(town_view)) town_view->close_town();
  town_view->setVisible(mode == ShellMode::TOWN);
  lobby_view->setVisible(mode == ShellMode::LOBBY);
  if (mode != ShellMode::BATTLE && hud->battle_inspector_panel) hud->battle_inspector_panel->hide();
  if (ShellController* next = controller(mode)) next->enter(previous);
}

void MainApp::_build_mode_table() {
  auto slot = [this](ShellMode m) -> ShellController*& {
    for (size_t i = 0; i < SHELL_MODES.size(); ++i)
      if (SHELL_MODES[i] == m) return _controllers[i];
    Q_UNREACHABLE();
  };
  auto hooks = [this, &slot](ShellMode m) {
    _mode_hooks.push_back(std::make_unique<ShellModeHooks>());
    auto* raw = static_cast<ShellModeHooks*>(_mode_hooks.back().get());
    slot(m) = raw;
    return raw;
  };
  arena->bind_views(draft_view, lobby_view);
  slot(ShellMode::DRAFT) = arena.get();

  slot(ShellMode::HOME) = home.get();

  ShellModeHooks* map_mode = hooks(ShellMode::WORLD);
  map_mode->on_enter = [this](ShellMode) {
    world_view->refresh_ui();
    tutorial_overlay->maybe_show(
        "WORLD", [this](int step) { return _tutorial_targets(step, "WORLD"); },
        [this] { return _has_any_modal_open(); });
    _maybe_open_level_up();
    ui::play_bgm(this, "bgm_world");
  };
  map_mode->on_retext = [this] {
    map_menu->setText(QString::fromUtf8("\xE2\x89\xA1 ") + ui::tr_key("UI_GAME_MENU"));
    world_view->refresh_ui();
  };

  ShellModeHooks* town = hooks(ShellMode::TOWN);
  town->on_enter = [this](ShellMode) { town_view->open_town(); };
  town->on_retext = [this] { town_view->refresh_town(); };

  slot(ShellMode::BATTLE) = hud.get();

  ShellModeHooks* lobby = hooks(ShellMode::LOBBY);
  lobby->on_leave = [this](ShellMode) { lobby_view->cancel_active_queue_if_needed(); };
  lobby->on_enter = [this](ShellMode) {
    lobby_view->refresh_texts();
    lobby_view->refresh_account_info();
    ui::play_bgm(this, "bgm_home");
  };
  lobby->on_retext = [this] {
    lobby_view->refresh_texts();
    lobby_view->refresh_account_info();
  };
  lobby->on_key = [this](QKeyEvent* e) { return _on_lobby_key(e); };
}

}  // namespace qdr
