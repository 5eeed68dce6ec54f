// Root screen: the mode switch and its table, the keys it sees before any control, the dialogs opened
// over the modes, the tutorial targets, and the names of the mode controllers forwarded.

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

#include "platform/backend/quendrel_api_service.h"
#include "platform/curated_map_service.h"
#include "platform/service_nodes.h"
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
#include "ui/shell/encounter_road.h"
#include "ui/shell/home_screen.h"
#include "ui/battle/battle_hud.h"
#include "ui/battle/battle_start.h"
#include "ui/shell/main_app.h"
#include "ui/shell/screenshot_mode.h"
#include "ui/shell/shell_wiring.h"
#include "ui/shell/shell_mode.h"
#include "ui/arena/lobby_mode.h"
#include "ui/kit/art_paths.h"
#include "ui/kit/cyber_theme.h"
#include "ui/kit/music.h"
#include "ui/kit/screen_context.h"
#include "ui/kit/screen_links.h"
#include "ui/menus/campaign_setup_modal.h"
#include "ui/menus/settings_modal.h"
#include "ui/town/town_mode.h"
#include "ui/world/world_mode.h"
#include "ui/kit/ui_text.h"
#include "ui/town/town_view.h"
#include "ui/world/world_map_view.h"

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

// The order the modes' views stand in the root column.
constexpr std::array<ShellMode, 6> VIEW_COLUMN = {ShellMode::HOME,  ShellMode::DRAFT, ShellMode::BATTLE,
                                                  ShellMode::WORLD, ShellMode::TOWN,  ShellMode::LOBBY};

}  // namespace

QString MainApp::current_mode() const { return shell_mode_name(mode()); }

ShellMode MainApp::mode() const { return _mode; }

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
  const ShellMode previous = _mode;
  // Cards and dialogs belong to the mode they were opened in.
  hand_overlays_to_mode(this, mode);
  if (previous != mode)
    if (ShellController* last = controller(previous)) last->leave(mode);
  // Overlays belong to the mode they were opened in.
  hud->result().modal()->hide();
  for (QWidget* w : {static_cast<QWidget*>(skill_modal), static_cast<QWidget*>(level_up_modal),
                     static_cast<QWidget*>(hero_modal), static_cast<QWidget*>(law_tree_modal)})
    if (w) w->hide();
  if (hud->bot_bar_ref) hud->bot_bar_ref->show();
  tutorial_overlay->dismiss();
  // The views change hands in the order they stand in the column. At start-up every view but the
  // next one hides.
  ShellController* next = controller(mode);
  for (ShellMode m : VIEW_COLUMN) {
    if (m == mode) next->show_view(previous);
    else if (m == previous || previous == ShellMode::NONE) controller(m)->hide_view(mode);
  }
  if (!next) _apply_safe_area(false);
  _mode = mode;
  if (next) next->enter(previous);
}

void MainApp::_build_mode_table() {
  auto slot = [this](ShellMode m) -> ShellController*& {
    for (size_t i = 0; i < SHELL_MODES.size(); ++i)
      if (SHELL_MODES[i] == m) return _controllers[i];
    Q_UNREACHABLE();
  };
  arena->bind_views(draft_view, lobby_view);
  arena->bind_room_hooks(wiring->arena_room_hooks());
  slot(ShellMode::DRAFT) = arena.get();
  slot(ShellMode::HOME) = home.get();
  slot(ShellMode::WORLD) = map_mode.get();
  town_mode = std::make_unique<TownMode>(*screen_context, town_view);
  slot(ShellMode::TOWN) = town_mode.get();
  slot(ShellMode::BATTLE) = hud.get();
  lobby_mode = std::make_unique<LobbyMode>(*screen_context, this, lobby_view, arena.get());
  slot(ShellMode::LOBBY) = lobby_mode.get();
}

// ---------------------------------------------------------------- keys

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
  if (hud->result_open()) return hud->_on_result_key(key_event);

  // The settings dialog handles its own keys; nothing here acts behind it.
  const bool dialog_above =
      node_open(this, "CyberConfirmOverlay") || node_open(this, "GameSettingsOverlay") || node_open(this, "UnifiedSettingsModal");

  if (dialog_above) return false;
  ShellController* shown = controller(mode());
  return shown && shown->key(key_event);
}

// ---------------------------------------------------------------- the curated map pack

