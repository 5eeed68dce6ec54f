#pragma once
// The campaign HUD's widgets: islands floating over the map stage, their density and the one
// layout pass a frame that places them and hands the HUD's extent to the canvas. The screen
// fills the texts (its refresh) and connects the commands.

#include <functional>

#include <QColor>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace qdr {

class WorldHudIsland;

class WorldHud : public QObject {
  Q_OBJECT

 public:
  // Builds every island on `stage` (the canvas, already a child, stays beneath them).
  explicit WorldHud(QWidget* stage);

  // Density flags for a window width; `mobile` is a phone or tablet.
  struct Density {
    bool narrow = false;
    bool tight = false;
    bool operator==(const Density&) const = default;
  };
  static Density density_for(int window_width, bool mobile);
  // Applies the flags' styles and sizes.
  void apply_density(Density d, bool mobile);
  Density density() const { return _density; }

  // Where the layout pass puts each island, from the stage size, the safe margins and the islands'
  // minimum sizes (pure, so the geometry can be checked alone).
  struct Sizes {
    QSize stage, resource, tactical, laws, command, left, right, feedback, army;
    bool army_shown = false;
    QMargins safe;
  };
  struct Placement {
    QRect resource, tactical, laws, rare_popup, info_popup, command, army, feedback;
    bool compact = false, tactical_wrapped = false, feedback_inline = false;
    double inset_top = 0, inset_right = 0, inset_bottom = 0, inset_left = 0;
  };
  static Placement place(const Sizes& s);
  // Runs one layout pass on the live widgets; returns the placement used.
  Placement fit(const QMargins& safe);
  // Folds the resource chips into rows and stacks the command islands when one row would be wider
  // than `span`; true when anything moved.
  bool fold_to_span(int span);

  // One pass at the end of the frame however many ask in it.
  void schedule();
  std::function<void()> on_fit;  // the screen's pass (it checks visibility and players)
  bool pending() const { return _pending; }

  // Clears a container's chips at once; they are freed at the end of the frame.
  static void clear_children(QWidget* container);

  QWidget* stage = nullptr;
  WorldHudIsland* resource_panel = nullptr;
  QHBoxLayout* resource_row = nullptr;
  QWidget* res_bar = nullptr;
  WorldHudIsland* tactical_panel = nullptr;
  QHBoxLayout* tactical_row = nullptr;
  WorldHudIsland* diff_panel = nullptr;
  QLabel* diff_label = nullptr;
  WorldHudIsland* day_panel = nullptr;
  QLabel* day_label = nullptr;
  WorldHudIsland* week_segments[7] = {};
  WorldHudIsland* heat_panel = nullptr;
  QLabel* heat_label = nullptr;
  WorldHudIsland* heat_fill = nullptr;
  // The heat pill's whole text; the layout pass shortens its tide and collapse part (never the
  // heat itself, the first `keep` characters) rather than let the tactical island wrap.
  void set_heat_text(const QString& text, int keep);
  QPushButton* minimap_button = nullptr;
  WorldHudIsland* zoom_divider = nullptr;
  QPushButton* zoom_in = nullptr;
  QPushButton* zoom_out = nullptr;
  WorldHudIsland* laws_panel = nullptr;
  QPushButton* law_toggle = nullptr;
  WorldHudIsland* army_panel = nullptr;
  QToolButton* army_toggle = nullptr;
  QWidget* army_slots = nullptr;
  QWidget* cmd_panel = nullptr;
  QVBoxLayout* command_box = nullptr;
  QHBoxLayout* actions_row = nullptr;
  // On a narrow phone the right island takes a row of its own under the left one.
  QHBoxLayout* stacked_row = nullptr;
  bool commands_stacked = false;
  // Chips a row in the resource bar (all of them unless the island would not fit).
  int res_columns = 0;
  WorldHudIsland* left_island = nullptr;
  QHBoxLayout* left_box = nullptr;
  WorldHudIsland* right_island = nullptr;
  QHBoxLayout* right_box = nullptr;
  QPushButton* travel_button = nullptr;
  QPushButton* town_button = nullptr;
  QPushButton* hero_button = nullptr;
  WorldHudIsland* hero_mp_track = nullptr;
  WorldHudIsland* hero_mp_fill = nullptr;
  QPushButton* skills_button = nullptr;
  QPushButton* revive_button = nullptr;
  QPushButton* airdrop_button = nullptr;
  QPushButton* end_day_button = nullptr;
  QWidget* feedback_wrap = nullptr;
  WorldHudIsland* feedback_panel = nullptr;
  QHBoxLayout* feedback_row = nullptr;
  QLabel* status_label = nullptr;
  WorldHudIsland* threat_pill = nullptr;
  QLabel* threat_label = nullptr;
  QLabel* route_cost = nullptr;
  QPushButton* enter_town_confirm = nullptr;
  QPushButton* move_confirm = nullptr;
  QPushButton* close_card = nullptr;
  WorldHudIsland* rare_popup = nullptr;
  QWidget* rare_flow = nullptr;
  WorldHudIsland* info_popup = nullptr;
  QWidget* info_flow = nullptr;
  bool army_folded = false;

  // A pill on `row` in the accent colour (difficulty, day, heat); `toggle` runs on one press.
  QLabel* add_hud_metric(QHBoxLayout* row, const QColor& accent, WorldHudIsland** panel, std::function<void()> toggle);
  // The command look: the gold call to action for the primary one.
  void apply_command_style(QPushButton* button, bool primary) const;
  // A mark that ignores the pointer (week marks, bars, rules).
  static WorldHudIsland* mark(QWidget* parent, const QColor& color, int radius);
  // Places the movement-point bar inside the hero command and sets its fill.
  void set_mp_fill(double fraction, const QColor& color);

 signals:
  void layout_requested();

 private:
  QPushButton* _command(QHBoxLayout* box, const char* name);

  // Shortens the heat pill's text until the tactical island fits beside the resources in `room`.
  void _fit_heat_text(int room);

  Density _density;
  QString _heat_full;
  int _heat_keep = 0;
  bool _pending = false;
  double _mp_fraction = 0.0;
  QColor _mp_color;
};

}  // namespace qdr
