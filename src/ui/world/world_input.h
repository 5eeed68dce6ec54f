#pragma once
// Pointer and key input on the map, turned into what the canvas does: taps (to the route
// controller), one-finger pans with fling, pinch and wheel zoom, mouse drags, the right-click
// cancel, the hover cell, the long press and its inspect record, and the keys that pan. Every
// pointer event comes through the window's InputRouter, so a touch is seen once, before the
// platform turns it into a mouse. The gesture's state is the canvas's (its frame tick reads it).

#include <QPoint>
#include <QPointF>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "sim/cell.h"

class QEvent;

namespace qdr {

class WorldMapCanvas;

// The record of a long press on a map cell (filled by the tile inspection).
struct TileInspectInfo {
  QPoint cell{-1, -1};
  bool revealed = false;
  QString title;
  QString subtitle;
  QString body;
  // Units the card can open in the unit details card; present only when filled.
  std::optional<std::vector<std::string>> units;
};

class WorldInput {
 public:
  explicit WorldInput(WorldMapCanvas& canvas) : _c(canvas) {}

  bool key_pan_blocked() const;
  QPointF key_pan_vector() const;
  // The record of a long press at a screen point (world_inspect.cpp); emitted when the
  // point lies on the map.
  void fire_long_press_inspect(QPointF pos);
  std::optional<TileInspectInfo> inspect_cell(Cell cell) const;
  bool on_event(QEvent* e);
  void install();
  void reset();
  void zoom_at(QPointF from, QPointF to, double factor);
  double pan_threshold() const;

 private:
  WorldMapCanvas& _c;
};

}  // namespace qdr
