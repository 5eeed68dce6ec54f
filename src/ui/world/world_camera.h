#pragma once
// The map canvas's camera: the tile size, the zoom, the offset of the map's origin on the canvas
// and the HUD insets the clamp keeps the map clear of. It owns that state and the sums on it
// (cell <-> screen, the clamp, centring on a cell, zoom about a point); the canvas feeds it the
// canvas's and the map's sizes, so the camera needs no map and no widget.

#include <QPointF>
#include <QRect>
#include <QSize>
#include <QSizeF>

#include <array>

#include "sim/cell.h"

namespace qdr {

class WorldCamera {
 public:
  double tile_size() const { return _tile_size; }
  double zoom() const { return _zoom; }
  void set_zoom(double z) { _zoom = z; }
  // The canvas position of the map's origin.
  QPointF offset() const { return _offset; }
  void set_offset(QPointF o) { _offset = o; }
  void move_by(QPointF d) { _offset += d; }
  // Top, right, bottom, left.
  const std::array<double, 4>& hud_insets() const { return _hud_insets; }
  // False when they were the same already.
  bool set_hud_insets(const std::array<double, 4>& insets);

  // Pixels per cell on the canvas.
  double eff() const { return _tile_size * _zoom; }
  Cell pixel_to_cell(QPointF p) const;
  QPointF cell_center(Cell c) const;
  // The top-left corner of `c` on the canvas.
  QPointF cell_origin(Cell c) const;
  // The map cells whose squares touch a `view`-sized canvas at tile size `eff`, within a `map`.
  QRect visible_cells(double eff, QSizeF view, QSize map) const;

  // `cam` (at zoom `z`) kept within the map on a `view`-sized canvas, the HUD insets allowed for.
  QPointF clamped(QPointF cam, double z, QSizeF view, QSize map) const;
  // The zoom the clamp would use: raised to cover the canvas's width, if `max_zoom` allows.
  static double covering_zoom(double z, QSizeF view, QSize map, double max_zoom);
  // Raises the zoom to cover the width and clamps the offset.
  void clamp(QSizeF view, QSize map, double max_zoom);
  // The offset that puts the centre of `cell` at the centre of the canvas.
  QPointF centred_on(Cell cell, QSizeF view) const;
  // Zooms to `z`, keeping the map point under `about` where it is.
  void zoom_about(double z, QPointF about);

 private:
  double _tile_size = 48.0;
  double _zoom = 1.0;
  QPointF _offset{0.0, 0.0};
  std::array<double, 4> _hud_insets{0.0, 0.0, 0.0, 0.0};
};

}  // namespace qdr
