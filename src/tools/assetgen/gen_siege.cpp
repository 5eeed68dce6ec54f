// Castle siege pieces, the sanctum pylons, rubble, the siege drone and the across-board sections.
// Castle stone is a neutral grey-blue with cyan lights, warm brass trim and a brazier spark: the
// battle view recolours the grey to each faction's stone, the brass to its trim and the cyan to
// its glow, and leaves the fire alone. Painted from fixed numbers only, so the bytes repeat.

#include <cmath>
#include <cstdint>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "tools/assetgen/asset_gen.h"
#include "tools/assetgen/gen_units_paint.h"

namespace qdr::assetgen {
namespace {

constexpr double PI = 3.14159265358979323846;

// Stone, trim, light and spark: chosen to fall cleanly into the recolour classes.
const QColor STONE_DARK(46, 56, 72);
const QColor STONE_MID(92, 108, 128);
const QColor STONE_LIGHT(150, 166, 184);
const QColor MORTAR(34, 42, 56);
const QColor TRIM(172, 142, 92);
const QColor TRIM_DARK(118, 96, 60);
const QColor CYAN(86, 224, 255);
const QColor SPARK(255, 128, 40);

uint32_t hsh(int a, int b, uint32_t seed) { return paint::cell_hash(a, b, seed); }
double rnd(int a, int b, uint32_t seed) { return (hsh(a, b, seed) & 0xFFFF) / 65536.0; }

QImage canvas(int w, int h) {
  QImage im(w, h, QImage::Format_ARGB32_Premultiplied);
  im.fill(Qt::transparent);
  return im;
}

QColor mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                          float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// A block face: lit from the top left, its courses of stone drawn over a vertical ramp.
void stone_face(QPainter& p, const QRectF& r, uint32_t seed, double course = 26.0, double lit = 0.0) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0.0, mix(STONE_MID, STONE_LIGHT, 0.35 + lit));
  g.setColorAt(0.55, STONE_MID);
  g.setColorAt(1.0, STONE_DARK);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRect(r);
  int row = 0;
  for (double y = r.top(); y < r.bottom() - 2; y += course, ++row) {
    const double off = (row % 2) ? course * 0.9 : 0.0;
    double x = r.left() - off;
    int k = 0;
    while (x < r.right()) {
      const double w = course * (1.5 + rnd(row, k, seed) * 0.9);
      const QRectF b(std::max(x, r.left()) + 1.5, y + 1.5, std::min(x + w, r.right()) - std::max(x, r.left()) - 3,
                     std::min(course, r.bottom() - y) - 3);
      if (b.width() > 2 && b.height() > 2) {
        const double v = rnd(k, row, seed + 7) * 0.22 - 0.11;
        QColor c = mix(STONE_MID, v > 0 ? STONE_LIGHT : STONE_DARK, std::abs(v) * 2.2);
        c.setAlphaF(0.55f);
        p.setBrush(c);
        p.drawRect(b);
        p.setBrush(QColor(255, 255, 255, 26));
        p.drawRect(QRectF(b.left(), b.top(), b.width(), 2));
      }
      x += w;
      ++k;
    }
    p.setBrush(MORTAR);
    p.drawRect(QRectF(r.left(), y, r.width(), 1.5));
  }
}

void trim_band(QPainter& p, const QRectF& r) {
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0.0, TRIM.lighter(118));
  g.setColorAt(1.0, TRIM_DARK);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRect(r);
  p.setBrush(QColor(60, 48, 30, 160));
  p.drawRect(QRectF(r.left(), r.bottom() - 1.5, r.width(), 1.5));
}

void cyan_light(QPainter& p, QPointF c, double rad) {
  QRadialGradient g(c, rad * 2.4);
  g.setColorAt(0.0, QColor(CYAN.red(), CYAN.green(), CYAN.blue(), 150));
  g.setColorAt(1.0, QColor(CYAN.red(), CYAN.green(), CYAN.blue(), 0));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(c, rad * 2.4, rad * 2.4);
  p.setBrush(CYAN);
  p.drawEllipse(c, rad, rad);
  p.setBrush(QColor(220, 250, 255));
  p.drawEllipse(c, rad * 0.4, rad * 0.4);
}

