/*
 * Converts between cells and canvas pixels and keeps the map's offset within bounds. The
 * conversions go through eff() and the offset, so a change to either moves every later result. The
 * setters, centred_on() and zoom_about() do not clamp; clamp() is the step that brings zoom and
 * offset back into range.
 */
#include "ui/world/world_camera.h"

#include <algorithm>
#include <cmath>

namespace qdr {

bool WorldCamera::set_hud_insets(const std::array<double, 4>& insets) {
  if (insets == _hud_insets) return false;
  _hud_insets = insets;
  return true;
}

Cell WorldCamera::pixel_to_cell(QPointF p) const {
  const double e = eff();
  // floor() rather than a plain cast, so a point left of or above the map gives a negative cell:
  // at 48 pixels a cell, 5 pixels outside is cell -1, not 0.
  return Cell{static_cast<int>(std::floor((p.x() - _offset.x()) / e)),
              static_cast<int>(std::floor((p.y() - _offset.y()) / e))};
}

QPointF WorldCamera::cell_center(Cell c) const {
  const double e = eff();
  return _offset + QPointF((c.c + 0.5) * e, (c.r + 0.5) * e);
}

QPointF WorldCamera::cell_origin(Cell c) const {
  const double e = eff();
  return _offset + QPointF(c.c * e, c.r * e);
}

QRect WorldCamera::visible_cells(double e, QSizeF view, QSize map) const {
  const int x0 = std::max(0, static_cast<int>(std::floor(-_offset.x() / e)));
  const int y0 = std::max(0, static_cast<int>(std::floor(-_offset.y() / e)));
  const int x1 = std::min(map.width() - 1, static_cast<int>(std::ceil((view.width() - _offset.x()) / e)));
  const int y1 = std::min(map.height() - 1, static_cast<int>(std::ceil((view.height() - _offset.y()) / e)));
  return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

QPointF WorldCamera::clamped(QPointF cam, double z, QSizeF view, QSize map) const {
  const double w = view.width();
  const double h = view.height();
  const double e = _tile_size * z;
  const double map_w = map.width() * e;
  const double map_h = map.height() * e;
  if (map_w <= w) {
    cam.setX((w - map_w) / 2.0);
  } else {
    cam.setX(std::clamp(cam.x(), w - map_w - _hud_insets[1], _hud_insets[3]));
  }
  if (map_h <= h) {
    cam.setY((h - map_h) / 2.0);
  } else {
    // The map may be pulled this far clear of the HUD, not just to its edge.
    const double lo = h - map_h - 1.9 * _hud_insets[2];
    const double hi = 2.6 * _hud_insets[0];
    // A map barely taller than the canvas could put the lower bound above the upper one when the
    // HUD insets are unusual, and std::clamp needs them in order, hence the min.
    cam.setY(std::clamp(cam.y(), std::min(lo, hi), hi));
  }
  return cam;
}

double WorldCamera::covering_zoom(double z, QSizeF view, QSize map, double max_zoom) {
  if (view.width() > 40 && map.width() > 0) {
    // Only the width is covered; a map lower than the canvas is centred instead.
    const double min_cover = view.width() / (map.width() * 48.0);
    // A canvas 1920 wide over 20 cells needs 1920 / 960 = 2.0. When that exceeds the maximum, the
    // requested zoom is left as it was.
    if (z < min_cover && min_cover <= max_zoom) z = min_cover;
  }
  return z;
}

void WorldCamera::clamp(QSizeF view, QSize map, double max_zoom) {
  // The zoom comes first, because the offset's bounds depend on the map's size at the final zoom.
  _zoom = covering_zoom(_zoom, view, map, max_zoom);
  _offset = clamped(_offset, _zoom, view, map);
}

QPointF WorldCamera::centred_on(Cell cell, QSizeF view) const {
  return QPointF(view.width() / 2.0, view.height() / 2.0) - QPointF(cell.c + 0.5, cell.r + 0.5) * eff();
}

void WorldCamera::zoom_about(double z, QPointF about) {
  const double old_eff = eff();
  _zoom = z;
  const double k = eff() / old_eff;
  // With the offset at 0, the point at 100 and the scale doubled, the offset becomes -100, and the
  // map point now 200 from the origin is still drawn at 100.
  _offset = about - (about - _offset) * k;
}

}  // namespace qdr