void MainApp::_sync_curated_maps_bg() {
  CuratedMapService::ensure_loaded();
  if (auto* api = service_nodes::get<QuendrelApi>(QuendrelApi::NODE_NAME)) {
    // Nothing is shown, whatever the outcome.
    auto task = CuratedMapService::sync_from_server(api);
    (void)task;
  }
}

// ---------------------------------------------------------------- the arena's battle start

void MainApp::_on_draft_confirmed(const std::string& fa, const ojson& ha, const std::string& fb, const ojson& hb,
                                  const ojson& sk) {
  // In a room the opponent comes from the other player's pick: only ours leaves.
  if (draft_view && !draft_view->online_room_id.isEmpty()) {
    const ojson* army = sk.is_object() ? read_arr(sk, "drafted_army_a") : nullptr;
    arena->_submit_online_draft(ha, army ? *army : ojson::array());
    return;
  }
  road->is_world_battle = false;
  road->pending_world_hub_id = -1;
  road->pending_neutral_node_id = -1;
  arena->keep_match(fa, ha, fb, hb, sk);
  _start_battle_from_params();
}

void MainApp::_retry_manual_battle() {
  if (road->is_world_battle || !arena->has_match()) return;
  _start_battle_from_params();
}

std::vector<std::string> MainApp::toggle_favorite_protocol(const std::string& pid) {
  auto it = std::find(favorite_protocols.begin(), favorite_protocols.end(), pid);
  if (it != favorite_protocols.end()) {
    favorite_protocols.erase(it);
  } else {
    if (favorite_protocols.size() >= 3) favorite_protocols.erase(favorite_protocols.begin());
    favorite_protocols.push_back(pid);
  }
  return favorite_protocols;
}

std::array<QString, 2> MainApp::_battlefield_art_for_faction(const std::string& fid, bool is_sanctum) {
  return BattleStart::_battlefield_art_for_faction(fid, is_sanctum);
}
void MainApp::_start_battle_from_params() { board_start->_start_battle_from_params(); }
void MainApp::_start_campaign_battle(std::shared_ptr<HexCombatSim> battle, const QString& art_faction, bool sanctum_art,
                                     const QString& bgm) {
  board_start->_start_campaign_battle(std::move(battle), art_faction, sanctum_art, bgm);
}

// ---- Forwarders: the world mode's names on the root screen ----
void MainApp::_on_campaign_setup_launch(const ojson& config) {
  selected_home_diff = QString::fromStdString(read_str(config, "difficulty", "NORMAL"));
  map_mode->_on_campaign_setup_launch(config);
}
void MainApp::_resume_loaded_world_state() { map_mode->_resume_loaded_world_state(); }
bool MainApp::_raise_pending_human_battle() { return map_mode->_raise_pending_human_battle(); }
void MainApp::_maybe_open_level_up() { map_mode->_maybe_open_level_up(); }
void MainApp::_on_level_up_choice(const LevelUpChoice& choice) { map_mode->_on_level_up_choice(choice); }
void MainApp::_open_world_skill_book() { map_mode->_open_world_skill_book(); }
void MainApp::_populate_map_menu() { map_mode->_populate_map_menu(); }
void MainApp::_on_map_command(int id) { map_mode->_on_map_command(id); }
int64_t MainApp::_strategic_cast_home_hub() const { return map_mode->_strategic_cast_home_hub(); }
QString MainApp::_strategic_cast_block_text(const QString& pid) const {
  return map_mode->_strategic_cast_block_text(pid);
}
void MainApp::_on_strategic_skill_selected(const QString& pid) { map_mode->_on_strategic_skill_selected(pid); }
void MainApp::_on_continue_pressed() { map_mode->_load_slot(home->_continue_slot_id); }
void MainApp::_on_browse_saves_pressed() { map_mode->_open_load_slots(); }
void MainApp::_after_home_load(bool ok) { map_mode->_after_home_load(ok); }
// ---- end of forwarders ----

// ---- Forwarders: the home, lobby and arena names on the root screen ----
void MainApp::_refresh_home_cta() { if (home) home->refresh_cta(); }
void MainApp::_sync_home_logo_layout() { if (home) home->sync_logo_layout(); }
void MainApp::_open_online_draft(const QString& room_id) { arena->_open_online_draft(room_id); }
// ---- end of forwarders ----

