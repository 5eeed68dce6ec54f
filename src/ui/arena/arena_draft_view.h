#pragma once
// The arena draft screen (the DRAFT mode): three steps (hero, build, army), the preview card, the
// offline opponent, tier and 90-second timer, and the online room's banner and turn countdown. A thin
// view: every offer and both confirmed sides come from the draft rules (ArenaDraftSim and
// ArenaDraftConfirm); the screen keeps the selections and draws them.

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

#include "data/json_util.h"
// Declares ojson to the meta-type system, which the confirmation signal carries.
#include "platform/backend/gateway_result.h"
#include "sim/arena/arena_draft_sim.h"

class QAbstractButton;
class QButtonGroup;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qdr {

class DataLoader;
class DraftPicture;
class FrameDriver;

class ArenaDraftView : public QWidget {
  Q_OBJECT

 public:
  static constexpr double DRAFT_SECONDS = 90.0;
  static constexpr double URGENT_SECONDS = 15.0;
  static constexpr int COMPACT_WIDTH = 1000;

  explicit ArenaDraftView(QWidget* parent = nullptr);

  void init_draft(const DataLoader& p_loader);
  void set_selected_faction_by_id(const QString& fid);
  void configure_online_room(const QString& room_id);
  void update_online_status(const QString& key, bool can_submit, int64_t deadline_ms = 0);
  void refresh_texts();
  void _refresh_town_preview();
  void _refresh_online_countdown();
  void _select_step(int step);
  void _update_next_step_btn();
  void _update_timer_display();
  bool _compact_draft() const;
  void _fit_draft_actions();

  // Pools, rerolls, cards and confirmation (arena_draft_view_picks.cpp).
  void _roll_draft_pools();
  void _regenerate_army_packs();
  void _sync_rerolls_left();
  void _on_reroll_skills();
  ojson _selected_hero() const;
  void _select_hero_card(int idx);
  void _rebuild_heroes();
  void _rebuild_enemy_heroes();
  void _avoid_mirror_enemy_hero(int count);
  void _rebuild_draft_rows();
  void _refresh_preview_card();
  void _refresh_ai_tier_buttons();
  void _refresh_record_badge();
  QString _relic_stat_summary(const ojson& relic) const;
  void _on_enter_battle();
  void _style_pick_btn(QAbstractButton* button, bool selected);
  QGridLayout* _make_draft_grid();
  QWidget* _make_loadout_slot(QLabel*& header, QLabel*& value, const QColor& color);

  // Whether the town picture is held (only while the draft is visible and the picture exists).
  bool has_town_preview() const { return !_town_image.isNull(); }
  // The frame clock's work: the offline timer, or the online countdown.
  void _on_frame(double dt);

  const DataLoader* loader = nullptr;
  std::vector<std::string> faction_ids = {"FRONTIER_SCALE", "OPEN_DIFFUSION", "SOVEREIGN_INFRA", "EMBODIED_WORLD",
                                          "SAFETY_GOVERNANCE"};
  int selected_faction_idx = 0;
  int selected_enemy_idx = 2;
  int selected_hero_idx = 0;
  int selected_enemy_hero_idx = 0;
  std::vector<std::string> ai_tier_ids = {"CASUAL", "STANDARD", "MASTER"};
  int selected_ai_tier_idx = 1;
  int selected_growth_idx = 0;
  int selected_skill_idx = 0;
  int selected_relic_idx = 0;
  std::array<int, 3> selected_pack_idx{0, 1, 0};
  int rerolls_left = 2;
  int rerolls_used = 0;
  int64_t draft_seed = 2026;
  double draft_time_left = DRAFT_SECONDS;
  bool _battle_submitted = false;
  QString online_room_id;
  QString online_status;
  int64_t _online_deadline_ms = 0;
  int64_t _online_auto_submitted_deadline = 0;
  bool _online_can_submit = false;
  int draft_step = 0;
  QString preview_faction;

