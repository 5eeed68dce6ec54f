/*
 * Bakes glows, outlined text and textured meshes into images, which the draw helpers then blit.
 * Three LRU caches, shared by the whole process and without a lock, own those bakes. A request
 * builds a string key and looks it up; on a miss it paints a premultiplied image and moves that
 * into the cache. The references handed out point into the cache, so a later insert of the same
 * kind may evict the picture behind them.
 */
#include "ui/kit/canvas.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <optional>

#include "ui/kit/sprite_cache.h"

namespace qdr {

namespace {

// Small LRU for baked images; the interface thread is the only user.
template <class V>
class Lru {
 public:
  // The cap must be at least 1, because insert() returns a reference to the entry it has just put
  // in.
  explicit Lru(size_t cap) : _cap(cap) {}
  V* find(const QString& key) {
    auto it = _index.find(key);
    if (it == _index.end()) return nullptr;
    // Splicing relinks the node without moving the value, so the iterators in the index and
    // pointers to the value stay valid.
    _list.splice(_list.begin(), _list, it.value());
    return &_list.front().second;
  }
  V& insert(const QString& key, V value) {
    // A key already present is overwritten in place and moved to the front, which keeps one node
    // per key.
    if (V* v = find(key)) {
      *v = std::move(value);
      return *v;
    }
    _list.emplace_front(key, std::move(value));
    _index.insert(key, _list.begin());
    while (_list.size() > _cap) {
      // The index row goes first, as its key is read from the node that pop_back() destroys.
      _index.remove(_list.back().first);
      _list.pop_back();
    }
    return _list.front().second;
  }
  void clear() {
    _list.clear();
    _index.clear();
  }

