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
