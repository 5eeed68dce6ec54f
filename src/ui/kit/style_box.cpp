/*
 * Draws a styled box, either a nine-slice texture or a filled shape with border, corners and soft
 * shadow. paint() is the cached route: it hashes the style, size and pixel ratio, renders a
 * missing picture through paint_uncached(), and blits it shifted by overflow(), the room needed
 * outside the box. Very large boxes skip the cache and are drawn directly. The flat style goes
 * down in the order shadow, fill, border, all derived from the same outline.
 */
#include "ui/kit/style_box.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qdr {

namespace {

// Corners of a rounded or chamfered box; radii shrink so opposite corners never overlap.
void add_box(QPainterPath& path, const QRectF& r, qreal tl, qreal tr, qreal br, qreal bl, bool chamfer) {
  // Half the shorter side is the largest radius allowed: on a 100x30 box a radius of 40 becomes
  // 15.
  const qreal lim = std::min(r.width(), r.height()) / 2.0;
  tl = std::clamp(tl, 0.0, lim);
  tr = std::clamp(tr, 0.0, lim);
  br = std::clamp(br, 0.0, lim);
  bl = std::clamp(bl, 0.0, lim);
  const qreal x0 = r.left(), y0 = r.top(), x1 = r.right(), y1 = r.bottom();
  // The outline runs clockwise from the top edge. Qt measures arc angles counter-clockwise, hence
  // the sweeps of -90, and a corner with radius 0 is simply where two lines meet.
  path.moveTo(x0 + tl, y0);
  path.lineTo(x1 - tr, y0);
  if (tr > 0) {
    if (chamfer) path.lineTo(x1, y0 + tr);
    else path.arcTo(QRectF(x1 - 2 * tr, y0, 2 * tr, 2 * tr), 90, -90);
  }
  path.lineTo(x1, y1 - br);
  if (br > 0) {
    if (chamfer) path.lineTo(x1 - br, y1);
    else path.arcTo(QRectF(x1 - 2 * br, y1 - 2 * br, 2 * br, 2 * br), 0, -90);
  }
  path.lineTo(x0 + bl, y1);
  if (bl > 0) {
    if (chamfer) path.lineTo(x0, y1 - bl);
    else path.arcTo(QRectF(x0, y1 - 2 * bl, 2 * bl, 2 * bl), 270, -90);
  }
  path.lineTo(x0, y0 + tl);
  if (tl > 0) {
    if (chamfer) path.lineTo(x0 + tl, y0);
    else path.arcTo(QRectF(x0, y0, 2 * tl, 2 * tl), 180, -90);
  }
  path.closeSubpath();
}

// Three box-blur passes of the alpha channel approximate a gaussian.
void blur_alpha(QImage& img, int radius) {
  if (radius <= 0) return;
  const int w = img.width(), h = img.height();
  std::vector<int> a(static_cast<size_t>(w) * h), tmp(a.size());
  for (int y = 0; y < h; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) a[static_cast<size_t>(y) * w + x] = qAlpha(line[x]);
  }
  // A radius of 12 gives r = 6, a window of 13 pixels. Three passes then spread the edge by up to
  // 18 pixels, within the 24 the caller pads on each side.
  const int r = std::max(1, radius / 2);
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) {
      int sum = 0;
      // This is the full window around the first pixel; positions off the image repeat the edge
      // pixel.
      for (int x = -r; x <= r; ++x) sum += a[static_cast<size_t>(y) * w + std::clamp(x, 0, w - 1)];
      for (int x = 0; x < w; ++x) {
        tmp[static_cast<size_t>(y) * w + x] = sum / (2 * r + 1);
        // Sliding the window adds the pixel entering on the right and drops the one leaving on the
        // left, so the cost per pixel does not grow with the radius.
        sum += a[static_cast<size_t>(y) * w + std::min(x + r + 1, w - 1)] - a[static_cast<size_t>(y) * w + std::max(x - r, 0)];
      }
    }
    for (int x = 0; x < w; ++x) {
      int sum = 0;
      for (int y = -r; y <= r; ++y) sum += tmp[static_cast<size_t>(std::clamp(y, 0, h - 1)) * w + x];
      for (int y = 0; y < h; ++y) {
        a[static_cast<size_t>(y) * w + x] = sum / (2 * r + 1);
        sum += tmp[static_cast<size_t>(std::min(y + r + 1, h - 1)) * w + x] - tmp[static_cast<size_t>(std::max(y - r, 0)) * w + x];
      }
    }
  }
  for (int y = 0; y < h; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    // Black with any alpha is a valid premultiplied pixel, and only the alpha matters to the
    // colouring step that follows.
    for (int x = 0; x < w; ++x) line[x] = qRgba(0, 0, 0, a[static_cast<size_t>(y) * w + x]);
  }
}

