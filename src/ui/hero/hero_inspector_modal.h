/*
 * Declares one dialog class with two ways in: open_hero takes a world simulation that it may
 * modify, while open_battle_hero takes a const combat simulation. The title, portrait, bar, army
 * row and relic grid are single members, so a change made to them for one view remains until
 * something replaces it for the other. Private helpers divide the work into pieces such as stats,
 * army and relics.
 */
#pragma once
// The hero inspector: the campaign hero sheet (stats, experience, army split and merge, relics),
// or the read-only sheet of one side's commander in a running battle.

#include <QPointer>
#include <QString>

#include <map>
#include <utility>

#include "data/json_util.h"
#include "ui/hero/hero_dialog.h"

class QGridLayout;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace qdr {

class DataLoader;
class FlowLayout;
class HexCombatSim;
class HeroPortrait;
class WorldTurnSim;

class HeroInspectorModal : public HeroDialog {
  Q_OBJECT

 public:
  static constexpr const char* SPLIT_OVERLAY_NAME = "CustomSplitOverlay";

  explicit HeroInspectorModal(QWidget* parent = nullptr);
  void open_hero(const DataLoader& loader, WorldTurnSim& world_sim, int64_t player_id = 0);
  // The side to display and the player's own side are separate arguments; passing only side 1
  // leaves player_side at 0, so the two differ.
  void open_battle_hero(const DataLoader& loader, const HexCombatSim& sim, int side, int player_side = 0);

  // Index of the selected stack card, -1 for none; it survives reopening.
  int _selected_stack_idx = -1;
  // Pill key -> (caption, value).
  std::map<QString, std::pair<QLabel*, QLabel*>> _stat_vals;

  // Read by tests and the screenshot mode.
  QLabel* title_label() const { return _title; }
  QLabel* meta_label() const { return _meta; }
  QLabel* bar_label() const { return _bar_text; }
  QProgressBar* bar() const { return _bar; }
  QLabel* army_header() const { return _army_header; }
  QLabel* relic_header() const { return _relic_header; }
  QWidget* army_row() const { return _army_row; }
  QWidget* relic_grid() const { return _relic_grid; }
  QScrollArea* scroll() const { return _scroll; }
  QPushButton* close_button() const { return _close; }

  void _fit_body_height();

 protected:
  bool blocked() const override;

 private:
  void _build_ui();
  QWidget* _make_stat_pill(const QString& key, const QString& caption_key, const QColor& color);
  // Static, so the frame can depend on the rarity text but not on which hero is open.
  static StyleBox _relic_frame(const std::string& rarity);
  void _set_look(const QColor& accent, double border_alpha, const QColor& title_color);
  void _set_width();
  void _set_portrait(const QString& path);
  void _set_stat(const QString& key, const QString& value);
  void _schedule_fit();
  void _rebuild_army(const DataLoader& loader, WorldTurnSim& world, int64_t pid);
  void _rebuild_relics(const DataLoader& loader, const ojson& relics);
  void _open_custom_split_modal(int64_t pid, int idx, const QString& unit_id, const QString& unit_name, int64_t n);
  void _reopen();

  // Plain pointers neither keep their targets alive nor turn null when those are destroyed, so the
  // loader and world must outlive every use made through them.
  const DataLoader* _loader = nullptr;
  WorldTurnSim* _world = nullptr;
  int64_t _pid = 0;

  // These widget pointers start as null, and the public getters return them unchecked.
  QLabel* _title = nullptr;
  QPushButton* _close = nullptr;
  QScrollArea* _scroll = nullptr;
  QWidget* _body = nullptr;
  BoxPanel* _portrait_frame = nullptr;
  HeroPortrait* _portrait = nullptr;
  QString _portrait_path;
  QImage _portrait_img;
  QProgressBar* _bar = nullptr;
  QLabel* _bar_text = nullptr;
  QLabel* _meta = nullptr;
  QLabel* _army_header = nullptr;
  QWidget* _army_row = nullptr;
  FlowLayout* _army_flow = nullptr;
  QLabel* _relic_header = nullptr;
  QWidget* _relic_grid = nullptr;
  QGridLayout* _relic_layout = nullptr;
  // Destroying or clearing this vector does not delete the panels it points to.
  std::vector<BoxPanel*> _pills;
  QColor _accent;
  double _accent_card_alpha = 0.36;
  bool _fit_queued = false;
};

}  // namespace qdr
