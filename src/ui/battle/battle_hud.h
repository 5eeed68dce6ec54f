#pragma once
// The battle mode's controller: the battle column (top bar, board, inspector line, pinned protocols,
// bottom bar), its refresh after every action, the result overlay, the ways out of a battle and the
// battle hotkeys. The arena and the encounter road are reached through the screen links.
// Collaborators: BattleTopBar (menu button, commander cards, round pill, turn strip and their fit),
// BattleStatusLine (the status line, its turn clock and notices), BattlePins (the pinned protocols),
// BattleResultPanel (the result overlay), BattleRecord (how the battle started, for its finish event).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "data/json_util.h"
#include "ui/battle/battle_record.h"
#include "ui/battle/battle_result_panel.h"
#include "ui/kit/mode_controller.h"

class QBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QWidget;

namespace qdr {

class BattlePins;
class BattleStatusLine;
class BattleTopBar;
class BoxLabel;
class BoxPanel;
class CommanderCard;
class HeroPortrait;
class HexBattleView;
class HexCombatSim;
class PictureBox;
class QueueEntry;
struct BattleHeroState;
struct ScreenContext;

class BattleHud : public QObject, public ShellController {
  Q_OBJECT

 public:
  // The player's pinned favourite protocols, kept by the root screen (the rest goes through the kit).
  struct Links {
    std::vector<std::string>* favorite_protocols = nullptr;
    std::function<std::vector<std::string>(const std::string&)> toggle_favorite_protocol;
  };

  // `host` is the root screen: dialogs, sounds and the result overlay sit on it.
  BattleHud(ScreenContext& ctx, QWidget* host);
  ~BattleHud() override;
  void bind(Links links);

  void leave(ShellMode next) override;
  void hide_view(ShellMode next) override;
  void show_view(ShellMode previous) override;
  void enter(ShellMode previous) override;
  void retext() override { _apply_battle_locale_texts(); }
  bool key(QKeyEvent* event) override { return _on_battle_key(event); }

  // Built under `parent` (the root column).
  void _build_battle_column(QWidget* parent);
  void _build_result_overlay();
  // The result overlay (built by _build_result_overlay).
  BattleResultPanel& result() const { return *_result; }
  bool result_open() const { return _result && !_result->modal()->isHidden(); }
  // The overlay's dim layer; null until built.
  QWidget* result_layer() const { return _result ? _result->modal() : nullptr; }
  void _wire_battle();
  void _refresh_battle_hud();
  void _apply_battle_locale_texts();
  void _populate_battle_menu();
  void _on_battle_menu(int id);
  void _rebuild_protocol_bar();
  void _on_use_ult();
  void _show_obstacle_preview(QPoint cell, const QVariantMap& obstacle);
  void _on_stack_inspected(int stack_idx);
  // After an action: the inspector line shows its stack's new numbers, or closes when it died.
  void _follow_inspected_stack();
  void _clear_inspector();
  void _start_auto_combat();
  void _run_quick_auto_combat();
  void _open_battle_hero_intel(int side);
  QString _battle_side_name(const BattleHeroState& hero) const;
  void _on_queue_entry_mouse_entered(int stack_idx);
  void _on_queue_entry_mouse_exited();
  void _on_queue_entry_pressed(int stack_idx);
  // The parameters of "battle_finish", in their order; empty without a battle of two heroes.
  ojson _battle_telemetry(int winner_side, bool won, const QString& reason) const;
  void _emit_battle_telemetry(int winner_side, bool won, const QString& reason);
  void _on_battle_finished(int winner_side, bool surrender = false, int surrender_to = -1);
  BattleResultPanel::Badge _format_battle_result_mode_badge() const;
  // While a battle starts: the pictures the result overlay and the unit card will show are decoded
  // off the UI thread, so neither first open decodes them.
  void _warm_result_and_card();
  void _close_result_overlay();
  // The mode switch hid the overlay: its pictures go.
  void _release_result_overlay();
  void _retry_from_result();
  void _prompt_retry_manual_battle();
  void _confirm_battle_retreat();
  void _confirm_exit_battle_to_draft();
  bool _on_battle_key(QKeyEvent* event);
  // The result overlay's keys while it shows (true consumes).
  bool _on_result_key(QKeyEvent* event);
  bool _battle_column_visible() const;
  bool _hud_narrow() const;
  // Leaving the battle mode closes the online battle room (kept saved while unfinished).
  void _leave_online_battle_room();
  // The status line (the HUD draws it; this keeps the last text for it and for tests).
  void _show_battle_status(const QString& text);
  QString _battle_state_mark() const;
  // The battle record for telemetry: its mode tag, started now, no auto combat yet.
  void begin_record(const std::string& mode_tag);

  // The top bar's parts (built by _build_battle_column).
  BattleTopBar& top() const { return *_top; }
  QPushButton* btn_battle_menu() const;
  QMenu* battle_menu_popup() const;
  CommanderCard* btn_hero_atk_card() const;
  CommanderCard* btn_hero_def_card() const;
  QScrollArea* battle_queue_scroll() const;
  QWidget* battle_queue_entries() const;
  const std::vector<QueueEntry*>& _queue_pool() const;

  // The status line and the notice it keeps until the battle moves on.
  BoxLabel* hud_status_label() const;
  const QString& battle_status_text() const;
  QString inspected_unit_id;
  // The inspected stack (-1 none) and its battle: the inspector line follows it after every action.
  int inspected_stack_idx = -1;
  std::weak_ptr<HexCombatSim> _inspected_battle;
  // How the battle on the board was started, for its "battle_finish" event.
  BattleRecord record;

  QWidget* battle_container = nullptr;
  HexBattleView* battle_view = nullptr;
  QWidget* bot_bar_ref = nullptr;
  QWidget* battle_inspector_panel = nullptr;
  QWidget* _battle_top_margin = nullptr;
  QWidget* _battle_bot_margin = nullptr;
  QPushButton* btn_tactics_done = nullptr;
  PictureBox* inspector_unit = nullptr;
  QPushButton* inspector_hotspot = nullptr;
  QLabel* inspector_label = nullptr;
  QPushButton* btn_insp_close = nullptr;
  QWidget* protocol_bar = nullptr;
  QPushButton* btn_proto_drawer = nullptr;
  QWidget* fav_proto_bar = nullptr;
  QPushButton* btn_ult = nullptr;
  QPushButton* btn_wait = nullptr;
  QPushButton* btn_skip = nullptr;
  QPushButton* btn_siege_drone = nullptr;
  QPushButton* btn_exec_target = nullptr;
  QPushButton* btn_cancel = nullptr;
  QPushButton* btn_auto = nullptr;
  QPushButton* btn_auto_speed = nullptr;
  QPushButton* btn_auto_stop = nullptr;
  QPushButton* btn_auto_skip = nullptr;
  QPushButton* btn_retry = nullptr;
  // The battle the open obstacle dialog was made for, and the log length then.
  std::weak_ptr<HexCombatSim> _obstacle_sim;
  size_t _obstacle_log_len = 0;

 private:
  bool _is_mobile() const;
  int width() const;
  int height() const;
  void _show_mode(ShellMode mode);

  ScreenContext& _ctx;
  QWidget* _host;
  Links _links;
  std::unique_ptr<BattleResultPanel> _result;
  std::unique_ptr<BattlePins> _pins;
  std::unique_ptr<BattleTopBar> _top;
  std::unique_ptr<BattleStatusLine> _status;
  // The battle on the board (the context's).
  std::shared_ptr<HexCombatSim>& sim;
};

}  // namespace qdr
