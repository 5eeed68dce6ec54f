#pragma once
// Painting helpers of the unit and portrait generators: shaded parts, emissive lights, soft glows
// and outlines. Everything is deterministic: no clocks, no system randomness.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace qdr::assetgen::paint {

struct Palette {
  QColor light, mid, dark, accent, trim, ink;
};

QColor hexc(std::string_view hex);
QColor mix(const QColor& a, const QColor& b, double t);
QColor with_alpha(QColor c, double a);
// tone > 0 lightens towards white, < 0 darkens towards the ink.
QColor toned(const QColor& c, double tone);

uint32_t fnv1a(std::string_view text);
// A well-mixed hash of a grid cell (or any two numbers) and a seed, for placed detail that repeats.
uint32_t cell_hash(int a, int b, uint32_t seed);

// A small fixed generator (PCG-like) for variation that repeats.
class Rng {
 public:
  explicit Rng(uint64_t seed) : _s(seed * 6364136223846793005ULL + 1442695040888963407ULL) {}
  double next();  // [0, 1)
  double range(double a, double b) { return a + (b - a) * next(); }

 private:
  uint64_t _s;
};

QPainterPath poly(std::initializer_list<QPointF> pts);
QPainterPath poly(const std::vector<QPointF>& pts);
// A closed curve through the midpoints of the polygon's edges (rounded, organic forms).
QPainterPath smooth(const std::vector<QPointF>& pts);
// `half` runs down the right side (x >= cx) from top to bottom; the left side is its mirror.
std::vector<QPointF> mirrored(const std::vector<QPointF>& half, double cx);
QPainterPath mirror_path(const QPainterPath& p, double cx);
QPainterPath ellipse(QPointF c, double rx, double ry);
QPainterPath rrect(const QRectF& r, double radius);
// A limb: a tapered capsule from a (width wa) to b (width wb).
QPainterPath limb(QPointF a, QPointF b, double wa, double wb);

// Fills a part with a lit gradient, rim light, core shadow, a specular spot and a thin ink edge;
// `trim` adds an inner gold band (upgraded units). Casts a soft shadow on what lies below.
void part(QPainter& p, const QPainterPath& path, const Palette& pal, double tone = 0, bool trim = false,
          double gloss = 1.0);
// A flat glowing fill (membranes, blades of light).
void glass(QPainter& p, const QPainterPath& path, const QColor& c, double alpha);
// Straight lines clipped to a part (panel seams).
void seams(QPainter& p, const QPainterPath& clip, const std::vector<QLineF>& lines, const QColor& c, double width);
// An emissive point: halo, coloured body and white-hot core.
void emissive(QPainter& p, QPointF c, double r, const QColor& col, double strength = 1.0);

QImage blank(int w, int h);
QImage tinted_silhouette(const QImage& src, const QColor& c);
// Box-filter blur by repeated downscale and upscale (same bytes every run).
QImage soft(const QImage& src, int factor);
// Draws `layer`'s silhouette dilated by `radius` in colour `c` (a sticker outline).
void outline(QPainter& dst, const QImage& layer, const QColor& c, double radius);

}  // namespace qdr::assetgen::paint
