#pragma once
// The campaign screen's calls into the map canvas, in one place (null-safe, so the HUD can be
// exercised before a canvas is bound).

#include <QMargins>

namespace qdr {

class WorldMapCanvas;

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
  // The insets last handed over (top, right, bottom, left as margins).
  QMarginsF hud_bounds() const { return _bounds; }

 private:
  WorldMapCanvas* _canvas = nullptr;
  QMarginsF _bounds;
};

}  // namespace qdr