  std::vector<GrowthPack> growth_choices;
  std::vector<TalentOffer> current_skill_choices;
  std::vector<ojson> current_relic_choices;
  std::array<std::vector<ArmyPack>, 3> current_pack_choices;

  // The controls tests and the root screen reach.
  QPushButton* back_btn = nullptr;
  QPushButton* start_btn = nullptr;
  QPushButton* next_btn = nullptr;
  QPushButton* reroll_btn = nullptr;
  QPushButton* enemy_faction_dd = nullptr;
  QPushButton* enemy_hero_dd = nullptr;
  QLabel* title_lbl = nullptr;
  QLabel* timer_lbl = nullptr;
  QLabel* timer_hint = nullptr;
  QLabel* record_badge = nullptr;
  QFrame* online_banner = nullptr;
  QLabel* banner_turn = nullptr;
  QLabel* banner_countdown = nullptr;
  QWidget* tier_box = nullptr;
  QWidget* opponent_box = nullptr;
  QWidget* town_picture = nullptr;
  std::array<QPushButton*, 3> step_tabs{};
  std::array<QPushButton*, 3> tier_buttons{};
  std::vector<QPushButton*> faction_buttons;
  std::vector<QWidget*> hero_cards;
  // The pick buttons of the rows, by row: growth, talent, relic, army slots 1 to 3.
  std::array<std::vector<QPushButton*>, 6> pick_buttons;

 signals:
  void draft_confirmed(const QString& faction_atk, const qdr::ojson& hero_atk, const QString& faction_def,
                       const qdr::ojson& hero_def, const qdr::ojson& picked_skill);
  void back_requested();

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void _build();
  void _build_top_bar(QVBoxLayout* col);
  void _build_body(QVBoxLayout* col);
  void _build_footer(QVBoxLayout* col);
  void _build_preview(QVBoxLayout* col);
  void _select_faction(int idx);
  void _flow_faction_buttons();
  void _fill_dropdown(QPushButton* dd, const QStringList& names, int selected, int which);
  void _on_dropdown(int which, int idx);
  void _rebuild_row(int row, const QString& heading);
  int _enemy_hero_count() const;
  QString _faction_name(const std::string& fid) const;
  QString _pack_name(const ArmyPack& p) const;
  QString _stacks_text(const Army& stacks, const QString& sep) const;
  QString _talent_name(const TalentOffer& t) const;
  QString _relic_name(const ojson& relic) const;
  QString _growth_name(const GrowthPack& g) const;
  void _set_timer_colors(const QColor& box, const QColor& hint);

  QPointer<FrameDriver> _driver;
  bool _shown_once = false;
  QImage _town_image;
  QScrollArea* _step_scroll = nullptr;
  QScrollArea* _preview_scroll = nullptr;
  QButtonGroup* _tab_group = nullptr;
  QLabel* _ai_label = nullptr;
  QLabel* _opponent_lbl = nullptr;
  QLabel* _faction_heading = nullptr;
  QWidget* _faction_row = nullptr;
  QWidget* _hero_box = nullptr;
  QGridLayout* _hero_grid = nullptr;
  QFrame* _brief = nullptr;
  QLabel* _brief_title = nullptr;
  QLabel* _brief_body = nullptr;
  // Rows: growth, talent, relic, army slots 1 to 3; each a heading over a grid.
  std::array<QWidget*, 6> _rows{};
  std::array<QLabel*, 6> _row_headings{};
  std::array<QGridLayout*, 6> _row_grids{};
  DraftPicture* _pv_portrait = nullptr;
  QLabel* _pv_name = nullptr;
  QLabel* _pv_sub = nullptr;
  std::array<QLabel*, 4> _pv_stat_labels{};
  std::array<QLabel*, 4> _pv_stat_values{};
  QLabel* _pv_perk = nullptr;
  std::array<QLabel*, 4> _pv_slot_headers{};
  std::array<QLabel*, 4> _pv_slot_values{};
  QHBoxLayout* _footer = nullptr;
};

}  // namespace qdr
