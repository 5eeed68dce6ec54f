#pragma once
// The campaign screen's calls into the map canvas, in one place (null-safe, so the HUD can be
// exercised before a canvas is bound).

#include <optional>

#include <QMargins>
#include <QString>

#include "ui/world/world_map_canvas.h"

namespace qdr {

class WorldCanvasPort {
 public:
  explicit WorldCanvasPort(WorldMapCanvas* canvas = nullptr) : _canvas(canvas) {}
  WorldMapCanvas* canvas() const { return _canvas; }

  void set_hud_bounds(double top, double right, double bottom, double left);
  void center_on_hero();
  bool is_hero_centered(double tolerance_px = 48.0) const;
  void set_zoom_delta(double delta);
  // The new state of the phone minimap.
  bool toggle_mobile_minimap();
  bool mobile_minimap_open() const;
  void clear_route_preview();
  void confirm_route_preview();
  void select_travel_destination();
  void redraw();
  // Pointer input and every move it would start (off while the rivals take their turns).
  void set_input_enabled(bool on);
  bool input_enabled() const;
  QString route_action() const;
  // The own town on the route's goal: whether one is selected, and its actions.
  bool has_selected_own_town() const;
  bool uses_touch_town_actions() const;
  QString town_march_action() const;
  void refresh_town_actions();
  void manage_selected_town();
  void center_on_cell(int c, int r);
  void select_cell(int c, int r);
  void set_inspected_land_cell(int c, int r);
  bool is_hero_walking() const;
  // Ends a running hero walk at once (its outcome is reported as if it had walked).
  void skip_hero_walk();
  // The card of the previewed route whose summary is `message`, if any.
  std::optional<WorldMapCanvas::RouteCard> route_card(const QString& message) const;
  // The insets last handed over (top, right, bottom, left as margins).
  QMarginsF hud_bounds() const { return _bounds; }

 private:
  WorldMapCanvas* _canvas = nullptr;
  QMarginsF _bounds;
};

}  // namespace qdr
