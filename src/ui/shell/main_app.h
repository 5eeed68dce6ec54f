#pragma once
// The root screen: owns the game data, the current battle and every view; switches the six
// modes (HOME, DRAFT, WORLD, TOWN, BATTLE, LOBBY) by showing one view at a time.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "data/data_loader.h"
#include "data/json_util.h"
#include "platform/backend/gateway_result.h"

class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QVariantAnimation;

namespace qdr {

class ArenaDraftView;
class FrameDriver;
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

// Ids of the world game menu items.
enum class MapCommand { SAVE = 10, LOAD = 11, SETTINGS = 12, RESTART = 13, HOME = 14 };

class MainApp : public QWidget {
  Q_OBJECT

 public:
  explicit MainApp(QWidget* parent = nullptr);
  ~MainApp() override;
  const DataLoader& data() const { return loader; }

  // Start callback: the start-up sequence, once (also run by the first show).
  void start();
  bool started() const { return _started; }

  void _show_mode(const QString& mode);
  // The mode whose view is visible ("" before the first switch).
  QString current_mode() const;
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

  // Home screen.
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

  // Campaign launch and resume order.
  void _on_campaign_setup_launch(const ojson& config);
  void _resume_loaded_world_state();
  void _maybe_open_level_up();
  QList<QRect> _tutorial_targets(int step, const QString& mode) const;
  void _open_game_settings(const QString& initial_page = "HOME");
  void _open_world_skill_book();
  void _on_level_up_choice(const LevelUpChoice& choice);

  // Battles raised by the resume order; the encounter road fills them.
  void _on_ai_assault_requested();
  void _on_sanctum_defense_challenge(int attacker_pid);
  void _refresh_battle_hud();

  // Debug screenshot mode (main_app_screenshot.cpp).
  QCoro::Task<> _apply_screenshot_mode_if_requested();
  QCoro::Task<> _enter_screenshot_scene(QString scene);
  // QDR_SCREENSHOT_PREFIX as a file-name part: [A-Za-z0-9_-]{1,32}, else "sim".
  static QString screenshot_prefix(const QString& raw);
  // QDR_SCREENSHOT_SIZE "WxH"; 1280x720 when absent or unusable.
  static QSize screenshot_window_size(const QString& raw);

  // ---- Arena battle start (main_app_arena.cpp) ----
  // The draft's confirmation: offline keeps the match, reports "arena_start" and starts the battle.
  void _on_draft_confirmed(const QString& fa, const ojson& ha, const QString& fb, const ojson& hb, const ojson& sk);
  // Replays the kept arena match with its seed; nothing in campaign battles or without one.
  void _retry_manual_battle();
  QStringList toggle_favorite_protocol(const QString& pid);
  // [floor picture, cover prop] under assets/battlefields/.
  static std::array<QString, 2> _battlefield_art_for_faction(const QString& fid, bool is_sanctum);
  // The screenshot scene "battle": an offline arena battle of the first heroes of two factions;
  // false (logged) when a faction has no hero.
  bool _start_screenshot_battle();
  FrameDriver* frame_driver() const;

  // ---- fields ----
  DataLoader loader;
  std::shared_ptr<HexCombatSim> sim;
  QWidget* home_view = nullptr;
  ArenaDraftView* draft_view = nullptr;
  QWidget* battle_container = nullptr;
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
  QWidget* result_modal = nullptr;

