#pragma once
// The campaign screen around the map canvas: resource bar, status line, commands, end of day,
// checkpoints. The HUD's islands float over the canvas (WorldHud); this class is the facade the root uses.

#include <functional>
#include <memory>
#include <string>

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "data/json_util.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/world/campaign_session.h"
#include "ui/world/world_canvas_port.h"
#include "ui/kit/confirm_overlay.h"
#include "ui/world/world_hud.h"
#include "ui/world/world_map_canvas.h"

class QLabel;
class QPushButton;
class QHBoxLayout;
class QKeyEvent;

namespace qdr {

class DataLoader;
class DialogService;
class WorldMapCanvas;
struct WorldCheckpoint;

// The parameters of the "campaign_start" event.
struct CampaignStartTelemetry {
  std::string campaign_id;
  std::string faction;
  std::string mode;
  std::string difficulty;
  std::string map_template;
  std::string size;
  int64_t players = 0;
  std::string curated_map_id;
  std::string pack_version;
  ojson to_json() const;
  static CampaignStartTelemetry from(const WorldTurnSim& sim);
};

class WorldMapView : public QWidget {
  Q_OBJECT

 public:
  // A view of `session`, which outlives it (the root screen's).
  explicit WorldMapView(CampaignSession& session, QWidget* parent = nullptr);
  // A view with a session of its own (tests, tools).
  explicit WorldMapView(QWidget* parent = nullptr);
  // Waits for the checkpoints still being written.
  ~WorldMapView() override;
  CampaignSession& session() { return _session; }

  void init_world(const DataLoader& loader, const std::string& player_faction = "FRONTIER_SCALE");
  bool start_new_campaign(const std::string& player_faction, int64_t seed = 2026,
                          const std::string& game_mode = "BLACK_BOX", const std::string& difficulty = "NORMAL",
                          const std::string& map_template = "STANDARD_RING", const std::string& map_size = "STANDARD",
                          int64_t player_count = 5, const ojson& curated_map = ojson::object(),
                          const std::string& player_hero_id = "");
  // Seeds: the first campaign's from the clock, a restart's with a random part (two in one second differ).
  static int64_t start_seed(int64_t unix_seconds);
  static int64_t restart_seed(int64_t unix_seconds, uint32_t random);
  // The number of players a start asks for: 2 .. the curated map's count (5 otherwise).
  static int64_t player_target(int64_t requested, const ojson& curated_map);
  // The human's faction first, then the fixed order up to `count`.
  static std::vector<std::string> campaign_factions(const std::string& player_faction, int64_t count);
  void record_campaign_start();
  void reset_campaign_trace_checkpoint();
  void reset_event_snapshot();
  void refresh_ui();
  bool show_loaded_campaign_result();
  bool can_manage_campaign() const;
  QString restart_label() const;
  void request_restart();
  void open_save_slots();
  void open_load_slots();
  // The autosave, written before it returns (after any checkpoint still queued).
  bool save_checkpoint();
  // Checkpoints written off this thread, in order; a failure shows on the status line when it ends.
  void queue_checkpoint();
  void save_prebattle_checkpoint(const ojson& encounter);
  void request_end_day(QWidget* host, std::function<void()> after_advance);
  void flush_ai_alerts();
  QPushButton* get_action_button(const QString& name) const;
  void _show_chest_dialog(const QString& obj_key);
  // The root screen's own dialogs (protocol book, level-up, hero, law tree, battle result):
  // while one shows, the map's shortcuts do nothing. Set by the root screen.
  std::function<bool()> root_dialog_open;
  // The root screen's dialog service, from its screen context (the save slots open through it); a view
  // built alone has none and opens no slots.
  DialogService* dialogs = nullptr;

  // The session's campaign, refilled in place by new campaigns and loads.
 private:
  std::unique_ptr<CampaignSession> _own_session;
  CampaignSession& _session;

 public:
  WorldTurnSim& world_sim;
  WorldMapCanvas* map_canvas = nullptr;
  QWidget* res_bar = nullptr;
  QLabel* status_label = nullptr;
  QPushButton* travel_button = nullptr;
  WorldHud* hud = nullptr;
  // The status line's text when it shows a collapse in place of the hint.
  QString collapse_hint;
  bool info_expanded = false;
  bool rare_expanded = false;
  // Time the rival steps of the advance's current frame took (0 once the rivals are done); for the bench.
  double last_rival_step_ms = 0.0;

