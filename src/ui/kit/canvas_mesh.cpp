// Canvas::render_mesh onto a painter: a small scan converter for textured, coloured triangles.
// QPainter has no textured triangles; clipping a transformed picture per triangle costs tens of
// microseconds each, far too slow for the thousands of quads of a road ribbon.

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ui/kit/canvas.h"

namespace qdr {

namespace {

// A borrowed view of 32-bit pixels: the image must outlive it, and w and h must be at least 1 for
// the clamps to have a valid range.
struct Texels {
  const uchar* bits = nullptr;
  qsizetype bpl = 0;
  int w = 0;
  int h = 0;
  // Premultiplied ARGB of (x, y) in texel units, bilinear, clamped to the edge.
  void sample(float x, float y, float out[4]) const {
    // Texel centres lie at half units. After the shift x = 2.5 becomes 2.0, which reads texel 2
    // alone, while 3.0 mixes texels 2 and 3 equally.
    x -= 0.5f;
    y -= 0.5f;
    const float fx0 = std::floor(x), fy0 = std::floor(y);
    const float fx = x - fx0, fy = y - fy0;
    // The weights come from the unclamped position and only the indices are clamped, so outside
    // the picture both neighbours are the border texel and its colour carries on.
    const int x0 = std::clamp(static_cast<int>(fx0), 0, w - 1), x1 = std::clamp(static_cast<int>(fx0) + 1, 0, w - 1);
    const int y0 = std::clamp(static_cast<int>(fy0), 0, h - 1), y1 = std::clamp(static_cast<int>(fy0) + 1, 0, h - 1);
    const QRgb* r0 = reinterpret_cast<const QRgb*>(bits + y0 * bpl);
    const QRgb* r1 = reinterpret_cast<const QRgb*>(bits + y1 * bpl);
    const QRgb c[4] = {r0[x0], r0[x1], r1[x0], r1[x1]};
    const float wt[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    for (int i = 0; i < 4; ++i) {
      out[0] += qAlpha(c[i]) * wt[i];
      out[1] += qRed(c[i]) * wt[i];
      out[2] += qGreen(c[i]) * wt[i];
      out[3] += qBlue(c[i]) * wt[i];
    }
  }
};

// Packed premultiplied ARGB arithmetic, two channels a multiply.
inline uint32_t byte_mul(uint32_t x, uint32_t a) {
  // Scales each channel by a / 255, rounded. The mask leaves two channels 16 bits apart, so a
  // product of at most 255 * 255 does not spill into the other. Adding t >> 8 and 128 before the
  // shift stands in for the division: 200 * 128 = 25600, plus 100 and 128 is 25828, and that
  // shifted by 8 is 100.
  uint32_t t = (x & 0xff00ffu) * a;
  t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
  x = ((x >> 8) & 0xff00ffu) * a;
  x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
  return x | t;
}
// x * (256 - w) + y * w, w in 0..256.
inline uint32_t lerp_256(uint32_t x, uint32_t y, uint32_t w) {
  // The weights sum to 256, so a channel reaches at most 255 * 256 = 65280 and still fits its 16
  // bits. 100 and 200 with w = 64 give (19200 + 12800) >> 8 = 125.
  const uint32_t a = 256u - w;
  uint32_t t = ((x & 0xff00ffu) * a + (y & 0xff00ffu) * w) >> 8;
  t &= 0xff00ffu;
  x = ((x >> 8) & 0xff00ffu) * a + ((y >> 8) & 0xff00ffu) * w;
  return (x & 0xff00ff00u) | t;
}

// Twice the signed area of the triangle a, b, p; its sign tells the side of the edge p lies on.
// For a = (0,0), b = (4,0) and p = (1,2) it is 8.
inline double edge_fn(QPointF a, QPointF b, QPointF p) {
  return (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
}

// Pixels exactly on an edge belong to the triangle on its top or left side only.
inline bool owns_edge(QPointF a, QPointF b) { return (a.y() == b.y() && b.x() < a.x()) || b.y() > a.y(); }

}  // namespace

// Tests pixel centres against three edge functions, row by row, and uses the same values as
// weights for texture coordinates and colours. Texture coordinates are in texels, as in the baking
// overload.
void Canvas::render_mesh(QPainter& p, const QImage& texture, const Mesh& mesh) {
  if (texture.isNull() || mesh.vertices.empty() || mesh.indices.size() < 3) return;
  QPaintDevice* dev = p.device();
  // The device type is checked first because the cast to QImage is valid for an image only.
  QImage* dst = dev && dev->devType() == QInternal::Image ? static_cast<QImage*>(dev) : nullptr;
  // Pixels are written directly, without QPainter, so its state must be simple enough for the loop
  // to reproduce: a translation at most, full opacity and plain source-over on one of two 32-bit
  // formats. isDetached() matters because bits() on a shared image would copy the pixels, and the
  // writes would miss the buffer the painter draws into.
  const bool plain = dst && (dst->format() == QImage::Format_RGB32 || dst->format() == QImage::Format_ARGB32_Premultiplied) &&
                     dst->isDetached() && p.transform().type() <= QTransform::TxTranslate && p.opacity() >= 1.0 &&
                     p.compositionMode() == QPainter::CompositionMode_SourceOver;
  if (!plain) {
    const BakedMesh baked = render_mesh(texture, mesh);
    if (!baked.image.isNull()) p.drawImage(baked.origin, baked.image);
    return;
  }
  // tx points into this image's buffer, so tex has to live until the last triangle is done.
  const QImage tex = texture.format() == QImage::Format_ARGB32_Premultiplied
                         ? texture
                         : texture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  Texels tx{tex.constBits(), tex.bytesPerLine(), tex.width(), tex.height()};
  const QPointF shift(p.transform().dx(), p.transform().dy());
  QRect bounds = dst->rect();
  // clipBoundingRect() answers in logical coordinates; the painter's translation takes it to
  // device pixels.
  if (p.hasClipping()) bounds &= p.clipBoundingRect().translated(shift).toAlignedRect();
  if (bounds.isEmpty()) return;
  const bool opaque_dst = dst->format() == QImage::Format_RGB32;
  uchar* bits = dst->bits();
  const qsizetype bpl = dst->bytesPerLine();
  const int nv = static_cast<int>(mesh.vertices.size());
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    int id[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
    if (id[0] < 0 || id[1] < 0 || id[2] < 0 || id[0] >= nv || id[1] >= nv || id[2] >= nv) continue;
    const MeshVertex* v[3] = {&mesh.vertices[static_cast<size_t>(id[0])], &mesh.vertices[static_cast<size_t>(id[1])],
                              &mesh.vertices[static_cast<size_t>(id[2])]};
    QPointF q[3] = {v[0]->pos + shift, v[1]->pos + shift, v[2]->pos + shift};
    // Far-off or broken corners are refused before any conversion to int.
    bool finite = true;
    for (int i = 0; i < 3; ++i) {
      // A comparison with NaN is false, so this one test refuses broken numbers as well as far-off
      // ones.
      finite = finite && std::abs(q[i].x()) < 1e6 && std::abs(q[i].y()) < 1e6 && std::abs(v[i]->uv.x()) < 1e6 &&
               std::abs(v[i]->uv.y()) < 1e6;
    }
    if (!finite) continue;
    double area = edge_fn(q[0], q[1], q[2]);
    if (std::abs(area) < 1e-9) continue;
    // Either winding is accepted. Swapping two corners, positions and vertices alike, makes the
    // area positive, so that inside means no negative edge value.
    if (area < 0) {
      std::swap(q[1], q[2]);
      std::swap(v[1], v[2]);
      area = -area;
    }
    const double minx = std::min({q[0].x(), q[1].x(), q[2].x()}), maxx = std::max({q[0].x(), q[1].x(), q[2].x()});
    const double miny = std::min({q[0].y(), q[1].y(), q[2].y()}), maxy = std::max({q[0].y(), q[1].y(), q[2].y()});
    // QRect::right() and bottom() are the indices of the last pixels, whose far edges lie one
    // further on.
    if (maxx < bounds.left() || minx > bounds.right() + 1 || maxy < bounds.top() || miny > bounds.bottom() + 1) continue;
    const int x0 = std::max(bounds.left(), static_cast<int>(std::floor(minx)));
    const int x1 = std::min(bounds.right(), static_cast<int>(std::ceil(maxx)));
    const int y0 = std::max(bounds.top(), static_cast<int>(std::floor(miny)));
    const int y1 = std::min(bounds.bottom(), static_cast<int>(std::ceil(maxy)));
    // Edge i lies opposite vertex i.
    const QPointF ea[3] = {q[1], q[2], q[0]}, eb[3] = {q[2], q[0], q[1]};
    bool own[3];
    double dx[3], dy[3], inv_dx[3], w_row[3];
    // Coverage is decided at pixel centres, hence the half.
    const QPointF first(x0 + 0.5, y0 + 0.5);
    // An edge function is linear, so a step to the next pixel or row is one addition. The edge
    // from (0,0) to (4,0) has dx = 0 and dy = 4: its value stays the same along a row and grows by
    // 4 with each row down.
    for (int i = 0; i < 3; ++i) {
      own[i] = owns_edge(ea[i], eb[i]);
      dx[i] = -(eb[i].y() - ea[i].y());  // change of the edge function one pixel right
      dy[i] = eb[i].x() - ea[i].x();     // and one pixel down
      inv_dx[i] = dx[i] != 0.0 ? 1.0 / dx[i] : 0.0;
      w_row[i] = edge_fn(ea[i], eb[i], first);
    }
    // The three edge values at a point add up to area, so scaling by its inverse turns them into
    // weights that sum to 1.
    const float inv = static_cast<float>(1.0 / area);
    float uv[3][2], col[3][4];
    for (int i = 0; i < 3; ++i) {
      uv[i][0] = static_cast<float>(v[i]->uv.x());
      uv[i][1] = static_cast<float>(v[i]->uv.y());
      const QColor& c = v[i]->color;
      // Colour factors, alpha premultiplied into the colour channels' scale.
      col[i][0] = c.alpha() / 255.0f;
      col[i][1] = c.red() / 255.0f;
      col[i][2] = c.green() / 255.0f;
      col[i][3] = c.blue() / 255.0f;
    }
    // Ribbons give every vertex one tint: then nothing is interpolated but the texel.
    const bool uniform = v[0]->color == v[1]->color && v[1]->color == v[2]->color;
    const QColor& tint = v[0]->color;
    const bool white = tint.alpha() == 255 && tint.red() == 255 && tint.green() == 255 && tint.blue() == 255;
    // Premultiplied tint factors, 0..255.
    const uint32_t tint_a = static_cast<uint32_t>(tint.alpha());
    // Alpha is folded in beforehand: alpha 128 and red 200 give 25600 / 255 = 100.
    const uint32_t tint_r = tint_a * static_cast<uint32_t>(tint.red()) / 255u;
    const uint32_t tint_g = tint_a * static_cast<uint32_t>(tint.green()) / 255u;
    const uint32_t tint_b = tint_a * static_cast<uint32_t>(tint.blue()) / 255u;
    for (int py = y0; py <= y1; ++py) {
      double w[3] = {w_row[0], w_row[1], w_row[2]};
      // The row starts advance before the span is tested, so a row left early by continue does not
      // throw off the rows after it.
      for (int i = 0; i < 3; ++i) w_row[i] += dy[i];
      QRgb* row = reinterpret_cast<QRgb*>(bits + py * bpl);
      // The row's span from the three edges, one pixel wider for rounding; each pixel is still tested.
      double lo = x0, hi = x1;
      for (int i = 0; i < 3; ++i) {
        // An edge whose value grows to the right bounds the span on the left, where it crosses
        // zero: w = -6 and dx = 2 cross 3 pixels on, so lo becomes x0 + 2. A shrinking edge bounds
        // the right end, and a horizontal one either admits the whole row or empties it.
        if (dx[i] > 0) lo = std::max(lo, x0 + std::floor(-w[i] * inv_dx[i]) - 1);
        else if (dx[i] < 0) hi = std::min(hi, x0 + std::ceil(-w[i] * inv_dx[i]) + 1);
        else if (w[i] < 0) hi = lo - 1;
      }
      if (hi < lo) continue;
      const int sx0 = static_cast<int>(lo), sx1 = static_cast<int>(hi);
      // Carries the edge values from x0 to the first pixel of the span.
      for (int i = 0; i < 3; ++i) w[i] += dx[i] * (sx0 - x0);
      for (int px = sx0; px <= sx1; ++px, w[0] += dx[0], w[1] += dx[1], w[2] += dx[2]) {
        bool in = true;
        // Zero means the centre lies exactly on an edge; owns_edge() then gives the pixel to one
        // of the two triangles that share it.
        for (int i = 0; i < 3 && in; ++i) in = w[i] > 0 || (w[i] == 0 && own[i]);
        if (!in) continue;
        const float b0 = static_cast<float>(w[0]) * inv, b1 = static_cast<float>(w[1]) * inv, b2 = 1.0f - b0 - b1;
        if (uniform) {
          // One tint for the triangle: bilinear texel, tint and blend in packed integers.
          const float tu = b0 * uv[0][0] + b1 * uv[1][0] + b2 * uv[2][0] - 0.5f;
          const float tv = b0 * uv[0][1] + b1 * uv[1][1] + b2 * uv[2][1] - 0.5f;
          const float fu = std::floor(tu), fv = std::floor(tv);
          const int ix = static_cast<int>(fu), iy = static_cast<int>(fv);
          // The fractions become weights in 256ths. A tiny negative tu can round its fraction up
          // to 1, and the weight of 256 that results is still in the range lerp_256() takes.
          const uint32_t wx = static_cast<uint32_t>((tu - fu) * 256.0f), wy = static_cast<uint32_t>((tv - fv) * 256.0f);
          const int xa = std::clamp(ix, 0, tx.w - 1), xb = std::clamp(ix + 1, 0, tx.w - 1);
          const uchar* ra = tx.bits + std::clamp(iy, 0, tx.h - 1) * tx.bpl;
          const uchar* rb = tx.bits + std::clamp(iy + 1, 0, tx.h - 1) * tx.bpl;
          const QRgb* pa = reinterpret_cast<const QRgb*>(ra);
          const QRgb* pb = reinterpret_cast<const QRgb*>(rb);
          uint32_t src = lerp_256(lerp_256(pa[xa], pa[xb], wx), lerp_256(pb[xa], pb[xb], wx), wy);
          if (!white) {
            src = qRgba((qRed(src) * tint_r + 127) / 255, (qGreen(src) * tint_g + 127) / 255,
                        (qBlue(src) * tint_b + 127) / 255, (qAlpha(src) * tint_a + 127) / 255);
          }
          const uint32_t sa = src >> 24;
          if (sa == 0) continue;
          // Source-over for premultiplied pixels. Whole words can be added because a source
          // channel is at most sa and a scaled destination channel at most 255 - sa, so no carry
          // reaches the next channel.
          uint32_t out = src + byte_mul(row[px], 255u - sa);
          // RGB32 pixels keep 0xff in their top byte, whatever the blend left there.
          if (opaque_dst) out |= 0xff000000u;
          row[px] = out;
          continue;
        }
        float s[4];
        tx.sample(b0 * uv[0][0] + b1 * uv[1][0] + b2 * uv[2][0], b0 * uv[0][1] + b1 * uv[1][1] + b2 * uv[2][1], s);
        float c[4];
        for (int i = 0; i < 4; ++i) c[i] = uniform ? col[0][i] : b0 * col[0][i] + b1 * col[1][i] + b2 * col[2][i];
        const float sa = s[0] * c[0];
        // An alpha of half a step or less would hardly change the pixel, so the blend is skipped.
        if (sa <= 0.5f) continue;
        const float sr = s[1] * c[0] * c[1];
        const float sg = s[2] * c[0] * c[2];
        const float sb = s[3] * c[0] * c[3];
        const float k = 1.0f - sa / 255.0f;
        const QRgb d = row[px];
        const int oa = opaque_dst ? 255 : std::clamp(static_cast<int>(sa + qAlpha(d) * k + 0.5f), 0, 255);
        // Colours are capped at oa because a premultiplied channel may not exceed its alpha, even
        // after rounding.
        const int orr = std::clamp(static_cast<int>(sr + qRed(d) * k + 0.5f), 0, oa);
        const int og = std::clamp(static_cast<int>(sg + qGreen(d) * k + 0.5f), 0, oa);
        const int ob = std::clamp(static_cast<int>(sb + qBlue(d) * k + 0.5f), 0, oa);
        row[px] = qRgba(orr, og, ob, oa);
      }
    }
  }
}

// Positions are fractions of rect and texture coordinates fractions of the picture, unlike in
// render_mesh(). With rect at (100, 50) and 40 x 20 in size, the position (0.5, 0.5) becomes (120,
// 60).
void Canvas::draw_mesh_clipped(QPainter& q, const QImage& art, const QRectF& rect, const Mesh* mesh) {
  if (!mesh) {
    q.drawImage(rect, art);
    return;
  }
  // The caller's hint is remembered here and set back after the loop.
  const bool aa = q.testRenderHint(QPainter::Antialiasing);
  q.setRenderHint(QPainter::Antialiasing, false);
  const double tw = art.width(), th = art.height();
  const size_t nv = mesh->vertices.size();
  for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
    QPointF src[3], dst[3];
    bool inside = true;
    for (int v = 0; v < 3; ++v) {
      const int id = mesh->indices[t + static_cast<size_t>(v)];
      inside = inside && id >= 0 && static_cast<size_t>(id) < nv;
      if (!inside) break;
      const MeshVertex& mv = mesh->vertices[static_cast<size_t>(id)];
      src[v] = QPointF(mv.uv.x() * tw, mv.uv.y() * th);
      dst[v] = rect.topLeft() + QPointF(mv.pos.x() * rect.width(), mv.pos.y() * rect.height());
    }
    if (!inside) continue;
    QTransform m;
    // The fourth corner repeats the first, so each quad is really a triangle. When quadToQuad()
    // refuses it, the three point pairs are solved directly.
    if (!QTransform::quadToQuad(QPolygonF({src[0], src[1], src[2], src[0]}), QPolygonF({dst[0], dst[1], dst[2], dst[0]}),
                                m)) {
      // Affine from three points.
      const double x1 = src[1].x() - src[0].x(), y1 = src[1].y() - src[0].y();
      const double x2 = src[2].x() - src[0].x(), y2 = src[2].y() - src[0].y();
      const double det = x1 * y2 - x2 * y1;
      // Source corners on one line leave nothing to invert, so the triangle is skipped.
      if (std::abs(det) < 1e-12) continue;
      const double u1 = dst[1].x() - dst[0].x(), v1 = dst[1].y() - dst[0].y();
      const double u2 = dst[2].x() - dst[0].x(), v2 = dst[2].y() - dst[0].y();
      const double a = (u1 * y2 - u2 * y1) / det, c = (u2 * x1 - u1 * x2) / det;
      const double b = (v1 * y2 - v2 * y1) / det, d = (v2 * x1 - v1 * x2) / det;
      m = QTransform(a, b, c, d, dst[0].x() - a * src[0].x() - c * src[0].y(),
                     dst[0].y() - b * src[0].x() - d * src[0].y());
    }
    QPainterPath clip;
    clip.addPolygon(QPolygonF({dst[0], dst[1], dst[2]}));
    clip.closeSubpath();
    q.save();
    // Set before m is applied, so the clip is read in the caller's coordinates, and intersecting
    // keeps the caller's own clip in force.
    q.setClipPath(clip, Qt::IntersectClip);
    // Passing true combines m with the painter's transform instead of replacing it, which keeps
    // the caller's rotation and scale.
    q.setTransform(m, true);
    q.drawImage(QPointF(0, 0), art);
    // Restoring after each triangle stops the clips from narrowing one another and the transforms
    // from piling up.
    q.restore();
  }
  q.setRenderHint(QPainter::Antialiasing, aa);
}

}  // namespace qdr
