#pragma once
// The minimap in the canvas's top-right corner: one pixel per revealed cell, towns, owned mines,
// the sanctum, the camera's frame and the hero, with its open and close button. It owns its
// picture of the map (made again when the fog or the theme changes), whether it is open, and
// where the last draw put it and its button, which the canvas's input and placements avoid.

#include <QImage>
#include <QRectF>
#include <QString>

#include <cstdint>

class QPainter;

namespace qdr {

class WorldMapCanvas;

class WorldMinimap {
 public:
  explicit WorldMinimap(WorldMapCanvas& canvas) : _c(canvas) {}

  void draw(QPainter& p);
  // Makes the picture of the map again if the fog or the theme changed since.
  void ensure_texture();
  // Forgets the picture (a new campaign's map may have the same size and fog count).
  void forget_texture() {
    _tex = QImage();
    _fog_count = -1;
  }
  // The draw pass places it again.
  void begin_frame() { _rect = QRectF(); }

  bool open() const { return _open; }
  void set_open(bool on) { _open = on; }
  // The map's picture on the canvas (empty when closed) and the open or close button.
  const QRectF& rect() const { return _rect; }
  const QRectF& toggle_rect() const { return _toggle_rect; }
  // Both, empty when it has none.
  QRectF area() const;
  // Puts it where a draw would have (tests that want the map free of it, or covered).
  void place(const QRectF& rect, const QRectF& toggle) {
    _rect = rect;
    _toggle_rect = toggle;
  }
  const QImage& texture() const { return _tex; }

 private:
  int64_t _revealed_count() const;

  WorldMapCanvas& _c;
  bool _open = true;
  QRectF _rect;
  QRectF _toggle_rect;
  QImage _tex;
  int64_t _fog_count = -1;
  QString _theme;
};

}  // namespace qdr