// Feeds each 64-bit value in byte by byte, lowest byte first, so the order of add() calls affects
// the result.
struct Fnv64 {
  uint64_t h = 14695981039346656037ull;
  void add(uint64_t v) {
    for (int i = 0; i < 8; ++i) {
      h ^= (v >> (8 * i)) & 0xFF;
      h *= 1099511628211ull;
    }
  }
};

}  // namespace

bool StyleBox::is_empty() const {
  if (kind == Kind::Texture) return texture.isNull();
  const bool no_fill = !draw_center || bg.alpha() == 0;
  const bool no_border =
      border.alpha() == 0 || (border_left <= 0 && border_top <= 0 && border_right <= 0 && border_bottom <= 0);
  // A box without fill or border still counts as something to paint when it has a shadow size.
  return no_fill && no_border && shadow_size <= 0;
}

QPainterPath StyleBox::shape(const QRectF& r) const {
  QPainterPath path;
  add_box(path, r, radius_tl, radius_tr, radius_br, radius_bl, chamfer);
  return path;
}

// Whatever changes the rendered pixels has to be added here, or paint() would reuse a picture made
// for another style. Opacity is left out because paint() applies it when blitting.
uint64_t StyleBox::picture_hash(QSize size, qreal dpr) const {
  Fnv64 f;
  f.add(static_cast<uint64_t>(kind));
  f.add(static_cast<uint64_t>(size.width()) << 32 | static_cast<uint32_t>(size.height()));
  f.add(static_cast<uint64_t>(std::llround(dpr * 1000)));
  if (kind == Kind::Texture) {
    // Qt gives an image a new cache key when it is modified, so the pixels need not be hashed.
    f.add(static_cast<uint64_t>(texture.cacheKey()));
    f.add(static_cast<uint64_t>(slice.left()) << 48 | static_cast<uint64_t>(slice.top()) << 32 |
          static_cast<uint64_t>(slice.right()) << 16 | static_cast<uint64_t>(slice.bottom()));
    return f.h;
  }
  f.add(bg.rgba64());
  f.add(border.rgba64());
  f.add(shadow_color.rgba64());
  for (int v : {border_left, border_top, border_right, border_bottom, radius_tl, radius_tr, radius_br, radius_bl,
                static_cast<int>(chamfer), static_cast<int>(draw_center), expand, shadow_size, shadow_offset.x(),
                shadow_offset.y()})
    f.add(static_cast<uint64_t>(static_cast<uint32_t>(v)));
  return f.h;
}

QMargins StyleBox::overflow() const {
  if (kind == Kind::Texture) return QMargins();
  QMargins m(expand, expand, expand, expand);
  if (shadow_size > 0) {
    const int s = shadow_size;
    // The offset moves the shadow's room from one side to the other: size 10 with a vertical
    // offset of 4 and no expand needs 6 above, 14 below and 10 on both sides.
    m.setLeft(std::max(m.left(), s - shadow_offset.x()));
    m.setRight(std::max(m.right(), s + shadow_offset.x()));
    m.setTop(std::max(m.top(), s - shadow_offset.y()));
    m.setBottom(std::max(m.bottom(), s + shadow_offset.y()));
  }
  return m;
}

