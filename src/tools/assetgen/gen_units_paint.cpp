/*
 * Builds antialiasing-agnostic vector shapes and paints them as shaded, layered sprite parts with
 * QPainter. Path builders turn points into closed outlines, and the painting functions fill and
 * stroke those outlines using colours derived through mix, toned and with_alpha. Order matters: a
 * part's shadow falls only on pixels already painted, so rear parts go first. Image helpers then
 * work on whole finished layers, while the hashes and Rng give repeatable values for the same
 * input.
 */
#include "tools/assetgen/gen_units_paint.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace qdr::assetgen::paint {

// One leading '#' is optional, so "#ff8800" and "ff8800" give the same colour. Text Qt cannot
// parse yields an invalid QColor.
QColor hexc(std::string_view hex) {
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  return QColor(QString::fromLatin1("#") + QString::fromLatin1(hex.data(), static_cast<int>(hex.size())));
}

// Alpha is interpolated along with the colour channels, and t outside 0 to 1 is clamped rather
// than extrapolated.
QColor mix(const QColor& a, const QColor& b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                          static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QColor with_alpha(QColor c, double a) {
  c.setAlphaF(static_cast<float>(std::clamp(a, 0.0, 1.0)));
  return c;
}

QColor toned(const QColor& c, double tone) {
  if (tone > 0) return mix(c, QColor(255, 255, 255), tone);
  if (tone < 0) return mix(c, QColor(6, 8, 14), -tone);
  return c;
}

// Casting to unsigned lets negative coordinates wrap predictably. The shifts feed high bits back
// into the low ones, which multiplication alone would never do.
uint32_t cell_hash(int a, int b, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(a) * 0x85EBCA77u ^ static_cast<uint32_t>(b) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

uint32_t fnv1a(std::string_view text) {
  uint32_t h = 2166136261u;
  for (const char ch : text) {
    // Without the cast, bytes above 0x7F would sign-extend where char is signed, and hashes would
    // differ between platforms.
    h ^= static_cast<uint8_t>(ch);
    h *= 16777619u;
  }
  return h;
}

double Rng::next() {
  _s = _s * 6364136223846793005ULL + 1442695040888963407ULL;
  const uint32_t x = static_cast<uint32_t>(((_s >> 18u) ^ _s) >> 27u);
  const uint32_t rot = static_cast<uint32_t>(_s >> 59u);
  // When rot is 0 the mask turns a shift by 32, which is undefined, into a shift by 0.
  const uint32_t r = (x >> rot) | (x << ((32u - rot) & 31u));
  // The divisor is 2^32, so the result can reach 0 but never 1.
  return static_cast<double>(r) / 4294967296.0;
}

QPainterPath poly(std::initializer_list<QPointF> pts) { return poly(std::vector<QPointF>(pts)); }

QPainterPath poly(const std::vector<QPointF>& pts) {
  QPainterPath path;
  if (pts.empty()) return path;
  path.moveTo(pts.front());
  for (size_t i = 1; i < pts.size(); ++i) path.lineTo(pts[i]);
  path.closeSubpath();
  return path;
}

// The points act as control points: the curve passes through the midpoints between neighbours and
// only bends towards the points themselves. Fewer than three points fall back to poly.
QPainterPath smooth(const std::vector<QPointF>& pts) {
  QPainterPath path;
  const size_t n = pts.size();
  if (n < 3) return poly(pts);
  auto mid = [](QPointF a, QPointF b) { return (a + b) * 0.5; };
  path.moveTo(mid(pts[n - 1], pts[0]));
  for (size_t i = 0; i < n; ++i) path.quadTo(pts[i], mid(pts[i], pts[(i + 1) % n]));
  path.closeSubpath();
  return path;
}

// Walks the half backwards so the outline continues round the other side. Points on the axis are
// not repeated: with cx 10, (10,0), (14,5), (10,9) gains only (6,5).
std::vector<QPointF> mirrored(const std::vector<QPointF>& half, double cx) {
  std::vector<QPointF> out = half;
  for (auto it = half.rbegin(); it != half.rend(); ++it) {
    if (std::abs(it->x() - cx) < 1e-9) continue;
    out.emplace_back(2 * cx - it->x(), it->y());
  }
  return out;
}

QPainterPath mirror_path(const QPainterPath& p, double cx) {
  QTransform t;
  // QTransform applies the later call first, so x is negated and then shifted, giving 2 * cx - x.
  t.translate(2 * cx, 0);
  t.scale(-1, 1);
  return t.map(p);
}

QPainterPath ellipse(QPointF c, double rx, double ry) {
  QPainterPath path;
  path.addEllipse(c, rx, ry);
  return path;
}

QPainterPath rrect(const QRectF& r, double radius) {
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  return path;
}

QPainterPath limb(QPointF a, QPointF b, double wa, double wb) {
  const QPointF d = b - a;
  // The floor avoids dividing by zero when a equals b; the normal is then zero and the quad
  // collapses to a point.
  const double len = std::max(1e-6, std::hypot(d.x(), d.y()));
  const QPointF n(-d.y() / len, d.x() / len);
  QPainterPath path = poly({a + n * (wa / 2), b + n * (wb / 2), b - n * (wb / 2), a - n * (wa / 2)});
  path.addEllipse(a, wa / 2, wa / 2);
  path.addEllipse(b, wb / 2, wb / 2);
  return path.simplified();
}

void part(QPainter& p, const QPainterPath& path, const Palette& pal, double tone, bool trim, double gloss) {
  const QRectF r = path.boundingRect();
  if (r.isEmpty()) return;
  const QColor hi = toned(pal.light, tone);
  const QColor md = toned(pal.mid, tone);
  const QColor dk = toned(pal.dark, tone);
  p.save();
  p.setPen(Qt::NoPen);
  // Shadow cast on the parts behind, never on the empty background.
  p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  // Must come before the body fill, otherwise the shadow would darken this part as well.
  p.fillPath(path.translated(2.4, 3.2), QColor(0, 0, 0, 80));
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  QLinearGradient g(QPointF(r.left() + r.width() * 0.2, r.top()), QPointF(r.left() + r.width() * 0.8, r.bottom()));
  g.setColorAt(0.0, hi);
  g.setColorAt(0.42, md);
  g.setColorAt(1.0, dk);
  p.fillPath(path, g);
  p.setClipPath(path, Qt::IntersectClip);
  // Edge width follows the smaller side: 30 gives 2.4, while sides under 15 stay at 1.2 and over
  // 40 at 3.2.
  const double edge = std::clamp(std::min(r.width(), r.height()) * 0.08, 1.2, 3.2);
  // Shifted down and right under the clip, this stroke lights the upper-left inner rim; the next
  // one, shifted the opposite way, darkens the lower-right.
  p.strokePath(path.translated(edge * 0.7, edge * 0.8), QPen(with_alpha(toned(hi, 0.35), 0.7), edge));
  p.strokePath(path.translated(-edge * 0.9, -edge), QPen(with_alpha(dk.darker(160), 0.75), edge * 1.6));
  if (gloss > 0) {
    QRadialGradient spec(QPointF(r.left() + r.width() * 0.32, r.top() + r.height() * 0.24),
                         std::max(r.width(), r.height()) * 0.42);
    // A gloss of 1 gives alpha 70. Values from about 3.66 up exceed the 255 limit of QColor.
    spec.setColorAt(0, QColor(255, 255, 255, static_cast<int>(70 * gloss)));
    spec.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(r, spec);
  }
  // Still clipped to the path, so only the inner half of the trim width shows.
  if (trim) p.strokePath(path, QPen(with_alpha(pal.trim, 0.95), std::max(2.0, edge * 1.2)));
  p.restore();
  p.save();
  // Drawn after the restore has lifted the clip, so the ink line straddles the edge at full width.
  p.strokePath(path, QPen(with_alpha(pal.ink, 0.85), 1.1));
  p.restore();
}

// With alpha 0.5 the fill fades from 0.5 to 0.175 and the rim gets 0.8; the rim is capped at 1.
void glass(QPainter& p, const QPainterPath& path, const QColor& c, double alpha) {
  const QRectF r = path.boundingRect();
  p.save();
  QLinearGradient g(r.topLeft(), r.bottomRight());
  g.setColorAt(0, with_alpha(toned(c, 0.45), alpha));
  g.setColorAt(1, with_alpha(c, alpha * 0.35));
  p.fillPath(path, g);
  p.strokePath(path, QPen(with_alpha(toned(c, 0.3), std::min(1.0, alpha * 1.6)), 1.2));
  p.restore();
}

void seams(QPainter& p, const QPainterPath& clip, const std::vector<QLineF>& lines, const QColor& c, double width) {
  p.save();
  p.setClipPath(clip, Qt::IntersectClip);
  p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
  for (const QLineF& l : lines) p.drawLine(l);
  p.restore();
}

// Strength scales only the halo, which reaches 3.4 times r; the core stays equally bright.
void emissive(QPainter& p, QPointF c, double r, const QColor& col, double strength) {
  p.save();
  p.setPen(Qt::NoPen);
  QRadialGradient halo(c, r * 3.4);
  halo.setColorAt(0, with_alpha(col, 0.55 * strength));
  halo.setColorAt(0.4, with_alpha(col, 0.18 * strength));
  halo.setColorAt(1, with_alpha(col, 0));
  p.setBrush(halo);
  p.drawEllipse(c, r * 3.4, r * 3.4);
  QRadialGradient core(c, r);
  core.setColorAt(0, QColor(255, 255, 255, 255));
  core.setColorAt(0.45, toned(col, 0.45));
  core.setColorAt(1, with_alpha(col, 0.9));
  p.setBrush(core);
  p.drawEllipse(c, r, r);
  p.restore();
}

QImage blank(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so the fill is required.
  img.fill(Qt::transparent);
  return img;
}

QImage tinted_silhouette(const QImage& src, const QColor& c) {
  QImage out = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter p(&out);
  // SourceIn keeps the existing coverage and replaces the colour, so soft edges survive and the
  // alpha of c multiplies them.
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(out.rect(), c);
  p.end();
  return out;
}

// Blurs by shrinking and enlarging again: 100x40 with factor 8 passes through 12x5. The minimum of
// 1 keeps small images from vanishing.
QImage soft(const QImage& src, int factor) {
  if (factor <= 1) return src;
  const QSize small(std::max(1, src.width() / factor), std::max(1, src.height() / factor));
  QImage s = src.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return s.scaled(src.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Stamps the silhouette every 22.5 degrees around a circle. The stamps also cover the interior, so
// the layer itself has to be drawn afterwards. A translucent c builds up where stamps overlap.
void outline(QPainter& dst, const QImage& layer, const QColor& c, double radius) {
  const QImage sil = tinted_silhouette(layer, c);
  constexpr int kSteps = 16;
  for (int i = 0; i < kSteps; ++i) {
    const double a = 2.0 * M_PI * i / kSteps;
    dst.drawImage(QPointF(std::cos(a) * radius, std::sin(a) * radius), sil);
  }
}

}  // namespace qdr::assetgen::paint