 private:
  size_t _cap;
  std::list<std::pair<QString, V>> _list;
  QHash<QString, typename std::list<std::pair<QString, V>>::iterator> _index;
};

Lru<QImage>& glow_cache() {
  static Lru<QImage> c(128);
  return c;
}
Lru<QImage>& text_cache() {
  static Lru<QImage> c(1024);
  return c;
}
Lru<BakedMesh>& mesh_cache() {
  static Lru<BakedMesh> c(512);
  return c;
}
int g_mesh_bakes = 0;

// Solves for the affine map that takes the points u onto p. The edges from corner 0 give a 2x2
// system whose inverse yields the linear part. For u = (0,0), (2,0), (0,4) and p = (10,10),
// (14,10), (10,14), det is 8, m11 is 2, m22 is 1 and the shift is (10, 10).
std::optional<QTransform> triangle_map(const QPointF u[3], const QPointF p[3]) {
  const qreal ux1 = u[1].x() - u[0].x(), uy1 = u[1].y() - u[0].y();
  const qreal ux2 = u[2].x() - u[0].x(), uy2 = u[2].y() - u[0].y();
  const qreal det = ux1 * uy2 - ux2 * uy1;
  // The determinant is twice the signed area of the source triangle. Near zero its corners lie on
  // one line and no single map exists.
  if (std::abs(det) < 1e-9) return std::nullopt;
  const qreal px1 = p[1].x() - p[0].x(), py1 = p[1].y() - p[0].y();
  const qreal px2 = p[2].x() - p[0].x(), py2 = p[2].y() - p[0].y();
  // M * [ux1 ux2; uy1 uy2] = [px1 px2; py1 py2]
  const qreal i00 = uy2 / det, i01 = -ux2 / det, i10 = -uy1 / det, i11 = ux1 / det;
  const qreal m11 = px1 * i00 + px2 * i10;  // x from u.x
  const qreal m21 = px1 * i01 + px2 * i11;  // x from u.y
  const qreal m12 = py1 * i00 + py2 * i10;  // y from u.x
  const qreal m22 = py1 * i01 + py2 * i11;  // y from u.y
  const qreal dx = p[0].x() - (m11 * u[0].x() + m21 * u[0].y());
  const qreal dy = p[0].y() - (m12 * u[0].x() + m22 * u[0].y());
  return QTransform(m11, m12, m21, m22, dx, dy);
}

}  // namespace

QPolygonF Canvas::hex_polygon(QPointF center, qreal radius, bool flat_top) {
  QPolygonF poly;
  poly.reserve(6);
  for (int i = 0; i < 6; ++i) {
    // Pointy-top corners start at -30 degrees: with y running down, corner 0 of a hex of radius 10
    // around (0, 0) is (8.66, -5).
    const qreal deg = flat_top ? 60.0 * i : 60.0 * i - 30.0;
    const qreal rad = deg * M_PI / 180.0;
    poly << QPointF(center.x() + radius * std::cos(rad), center.y() + radius * std::sin(rad));
  }
  return poly;
}

void Canvas::draw_hex(QPainter& p, QPointF center, qreal radius, const QColor& fill, const QColor& border,
                      bool flat_top) {
  const QPolygonF poly = hex_polygon(center, radius, flat_top);
  p.save();
  if (border.alpha() > 0) {
    QPen pen(border);
    pen.setWidth(1);
    pen.setCosmetic(true);
    p.setPen(pen);
  } else {
    p.setPen(Qt::NoPen);
  }
  p.setBrush(fill.alpha() > 0 ? QBrush(fill) : QBrush(Qt::NoBrush));
  p.drawPolygon(poly);
  p.restore();
}

QPointF Canvas::hex_center(int c, int r, qreal radius, QPointF origin) {
  const qreal w = std::sqrt(3.0) * radius;
  // Odd rows shift right by half a cell; r & 1 is 1 for negative odd rows too, where r % 2 would
  // be -1. With radius 10 and no origin, cell (1, 1) has x = 17.32 * 1.5 + 8.66 = 34.64 and y = 10
  // + 15 = 25.
  const qreal x = origin.x() + w * (c + 0.5 * (r & 1)) + w / 2.0;
  const qreal y = origin.y() + radius + r * radius * 1.5;
  return QPointF(x, y);
}

const QImage& Canvas::glow_image(int radius, const QColor& color) {
  // Clamped before the key is built, so radii above 1024 share one entry and no glow is wider than
  // 2048 pixels.
  radius = std::clamp(radius, 1, 1024);
  const QString key = QStringLiteral("%1/%2").arg(radius).arg(color.rgba(), 0, 16);
  if (QImage* img = glow_cache().find(key)) return *img;
  QImage img(radius * 2, radius * 2, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so it has to be cleared first.
  img.fill(Qt::transparent);
  {
    // The painter has a block of its own so that it ends before the image is moved into the cache.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QRadialGradient g(QPointF(radius, radius), radius);
    QColor c0 = color, c1 = color, c2 = color;
    c1.setAlphaF(color.alphaF() * 0.35f);
    c2.setAlpha(0);
    g.setColorAt(0.0, c0);
    g.setColorAt(0.45, c1);
    g.setColorAt(1.0, c2);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(0, 0, radius * 2, radius * 2));
  }
  return glow_cache().insert(key, std::move(img));
}

QImage Canvas::light_image(const QColor& tint, QSize size) {
  // One white light, built once; its falloff keeps a bright core and a long soft tail.
  static const QImage light = [] {
    QImage img(96, 96, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QRadialGradient g(QPointF(48, 48), 48);
    g.setColorAt(0.0, QColor(255, 255, 255, 255));
    g.setColorAt(0.36, QColor(255, 255, 255, int(0.78 * 255)));
    g.setColorAt(0.72, QColor(255, 255, 255, int(0.18 * 255)));
    g.setColorAt(1.0, QColor(255, 255, 255, 0));
    QPainter(&img).fillRect(img.rect(), g);
    return img;
  }();
  // Each side is held within 1 to 4096 pixels, so a request for 0 x 50 yields 1 x 50 rather than a
  // null image.
  QImage img = light.scaled(size.expandedTo(QSize(1, 1)).boundedTo(QSize(4096, 4096)), Qt::IgnoreAspectRatio,
                            Qt::SmoothTransformation);
  {
    QPainter p(&img);
    // SourceIn keeps the light's alpha and replaces its colour. The tint's own alpha is left out,
    // for the caller to apply.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(img.rect(), QColor(tint.red(), tint.green(), tint.blue()));
  }
  return img;
}

void Canvas::draw_glow(QPainter& p, QPointF center, int radius, const QColor& color, qreal opacity) {
  const QImage& img = glow_image(radius, color);
  const qreal old = p.opacity();
  // Multiplies into the opacity the caller has set, which is put back after the blit.
  p.setOpacity(old * opacity);
  // The centre is rounded before half the size comes off: (10.6, 5.2) with radius 3 puts the
  // top-left at (8, 2).
  p.drawImage(QPoint(static_cast<int>(std::lround(center.x())) - img.width() / 2,
                     static_cast<int>(std::lround(center.y())) - img.height() / 2),
              img);
  p.setOpacity(old);
}

const QImage& Canvas::outlined_text_image(const QString& text, const QFont& font, const QColor& fill,
                                          const QColor& outline, int outline_w) {
  outline_w = std::clamp(outline_w, 0, 16);
  // The text goes in last because arg() fills the lowest numbered marker in the string so far: a
  // text holding "%2" would otherwise be altered by a later arg().
  const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                          .arg(font.key())
                          .arg(fill.rgba(), 0, 16)
                          .arg(outline.rgba(), 0, 16)
                          .arg(outline_w)
                          .arg(text);
  if (QImage* img = text_cache().find(key)) return *img;
  const QFontMetrics fm(font);
  const QRect br = fm.boundingRect(QRect(0, 0, 4096, 4096), Qt::AlignLeft | Qt::AlignTop, text);
  // One pixel beyond the outline leaves room for antialiased edges. draw_outlined_text() computes
  // the same pad, so the two must change together.
  const int pad = outline_w + 1;
  QImage img(std::max(1, br.width() + 2 * pad), std::max(1, br.height() + 2 * pad), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QPainterPath path;
    int y = pad + fm.ascent();
    for (const QString& line : text.split('\n')) {
      // addText() takes the baseline, not the top, which is why y starts one ascent below the
      // padding.
      path.addText(pad, y, font, line);
      y += fm.lineSpacing();
    }
    if (outline_w > 0 && outline.alpha() > 0) {
      // The stroke is centred on the glyph's edge, so a pen of twice outline_w shows outline_w
      // pixels outside. The fill is painted afterwards, over the inner half.
      QPen pen(outline, outline_w * 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
      p.strokePath(path, pen);
    }
    p.fillPath(path, fill);
  }
  return text_cache().insert(key, std::move(img));
}

void Canvas::draw_outlined_text(QPainter& p, QPoint pos, const QString& text, const QFont& font, const QColor& fill,
                                const QColor& outline, int outline_w, qreal opacity) {
  const QImage& img = outlined_text_image(text, font, fill, outline, outline_w);
  // Takes the padding off again so that the text's box, not the image's corner, lands on pos: an
  // outline of 2 moves the image 3 pixels up and left.
  const int pad = std::clamp(outline_w, 0, 16) + 1;
  const qreal old = p.opacity();
  p.setOpacity(old * opacity);
  p.drawImage(pos - QPoint(pad, pad), img);
  p.setOpacity(old);
}

void Canvas::draw_outlined_text_centered(QPainter& p, QPointF center, const QString& text, const QFont& font,
                                         const QColor& fill, const QColor& outline, int outline_w, qreal opacity) {
  const QImage& img = outlined_text_image(text, font, fill, outline, outline_w);
  const qreal old = p.opacity();
  p.setOpacity(old * opacity);
  p.drawImage(QPoint(static_cast<int>(std::lround(center.x())) - img.width() / 2,
                     static_cast<int>(std::lround(center.y())) - img.height() / 2),
              img);
  p.setOpacity(old);
}

// Sizes an image around the vertices in use, then paints each triangle as a clipped affine copy of
// the texture. Texture coordinates are in texels, because the picture is drawn at (0, 0) in its
// own size. Empty input, a non-finite corner or bounds over 4096 pixels give a null image, which
// callers have to test for.
BakedMesh Canvas::render_mesh(const QImage& texture, const Mesh& mesh) {
  BakedMesh out;
  if (texture.isNull() || mesh.vertices.empty() || mesh.indices.size() < 3) return out;
  const int nv = static_cast<int>(mesh.vertices.size());
  qreal x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
  // Bounds are taken over the indices, so a vertex that no triangle uses neither enlarges the
  // image nor gets it refused.
  for (const int idx : mesh.indices) {
    if (idx < 0 || idx >= nv) continue;
    const QPointF& q = mesh.vertices[static_cast<size_t>(idx)].pos;
    if (!std::isfinite(q.x()) || !std::isfinite(q.y())) return out;
    x0 = std::min(x0, q.x());
    y0 = std::min(y0, q.y());
    x1 = std::max(x1, q.x());
    y1 = std::max(y1, q.y());
  }
  // Far-off or huge meshes are refused before any conversion to int.
  if (x1 < x0 || y1 < y0 || x1 - x0 > 4096 || y1 - y0 > 4096 || std::abs(x0) > 1e6 || std::abs(y0) > 1e6) return out;
  // The extra pixel on each side holds the clips grown below. Bounds from 2.3 to 7.6 give ox = 1
  // and w = 9 - 1 = 8.
  const int ox = static_cast<int>(std::floor(x0)) - 1, oy = static_cast<int>(std::floor(y0)) - 1;
  const int w = static_cast<int>(std::ceil(x1)) + 1 - ox, h = static_cast<int>(std::ceil(y1)) + 1 - oy;
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return out;
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  // A tint copies the whole texture, so triangles with the same averaged colour share one copy
  // during this call.
  std::map<QRgb, QImage> tinted;
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Aliased clips: two antialiased edges over one seam would leave it half transparent.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
      const int a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
      if (a < 0 || b < 0 || c < 0 || a >= nv || b >= nv || c >= nv) continue;
      const MeshVertex* v[3] = {&mesh.vertices[static_cast<size_t>(a)], &mesh.vertices[static_cast<size_t>(b)],
                                &mesh.vertices[static_cast<size_t>(c)]};
      QPointF pos[3], uv[3];
      for (int i = 0; i < 3; ++i) {
        pos[i] = v[i]->pos - QPointF(ox, oy);
        uv[i] = v[i]->uv;
      }
      const auto map = triangle_map(uv, pos);
      if (!map) continue;
      // Grow the clip half a pixel around the centroid so neighbouring triangles leave no seam.
      const QPointF cen = (pos[0] + pos[1] + pos[2]) / 3.0;
      QPolygonF clip;
      for (const QPointF& q : pos) {
        const QPointF d = q - cen;
        const qreal len = std::hypot(d.x(), d.y());
        clip << (len > 1e-6 ? q + d / len * 0.5 : q);
      }
      // Each triangle gets one flat colour, the integer average of its corners: alphas 255, 255
      // and 0 give 170. ca reaches 255 only when all three corners are opaque.
      const int ca = (v[0]->color.alpha() + v[1]->color.alpha() + v[2]->color.alpha()) / 3;
      const int cr = (v[0]->color.red() + v[1]->color.red() + v[2]->color.red()) / 3;
      const int cg = (v[0]->color.green() + v[1]->color.green() + v[2]->color.green()) / 3;
      const int cb = (v[0]->color.blue() + v[1]->color.blue() + v[2]->color.blue()) / 3;
      if (ca == 0) continue;
      const QImage* src = &texture;
      if (cr != 255 || cg != 255 || cb != 255) {
        const QRgb key = qRgb(cr, cg, cb);
        auto it = tinted.find(key);
        if (it == tinted.end()) it = tinted.emplace(key, SpriteCache::tint(texture, QColor(cr, cg, cb))).first;
        src = &it->second;
      }
      p.save();
      QPainterPath cp;
      cp.addPolygon(clip);
      cp.closeSubpath();
      // The clip is set before the transform, so it is read in image pixels and only the picture
      // is mapped.
      p.setClipPath(cp);
      p.setOpacity(ca / 255.0);
      // Opaque triangles replace what the grown clip of a neighbour left on their edge: blending
      // twice there drew dotted seams through soft, half-transparent parts of the picture.
      if (ca == 255) p.setCompositionMode(QPainter::CompositionMode_Source);
      p.setTransform(*map);
      p.drawImage(QPointF(0, 0), *src);
      p.restore();
    }
  }
  out.image = std::move(img);
  out.origin = QPoint(ox, oy);
  return out;
}

const BakedMesh& Canvas::bake_mesh(const QString& sprite_key, int step, const QImage& texture,
                                   const std::function<Mesh()>& build) {
  // The key names neither texture nor mesh: the same pair returns the old bake until it is evicted
  // or cleared, so step must change with the shape.
  const QString key = sprite_key + QLatin1Char('#') + QString::number(step);
  if (BakedMesh* m = mesh_cache().find(key)) return *m;
  ++g_mesh_bakes;
  // A missing build function or a refused mesh gives an empty bake, which is cached and counted
  // like any other and so not tried again at each paint.
  BakedMesh baked = build ? render_mesh(texture, build()) : BakedMesh{};
  return mesh_cache().insert(key, std::move(baked));
}

int Canvas::mesh_bake_count() { return g_mesh_bakes; }

// Ends every reference into the three caches; the count of mesh bakes runs on.
void Canvas::clear_caches() {
  glow_cache().clear();
  text_cache().clear();
  mesh_cache().clear();
}

}  // namespace qdr