  // Layout pass over the stage (deferred to the end of the frame through `_schedule_hud`).
  void _schedule_hud();
  void _fit_map_hud();
  void _refresh_density();
  void _update_feedback_visibility();
  void _toggle_info_popup();
  void _toggle_popup(bool info);
  void _on_window_size_changed();
  QString _default_world_hint() const;
  static QString _format_res_number(int64_t value);
  const WorldCanvasPort& canvas_port() const { return _canvas; }

 signals:
  void open_town_requested(const QString& faction_id, int hub_id);
  void open_skills_requested();
  void map_object_encounter_requested(const QString& obj_key);
  void enemy_hero_encounter_requested(int enemy_pid);
  void sanctum_defense_requested(int attacker_pid);
  void ai_assault_requested();
  void campaign_end_requested();
  void world_loaded();
  void open_hero_requested();
  void open_laws_requested();
  void level_up_check_requested();

 private:
  void _build();
  bool _restart();
  void _set_status(const QString& text);
  // Mid-advance the day is half done; the advance saves once it has closed.
  bool _checkpoint_waits() const { return _advancing_day; }
  void _checkpoint_written(bool ok, bool autosave);
  void _queue_write(WorldCheckpoint checkpoint, bool autosave);
  void _add_res_chip(QWidget* parent, const std::string& code, int64_t amount, const QString& title, bool show_name,
                     int64_t daily, bool tappable);
  void _add_info_chip(const QString& text, const QColor& color, const QColor& border);
  void _refresh_info_popup(const PlayerView& p);
  void _refresh_army(const PlayerView& p);
  QString _format_map_size_desc() const;
  void _on_hero_pressed();
  void _on_revive_pressed();
  void _on_town_button_pressed();
  void _on_airdrop_pressed();
  QString _revive_block_text() const;

  // ---- commands and small dialogs (world_map_view_commands.cpp) ----
 public:
  QWidget* town_picker_panel = nullptr;
  QWidget* _inspect_popup = nullptr;
  void _show_town_picker(const std::vector<int64_t>& towns);
  void _hide_town_picker();
  void _open_town_hub(int64_t hub_id);
  void _on_castle_tap_ambiguity(QPoint castle_cell, QPoint adjacent_cell, const QString& castle_faction,
                                bool is_own_castle, int hub_id);
  void _on_tile_long_pressed(QPoint cell, const qdr::TileInspectInfo& info);
  void _close_inspect_card();
  // The key table (an InputRouter handler while the view is shown); true when the key acted.
  bool _on_key(QKeyEvent* event);
  bool _keys_blocked() const;
  // The feedback card's enter-town and move buttons, after every status message and refresh.
  void _refresh_confirm_buttons();

 private:
  void _connect_commands();
  void _install_keys();
  void _resolve_chest(const std::string& key, bool take_xp);
  int _key_handler = 0;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _queue_trace_checkpoint(const std::string& checkpoint);
  QStringList _end_day_reminders() const;
  void _check_world_events(bool loaded_result = false, bool from_town = false);
  void _take_event_snapshot();
  void _queue_event(ConfirmOptions options);
  void _show_next_event();
  // Runs `follow_up` once no world event is queued or open.
  void _after_events(std::function<void()> follow_up);
  void _show_result_dialog(const QString& title, const QString& body, bool loaded);
  QCoro::Task<> _submit_curated_score(std::string map_id, CampaignScore score);
  QStringList _collapse_lines() const;
  QCoro::Task<> _advance_day(QPointer<QWidget> host, std::function<void()> after_advance);
  void _set_advancing(bool on);

  const DataLoader* _loader = nullptr;
  bool _built = false;
  bool _advancing_day = false;
  int64_t _trace_checkpoint_day = -1;
  // What the world looked like at the last event check.
  bool _event_snapshot_ready = false;
  int64_t _last_event_day = 0;
  bool _last_event_collapse_active = false;
  int64_t _last_event_collapse_stage = 0;
  std::string _last_event_result = "ONGOING";
  std::vector<bool> _last_event_alive;
  std::vector<ConfirmOptions> _event_queue;
  bool _event_active = false;
  std::function<void()> _events_follow_up;
  // Moved on when the result empties the queue: a dialog replaced by it does not come back.
  uint64_t _event_generation = 0;
  QWidget* _map_stage = nullptr;
  WorldCanvasPort _canvas;
  bool _status_is_hint = true;
  bool _minimap_on = true;
  bool _mobile = false;
  double _heat_fraction = 0.0;
};

}  // namespace qdr
