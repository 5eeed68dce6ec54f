#pragma once
// The player's own towns on the map: a tap either opens the town or plans the march to it, and
// after a touch selection a small panel beside the town offers to enter or to march. It builds
// and places that panel (a child of the canvas, kept clear of the HUD and the minimap); the
// selection it answers is the canvas's route preview.

#include "sim/cell.h"
#include "sim/world/map_object.h"

namespace qdr {

class WorldMapCanvas;

class WorldTownActions {
 public:
  explicit WorldTownActions(WorldMapCanvas& canvas) : _c(canvas) {}

  void layout();
  // ---- own-town actions (world_map_canvas_town.cpp) ----
  const MapObject* own_town_at(Cell cell) const;
  void select(Cell cell, const MapObject& town, bool touch, bool double_click);
  void open(const MapObject& town);
  void build();

 private:
  WorldMapCanvas& _c;

};

}  // namespace qdr
