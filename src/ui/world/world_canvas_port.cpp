#include "ui/world/world_canvas_port.h"

#include "ui/world/world_map_canvas.h"

namespace qdr {

void WorldCanvasPort::set_hud_bounds(double top, double right, double bottom, double left) {
  _bounds = QMarginsF(left, top, right, bottom);
  if (_canvas) _canvas->set_hud_bounds(top, right, bottom, left);
}

void WorldCanvasPort::center_on_hero() {
  if (_canvas) _canvas->center_on_hero();
}

bool WorldCanvasPort::is_hero_centered(double tolerance_px) const {
  return !_canvas || _canvas->is_hero_centered(tolerance_px);
}

void WorldCanvasPort::set_zoom_delta(double delta) {
  if (_canvas) _canvas->set_zoom_delta(delta);
}

bool WorldCanvasPort::toggle_mobile_minimap() { return _canvas ? _canvas->toggle_mobile_minimap() : false; }

bool WorldCanvasPort::mobile_minimap_open() const { return _canvas ? _canvas->mobile_minimap_open : false; }

void WorldCanvasPort::clear_route_preview() {
  if (_canvas) _canvas->clear_route_preview();
}

void WorldCanvasPort::confirm_route_preview() {
  if (_canvas) _canvas->confirm_route_preview();
}

void WorldCanvasPort::select_travel_destination() {
  if (_canvas) _canvas->select_travel_destination();
}

void WorldCanvasPort::redraw() {
  if (_canvas) _canvas->update();
}

bool WorldCanvasPort::is_hero_walking() const { return _canvas && _canvas->is_hero_walking(); }

void WorldCanvasPort::skip_hero_walk() {
  if (_canvas && _canvas->is_hero_walking()) _canvas->_skip_hero_walk();
}

std::optional<WorldMapCanvas::RouteCard> WorldCanvasPort::route_card(const QString& message) const {
  return _canvas ? _canvas->route_card(message) : std::nullopt;
}

}  // namespace qdr
