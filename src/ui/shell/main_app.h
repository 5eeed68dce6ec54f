#pragma once
// The root screen: owns the game data, the current battle and every view; switches the six
// modes (HOME, DRAFT, WORLD, TOWN, BATTLE, LOBBY) by showing one view at a time.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "data/data_loader.h"
#include "data/json_util.h"
#include "sim/battle/battle_records.h"
#include "sim/campaign/campaign_records.h"
#include "ui/kit/mode_controller.h"
#include "sim/cell.h"
#include "platform/backend/gateway_result.h"

class QMenu;
class QPushButton;
class QVBoxLayout;
class QVariantAnimation;
class QKeyEvent;

namespace qdr {

class ArenaDraftView;
class ArenaSession;
class BattleHud;
class BattleStart;
class EncounterRoad;
class HomeScreen;
class LobbyMode;
class ScreenshotMode;
class ShellDialogs;
class ShellWiring;
class ShellLinks;
class TownMode;
class WorldMode;
struct ScreenContext;
class ShellController;
class CampaignSession;
class FrameDriver;
struct BattleHeroState;
class HexBattleView;
class HexCombatSim;
class HeroInspectorModal;
class HomeAccountButton;
class LawTreeModal;
class LevelUpModal;
class LobbySettingsView;
class SettingsModal;
class SkillBookModal;
class TownView;
class TutorialOverlay;
class WorldMapView;
struct LevelUpChoice;

class MainApp : public QWidget {
  Q_OBJECT

 public:
  explicit MainApp(QWidget* parent = nullptr);
  ~MainApp() override;
  const DataLoader& data() const { return loader; }

  // Start callback: the start-up sequence, once (also run by the first show).
  void start();
  bool started() const { return _started; }

  // The mode switch: the mode's name at the edge (tests, tools, scenes), the enum inside.
  void _show_mode(const QString& mode);
  void _show_mode(ShellMode mode);
  // The mode whose view is visible ("" / NONE before the first switch).
  QString current_mode() const;
  ShellMode mode() const;
  // The controller of `mode` (nullptr for NONE).
  ShellController* controller(ShellMode mode) const;
  // Frame callback.
  void _process(double dt);
  void _update_score();

  void _auto_sign_in_background();
  void _on_background_sign_in_completed(const GatewayResult& result);
  void _sync_meta_in_background();
  void _start_home_fade();
  void _finish_home_fade();

  void _build_ui();
  void _apply_safe_area(bool full_bleed = false);
  void _populate_map_menu();
  void _on_map_command(int id);
  void _apply_locale_texts();
  void _choose_language(int id);

  // ---- Home screen: the names other screens call on the root (home, world and lobby forwarders) ----
  void _refresh_home_cta();
  void _sync_home_logo_layout();
  void _open_campaign_setup_modal();
  void _sync_curated_maps_bg();
  bool _has_any_modal_open() const;
  int64_t _strategic_cast_home_hub() const;
  QString _strategic_cast_block_text(const QString& pid) const;
  void _on_strategic_skill_selected(const QString& pid);
  void _on_continue_pressed();
  void _on_browse_saves_pressed();
  void _after_home_load(bool ok);

  // Campaign launch and resume order (the world mode's).
  void _on_campaign_setup_launch(const ojson& config);
  void _resume_loaded_world_state();
  // Raises the battle the human fights next, at the end of the frame; false when none waits.
  bool _raise_pending_human_battle();
  void _maybe_open_level_up();
  QList<QRect> _tutorial_targets(int step, const QString& mode) const;
  void _open_game_settings(const QString& initial_page = "HOME");
  void _open_world_skill_book();
  void _on_level_up_choice(const LevelUpChoice& choice);

