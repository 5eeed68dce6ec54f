// The canvas's face of its camera: the opening framing and the moves that need the map (the sums are WorldCamera's).

#include <algorithm>
#include <cmath>

#include "platform/platform_info.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {

// Turns requests to frame, centre, zoom or pan into a camera offset, the screen position of the
// map's top left corner. A point given in cells lands at offset plus point times the effective
// tile size. The moves set the offset or zoom first, then clamp against canvas and map, then
// redraw with the camera-moved flag. The clamp may also raise the zoom, so a tile size read before
// it can be out of date afterwards.
void WorldMapCanvas::set_hud_bounds(double top, double right, double bottom, double left) {
  if (_camera.set_hud_insets({top, right, bottom, left})) _redraw();
}

QSize WorldMapCanvas::_map_size() const {
  return world_sim ? QSize(world_sim->map_width, world_sim->map_height) : QSize();
}

QPointF WorldMapCanvas::_clamped(QPointF cam, double z) const {
  if (!world_sim) return cam;
  return _camera.clamped(cam, z, size(), _map_size());
}

void WorldMapCanvas::_clamp_cam() {
  if (!world_sim) return;
  _camera.clamp(size(), _map_size(), _max_zoom());
}

void WorldMapCanvas::_frame_opening() {
  // Returning here leaves `_needs_opening_frame` set, so the framing still counts as due once the
  // canvas has a usable size and the campaign has players.
  if (width() < 120 || height() < 120 || !world_sim || !_has_players()) return;
  const double w = width();
  const double h = height();
  const bool narrow = PlatformInfo::current().is_mobile() || w < 1000 || h < 420;
  const double fit_w = w / (48.0 * (narrow ? 10.5 : 10.0));
  const double fit_h = h / (48.0 * (narrow ? 5.9 : 5.5));
  // The tighter side decides: a 960 by 540 canvas is narrow, giving 960 / 504 = 1.905 and 540 /
  // 283.2 = 1.907, so the zoom is 1.905.
  _camera.set_zoom(std::clamp(std::min(fit_w, fit_h), 0.9, 2.15));
  _needs_opening_frame = false;
  const Cell hero = world_sim->get_hero_cell(0);
  const QPointF hc(hero.c, hero.r);
  const QPointF mid(world_sim->map_width / 2.0, world_sim->map_height / 2.0);
  QPointF inward = mid - hc;
  const double len = std::hypot(inward.x(), inward.y());
  // A hero exactly at the map's middle has no direction to lean in; the zero vector avoids
  // dividing by zero.
  inward = len > 0.0 ? inward / len : QPointF();
  // Lean toward the map's interior.
  const QPointF focus = hc + QPointF(0.5, 0.5) + QPointF(inward.x() * 2.1, inward.y() * 1.05);
  double eff = _eff();
  _camera.set_offset(QPointF(w / 2.0, h / 2.0) - focus * eff);
  _clamp_cam();
  // Read again because the clamp may have changed the zoom, and both rules below measure in
  // pixels.
  eff = _eff();
  // Home cell: the hero's own castle, else the first castle the human holds.
  Cell home = hero;
  const MapObject* on_hero = world_sim->map_objects.at(hero);
  if (!(on_hero && on_hero->type == "CASTLE")) {
    for (const auto& e : world_sim->map_objects) {
      // An unowned castle reads as -1 and so can't match the human, who is player 0.
      if (e.obj.type == "CASTLE" && e.obj.owner_id.value_or(-1) == 0 && e.obj.pos) {
        home = *e.obj.pos;
        break;
      }
    }
  }
  // Spire rule: the home citadel's tip clear of the top HUD.
  const auto& insets = _camera.hud_insets();
  // The tip is taken as 0.94 of a cell above the home cell's top edge (0.5 - 1.44).
  const double top = _camera.offset().y() + (home.r + 0.5 - 1.44) * eff;
  const double top_safe = std::max(16.0, insets[0] + 8.0);
  if (top < top_safe) _camera.move_by(QPointF(0.0, top_safe - top));
  // Hero rule, applied last so it wins: the hero clear of the bottom HUD.
  const double bottom = _camera.offset().y() + (hero.r + 1.55) * eff;
  // Insets are stored as top, right, bottom, left, so index 2 is the bottom one. With height 540,
  // a narrow canvas and no inset the limit is 466; a hero bottom at 500 shifts the map up by 34.
  const double bottom_safe = h - std::max(insets[2], narrow ? 74.0 : 24.0);
  if (bottom > bottom_safe) _camera.move_by(QPointF(0.0, -(bottom - bottom_safe)));
  // Both shifts ignore the map's bounds, so they are clamped once more before drawing.
  _clamp_cam();
  _redraw(true);
}