void light_strip(QPainter& p, const QRectF& r) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(CYAN.red(), CYAN.green(), CYAN.blue(), 70));
  p.drawRect(r.adjusted(-2, -2, 2, 2));
  p.setBrush(CYAN);
  p.drawRect(r);
}

// A brazier: a brass bowl with an ember flame.
void brazier(QPainter& p, QPointF foot, double s) {
  QPainterPath flame;
  flame.moveTo(foot + QPointF(-5 * s, -6 * s));
  flame.cubicTo(foot + QPointF(-6 * s, -14 * s), foot + QPointF(-1 * s, -16 * s), foot + QPointF(0, -24 * s));
  flame.cubicTo(foot + QPointF(2 * s, -16 * s), foot + QPointF(7 * s, -13 * s), foot + QPointF(5 * s, -6 * s));
  flame.closeSubpath();
  QRadialGradient glow(foot + QPointF(0, -12 * s), 16 * s);
  glow.setColorAt(0.0, QColor(255, 140, 40, 120));
  glow.setColorAt(1.0, QColor(255, 140, 40, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(foot + QPointF(0, -12 * s), 16 * s, 16 * s);
  p.setBrush(SPARK);
  p.drawPath(flame);
  p.setBrush(QColor(255, 210, 90));
  p.drawEllipse(foot + QPointF(0, -10 * s), 2.2 * s, 4 * s);
  p.setBrush(TRIM);
  p.drawRect(QRectF(foot.x() - 7 * s, foot.y() - 6 * s, 14 * s, 6 * s));
}

// Crenellated parapet along the top of a face.
void merlons(QPainter& p, double left, double right, double top, double h, uint32_t seed) {
  const double w = 22;
  int k = 0;
  for (double x = left; x + w * 0.6 < right; x += w * 1.6, ++k) {
    const QRectF m(x, top, std::min(w, right - x), h);
    stone_face(p, m, seed + static_cast<uint32_t>(k), h + 1, 0.15);
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawRect(QRectF(m.left(), m.top(), m.width(), 2));
  }
}

void cracks(QPainter& p, const QRectF& r, uint32_t seed, int n) {
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < n; ++i) {
    QPointF at(r.left() + r.width() * (0.15 + 0.7 * rnd(i, 1, seed)), r.top() + r.height() * (0.1 + 0.3 * rnd(i, 2, seed)));
    QPainterPath path(at);
    for (int k = 0; k < 6; ++k) {
      at += QPointF((rnd(i, k + 5, seed) - 0.5) * 22, 8 + rnd(k, i, seed) * 12);
      path.lineTo(at);
    }
    p.setPen(QPen(QColor(18, 22, 30, 220), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(QColor(180, 196, 212, 90), 1.0));
    p.drawPath(path.translated(1.5, 0));
  }
}

// Missing stones at the top edge of a damaged face: cut out with a jagged bite.
void bite(QPainter& p, const QRectF& r, uint32_t seed) {
  QPainterPath cut;
  cut.moveTo(r.left() + r.width() * 0.55, r.top() - 2);
  double x = r.left() + r.width() * 0.55;
  double y = r.top();
  for (int k = 0; k < 5; ++k) {
    x += r.width() * 0.06;
    y += (k < 2 ? 1 : -1) * (10 + rnd(k, 3, seed) * 14);
    cut.lineTo(x, std::max(r.top(), y));
  }
  cut.lineTo(x + 8, r.top() - 2);
  cut.closeSubpath();
  p.save();
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawPath(cut);
  p.restore();
}

void rubble_heap(QPainter& p, QPointF foot, double w, double h, uint32_t seed, bool embers) {
  // Back stones first, then the front; each a lit polygon with a dark lower edge.
  for (int i = 0; i < 26; ++i) {
    const double t = rnd(i, 0, seed);
    const double row = rnd(i, 1, seed);
    const double cx = foot.x() + (t - 0.5) * w * (1.0 - 0.45 * row);
    const double cy = foot.y() - h * (1.0 - row) * 0.75 - 6;
    const double s = 10 + rnd(i, 2, seed) * 18;
    QPolygonF poly;
    for (int k = 0; k < 5; ++k) {
      const double a = 2 * PI * k / 5 + rnd(i, k + 3, seed);
      poly << QPointF(cx + std::cos(a) * s * (0.7 + 0.4 * rnd(k, i, seed)), cy + std::sin(a) * s * 0.62);
    }
    QLinearGradient g(cx, cy - s, cx, cy + s);
    g.setColorAt(0.0, mix(STONE_LIGHT, STONE_MID, row * 0.6));
    g.setColorAt(1.0, STONE_DARK);
    p.setPen(QPen(MORTAR, 1.2));
    p.setBrush(g);
    p.drawPolygon(poly);
  }
  // A bent brass beam and a dead light in the heap.
  p.setPen(QPen(TRIM, 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(foot + QPointF(-w * 0.3, -h * 0.35), foot + QPointF(w * 0.1, -h * 0.55));
  p.setPen(QPen(TRIM_DARK, 2));
  p.drawLine(foot + QPointF(-w * 0.3, -h * 0.31), foot + QPointF(w * 0.1, -h * 0.51));
  cyan_light(p, foot + QPointF(w * 0.2, -h * 0.3), 3.0);
  if (embers) {
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 7; ++i) {
      p.setBrush(SPARK);
      p.drawEllipse(foot + QPointF((rnd(i, 9, seed) - 0.5) * w * 0.7, -h * (0.1 + 0.5 * rnd(i, 8, seed))), 2.2, 2.2);
    }
  }
}

// ---- castle pieces ----

// A curtain wall face (the view maps this picture onto the slanted wall piece).
QImage wall_piece(int state) {
  QImage im = canvas(256, 200);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  if (state == 2) {
    rubble_heap(p, QPointF(128, 196), 230, 120, 41, true);
    return im;
  }
  const QRectF face(6, 34, 244, 162);
  stone_face(p, face, 11);
  merlons(p, 8, 248, 8, 28, 12);
  trim_band(p, QRectF(6, 34, 244, 9));
  trim_band(p, QRectF(6, 178, 244, 7));
  light_strip(p, QRectF(18, 100, 220, 3));
  for (int i = 0; i < 4; ++i) cyan_light(p, QPointF(40 + i * 58, 70), 3.6);
  // Buttresses at both ends.
  stone_face(p, QRectF(6, 30, 20, 166), 13, 20, 0.2);
  stone_face(p, QRectF(230, 30, 20, 166), 14, 20, -0.1);
  brazier(p, QPointF(128, 150), 1.2);
  if (state == 1) {
    cracks(p, face, 15, 4);
    bite(p, QRectF(6, 6, 244, 60), 16);
  }
  return im;
}

QImage gate_piece(int state) {
  QImage im = canvas(256, 256);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  if (state == 2) {
    // Broken gate: the two towers' stumps with the fallen doors between them.
    stone_face(p, QRectF(8, 150, 52, 100), 21);
    stone_face(p, QRectF(196, 140, 52, 110), 22);
    rubble_heap(p, QPointF(128, 252), 200, 100, 23, true);
    p.setPen(QPen(TRIM_DARK, 4));
    p.drawLine(QPointF(70, 240), QPointF(150, 214));
    return im;
  }
  const QRectF face(14, 60, 228, 192);
  stone_face(p, face, 31);
  // Flanking towers.
  stone_face(p, QRectF(4, 28, 54, 224), 32, 24, 0.25);
  stone_face(p, QRectF(198, 28, 54, 224), 33, 24, -0.1);
  merlons(p, 4, 58, 6, 24, 34);
  merlons(p, 198, 252, 6, 24, 35);
  merlons(p, 60, 196, 34, 26, 36);
  trim_band(p, QRectF(4, 28, 54, 8));
  trim_band(p, QRectF(198, 28, 54, 8));
  trim_band(p, QRectF(58, 60, 140, 8));
  // The arch with its doors of brass-bound dark plate.
  QPainterPath arch;
  arch.moveTo(80, 252);
  arch.lineTo(80, 150);
  arch.arcTo(QRectF(80, 104, 96, 92), 180, -180);
  arch.lineTo(176, 252);
  arch.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(24, 30, 42));
  p.drawPath(arch);
  QLinearGradient door(80, 0, 176, 0);
  door.setColorAt(0.0, QColor(60, 70, 86));
  door.setColorAt(0.5, QColor(78, 90, 108));
  door.setColorAt(1.0, QColor(50, 58, 72));
  p.setBrush(door);
  p.drawPath(arch.translated(0, 0));
  p.setPen(QPen(TRIM, 4));
  p.setBrush(Qt::NoBrush);
  p.drawPath(arch);
  for (int y = 170; y < 250; y += 24) p.drawLine(QPointF(84, y), QPointF(172, y));
  p.setPen(QPen(TRIM_DARK, 2));
  p.drawLine(QPointF(128, 112), QPointF(128, 252));
  light_strip(p, QRectF(92, 136, 72, 3));
  cyan_light(p, QPointF(31, 80), 4.2);
  cyan_light(p, QPointF(225, 80), 4.2);
  cyan_light(p, QPointF(128, 98), 5.0);
  brazier(p, QPointF(31, 150), 1.1);
  brazier(p, QPointF(225, 150), 1.1);
  if (state == 1) {
    cracks(p, face, 37, 5);
    bite(p, QRectF(60, 34, 130, 40), 38);
    p.setPen(QPen(QColor(18, 22, 30), 3));
    p.drawLine(QPointF(110, 180), QPointF(140, 230));
  }
  return im;
}

QImage tower_piece(int state) {
  QImage im = canvas(256, 256);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  // The foot lies 52 % across and 88 % down (66 % for the stump).
  if (state == 2) {
    stone_face(p, QRectF(84, 120, 98, 50), 41);
    rubble_heap(p, QPointF(133, 170), 180, 80, 42, true);
    return im;
  }
  const double fx = 133, fy = 225;
  const QRectF shaft(fx - 44, 70, 88, fy - 70);
  stone_face(p, shaft, 43, 22);
  // Shading down the round shaft.
  QLinearGradient shade(shaft.topLeft(), shaft.topRight());
  shade.setColorAt(0.0, QColor(255, 255, 255, 40));
  shade.setColorAt(0.35, QColor(255, 255, 255, 0));
  shade.setColorAt(1.0, QColor(0, 0, 0, 90));
  p.setPen(Qt::NoPen);
  p.setBrush(shade);
  p.drawRect(shaft);
  // Head: a wider gallery with merlons and the emitter.
  const QRectF head(fx - 60, 44, 120, 34);
  stone_face(p, head, 44, 18, 0.2);
  trim_band(p, QRectF(fx - 62, 74, 124, 8));
  merlons(p, fx - 60, fx + 60, 26, 20, 45);
  light_strip(p, QRectF(fx - 30, 120, 60, 3));
  light_strip(p, QRectF(fx - 30, 170, 60, 3));
  const bool active = state == 0;
  QRadialGradient eye(QPointF(fx, 18), active ? 30 : 16);
  eye.setColorAt(0.0, QColor(CYAN.red(), CYAN.green(), CYAN.blue(), active ? 230 : 90));
  eye.setColorAt(1.0, QColor(CYAN.red(), CYAN.green(), CYAN.blue(), 0));
  p.setBrush(eye);
  p.drawEllipse(QPointF(fx, 18), active ? 30 : 16, active ? 30 : 16);
  p.setBrush(TRIM);
  p.drawRect(QRectF(fx - 10, 20, 20, 8));
  p.setBrush(active ? QColor(220, 252, 255) : QColor(70, 130, 150));
  p.drawEllipse(QPointF(fx, 16), 6, 6);
  for (int i = 0; i < 3; ++i) cyan_light(p, QPointF(fx - 24 + 24 * i, 96), active ? 3.4 : 2.0);
  brazier(p, QPointF(fx, fy - 6), 1.0);
  trim_band(p, QRectF(fx - 48, fy - 6, 96, 8));
  return im;
}

QImage pillar_piece() {
  QImage im = canvas(96, 256);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  stone_face(p, QRectF(18, 40, 60, 212), 51, 22);
  QLinearGradient shade(18, 0, 78, 0);
  shade.setColorAt(0.0, QColor(255, 255, 255, 40));
  shade.setColorAt(1.0, QColor(0, 0, 0, 80));
  p.setPen(Qt::NoPen);
  p.setBrush(shade);
  p.drawRect(QRectF(18, 40, 60, 212));
  stone_face(p, QRectF(10, 22, 76, 22), 52, 22, 0.25);
  trim_band(p, QRectF(10, 40, 76, 6));
  trim_band(p, QRectF(14, 240, 68, 8));
  p.setBrush(TRIM);
  QPolygonF cap;
  cap << QPointF(20, 22) << QPointF(48, 2) << QPointF(76, 22);
  p.drawPolygon(cap);
  cyan_light(p, QPointF(48, 16), 3.4);
  light_strip(p, QRectF(46, 70, 4, 150));
  return im;
}

QImage bastion_piece() {
  QImage im = canvas(192, 256);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF body(26, 64, 140, 188);
  stone_face(p, body, 61, 24);
  QLinearGradient shade(body.topLeft(), body.topRight());
  shade.setColorAt(0.0, QColor(255, 255, 255, 44));
  shade.setColorAt(0.4, QColor(255, 255, 255, 0));
  shade.setColorAt(1.0, QColor(0, 0, 0, 96));
  p.setPen(Qt::NoPen);
  p.setBrush(shade);
  p.drawRect(body);
  stone_face(p, QRectF(14, 40, 164, 30), 62, 30, 0.3);
  merlons(p, 14, 178, 14, 28, 63);
  trim_band(p, QRectF(12, 66, 168, 9));
  trim_band(p, QRectF(26, 236, 140, 8));
  light_strip(p, QRectF(44, 120, 104, 3));
  for (int i = 0; i < 3; ++i) cyan_light(p, QPointF(56 + 40 * i, 96), 4.0);
  brazier(p, QPointF(96, 200), 1.25);
  return im;
}

QImage south_wall_piece() {
  QImage im = canvas(256, 96);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  stone_face(p, QRectF(0, 26, 256, 70), 71, 22);
  merlons(p, 4, 252, 4, 24, 72);
  trim_band(p, QRectF(0, 26, 256, 7));
  light_strip(p, QRectF(10, 60, 236, 2.5));
  cyan_light(p, QPointF(64, 46), 3.2);
  cyan_light(p, QPointF(192, 46), 3.2);
  brazier(p, QPointF(128, 88), 0.8);
  return im;
}

QImage rubble_piece() {
  QImage im = canvas(256, 256);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  rubble_heap(p, QPointF(128, 225), 200, 110, 81, true);
  return im;
}

// Sanctum pylons keep their own violet energy: they are drawn as loaded.
QImage sanctum_piece(int state) {
  QImage im = canvas(256, 256);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  const double fx = 128, fy = state == 2 ? 159 : 220;
  const QColor body_a(58, 44, 86), body_b(112, 86, 150), glow(196, 120, 255);
  if (state == 2) {
    QPolygonF stump;
    stump << QPointF(fx - 34, fy) << QPointF(fx - 28, fy - 52) << QPointF(fx - 6, fy - 70) << QPointF(fx + 10, fy - 48)
          << QPointF(fx + 30, fy - 60) << QPointF(fx + 34, fy);
    QLinearGradient g(fx, fy - 70, fx, fy);
    g.setColorAt(0, body_b);
    g.setColorAt(1, body_a);
    p.setPen(QPen(QColor(30, 20, 48), 1.5));
    p.setBrush(g);
    p.drawPolygon(stump);
    for (int i = 0; i < 9; ++i) {
      const double x = fx + (rnd(i, 1, 91) - 0.5) * 120, y = fy - 4 + rnd(i, 2, 91) * 10;
      p.setBrush(i % 3 ? body_a : body_b);
      p.drawEllipse(QPointF(x, y), 8 + rnd(i, 3, 91) * 8, 5);
    }
    p.setPen(QPen(QColor(196, 120, 255, 140), 2));
    p.drawLine(QPointF(fx - 6, fy - 60), QPointF(fx + 2, fy - 30));
    return im;
  }
  // Base plinth, the tapering monolith with its core seam, and the crown crystal.
  QLinearGradient base(fx - 56, 0, fx + 56, 0);
  base.setColorAt(0, body_b);
  base.setColorAt(1, body_a);
  p.setPen(Qt::NoPen);
  p.setBrush(base);
  p.drawRect(QRectF(fx - 56, fy - 22, 112, 22));
  QPolygonF shaft;
  shaft << QPointF(fx - 36, fy - 22) << QPointF(fx - 20, 50) << QPointF(fx + 20, 50) << QPointF(fx + 36, fy - 22);
  QLinearGradient sg(fx - 36, 0, fx + 36, 0);
  sg.setColorAt(0, body_b.lighter(120));
  sg.setColorAt(0.5, body_b);
  sg.setColorAt(1, body_a);
  p.setBrush(sg);
  p.drawPolygon(shaft);
  const int a = state == 0 ? 255 : 150;
  p.setBrush(QColor(glow.red(), glow.green(), glow.blue(), a));
  p.drawRect(QRectF(fx - 3, 64, 6, fy - 96));
  for (int i = 0; i < 4; ++i) p.drawRect(QRectF(fx - 24 + i * 2, 90 + i * 28, 48 - i * 4, 3));
  QPolygonF crystal;
  crystal << QPointF(fx, 8) << QPointF(fx + 16, 34) << QPointF(fx, 52) << QPointF(fx - 16, 34);
  QRadialGradient cg(QPointF(fx, 30), 40);
  cg.setColorAt(0, QColor(240, 220, 255, a));
  cg.setColorAt(1, QColor(glow.red(), glow.green(), glow.blue(), 0));
  p.setBrush(cg);
  p.drawEllipse(QPointF(fx, 30), 40, 40);
  p.setBrush(QColor(226, 196, 255, a));
  p.drawPolygon(crystal);
  if (state == 1) {
    p.setPen(QPen(QColor(24, 14, 40), 2.5));
    p.drawLine(QPointF(fx - 18, 100), QPointF(fx + 6, 150));
    p.drawLine(QPointF(fx + 6, 150), QPointF(fx - 4, 190));
    p.drawLine(QPointF(fx + 12, 70), QPointF(fx + 22, 110));
  }
  return im;
}

QImage drone_piece() {
  QImage im = canvas(256, 256);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(128, 120);
  // Four rotor arms with blurred discs, the armoured hull, the warhead and the sensor eye.
  for (int i = 0; i < 4; ++i) {
    const double a = PI / 4 + i * PI / 2;
    const QPointF tip = c + QPointF(std::cos(a) * 86, std::sin(a) * 56);
    p.setPen(QPen(STONE_DARK, 10, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, tip);
    p.setPen(QPen(TRIM, 3));
    p.drawLine(c, tip);
    QRadialGradient rotor(tip, 36);
    rotor.setColorAt(0, QColor(200, 220, 236, 60));
    rotor.setColorAt(0.9, QColor(200, 220, 236, 110));
    rotor.setColorAt(1, QColor(200, 220, 236, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(rotor);
    p.drawEllipse(tip, 36, 12);
    p.setBrush(STONE_MID);
    p.drawEllipse(tip, 6, 4);
  }
  QLinearGradient hull(c.x(), c.y() - 30, c.x(), c.y() + 34);
  hull.setColorAt(0, STONE_LIGHT);
  hull.setColorAt(1, STONE_DARK);
  p.setPen(QPen(MORTAR, 2));
  p.setBrush(hull);
  p.drawRoundedRect(QRectF(c.x() - 44, c.y() - 26, 88, 52), 18, 18);
  p.setBrush(TRIM);
  p.drawRect(QRectF(c.x() - 40, c.y() - 4, 80, 7));
  // Warhead slung under the hull.
  QLinearGradient wh(c.x() - 12, 0, c.x() + 12, 0);
  wh.setColorAt(0, QColor(90, 96, 108));
  wh.setColorAt(1, QColor(40, 44, 54));
  p.setBrush(wh);
  p.drawRoundedRect(QRectF(c.x() - 12, c.y() + 22, 24, 44), 10, 10);
  p.setPen(Qt::NoPen);
  p.setBrush(SPARK);
  p.drawEllipse(QPointF(c.x(), c.y() + 64), 5, 5);
  cyan_light(p, c + QPointF(0, -10), 7.0);
  cyan_light(p, c + QPointF(-30, 12), 2.6);
  cyan_light(p, c + QPointF(30, 12), 2.6);
  return im;
}

// ---- across-board sections (the wall runs along a row, seen face on) ----

QImage horizontal_piece(const QString& kind, int state) {
  const int w = 256, h = kind == "tower" ? 256 : 170;
  QImage im = canvas(w, h);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  if (state == 2) {
    rubble_heap(p, QPointF(w / 2.0, h - 4), w * 0.86, h * 0.55, kind == "gate" ? 101u : 102u, true);
    if (kind == "tower") stone_face(p, QRectF(96, h - 90, 64, 40), 103);
    return im;
  }
  if (kind == "tower") {
    const QRectF shaft(80, 70, 96, h - 76);
    stone_face(p, shaft, 104, 22);
    stone_face(p, QRectF(64, 44, 128, 32), 105, 16, 0.2);
    merlons(p, 64, 192, 26, 20, 106);
    trim_band(p, QRectF(62, 74, 132, 8));
    cyan_light(p, QPointF(128, 20), 7);
    light_strip(p, QRectF(100, 130, 56, 3));
    brazier(p, QPointF(128, h - 10.0), 1.0);
    if (state == 1) cracks(p, shaft, 107, 3);
    return im;
  }
  const QRectF face(0, 34, w, h - 34);
  stone_face(p, face, kind == "gate" ? 111u : 112u);
  merlons(p, 2, w - 2, 8, 28, 113);
  trim_band(p, QRectF(0, 34, w, 8));
  if (kind == "gate") {
    QPainterPath arch;
    arch.moveTo(84, h);
    arch.lineTo(84, 110);
    arch.arcTo(QRectF(84, 70, 88, 80), 180, -180);
    arch.lineTo(172, h);
    arch.closeSubpath();
    p.setPen(QPen(TRIM, 4));
    p.setBrush(QColor(58, 68, 84));
    p.drawPath(arch);
    cyan_light(p, QPointF(128, 62), 4.5);
    brazier(p, QPointF(40, h - 24.0), 1.0);
    brazier(p, QPointF(216, h - 24.0), 1.0);
  } else {
    light_strip(p, QRectF(14, 96, w - 28, 3));
    for (int i = 0; i < 4; ++i) cyan_light(p, QPointF(36 + i * 61, 66), 3.4);
    brazier(p, QPointF(128, h - 14.0), 1.0);
  }
  if (state == 1) {
    cracks(p, face, 114, 4);
    bite(p, QRectF(0, 6, w, 50), 115);
  }
  return im;
}

void generate(AssetWriter& w) {
  const char* states[] = {"intact", "damaged", "broken"};
  for (int s = 0; s < 3; ++s) {
    w.write_image(QString("battlefields/siege/wall_%1.png").arg(states[s]), wall_piece(s));
    w.write_image(QString("battlefields/siege/gate_%1.png").arg(states[s]), gate_piece(s));
    w.write_image(QString("battlefields/siege/sanctum_barrier_%1.png").arg(states[s]), sanctum_piece(s));
    for (const char* kind : {"wall", "gate", "tower"})
      w.write_image(QString("battlefields/siege/frontier/horizontal_%1_%2.png").arg(kind).arg(states[s]),
                    horizontal_piece(kind, s));
  }
  w.write_image("battlefields/siege/tower_active.png", tower_piece(0));
  w.write_image("battlefields/siege/tower_idle.png", tower_piece(1));
  w.write_image("battlefields/siege/tower_destroyed.png", tower_piece(2));
  w.write_image("battlefields/siege/rubble.png", rubble_piece());
  w.write_image("battlefields/siege/wall_pillar.png", pillar_piece());
  w.write_image("battlefields/siege/wall_cap_bastion.png", bastion_piece());
  w.write_image("battlefields/siege/wall_south.png", south_wall_piece());
  w.write_image("battlefields/siege/siege_drone.png", drone_piece());
}

}  // namespace

QDR_ASSET_GENERATOR("siege", generate);

}  // namespace qdr::assetgen