  // ---- Arena battle start (the battle itself is put on the board by BattleStart) ----
  // The draft's confirmation: offline keeps the match, reports "arena_start" and starts the battle.
  void _on_draft_confirmed(const std::string& fa, const ojson& ha, const std::string& fb, const ojson& hb,
                           const ojson& sk);
  // Replays the kept arena match with its seed; nothing in campaign battles or without one.
  void _retry_manual_battle();
  std::vector<std::string> toggle_favorite_protocol(const std::string& pid);
  // [floor picture, cover prop] under assets/battlefields/.
  static std::array<QString, 2> _battlefield_art_for_faction(const std::string& fid, bool is_sanctum);
  // Binds the draft to a matched room and shows it.
  void _open_online_draft(const QString& room_id);

  // Battles raised by the resume order; the encounter road fills them.
  void _on_ai_assault_requested();
  void _on_sanctum_defense_challenge(int attacker_pid);

  // ---- The screenshot mode (screenshot_mode.*): its names on the root screen, forwarded ----
  QCoro::Task<> _apply_screenshot_mode_if_requested();
  QCoro::Task<> _enter_screenshot_scene(QString scene);
  bool _start_screenshot_battle();
  // ---- end of the screenshot mode's forwarders ----
  FrameDriver* frame_driver() const { return _frames; }

  // ---- Encounter road (encounter_road.*): the names other screens call on the root, forwarded ----
  void _on_map_object_encounter(const QString& obj_key);
  void _on_enemy_hero_encounter(int enemy_pid);
  void _start_ai_assault_battle();
  void _on_world_encounter(int hub_id, int neutral_node_id, const QString& enemy_faction);
  std::shared_ptr<HexCombatSim> _run_quick_combat_sim(int64_t seed, const ojson& hero_a, const ojson& army_a,
                                                      const ojson& hero_b, const ojson& army_b,
                                                      const std::vector<Cell>& obstacles, bool tide, bool sanctum);
  void _offer_quick_combat_preview(int64_t seed, const ojson& hero_a, const ojson& army_a, const ojson& hero_b,
                                   const ojson& army_b, const std::vector<Cell>& obstacles, bool tide,
                                   std::function<void()> manual_start, bool sanctum,
                                   std::function<void()> prebattle_save);
  void _campaign_battle_end(int winner_side, bool surrender = false, int surrender_to = -1);
  // ---- end of the encounter road's forwarders ----
  // A battle set up and shown in the battle mode; the campaign start of every kind but the guard's.
  void _start_campaign_battle(std::shared_ptr<HexCombatSim> battle, const QString& art_faction, bool sanctum_art,
                              const QString& bgm);
  // ---- Withdrawal from a campaign battle (the encounter road's), forwarded ----
  QString _withdrawal_funds_hint(const WithdrawalQuote& quote) const;
  void _confirm_campaign_retreat();
  void _settle_campaign_withdrawal(std::weak_ptr<HexCombatSim> battle, bool surrender, const WithdrawalQuote& quote);

