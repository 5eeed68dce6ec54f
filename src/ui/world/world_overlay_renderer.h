#pragma once
// What the canvas draws over the ground to explain it: the star theme's tiles, the gate guards'
// zones, the route preview and its moving dots, the collapse overlay, the sanctum beacon, the
// cell under the mouse, a rival's threat zone, obstacle edges along a route, the interception
// mark, the ferry or portal crossing line and the label over the route's goal. It keeps no
// state of its own: the preview and the route effect's clock are the canvas's.

#include <QPointF>

#include <cstdint>

#include "sim/cell.h"

class QPainter;

namespace qdr {

class WorldMapCanvas;

class WorldOverlayRenderer {
 public:
  explicit WorldOverlayRenderer(WorldMapCanvas& canvas) : _c(canvas) {}

  void draw_star_tiles(QPainter& p, double eff);
  void draw_route_preview(QPainter& p, double eff);
  void draw_guard_zone(QPainter& p, Cell cell, double eff, bool focused);
  void draw_guard_zones(QPainter& p, double eff);
  void draw_collapse_overlay(QPainter& p, double eff);
  void draw_sanctum_beacon(QPainter& p, double eff);
  void paint_route_fx(QPainter& p) const;
  // In world_overlays.cpp.
  void draw_obstacle_edges(QPainter& p);
  void draw_travel_route(QPainter& p);
  void draw_threat_display(QPainter& p);
  void draw_hover_and_target(QPainter& p);
  void draw_hover_cell(QPainter& p, double eff);
  void draw_enemy_threat_zone(QPainter& p, int64_t pid, double eff);
  void draw_route_intercept(QPainter& p, QPointF centre, double eff);
  void draw_qol_highlight_and_threat(QPainter& p, double eff);
  void draw_target_label(QPainter& p, double eff);

 private:
  WorldMapCanvas& _c;
};

}  // namespace qdr
