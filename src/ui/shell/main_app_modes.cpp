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
#include "ui/shell/main_app.h"
#include "ui/shell/shell_seams.h"
#include "ui/kit/ui_text.h"
#include "ui/town/town_view.h"
#include "ui/world/world_map_view.h"

namespace qdr {

namespace {

bool shown(const QWidget* w) { return w && !w->isHidden(); }

}  // namespace

QString MainApp::current_mode() const {
  if (shown(home_view)) return "HOME";
  if (shown(draft_view)) return "DRAFT";
  if (shown(battle_container)) return "BATTLE";
  if (shown(world_view)) return "WORLD";
  if (shown(town_view)) return "TOWN";
  if (shown(lobby_view)) return "LOBBY";
  return {};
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

void MainApp::_show_mode(const QString& mode) {
  if (!_built) return;
  // 1-3: leave the matchmaking queue, the online draft room and the online battle room.
  if (mode != "LOBBY") lobby_view->cancel_active_queue_if_needed();
  if (mode != "DRAFT" && !draft_view->online_room_id.isEmpty()) {
    ++_online_draft_generation;
    draft_view->configure_online_room("");
  }
  if (mode != "BATTLE" && !_online_battle_room.isEmpty()) {
    // An unfinished room stays saved, so the lobby can resume it.
    const bool committing = battle_view && battle_view->online_input_locked;
    if (sim && sim->finished && !committing) lobby_view->forget_arena_room();
    _online_battle_room.clear();
    _online_turn_deadline_ms = 0;
    _online_turn_last_sec = -1;
    _online_finish_reason.clear();
    if (battle_view) {
      battle_view->player_side = 0;
      battle_view->online_action = nullptr;
      battle_view->online_input_locked = false;
    }
  }
  // 4: overlays of the previous mode.
  result_modal->hide();
  for (QWidget* w : {static_cast<QWidget*>(skill_modal), static_cast<QWidget*>(level_up_modal),
                     static_cast<QWidget*>(hero_modal), static_cast<QWidget*>(law_tree_modal)})
    if (w) w->hide();
  if (bot_bar_ref) bot_bar_ref->show();
  tutorial_overlay->dismiss();
  // 5: the home top bar and the world game menu.
  nav_bar->setVisible(mode == "HOME");
  map_menu->setVisible(mode == "WORLD");
  // 6: background picture.
  const bool from_home = shown(home_view);
  if (mode == "HOME") {
    _set_home_background("assets/ui/home_bg.jpg", QColor::fromRgbF(0.97f, 0.98f, 1.0f), true);
  } else if (mode == "LOBBY") {
    _set_home_background("assets/ui/home_bg.jpg", QColor::fromRgbF(0.24f, 0.28f, 0.36f), false);
  } else if (mode == "DRAFT") {
    QString path = from_home ? QString("assets/ui/home_bg.jpg") : TownView::backdrop_path("FRONTIER_SCALE");
    _set_home_background(path, QColor::fromRgbF(0.22f, 0.26f, 0.34f), false);
  } else {
    _set_home_background(QString(), QColor(Qt::white), false);
  }
  // 7: the mode's view.
  home_view->setVisible(mode == "HOME");
  draft_view->setVisible(mode == "DRAFT");
  battle_container->setVisible(mode == "BATTLE");
  world_view->setVisible(mode == "WORLD");
  btn_home_account->refresh();
  draft_view->_refresh_town_preview();
  // 8: margins.
  const bool mobile = PlatformInfo::current().is_mobile();
  _apply_safe_area(mode == "TOWN" || mode == "WORLD" || (mode == "BATTLE" && mobile));
  // 9: the town releases its pictures when left.
  if (mode != "TOWN" && shown(town_view)) town_view->close_town();
  town_view->setVisible(mode == "TOWN");
  lobby_view->setVisible(mode == "LOBBY");
  // 10.
  if (mode != "BATTLE" && battle_inspector_panel) battle_inspector_panel->hide();
  // 11: per mode.
  if (mode == "HOME") {
    _refresh_home_cta();
    ui::play_bgm(this, "bgm_home");
  } else if (mode == "DRAFT") {
    draft_view->refresh_texts();
    ui::play_bgm(this, "bgm_home");
  } else if (mode == "WORLD") {
    world_view->refresh_ui();
    tutorial_overlay->maybe_show(
        "WORLD", [this](int step) { return _tutorial_targets(step, "WORLD"); },
        [this] { return _has_any_modal_open(); });
    _maybe_open_level_up();
    ui::play_bgm(this, "bgm_world");
  } else if (mode == "BATTLE") {
    btn_tactics_done->setText(ui::tr_key("UI_TACTICS_DONE"));
    btn_tactics_done->setVisible(sim && sim->tactics_phase);
    tutorial_overlay->maybe_show(
        "BATTLE", [this](int step) { return _tutorial_targets(step, "BATTLE"); },
        [this] { return _has_any_modal_open(); });
  } else if (mode == "TOWN") {
    town_view->open_town();
  } else if (mode == "LOBBY") {
    lobby_view->refresh_texts();
    lobby_view->refresh_account_info();
    ui::play_bgm(this, "bgm_home");
  }
}

}  // namespace qdr
