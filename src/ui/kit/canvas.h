#pragma once
// Canvas: drawing helpers shared by the board-like screens (battle, world map, town).
// - hex cells: one polygon per cell (pointy-top by default), 1-px cosmetic pens;
// - glows: a radial gradient baked once per (radius, colour) and blitted; lights: a soft falloff
//   stretched to any ellipse and tinted, for screens that keep the bakes themselves;
// - outlined text: baked once per (text, font, colours) into an image and blitted;
// - bake_mesh: a picture deformed by a triangle mesh (positions, texture coordinates, vertex
//   colours) baked once per (sprite, step) — a pose, a squash — and then only blitted.
// All bakes live in bounded caches; call the draw_* helpers from paintEvent freely.
//
//   Canvas::draw_hex(p, center, 30, QColor("#17263A"), QColor("#38BDF8"));
//   Canvas::draw_glow(p, center, 60, QColor(56, 189, 248), 0.6);
//   Canvas::draw_outlined_text(p, {x, y}, "+12", font, Qt::white, Qt::black, 2);
//   const BakedMesh& m = Canvas::bake_mesh("FR_T1_BASE", step, sprite, [&] { return make_mesh(step); });
//   p.drawImage(anchor + m.origin, m.image);

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QSize>
#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

#include "ui/kit/mesh.h"

class QPainter;

namespace qdr {

struct BakedMesh {
  QImage image;   // premultiplied ARGB; null when the mesh covers nothing
  QPoint origin;  // where the image's top-left lies in the mesh's coordinates
};

class Canvas {
 public:
  Canvas() = delete;

  // Corners of a hex of circumradius `radius` (pointy top unless `flat_top`).
  static QPolygonF hex_polygon(QPointF center, qreal radius, bool flat_top = false);
  // One filled polygon with a 1-px cosmetic border (no border when `border` is transparent).
  static void draw_hex(QPainter& p, QPointF center, qreal radius, const QColor& fill, const QColor& border,
                       bool flat_top = false);
  // Centre of cell (c, r) of an odd-row-shifted pointy-top grid of cells `radius` wide at `origin`.
  static QPointF hex_center(int c, int r, qreal radius, QPointF origin = QPointF());

  // A radial glow: `color` at the centre fading to transparent at `radius`. Cached per size.
  static const QImage& glow_image(int radius, const QColor& color);
  static void draw_glow(QPainter& p, QPointF center, int radius, const QColor& color, qreal opacity = 1.0);
  // A soft light stretched over `size` (an ellipse when not square) in `tint`'s colour, opaque at
  // the centre; draw it at the tint's alpha. Not cached: the caller keeps it in its own bakes.
  static QImage light_image(const QColor& tint, QSize size);

  // Text with an outline, baked once. `pos` is the top-left of the text's box.
  static const QImage& outlined_text_image(const QString& text, const QFont& font, const QColor& fill,
                                           const QColor& outline, int outline_w);
  static void draw_outlined_text(QPainter& p, QPoint pos, const QString& text, const QFont& font, const QColor& fill,
                                 const QColor& outline, int outline_w = 2, qreal opacity = 1.0);
  // Same, centred on `center`.
  static void draw_outlined_text_centered(QPainter& p, QPointF center, const QString& text, const QFont& font,
                                          const QColor& fill, const QColor& outline, int outline_w = 2,
                                          qreal opacity = 1.0);

  // Renders `mesh` with `texture` without caching.
  static BakedMesh render_mesh(const QImage& texture, const Mesh& mesh);
  // Draws `mesh` with `texture` in one pass straight into the painter's picture (bilinear texels
  // times the vertex colours, blended over; edges shared by two triangles are filled once), or
  // through the bake above when the painter is not on a plain picture. Costs per covered pixel,
  // so thousands of thin triangles (road ribbons) stay cheap.
  static void render_mesh(QPainter& p, const QImage& texture, const Mesh& mesh);
  // The bake of (sprite_key, step); `build` runs only on a miss. The reference stays valid until
  // the next bake_mesh call or clear_caches().
  static const BakedMesh& bake_mesh(const QString& sprite_key, int step, const QImage& texture,
                                    const std::function<Mesh()>& build);
  static int mesh_bake_count();  // bakes made so far (tests count misses)
  // Draws a unit-square `mesh` over `rect` through the painter's own transform (rotations and
  // scales included): each triangle clips an affine copy of `texture`, with hard clip edges
  // (antialiased ones leave hairline seams between neighbours). No mesh draws the picture flat.
  static void draw_mesh_clipped(QPainter& p, const QImage& texture, const QRectF& rect, const Mesh* mesh);

  static void clear_caches();
};

}  // namespace qdr
