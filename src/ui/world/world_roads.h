#pragma once
// The roads of "silicon_v4" as one renderer of the ground: the network built once per binding
// (geometry in road_network.cpp), the point the hero and the route stand on, and the drawing into
// the ground's squares (shadow, textured ribbon or five strokes, bollards and bridges, cut at the
// fog). It owns the network, the ribbons meshed for one zoom and fog, and the counts of what its
// passes drew; it reads the map, the theme and the art through the canvas.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <cstdint>
#include <map>
#include <vector>

#include "sim/cell.h"
#include "ui/kit/canvas.h"
#include "ui/world/road_network.h"

class QPainter;

namespace qdr {

class WorldMapCanvas;

class WorldRoads {
 public:
  // What the passes drew since the last reset_draws().
  struct Draws {
    int64_t frames = 0;
    int64_t ribbons = 0;
    int64_t strokes = 0;
    int64_t bollards = 0;
    int64_t posts = 0;
  };
  // One ribbon in pieces of a few dozen quads, each with its box.
  struct RibbonPass {
    QImage texture;  // premultiplied, as the scan converter reads it
    struct Chunk {
      Mesh mesh;
      QRectF box;
    };
    std::vector<Chunk> chunks;
  };

  explicit WorldRoads(WorldMapCanvas& canvas) : _c(canvas) {}

  // The network of the bound map (none without one).
  void build();
  void clear();
  // Where the hero and the route stand on a cell, in cell units: the road's anchor there, if near.
  QPointF visual_point(Cell cell) const;
  bool has_anchor(Cell cell) const { return _anchors.count(cell) > 0; }
  const std::vector<std::vector<QPointF>>& curves() const { return _curves; }
  // The fog-cut runs in cell units, and on screen at tile size t.
  std::vector<std::vector<QPointF>> visible_runs() const;
  std::vector<std::vector<QPointF>> visible_polylines(double t) const;
  std::vector<std::vector<QPointF>> bridge_arms(Cell cell, QPointF centre, double t) const;
  static Mesh ribbon_mesh(const std::vector<std::vector<QPointF>>& runs, QSize texture, double width, double v0,
                          double v1, double repeat, const QColor& tint);
  // Draws the roads over `area` (map pixels at scale t, origin at the map's corner) through the
  // painter's own translation; the ribbons are meshed once per zoom and fog.
  void draw(QPainter& p, double t, const QRectF& area);
  // The fog or the zoom changed: the ribbons are meshed again at the next draw.
  void invalidate_geometry() { _geometry.valid = false; }
  void drop_geometry() { _geometry = Geometry{}; }

  const Draws& draws() const { return _draws; }
  void reset_draws() { _draws = {}; }

 private:
  struct Geometry {
    double t = -1.0;
    bool valid = false;
    bool textured = false;
    std::vector<std::vector<QPointF>> runs;  // map pixels
    std::vector<RibbonPass> roads, decks;
  };
  void _build_geometry(double t);
  void _draw_bridge_abutments(QPainter& p, Cell cell, QPointF centre, double t, bool count);
  void _draw_bridge(QPainter& p, Cell cell, QPointF centre, double t, bool count);

  WorldMapCanvas& _c;
  std::vector<std::vector<QPointF>> _curves;
  std::vector<roads::Bollard> _bollards;
  std::map<Cell, QPointF> _anchors;
  std::vector<Cell> _bridges;  // road cells on water, in scan order
  Geometry _geometry;
  Draws _draws;
};

}  // namespace qdr
