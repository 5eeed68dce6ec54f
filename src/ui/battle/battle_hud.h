#pragma once
// The battle mode's controller: the battle column (commander cards, turn strip, board, inspector line,
// pinned protocols, bottom bar), its refresh after every action, the result overlay, the ways out of a
// battle and the battle hotkeys. The root screen and the encounter road are reached through Links.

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
#include "ui/kit/mode_controller.h"

class QBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QWidget;

namespace qdr {

class ArenaSession;
class BoxLabel;
class BoxPanel;
class CommanderCard;
class HeroPortrait;
class HexBattleView;
class HexCombatSim;
class LobbySettingsView;
class PictureBox;
class QueueEntry;
class WorldMapView;
struct BattleHeroState;
struct ScreenContext;
struct WithdrawalQuote;

class BattleHud : public QObject, public ShellController {
  Q_OBJECT

 public:
  // What the HUD asks of the root screen and the encounter road.
  struct Links {
    ArenaSession* arena = nullptr;
    WorldMapView* world_view = nullptr;
    LobbySettingsView* lobby_view = nullptr;
    std::vector<std::string>* favorite_protocols = nullptr;
    std::function<std::vector<std::string>(const std::string&)> toggle_favorite_protocol;
    std::function<void()> retry_manual_battle;
    std::function<void()> resume_world;
    // The encounter road: the battle on the board is the campaign's; a watched preview's end; the
    // campaign settlement (once per battle) and its title; the chest opened after the battle; the
    // withdrawal.
    std::function<bool()> world_battle;
    std::function<bool(int winner_side)> watch_done;
    std::function<bool()> claim_settlement;
    std::function<ojson(int winner_side, bool won, bool surrender, int surrender_to, QStringList& body,
                        QString& primary)>
        settle_campaign;
    std::function<void(const QString& title)> campaign_titled;
    std::function<QString()> take_chest_key;
    std::function<void()> drop_watch_start;
    std::function<QString(const WithdrawalQuote&)> withdrawal_funds_hint;
    std::function<void()> confirm_campaign_retreat;
  };

  // `host` is the root screen: dialogs, sounds and the result overlay sit on it.
  BattleHud(ScreenContext& ctx, QWidget* host);
  ~BattleHud() override;
  void bind(Links links);

  void leave(ShellMode next) override;
  void enter(ShellMode previous) override;
  void retext() override { _apply_battle_locale_texts(); }
  bool key(QKeyEvent* event) override { return _on_battle_key(event); }

  // Built under `parent` (the root column).
  void _build_battle_column(QWidget* parent);
  void _build_result_overlay();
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
  QImage _battle_side_portrait(const BattleHeroState& hero) const;
  int _card_side(int visual_side) const;
  void _style_commander_card(CommanderCard* card, bool is_ally, bool is_active);
  void _style_turn_status(const QColor& text, const QColor& side);
  void _on_queue_entry_mouse_entered(int stack_idx);
  void _on_queue_entry_mouse_exited();
  void _on_queue_entry_pressed(int stack_idx);
  // The parameters of "battle_finish", in their order; empty without a battle of two heroes.
  ojson _battle_telemetry(int winner_side, bool won, const QString& reason) const;
  void _emit_battle_telemetry(int winner_side, bool won, const QString& reason);
  void _on_battle_finished(int winner_side, bool surrender = false, int surrender_to = -1);
  struct ResultBadge {
    QString text;
    QColor accent, bg, fg;
  };
  ResultBadge _format_battle_result_mode_badge() const;
  void _populate_result_matchup(int winner_side);
  void _populate_result_visuals(const ojson& summary);
  void _add_result_chip(QBoxLayout* row, const QString& text, const QString& icon_path, const QColor& tint,
                        const QString& hint);
  void _show_result_emblem(const QString& emblem_id);
  void _fit_result_modal();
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

