/*
 * Forwards the campaign screen's requests to the map canvas and answers for it when there is none.
 * Without a canvas, commands do nothing and queries return a neutral value: an empty string, no
 * card, or a bool that leaves the screen at rest. The HUD bounds are the one thing kept here, so
 * they can be read back either way.
 */
#include "ui/world/world_canvas_port.h"

#include "ui/world/world_map_canvas.h"

namespace qdr {

void WorldCanvasPort::set_hud_bounds(double top, double right, double bottom, double left) {
  // QMarginsF takes left, top, right, bottom, while this method and the canvas use top, right,
  // bottom, left; keep the two orders apart when editing.
  _bounds = QMarginsF(left, top, right, bottom);
  if (_canvas) _canvas->set_hud_bounds(top, right, bottom, left);
}

void WorldCanvasPort::center_on_hero() {
  if (_canvas) _canvas->center_on_hero();
}

bool WorldCanvasPort::is_hero_centered(double tolerance_px) const {
  // No canvas counts as centred, so a caller sees no hero that needs bringing back into view.
  return !_canvas || _canvas->is_hero_centered(tolerance_px);
}

void WorldCanvasPort::set_zoom_delta(double delta) {
  if (_canvas) _canvas->set_zoom_delta(delta);
}

bool WorldCanvasPort::toggle_mobile_minimap() { return _canvas ? _canvas->toggle_mobile_minimap() : false; }

bool WorldCanvasPort::mobile_minimap_open() const { return _canvas ? _canvas->minimap().open() : false; }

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
  // The campaign changed (a pick-up, a battle, a day): the canvas's own pass is drawn again.
  if (_canvas) _canvas->_redraw();
}

void WorldCanvasPort::set_input_enabled(bool on) {
  if (_canvas) _canvas->set_input_enabled(on);
}

// Input counts as enabled without a canvas, unlike most queries here, which then answer false or
// empty.
bool WorldCanvasPort::input_enabled() const { return !_canvas || _canvas->input_enabled(); }

QString WorldCanvasPort::route_action() const { return _canvas ? _canvas->get_route_action() : QString(); }

bool WorldCanvasPort::has_selected_own_town() const {
  // An empty type is how the canvas reports that no own town is selected.
  return _canvas && !_canvas->get_selected_own_town().type.empty();
}

bool WorldCanvasPort::uses_touch_town_actions() const { return _canvas && _canvas->uses_touch_town_actions(); }

QString WorldCanvasPort::town_march_action() const {
  return _canvas ? _canvas->get_town_march_action() : QString();
}

void WorldCanvasPort::refresh_town_actions() {
  if (_canvas) _canvas->refresh_town_actions();
}

void WorldCanvasPort::manage_selected_town() {
  if (_canvas) _canvas->manage_selected_town();
}

void WorldCanvasPort::center_on_cell(int c, int r) {
  if (_canvas) _canvas->center_on_cell(Cell{c, r});
}

void WorldCanvasPort::select_cell(int c, int r) {
  if (_canvas) _canvas->select_tile_direct(Cell{c, r});
}

void WorldCanvasPort::set_inspected_land_cell(int c, int r) {
  if (_canvas) _canvas->set_inspected_land_cell(Cell{c, r});
}

bool WorldCanvasPort::is_hero_walking() const { return _canvas && _canvas->is_hero_walking(); }

void WorldCanvasPort::skip_hero_walk() {
  // The walk is checked first, so a skip request with no walk running never reaches the routes.
  if (_canvas && _canvas->is_hero_walking()) _canvas->routes().skip_hero_walk();
}

std::optional<WorldMapCanvas::RouteCard> WorldCanvasPort::route_card(const QString& message) const {
  return _canvas ? _canvas->route_card(message) : std::nullopt;
}

}  // namespace qdr
