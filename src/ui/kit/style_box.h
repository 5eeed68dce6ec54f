#pragma once
// StyleBox: the one panel shape of the interface — a flat box (fill, per-side border, per-corner
// radius drawn round or as a chamfer, soft shadow, outward expansion, content margins) or a
// nine-slice picture (corners and edges keep their size as the box stretches). Painted boxes are
// cached as pixmaps per size, so painting one in a paintEvent is a blit. Widgets add
// content_margins() to their sizeHint. Build looks through CyberTheme, not by hand.
//
//   StyleBox box = CyberTheme::glass_box(QColor("#0b1626"), accent, 14, 1, 20, 18, 18);
//   box.paint(painter, rect());

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>

class QPainter;
class QPainterPath;

namespace qdr {

struct StyleBox {
  enum class Kind { Flat, Texture };
  Kind kind = Kind::Flat;

  // Flat box.
  QColor bg = QColor(0, 0, 0, 0);
  QColor border = QColor(0, 0, 0, 0);
  int border_left = 0, border_top = 0, border_right = 0, border_bottom = 0;
  int radius_tl = 0, radius_tr = 0, radius_br = 0, radius_bl = 0;
  bool chamfer = false;  // corners as one straight segment instead of an arc
  bool draw_center = true;
  int expand = 0;  // drawn this far outside the given rectangle on every side
  int shadow_size = 0;
  QColor shadow_color = QColor(0, 0, 0, 115);
  QPoint shadow_offset = QPoint(0, 0);

  // Nine-slice picture: `slice` pixels of each edge keep their size.
  QImage texture;
  QMargins slice;

  // Content margins (padding), in pixels.
  int margin_left = 0, margin_top = 0, margin_right = 0, margin_bottom = 0;

  void set_border_width_all(int w) { border_left = border_top = border_right = border_bottom = w; }
  void set_radius_all(int r) { radius_tl = radius_tr = radius_br = radius_bl = r; }
  void set_margins(int x, int y) {
    margin_left = margin_right = x;
    margin_top = margin_bottom = y;
  }
  QMargins content_margins() const { return QMargins(margin_left, margin_top, margin_right, margin_bottom); }
  bool is_empty() const;

  // The outline of the box in `r` (expansion not applied).
  QPainterPath shape(const QRectF& r) const;
  // Paints the box for the rectangle `r` (shadow and expansion reach outside it). Cached.
  void paint(QPainter& p, const QRect& r, qreal opacity = 1.0) const;
  // Paints without the cache (used to fill it, and by benches that compare).
  void paint_uncached(QPainter& p, const QRect& r) const;
  // Extra room outside the rectangle that paint() may touch (shadow, expansion).
  QMargins overflow() const;
  // A 64-bit hash of the picture paint() makes at that size.
  uint64_t picture_hash(QSize size, qreal dpr) const;
};

}  // namespace qdr