  QString battle_status_text;
  // The battle state the status was shown in: the HUD keeps showing it until that state moves on.
  QString _battle_status_mark;
  QString inspected_unit_id;
  // The inspected stack (-1 none) and its battle: the inspector line follows it after every action.
  int inspected_stack_idx = -1;
  std::weak_ptr<HexCombatSim> _inspected_battle;
  int64_t _battle_started_unix = 0;
  bool _battle_used_auto = false;
  std::string _battle_mode_tag;
  std::string _battle_ai_tier;
  ojson _battle_draft_meta = ojson::object();

  QWidget* battle_container = nullptr;
  HexBattleView* battle_view = nullptr;
  QWidget* result_modal = nullptr;
  QWidget* bot_bar_ref = nullptr;
  QWidget* battle_inspector_panel = nullptr;
  QWidget* _battle_top_margin = nullptr;
  QWidget* _battle_bot_margin = nullptr;
  QPushButton* btn_tactics_done = nullptr;
  QPushButton* btn_battle_menu = nullptr;
  QMenu* battle_menu_popup = nullptr;
  CommanderCard* btn_hero_atk_card = nullptr;
  CommanderCard* btn_hero_def_card = nullptr;
  HeroPortrait* hero_atk_portrait = nullptr;
  HeroPortrait* hero_def_portrait = nullptr;
  QLabel* hero_atk_name_lbl = nullptr;
  QLabel* hero_atk_meta_lbl = nullptr;
  QLabel* hero_def_name_lbl = nullptr;
  QLabel* hero_def_meta_lbl = nullptr;
  BoxLabel* battle_round_lbl = nullptr;
  QScrollArea* battle_queue_scroll = nullptr;
  QWidget* battle_queue_entries = nullptr;
  std::vector<QueueEntry*> _queue_pool;
  std::vector<BoxLabel*> _queue_dividers;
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
  BoxLabel* hud_status_label = nullptr;
  BoxPanel* result_card = nullptr;
  QWidget* result_stripe = nullptr;
  PictureBox* result_emblem = nullptr;
  QLabel* result_title_lbl = nullptr;
  BoxPanel* result_mode_pill = nullptr;
  QLabel* result_mode_lbl = nullptr;
  QLabel* result_body_lbl = nullptr;
  QWidget* result_matchup_row = nullptr;
  QScrollArea* result_scroll = nullptr;
  QWidget* result_visual_box = nullptr;
  PictureBox* result_town_art = nullptr;
  QPushButton* result_primary_btn = nullptr;
  QPushButton* result_secondary_btn = nullptr;
  // Emblem id and accent of the last result shown ("win", "loss", "draw").
  QString result_emblem_id;
  QColor result_accent;
  // The battle the open obstacle dialog was made for, and the log length then.
  std::weak_ptr<HexCombatSim> _obstacle_sim;
  size_t _obstacle_log_len = 0;
  // The status line without its online timer, and its look (0 player, 1 deployment, 2 opponent).
  QString _hud_status_base;
  int _hud_status_look = 0;
  // What the pinned favourites show now; the row is rebuilt only when it changes.
  QString _pins_key;
  // The top row, and the second row that takes the round pill and the turn strip when the row
  // cannot hold the menu, both cards and the strip at their least widths.
  QBoxLayout* _top_row = nullptr;
  QBoxLayout* _top_wrap_row = nullptr;
  QWidget* _top_middle = nullptr;
  bool _top_wrapped = false;
  // Lays the top row out for the width: the menu never clips, the strip never slides under a card.
  void _fit_top_row(int card_w, int strip_w, int card_cap);
  int _top_row_room() const;

 private:
  bool _is_mobile() const;
  int width() const;
  int height() const;
  void _show_mode(ShellMode mode);

  ScreenContext& _ctx;
  QWidget* _host;
  Links _links;
  // The battle on the board (the context's).
  std::shared_ptr<HexCombatSim>& sim;
};

}  // namespace qdr
