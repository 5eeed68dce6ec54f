#include "ui/world/world_canvas_port.h"

#include "ui/world/world_map_canvas.h"

namespace qdr {

void WorldCanvasPort::set_hud_bounds(double top, double right, double bottom, double left) {
  _bounds = QMarginsF(left, top, right, bottom);
}

void WorldCanvasPort::center_on_hero() {
  if (_canvas) _canvas->center_on_hero();
}

bool WorldCanvasPort::is_hero_centered(double) const { return true; }

void WorldCanvasPort::set_zoom_delta(double) {}

bool WorldCanvasPort::toggle_mobile_minimap() {
  _minimap_open = !_minimap_open;
  return _minimap_open;
}

bool WorldCanvasPort::mobile_minimap_open() const { return _minimap_open; }

void WorldCanvasPort::clear_route_preview() {}

void WorldCanvasPort::redraw() {
  if (_canvas) _canvas->update();
}

}  // namespace qdr