  bool is_world_battle = false;
  int pending_world_hub_id = -1;
  int pending_neutral_node_id = -1;
  QString pending_map_obj_key;
  int pending_enemy_hero_pid = -1;
  int pending_sanctum_attacker_pid = -1;
  QString _pending_post_battle_chest_key;
  ojson pending_castle_defense = ojson::object();
  ojson pending_assault = ojson::object();
  ojson pending_assault_defense = ojson::object();
  bool _assault_starting = false;
  ojson last_match_params = ojson::object();
  QStringList favorite_protocols;
  std::function<void()> _watch_manual_start;
  int64_t _battle_started_unix = 0;
  bool _battle_used_auto = false;
  QString _battle_mode_tag;
  QString _battle_ai_tier;
  ojson _battle_draft_meta = ojson::object();
  QString inspected_unit_id;
  QString selected_home_diff = "NORMAL";
  QString _continue_slot_id;
  QPointer<QWidget> _startup_overlay;
  QPointer<QVariantAnimation> _startup_tween;
  double _score_timer = 0.0;
  int _online_draft_generation = 0;
  int _online_draft_seq = -1;
  QString _online_battle_room;
  int _online_battle_seq = 2;
  QStringList _online_players;
  bool _online_battle_failed = false;
  int64_t _online_turn_deadline_ms = 0;
  int _online_turn_last_sec = -1;
  QString _online_finish_reason;

  // Root layout and home parts.
  QWidget* home_bg_tex = nullptr;
  QWidget* home_scrim_tex = nullptr;
  QWidget* root_margin = nullptr;
  QWidget* nav_bar = nullptr;
  HomeAccountButton* btn_home_account = nullptr;
  QPushButton* btn_home_settings = nullptr;
  QPushButton* btn_home_language = nullptr;
  QMenu* language_menu = nullptr;
  QPushButton* map_menu = nullptr;
  QMenu* map_menu_popup = nullptr;
  QWidget* home_left_col = nullptr;
  QWidget* home_logo = nullptr;
  QLabel* home_title = nullptr;
  QWidget* home_dock = nullptr;
  QPushButton* btn_continue_campaign = nullptr;
  QPushButton* btn_new_campaign = nullptr;
  QPushButton* btn_save_slots = nullptr;
  QPushButton* btn_home_arena = nullptr;
  QPushButton* btn_home_lobby = nullptr;
  QPushButton* btn_tactics_done = nullptr;
  QWidget* bot_bar_ref = nullptr;
  QWidget* battle_inspector_panel = nullptr;
  QWidget* _battle_top_margin = nullptr;
  QWidget* _battle_bot_margin = nullptr;
  // Stretch ratios of the home column's three spacers.
  double home_spacer_ratio[3] = {0.22, 0.14, 0.42};

  // Counts for tests and the bench: connections made and calls seen.
  int meta_syncs_started = 0;
  int meta_merges_applied = 0;
  int score_updates = 0;
  int battle_hud_refreshes = 0;
  int assault_dialogs_raised = 0;
  int sanctum_challenges_raised = 0;
  int last_sanctum_challenger = -1;
  // The tint and picture the last mode switch gave the background ("" none).
  QString home_bg_path;
  QColor home_bg_tint;

 signals:
  // The first frame after start-up has been drawn.
  void first_frame_drawn();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _build_home_top_bar(QVBoxLayout* column);
  void _build_home_view();
  void _build_battle_column();
  void _build_result_overlay();
  void _build_map_menu();
  void _wire();
  void _set_home_background(const QString& path, const QColor& tint, bool scrim);
  void _style_home_cta(QPushButton* b, bool primary);
  void _layout_overlays();
  bool _is_mobile() const;
  void _show_message_dialog(const QString& text);
  void _attach_frame_driver();
  void _schedule_screenshot_mode();
  void _start_battle_from_params();

  bool _started = false;
  bool _built = false;
  bool _sign_in_connected = false;
  bool _remote_connected = false;
  bool _first_frame_seen = false;
  bool _meta_resync_pending = false;
  QImage _home_bg_source;
  QHBoxLayout* _home_row = nullptr;
  QVBoxLayout* _home_col_layout = nullptr;
  QList<QWidget*> _home_spacers;
  // Expires with the root screen; coroutines check it after every wait.
  std::shared_ptr<char> _life = std::make_shared<char>(0);
};

}  // namespace qdr