// ---- Forwarders: the encounter road's names on the root screen ----
void MainApp::_on_map_object_encounter(const QString& obj_key) { road->_on_map_object_encounter(obj_key); }
void MainApp::_on_enemy_hero_encounter(int enemy_pid) { road->_on_enemy_hero_encounter(enemy_pid); }
void MainApp::_on_ai_assault_requested() { road->_on_ai_assault_requested(); }
void MainApp::_start_ai_assault_battle() { road->_start_ai_assault_battle(); }
void MainApp::_on_sanctum_defense_challenge(int attacker_pid) { road->_on_sanctum_defense_challenge(attacker_pid); }
void MainApp::_on_world_encounter(int hub_id, int node_id, const QString& faction) {
  road->_on_world_encounter(hub_id, node_id, faction);
}
std::shared_ptr<HexCombatSim> MainApp::_run_quick_combat_sim(int64_t seed, const ojson& hero_a, const ojson& army_a,
                                                             const ojson& hero_b, const ojson& army_b,
                                                             const std::vector<Cell>& obstacles, bool tide,
                                                             bool sanctum) {
  return road->_run_quick_combat_sim(seed, hero_a, army_a, hero_b, army_b, obstacles, tide, sanctum);
}
void MainApp::_offer_quick_combat_preview(int64_t seed, const ojson& hero_a, const ojson& army_a, const ojson& hero_b,
                                          const ojson& army_b, const std::vector<Cell>& obstacles, bool tide,
                                          std::function<void()> manual_start, bool sanctum,
                                          std::function<void()> prebattle_save) {
  road->_offer_quick_combat_preview(seed, hero_a, army_a, hero_b, army_b, obstacles, tide, std::move(manual_start),
                                    sanctum, std::move(prebattle_save));
}
void MainApp::_campaign_battle_end(int winner_side, bool surrender, int surrender_to) {
  road->_campaign_battle_end(winner_side, surrender, surrender_to);
}
// ---- end of forwarders ----

// ---- Forwarders: the battle HUD's names on the root screen ----
void MainApp::_refresh_battle_hud() { hud->_refresh_battle_hud(); }
void MainApp::_on_battle_finished(int winner_side, bool surrender, int surrender_to) {
  hud->_on_battle_finished(winner_side, surrender, surrender_to);
}
ojson MainApp::_battle_telemetry(int winner_side, bool won, const QString& reason) const {
  return hud->_battle_telemetry(winner_side, won, reason);
}
void MainApp::_close_result_overlay() { hud->_close_result_overlay(); }
void MainApp::_open_battle_hero_intel(int side) { hud->_open_battle_hero_intel(side); }
void MainApp::_populate_battle_menu() { hud->_populate_battle_menu(); }
void MainApp::_rebuild_protocol_bar() { hud->_rebuild_protocol_bar(); }
void MainApp::_show_obstacle_preview(QPoint cell, const QVariantMap& obstacle) {
  hud->_show_obstacle_preview(cell, obstacle);
}
QString MainApp::_battle_side_name(const BattleHeroState& hero) const { return hud->_battle_side_name(hero); }
void MainApp::_show_battle_status(const QString& text) { hud->_show_battle_status(text); }
// ---- end of forwarders ----

// ---- Forwarders: the withdrawal's names on the root screen ----
QString MainApp::_withdrawal_funds_hint(const WithdrawalQuote& quote) const {
  return road->_withdrawal_funds_hint(quote);
}
void MainApp::_confirm_campaign_retreat() { road->_confirm_campaign_retreat(); }
void MainApp::_settle_campaign_withdrawal(std::weak_ptr<HexCombatSim> battle, bool surrender,
                                          const WithdrawalQuote& quote) {
  road->_settle_campaign_withdrawal(std::move(battle), surrender, quote);
}
// ---- end of forwarders ----

// ---- Forwarders: the screenshot mode's names on the root screen ----
QCoro::Task<> MainApp::_apply_screenshot_mode_if_requested() { return screenshots->apply_if_requested(); }
QCoro::Task<> MainApp::_enter_screenshot_scene(QString scene) { return screenshots->enter_scene(std::move(scene)); }
bool MainApp::_start_screenshot_battle() { return screenshots->start_battle(); }
// ---- end of forwarders ----

// ---- Forwarders: the dialogs over the modes (shell_wiring.*) ----
void MainApp::_open_campaign_setup_modal() { wiring->open_campaign_setup_modal(); }
bool MainApp::_has_any_modal_open() const { return wiring->any_modal_open(); }
void MainApp::_open_game_settings(const QString& initial_page) { wiring->open_game_settings(initial_page); }
QList<QRect> MainApp::_tutorial_targets(int step, const QString& mode) const {
  return wiring->tutorial_targets(step, mode);
}
// ---- end of forwarders ----

}  // namespace qdr