  // ---- fields ----
  DataLoader loader;
  // The campaign's owner for the whole run; the world view and the encounter road refer to it.
  std::unique_ptr<CampaignSession> campaign;
  // What every mode controller is built with.
  std::unique_ptr<ScreenContext> screen_context;
  // The screens' questions of each other, answered with the objects below (the context's links).
  std::unique_ptr<ShellLinks> links;
  // The arena start and the online rooms (the draft mode's controller): last_match_params and the
  // _online_* fields live there.
  std::unique_ptr<ArenaSession> arena;
  // The home mode's controller: the home column and its buttons.
  std::unique_ptr<HomeScreen> home;
  // The encounter road: what the battle on the board was started for, and its settlement into the
  // campaign (is_world_battle, the pending_* fields and the last settlement live there).
  std::unique_ptr<EncounterRoad> road;
  // The battle mode's controller: the battle column, its refresh, the result overlay and the battle keys.
  std::unique_ptr<BattleHud> hud;
  // Puts the arena's and the campaign's battles on the board.
  std::unique_ptr<BattleStart> board_start;
  // The world (map), town and lobby modes' controllers.
  std::unique_ptr<WorldMode> map_mode;
  std::unique_ptr<TownMode> town_mode;
  std::unique_ptr<LobbyMode> lobby_mode;
  // The debug screenshot mode.
  std::unique_ptr<ScreenshotMode> screenshots;
  // The links between the views and controllers, and the dialogs opened over the modes.
  std::unique_ptr<ShellWiring> wiring;
  // The shared dialogs as the screens open them (the screen context's `dialogs`).
  std::unique_ptr<ShellDialogs> dialogs;
  std::shared_ptr<HexCombatSim> sim;
  ArenaDraftView* draft_view = nullptr;
  // The HUD's board (hud->battle_view), for the shell's wiring.
  HexBattleView* battle_view = nullptr;
  WorldMapView* world_view = nullptr;
  TownView* town_view = nullptr;
  LobbySettingsView* lobby_view = nullptr;
  SkillBookModal* skill_modal = nullptr;
  LevelUpModal* level_up_modal = nullptr;
  HeroInspectorModal* hero_modal = nullptr;
  LawTreeModal* law_tree_modal = nullptr;
  TutorialOverlay* tutorial_overlay = nullptr;
  QPointer<SettingsModal> settings_dialog;

  std::vector<std::string> favorite_protocols;
  QString selected_home_diff = "NORMAL";
  QPointer<QWidget> _startup_overlay;
  QPointer<QVariantAnimation> _startup_tween;
  double _score_timer = 0.0;

  // Root layout and home parts.
  QWidget* home_bg_tex = nullptr;
  QWidget* home_scrim_tex = nullptr;
  QWidget* root_margin = nullptr;
  // The world game menu (the world mode's).
  QPushButton* map_menu = nullptr;
  QMenu* map_menu_popup = nullptr;

  // The tint and picture the last mode switch gave the background ("" none).
  QString home_bg_path;
  QColor home_bg_tint;

  // ---- Battle HUD (ui/battle/battle_hud.*): the names other screens call on the root, forwarded ----
  void _refresh_battle_hud();
  void _on_battle_finished(int winner_side, bool surrender = false, int surrender_to = -1);
  ojson _battle_telemetry(int winner_side, bool won, const QString& reason) const;
  void _close_result_overlay();
  void _open_battle_hero_intel(int side);
  void _populate_battle_menu();
  void _rebuild_protocol_bar();
  void _show_obstacle_preview(QPoint cell, const QVariantMap& obstacle);
  QString _battle_side_name(const BattleHeroState& hero) const;
  // The battle HUD's status line (the HUD draws it and keeps the last text).
  void _show_battle_status(const QString& text);
  // ---- end of the battle HUD's forwarders ----

  // The root input callback on the window's InputRouter: true consumes the event.
  bool _on_root_input(QEvent* event);
  // Events go here too when set (tests); the backend client gets them as well.
  std::function<void(const std::string& name, const ojson& params)> event_spy;
  void _report_event(const std::string& name, const ojson& params);

 signals:
  // The first frame after start-up has been drawn.
  void first_frame_drawn();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class ScreenshotMode;
  friend class ShellWiring;
  friend class ShellLinks;
  void _set_home_background(const QString& path, const QColor& tint, bool scrim);
  void _layout_overlays();
  bool _is_mobile() const;
  void _attach_frame_driver();
  void _start_battle_from_params();
  void _build_mode_table();

  FrameDriver* _frames = nullptr;
  // One controller per mode, in the order of SHELL_MODES.
  std::array<ShellController*, 6> _controllers{};
  bool _started = false;
  bool _built = false;
  // The mode last switched to (NONE until the first switch).
  ShellMode _mode = ShellMode::NONE;
  bool _sign_in_connected = false;
  bool _remote_connected = false;
  bool _first_frame_seen = false;
  bool _meta_resync_pending = false;
  QImage _home_bg_source;
};

}  // namespace qdr