QPointF WorldMapCanvas::_center_cam_on(Cell cell) const {
  return _camera.centred_on(cell, size());
}

void WorldMapCanvas::center_on_hero() {
  if (!world_sim || !_has_players()) return;
  _camera.set_offset(_center_cam_on(world_sim->get_hero_cell(0)));
  _clamp_cam();
  _redraw(true);
}

bool WorldMapCanvas::is_hero_centered(double tolerance_px) const {
  // With nothing to centre on, the answer is true.
  if (!world_sim || !_has_players() || width() <= 0 || height() <= 0) return true;
  // The clamp may raise the zoom; work it out on copies.
  const double z = WorldCamera::covering_zoom(_camera.zoom(), size(), _map_size(), _max_zoom());
  const Cell hero = world_sim->get_hero_cell(0);
  // Compares with the clamped target, so a hero near the map's edge counts as centred when the
  // camera is as close as the bounds allow.
  const QPointF want = _clamped(
      QPointF(width() / 2.0, height() / 2.0) - QPointF(hero.c + 0.5, hero.r + 0.5) * (_camera.tile_size() * z), z);
  const QPointF d = want - _camera.offset();
  return std::hypot(d.x(), d.y()) <= tolerance_px;
}

void WorldMapCanvas::center_on_cell(Cell cell) {
  if (!world_sim || !world_sim->in_map(cell)) return;
  _camera.set_offset(_center_cam_on(cell));
  _clamp_cam();
  _redraw(true);
}

void WorldMapCanvas::_apply_zoom(double target, QPointF about) {
  // A zoom between two taps on the hero makes them no double tap.
  _hero_tap_until = 0;
  _camera.zoom_about(std::clamp(target, MIN_ZOOM, _max_zoom()), about);
  _clamp_cam();
  _redraw(true);
}

void WorldMapCanvas::set_zoom_delta(double delta) {
  const double target = std::clamp(_camera.zoom() + delta, MIN_ZOOM, _max_zoom());
  // At a zoom limit the clamped target equals the current zoom, so nothing is redrawn and a
  // pending double tap on the hero stays valid.
  if (std::abs(target - _camera.zoom()) > 0.001) _apply_zoom(target, QPointF(width() / 2.0, height() / 2.0));
}

bool WorldMapCanvas::toggle_mobile_minimap() {
  _minimap.set_open(!_minimap.open());
  _redraw();
  return _minimap.open();
}

void WorldMapCanvas::_pan_camera_from_minimap(QPointF pos) {
  // The size check also keeps the divisions below from a zero width or height.
  if (!world_sim || _minimap.rect().width() <= 1.0 || _minimap.rect().height() <= 1.0) return;
  // A drag that leaves the minimap is held at its nearest edge.
  const double rx = std::clamp((pos.x() - _minimap.rect().x()) / _minimap.rect().width(), 0.0, 1.0);
  const double ry = std::clamp((pos.y() - _minimap.rect().y()) / _minimap.rect().height(), 0.0, 1.0);
  const double eff = _eff();
  // Puts the chosen map point at the canvas centre: 0.25 across 100 cells of 48 pixels is 1200, so
  // a 1920-wide canvas gets offset 960 - 1200 = -240.
  _camera.set_offset(QPointF(width() / 2.0, height() / 2.0) -
                     QPointF(rx * world_sim->map_width * eff, ry * world_sim->map_height * eff));
  _clamp_cam();
  _redraw(true);
}

}  // namespace qdr