void StyleBox::paint_uncached(QPainter& p, const QRect& r0) const {
  if (kind == Kind::Texture) {
    if (texture.isNull() || r0.isEmpty()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    qDrawBorderPixmap(&p, r0, slice, QPixmap::fromImage(texture), texture.rect(), slice, QTileRules(Qt::StretchTile));
    return;
  }
  // A negative expand shrinks the box, possibly to nothing, which the next check catches.
  const QRectF r = QRectF(r0).adjusted(-expand, -expand, expand, expand);
  if (r.width() <= 0 || r.height() <= 0) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  const QPainterPath outer = shape(r);
  // Huge boxes go without their soft shadow rather than allocate a huge picture for it.
  if (shadow_size > 0 && shadow_color.alpha() > 0 && r.width() <= 4096 && r.height() <= 4096) {
    const int pad = shadow_size * 2;
    QImage sh(static_cast<int>(std::ceil(r.width())) + 2 * pad, static_cast<int>(std::ceil(r.height())) + 2 * pad,
              QImage::Format_ARGB32_Premultiplied);
    sh.fill(Qt::transparent);
    {
      QPainter sp(&sh);
      sp.setRenderHint(QPainter::Antialiasing, true);
      // Moves the box so that its top left corner sits at (pad, pad), leaving room for the blur on
      // every side.
      sp.translate(pad - r.left(), pad - r.top());
      sp.fillPath(outer, Qt::black);
    }
    blur_alpha(sh, shadow_size);
    // Colourise the blurred alpha with the shadow colour.
    {
      QPainter sp(&sh);
      // SourceIn replaces the colour but multiplies by the alpha already there, so the blurred
      // falloff survives.
      sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
      sp.fillRect(sh.rect(), shadow_color);
    }
    // The box itself covers the shadow only where it has a fill; clip it out so a translucent
    // panel does not look dirty.
    QPainterPath clip;
    clip.addRect(QRectF(r).adjusted(-pad * 2, -pad * 2, pad * 2, pad * 2));
    clip = clip.subtracted(outer);
    p.setClipPath(clip, Qt::IntersectClip);
    p.drawImage(QPointF(r.left() - pad + shadow_offset.x(), r.top() - pad + shadow_offset.y()), sh);
    p.setClipping(false);
  }
  const bool has_border = border.alpha() > 0 && (border_left > 0 || border_top > 0 || border_right > 0 || border_bottom > 0);
  QPainterPath inner;
  if (has_border) {
    const QRectF ir = r.adjusted(border_left, border_top, -border_right, -border_bottom);
    if (ir.width() > 0 && ir.height() > 0) {
      // Inner corners shrink by the thinnest border: radius 12 with borders 2, 2, 2 and 6 gives
      // inner radii of 10. A radius smaller than that border becomes 0, a square corner.
      const qreal shrink = std::min<qreal>({static_cast<qreal>(border_left), static_cast<qreal>(border_top),
                                             static_cast<qreal>(border_right), static_cast<qreal>(border_bottom)});
      add_box(inner, ir, std::max<qreal>(0, radius_tl - shrink), std::max<qreal>(0, radius_tr - shrink),
              std::max<qreal>(0, radius_br - shrink), std::max<qreal>(0, radius_bl - shrink), chamfer);
    }
  } else {
    inner = outer;
  }
  // The fill stops at the inner outline, so a translucent border does not show the background
  // colour through it. When the borders use up the whole box, inner is empty and nothing is
  // filled.
  if (draw_center && bg.alpha() > 0 && !inner.isEmpty()) p.fillPath(inner, bg);
  if (has_border) {
    QPainterPath ring = outer;
    if (!inner.isEmpty()) {
      ring.addPath(inner);
      // With both outlines in one path, the odd-even rule leaves the inside unpainted. Without an
      // inner outline the border colour covers the entire shape.
      ring.setFillRule(Qt::OddEvenFill);
    }
    p.fillPath(ring, border);
  }
  p.restore();
}

void StyleBox::paint(QPainter& p, const QRect& r, qreal opacity) const {
  if (r.isEmpty() || is_empty()) return;
  const QMargins ov = overflow();
  // The picture includes the overflow: a 100x40 box with margins of 10 left and right, 6 above and
  // 14 below needs 120x60.
  const QSize full = r.size().grownBy(ov);
  if (full.width() > 4096 || full.height() > 4096) {
    paint_uncached(p, r);
    return;
  }
  const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  // A hash of every field keeps the lookup cheap enough for every paint.
  const QString key = QStringLiteral("qdrbox:") + QString::number(picture_hash(r.size(), dpr), 36);
  QPixmap pm;
  if (!QPixmapCache::find(key, &pm)) {
    // Rounding up keeps a partial last pixel: a width of 101 at ratio 1.5 is 151.5 and gets 152.
    QImage img(QSize(static_cast<int>(std::ceil(full.width() * dpr)), static_cast<int>(std::ceil(full.height() * dpr))),
               QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so paint_uncached() can work in logical coordinates at any
    // pixel ratio.
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    {
      QPainter ip(&img);
      paint_uncached(ip, QRect(QPoint(ov.left(), ov.top()), r.size()));
    }
    pm = QPixmap::fromImage(std::move(img));
    // The static initialiser runs once, on the first miss. The limit is in kilobytes, so this asks
    // for at least 96 MB and leaves a higher limit alone.
    static const bool sized = [] {
      QPixmapCache::setCacheLimit(std::max(QPixmapCache::cacheLimit(), 96 * 1024));
      return true;
    }();
    (void)sized;
    // The local pixmap is drawn below whether or not the cache accepts it.
    QPixmapCache::insert(key, pm);
  }
  const qreal old = p.opacity();
  // Multiplies with the painter's current opacity, so a box inside an already faded drawing fades
  // further; the old value is restored after the blit.
  if (opacity < 1.0) p.setOpacity(old * opacity);
  p.drawPixmap(r.topLeft() - QPoint(ov.left(), ov.top()), pm);
  if (opacity < 1.0) p.setOpacity(old);
}

}  // namespace qdr
