// Town art: the five faction backdrops (a night skyline over a lit plaza, 1280 x 714), the
// landmark pictures of hall, dwelling, academy and fort in three stages each, the audit-node
// vaults, each faction's own building and grail, and the common pictures the town screen falls
// back to. Buildings are 2.5D blocks in the faction's stone and light, growing in height, wings
// and glow with the stage. Painted from fixed numbers only, so the bytes repeat.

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

uint32_t hsh(int a, int b, uint32_t seed) { return paint::cell_hash(a, b, seed); }
double rnd(int a, int b, uint32_t seed) { return (hsh(a, b, seed) & 0xFFFF) / 65536.0; }

using paint::mix;
QColor alpha(const QColor& c, double a) { return paint::with_alpha(c, a); }

struct Look {
  const char* stem;
  const char* faction;
  QColor sky_top, sky_low, body, trim, light;
  uint32_t seed;
  // Anchors in the order hall, dwelling, academy, fort, unique, audit node, grail.
  double ax[7], ay[7];
  bool foundation[7];
};

const Look LOOKS[] = {
    {"frontier", "FRONTIER_SCALE", QColor(6, 12, 30), QColor(22, 58, 96), QColor(70, 96, 132), QColor(186, 214, 240),
     QColor("#38BDF8"), 11u, {0.5, 0.23, 0.76, 0.5, 0.9, 0.11, 0.27}, {0.44, 0.57, 0.57, 0.72, 0.7, 0.71, 0.35},
     {false, false, false, false, false, false, false}},
    {"open", "OPEN_DIFFUSION", QColor(4, 16, 20), QColor(14, 70, 64), QColor(58, 104, 100), QColor(180, 236, 214),
     QColor("#10F294"), 23u, {0.59, 0.31, 0.71, 0.5, 0.87, 0.145, 0.255}, {0.34, 0.5, 0.535, 0.7, 0.64, 0.825, 0.275},
     {false, false, false, false, false, false, false}},
    {"infra", "SOVEREIGN_INFRA", QColor(18, 12, 6), QColor(92, 56, 18), QColor(112, 92, 70), QColor(238, 206, 150),
     QColor("#F59E0B"), 37u, {0.5, 0.25, 0.7, 0.5, 0.89, 0.09, 0.24}, {0.3, 0.47, 0.5, 0.65, 0.6, 0.59, 0.245},
     {false, false, false, false, false, false, false}},
    {"embodied", "EMBODIED_WORLD", QColor(20, 10, 8), QColor(104, 48, 24), QColor(118, 88, 76), QColor(250, 204, 170),
     QColor("#FB923C"), 41u, {0.622, 0.325, 0.68, 0.388, 0.88, 0.155, 0.37}, {0.311, 0.496, 0.55, 0.664, 0.67, 0.705, 0.2},
     {true, true, false, true, false, false, false}},
    {"safety", "SAFETY_GOVERNANCE", QColor(12, 8, 26), QColor(62, 38, 108), QColor(92, 84, 130), QColor(226, 212, 250),
     QColor("#C084FC"), 53u, {0.65, 0.24, 0.72, 0.54, 0.87, 0.105, 0.445}, {0.235, 0.456, 0.46, 0.708, 0.63, 0.825, 0.305},
     {false, true, false, true, false, false, false}},
};

const Look COMMON{"common", "", QColor(8, 12, 24), QColor(30, 44, 70), QColor(84, 98, 122), QColor(200, 212, 228),
                  QColor("#7DD3FC"), 71u, {}, {}, {}};

QImage canvas(int w, int h) {
  QImage im(w, h, QImage::Format_ARGB32_Premultiplied);
  im.fill(Qt::transparent);
  return im;
}

void glow(QPainter& p, QPointF c, double r, const QColor& col, double strength = 1.0) {
  QRadialGradient g(c, r);
  g.setColorAt(0.0, alpha(col, 0.55 * strength));
  g.setColorAt(0.4, alpha(col, 0.2 * strength));
  g.setColorAt(1.0, alpha(col, 0.0));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(c, r, r);
}

// A 2.5D block standing on `base` (its front face's bottom edge from x0 to x1), `h` high, with a
// right side face `d` deep and a lit top; windows in rows, lit by hash.
void block(QPainter& p, const Look& L, double x0, double x1, double base, double h, double d, uint32_t seed,
           double lit_share = 0.45, bool windows = true) {
  const double top = base - h;
  const double rise = d * 0.5;
  // Side face.
  QPainterPath side;
  side.moveTo(x1, base);
  side.lineTo(x1 + d, base - rise);
  side.lineTo(x1 + d, top - rise);
  side.lineTo(x1, top);
  side.closeSubpath();
  QLinearGradient gs(0, top, 0, base);
  gs.setColorAt(0.0, L.body.darker(150));
  gs.setColorAt(1.0, L.body.darker(260));
  p.setPen(Qt::NoPen);
  p.setBrush(gs);
  p.drawPath(side);
  // Top face.
  QPainterPath topf;
  topf.moveTo(x0, top);
  topf.lineTo(x0 + d, top - rise);
  topf.lineTo(x1 + d, top - rise);
  topf.lineTo(x1, top);
  topf.closeSubpath();
  p.setBrush(mix(L.body, L.trim, 0.45));
  p.drawPath(topf);
  // Front face.
  QLinearGradient gf(0, top, 0, base);
  gf.setColorAt(0.0, L.body.lighter(125));
  gf.setColorAt(0.6, L.body);
  gf.setColorAt(1.0, L.body.darker(170));
  p.setBrush(gf);
  p.drawRect(QRectF(x0, top, x1 - x0, h));
  // Trim lines at top and along the base.
  p.setBrush(alpha(L.trim, 0.85));
  p.drawRect(QRectF(x0, top, x1 - x0, std::max(2.0, h * 0.03)));
  p.setBrush(alpha(L.light, 0.55));
  p.drawRect(QRectF(x0, base - std::max(2.0, h * 0.025), x1 - x0, std::max(2.0, h * 0.025)));
  if (!windows) return;
  const double ww = std::max(3.0, (x1 - x0) * 0.08);
  const double wh = std::max(3.0, ww * 0.7);
  int row = 0;
  for (double y = top + h * 0.12; y < base - h * 0.16; y += wh * 2.2, ++row) {
    int col = 0;
    for (double x = x0 + ww * 0.8; x < x1 - ww * 1.4; x += ww * 1.9, ++col) {
      const bool on = rnd(row, col, seed) < lit_share;
      p.setBrush(on ? alpha(mix(L.light, QColor(255, 255, 255), 0.35), 0.95) : alpha(L.body.darker(220), 0.9));
      p.drawRect(QRectF(x, y, ww, wh));
    }
  }
}

void dome(QPainter& p, const Look& L, QPointF c, double r) {
  QRadialGradient g(c + QPointF(-r * 0.35, -r * 0.4), r * 1.3);
  g.setColorAt(0.0, mix(L.trim, QColor(255, 255, 255), 0.4));
  g.setColorAt(0.5, mix(L.body, L.light, 0.3));
  g.setColorAt(1.0, L.body.darker(200));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawChord(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 0, 180 * 16);
  p.setPen(QPen(alpha(L.light, 0.8), std::max(1.0, r * 0.06)));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(c.x() - r * 0.7, c.y() - r * 0.7, r * 1.4, r * 1.4), 20 * 16, 140 * 16);
}

void spire(QPainter& p, const Look& L, double x, double base, double h, double w) {
  QPainterPath s;
  s.moveTo(x - w / 2, base);
  s.lineTo(x, base - h);
  s.lineTo(x + w / 2, base);
  s.closeSubpath();
  QLinearGradient g(x - w / 2, 0, x + w / 2, 0);
  g.setColorAt(0.0, L.trim);
  g.setColorAt(1.0, L.body.darker(160));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPath(s);
  glow(p, QPointF(x, base - h), w * 1.6, L.light, 1.0);
  p.setBrush(mix(L.light, QColor(255, 255, 255), 0.5));
  p.drawEllipse(QPointF(x, base - h), w * 0.22, w * 0.22);
}

void holo_ring(QPainter& p, const Look& L, QPointF c, double rx, double ry, double width) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(alpha(L.light, 0.35), width * 2.2));
  p.drawEllipse(c, rx, ry);
  p.setPen(QPen(alpha(mix(L.light, QColor(255, 255, 255), 0.4), 0.9), width));
  p.drawEllipse(c, rx, ry);
}

void plinth(QPainter& p, const Look& L, double cx, double base, double w) {
  block(p, L, cx - w / 2, cx + w / 2, base, w * 0.07, w * 0.12, 5u, 0.0, false);
}

// ---------------------------------------------------------------- landmarks (256 px tall, foot at the bottom)

constexpr int S = 256;

QImage paint_hall(const Look& L, int tier) {
  QImage im = canvas(S, S);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  const double base = S - 8;
  glow(p, QPointF(S / 2.0, base - 90), 110, L.light, 0.25 + 0.15 * tier);
  if (tier >= 2) {
    block(p, L, 22, 78, base, 78, 14, L.seed + 3, 0.5);
    block(p, L, 170, 222, base, 70, 14, L.seed + 4, 0.5);
  }
  const double core_h = 104 + tier * 22;
  block(p, L, 78, 168, base, core_h, 22, L.seed + 1, 0.55);
  dome(p, L, QPointF(123, base - core_h), 34);
  if (tier >= 3) {
    spire(p, L, 123, base - core_h - 30, 52, 12);
    holo_ring(p, L, QPointF(123, base - core_h - 12), 60, 12, 2.0);
  }
  // Steps and the gate.
  p.setPen(Qt::NoPen);
  p.setBrush(alpha(L.light, 0.9));
  p.drawRoundedRect(QRectF(112, base - 30, 22, 30), 6, 6);
  return im;
}

QImage paint_dwelling(const Look& L, int tier) {
  QImage im = canvas(S, S);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  const double base = S - 8;
  glow(p, QPointF(S / 2.0, base - 60), 100, L.light, 0.2 + 0.1 * tier);
  const int stacks = 1 + tier;
  for (int i = 0; i < stacks; ++i) {
    const double x0 = 26 + i * (170.0 / stacks);
    const double w = 150.0 / stacks + 14;
    const double h = 60 + 28 * ((i * 7 + tier) % 3) + tier * 10;
    block(p, L, x0, x0 + w, base, h, 12, L.seed + 20 + i, 0.6);
    // Pods on the roof.
    p.setBrush(mix(L.trim, L.light, 0.3));
    p.drawEllipse(QPointF(x0 + w * 0.5, base - h - 4), w * 0.18, 5);
  }
  // A walkway joining the stacks.
  const double end = 26 + (stacks - 1) * (170.0 / stacks) + 150.0 / stacks + 14;
  p.setBrush(alpha(L.light, 0.7));
  p.drawRect(QRectF(30, base - 40, end - 34, 4));
  return im;
}

void paint_academy_body(QPainter& p, const Look& L, int tier, double x0, double x1, double base) {
  const double w = x1 - x0;
  const double h = 90 + tier * 18;
  block(p, L, x0, x1, base, h, 16, L.seed + 40, 0.5);
  // The dish.
  const QPointF dc(x0 + w * 0.5, base - h - 26);
  p.setPen(QPen(L.trim, 4));
  p.drawLine(QPointF(dc.x(), base - h), dc);
  p.setPen(Qt::NoPen);
  QLinearGradient g(dc.x() - 30, 0, dc.x() + 30, 0);
  g.setColorAt(0.0, L.trim);
  g.setColorAt(1.0, L.body.darker(150));
  p.setBrush(g);
  p.drawChord(QRectF(dc.x() - 30, dc.y() - 22, 60, 40), 180 * 16, 180 * 16);
  glow(p, dc, 26, L.light, 0.9);
  if (tier >= 2) holo_ring(p, L, QPointF(dc.x(), base - h * 0.55), w * 0.55, 10, 1.6);
  if (tier >= 3) spire(p, L, x0 + 14, base - h, 40, 9);
}

QImage paint_academy(const Look& L, int tier, int split_at) {
  if (split_at > 0) {
    // The academy and a second building side by side; the screen cuts them at `split_at`.
    QImage im = canvas(split_at + 130, S);
    QPainter p(&im);
    p.setRenderHint(QPainter::Antialiasing);
    const double base = S - 8;
    glow(p, QPointF(split_at * 0.5, base - 70), 90, L.light, 0.3);
    paint_academy_body(p, L, tier, 14, split_at - 30, base);
    // Annex: a small lab with a mast.
    block(p, L, split_at + 16, split_at + 100, base, 70, 12, L.seed + 45, 0.6);
    p.setPen(QPen(L.trim, 3));
    p.drawLine(QPointF(split_at + 60, base - 70), QPointF(split_at + 60, base - 112));
    glow(p, QPointF(split_at + 60, base - 114), 16, L.light, 1.0);
    return im;
  }
  QImage im = canvas(S, S);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  const double base = S - 8;
  glow(p, QPointF(S / 2.0, base - 70), 100, L.light, 0.25 + 0.1 * tier);
  paint_academy_body(p, L, tier, 50, 190, base);
  return im;
}

QImage paint_fort(const Look& L, int tier) {
  QImage im = canvas(S, S);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  const double base = S - 8;
  if (tier >= 3) {
    // The shield dome over the walls.
    QRadialGradient g(QPointF(S / 2.0, base - 20), 130);
    g.setColorAt(0.0, alpha(L.light, 0.0));
    g.setColorAt(0.85, alpha(L.light, 0.16));
    g.setColorAt(1.0, alpha(L.light, 0.4));
    p.setPen(QPen(alpha(L.light, 0.7), 2));
    p.setBrush(g);
    p.drawChord(QRectF(S / 2.0 - 124, base - 150, 248, 280), 0, 180 * 16);
  }
  block(p, L, 24, 222, base, 46 + tier * 6, 12, L.seed + 60, 0.2, true);
  // Crenellations.
  p.setPen(Qt::NoPen);
  p.setBrush(mix(L.body, L.trim, 0.3));
  for (int i = 0; i < 9; ++i) p.drawRect(QRectF(28 + i * 22, base - 56 - tier * 6, 12, 10));
  const int towers = tier >= 2 ? 3 : 2;
  for (int i = 0; i < towers; ++i) {
    const double cx = towers == 2 ? (i == 0 ? 40 : 206) : 40 + i * 83;
    block(p, L, cx - 18, cx + 18, base, 92 + tier * 12 + (i == 1 ? 18 : 0), 10, L.seed + 61 + i, 0.5);
    glow(p, QPointF(cx + 4, base - 100 - tier * 12 - (i == 1 ? 18 : 0)), 14, L.light, 1.0);
  }
  p.setBrush(alpha(L.light, 0.9));
  p.drawRoundedRect(QRectF(112, base - 34, 24, 34), 10, 10);
  return im;
}

QImage paint_vault(const Look& L) {
  QImage im = canvas(S, S);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  const double base = S - 8;
  glow(p, QPointF(128, base - 60), 90, L.light, 0.45);
  block(p, L, 52, 190, base, 74, 18, L.seed + 80, 0.3);
  dome(p, L, QPointF(121, base - 74), 44);
  holo_ring(p, L, QPointF(121, base - 100), 62, 12, 2.0);
  // Data columns.
  for (int i = 0; i < 3; ++i) {
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(L.light, 0.75));
    p.drawRect(QRectF(70 + i * 40, base - 60, 6, 44));
  }
  return im;
}

QImage paint_unique(const Look& L, int variant) {
  QImage im = canvas(S, S);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  const double base = S - 8;
  glow(p, QPointF(128, base - 100), 120, L.light, 0.5);
  switch (variant % 5) {
    case 0:  // a thin needle tower
      block(p, L, 100, 150, base, 150, 14, L.seed + 90, 0.6);
      spire(p, L, 132, base - 150, 70, 16);
      break;
    case 1:  // a spreading tree of antennas
      block(p, L, 80, 170, base, 70, 16, L.seed + 91, 0.5);
      for (int i = 0; i < 5; ++i) spire(p, L, 86 + i * 20, base - 70, 50 + (i % 3) * 26, 9);
      break;
    case 2:  // a cooling tower pair
      for (int i = 0; i < 2; ++i) {
        QPainterPath t;
        const double cx = 90 + i * 80;
        t.moveTo(cx - 36, base);
        t.quadTo(cx - 16, base - 80, cx - 26, base - 150);
        t.lineTo(cx + 26, base - 150);
        t.quadTo(cx + 16, base - 80, cx + 36, base);
        t.closeSubpath();
        QLinearGradient g(cx - 36, 0, cx + 36, 0);
        g.setColorAt(0.0, L.trim);
        g.setColorAt(1.0, L.body.darker(170));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPath(t);
        glow(p, QPointF(cx, base - 150), 26, L.light, 0.8);
      }
      break;
    case 3:  // a gantry with a standing frame
      block(p, L, 60, 196, base, 50, 14, L.seed + 93, 0.5);
      p.setPen(QPen(L.trim, 7));
      p.drawLine(QPointF(90, base - 50), QPointF(112, base - 170));
      p.drawLine(QPointF(166, base - 50), QPointF(144, base - 170));
      p.drawLine(QPointF(108, base - 150), QPointF(148, base - 150));
      glow(p, QPointF(128, base - 176), 30, L.light, 1.0);
      break;
    default:  // a watch spire inside rings
      block(p, L, 96, 160, base, 120, 14, L.seed + 94, 0.55);
      holo_ring(p, L, QPointF(132, base - 100), 80, 16, 2.2);
      holo_ring(p, L, QPointF(132, base - 140), 56, 11, 1.8);
      spire(p, L, 128, base - 120, 50, 14);
  }
  return im;
}

QImage paint_grail(const Look& L) {
  QImage im = canvas(S, S);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  const double base = S - 8;
  glow(p, QPointF(128, base - 110), 130, L.light, 0.9);
  plinth(p, L, 128, base, 150);
  QPainterPath c;
  c.moveTo(128, base - 210);
  c.lineTo(160, base - 110);
  c.lineTo(128, base - 16);
  c.lineTo(96, base - 110);
  c.closeSubpath();
  QLinearGradient g(96, 0, 160, 0);
  g.setColorAt(0.0, mix(L.light, QColor(255, 255, 255), 0.6));
  g.setColorAt(0.5, L.light);
  g.setColorAt(1.0, L.light.darker(200));
  p.setPen(QPen(alpha(QColor(255, 255, 255), 0.8), 2));
  p.setBrush(g);
  p.drawPath(c);
  holo_ring(p, L, QPointF(128, base - 110), 74, 16, 2.4);
  return im;
}

// ---------------------------------------------------------------- backdrops

constexpr int BW = 1280;
constexpr int BH = 714;

QImage paint_backdrop(const Look& L) {
  QImage im(BW, BH, QImage::Format_RGB32);
  im.fill(L.sky_top);  // no pixel is left to whatever the heap held
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  const double horizon = BH * 0.27;
  // Sky.
  QLinearGradient sky(0, 0, 0, horizon);
  sky.setColorAt(0.0, L.sky_top);
  sky.setColorAt(0.7, mix(L.sky_top, L.sky_low, 0.7));
  sky.setColorAt(1.0, L.sky_low);
  p.fillRect(QRectF(0, 0, BW, horizon + 2), sky);
  for (int i = 0; i < 160; ++i) {
    const double x = rnd(i, 1, L.seed) * BW;
    const double y = rnd(i, 2, L.seed) * horizon * 0.85;
    const double a = 0.25 + 0.6 * rnd(i, 3, L.seed);
    p.setPen(Qt::NoPen);
    p.setBrush(alpha(QColor(230, 240, 255), a));
    p.drawEllipse(QPointF(x, y), 0.9, 0.9);
  }
  glow(p, QPointF(BW * 0.5, horizon), BW * 0.55, L.light, 0.35);
  // Far and near skylines.
  for (int layer = 0; layer < 2; ++layer) {
    const QColor c = layer == 0 ? mix(L.sky_low, L.sky_top, 0.45) : mix(L.sky_top, QColor(0, 0, 0), 0.25);
    double x = -10;
    int k = 0;
    while (x < BW + 10) {
      const double w = 18 + rnd(k, 10 + layer, L.seed) * (layer == 0 ? 40 : 60);
      const double h = (layer == 0 ? 30 : 18) + rnd(k, 20 + layer, L.seed) * (layer == 0 ? 90 : 60);
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      p.drawRect(QRectF(x, horizon - h + layer * 6, w, h + 4));
      for (int wy = 0; wy < int(h / 9); ++wy) {
        for (int wx = 0; wx < int(w / 8); ++wx) {
          if (rnd(k * 31 + wx, wy + layer * 97, L.seed) < 0.16) {
            p.setBrush(alpha(mix(L.light, QColor(255, 240, 200), 0.4), layer == 0 ? 0.45 : 0.7));
            p.drawRect(QRectF(x + 3 + wx * 8, horizon - h + layer * 6 + 4 + wy * 9, 3, 3));
          }
        }
      }
      x += w + 2 + rnd(k, 30 + layer, L.seed) * 10;
      ++k;
    }
  }
  // Ground: a dark plaza with a perspective grid fading into the distance.
  QLinearGradient ground(0, horizon, 0, BH);
  ground.setColorAt(0.0, mix(L.sky_low, L.body.darker(300), 0.6));
  ground.setColorAt(0.3, L.body.darker(320));
  ground.setColorAt(1.0, L.sky_top.darker(140));
  p.fillRect(QRectF(0, horizon + 4, BW, BH - horizon), ground);
  p.setPen(QPen(alpha(L.light, 0.12), 1.2));
  for (int i = -12; i <= 12; ++i) {
    const double xb = BW * 0.5 + i * 150;
    p.drawLine(QPointF(BW * 0.5 + i * 22, horizon + 6), QPointF(xb, BH));
  }
  for (int j = 1; j <= 10; ++j) {
    const double t = j / 10.0;
    const double y = horizon + 6 + (BH - horizon) * t * t;
    p.setPen(QPen(alpha(L.light, 0.05 + 0.1 * t), 1.0));
    p.drawLine(QPointF(0, y), QPointF(BW, y));
  }
  // Roads from the hall to every other landmark, then a lit pad under each.
  const QPointF hall(L.ax[0] * BW, L.ay[0] * BH);
  for (int i = 1; i < 7; ++i) {
    const QPointF to(L.ax[i] * BW, L.ay[i] * BH);
    p.setPen(QPen(alpha(L.body.darker(160), 0.9), 22, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(hall, to);
    p.setPen(QPen(alpha(L.light, 0.35), 2, Qt::DashLine, Qt::RoundCap));
    p.drawLine(hall, to);
  }
  for (int i = 0; i < 7; ++i) {
    const QPointF c(L.ax[i] * BW, L.ay[i] * BH);
    const double r = (i == 0 || i == 3 ? 118 : 80) * (0.7 + 0.5 * L.ay[i]);
    glow(p, c, r * 1.2, L.light, 0.28);
    p.setPen(QPen(alpha(L.light, 0.45), 1.5));
    p.setBrush(alpha(L.body.darker(200), 0.85));
    p.drawEllipse(c, r, r * 0.26);
    if (L.foundation[i]) {
      // A drawn foundation the landmark stands on.
      p.setPen(Qt::NoPen);
      QPainter& q = p;
      q.save();
      q.translate(c);
      block(q, L, -r * 0.9, r * 0.9, r * 0.1, r * 0.12, r * 0.18, L.seed + static_cast<uint32_t>(i), 0.0, false);
      q.restore();
    }
  }
  // A haze over the horizon line.
  QLinearGradient haze(0, horizon - 40, 0, horizon + 60);
  haze.setColorAt(0.0, alpha(L.light, 0.0));
  haze.setColorAt(0.5, alpha(L.light, 0.12));
  haze.setColorAt(1.0, alpha(L.light, 0.0));
  p.fillRect(QRectF(0, horizon - 40, BW, 100), haze);
  return im;
}

void generate_town(AssetWriter& w) {
  const char* kinds[4] = {"hall", "dwelling", "academy", "fort"};
  int variant = 0;
  for (const Look& L : LOOKS) {
    w.write_image(QString("towns/%1_town_bg.jpg").arg(L.stem), paint_backdrop(L), 90);
    for (int t = 1; t <= 3; ++t) {
      for (const char* kind : kinds) {
        const QString k = kind;
        QImage img;
        if (k == "hall") img = paint_hall(L, t);
        if (k == "dwelling") img = paint_dwelling(L, t);
        if (k == "fort") img = paint_fort(L, t);
        if (k == "academy") {
          int split = 0;
          if (t == 1 && QString(L.stem) == "embodied") split = 170;
          if (t == 1 && QString(L.stem) == "safety") split = 150;
          img = paint_academy(L, t, split);
        }
        w.write_image(QString("buildings/%1_%2_t%3.png").arg(L.stem, k).arg(t), img);
      }
    }
    w.write_image(QString("buildings/%1_market_vault.png").arg(L.stem), paint_vault(L));
    w.write_image(QString("buildings/%1_UNIQUE.png").arg(L.faction), paint_unique(L, variant++));
    w.write_image(QString("buildings/%1_GRAIL.png").arg(L.faction), paint_grail(L));
  }
  // The common pictures: any faction, any stage.
  w.write_image("buildings/common_hall.png", paint_hall(COMMON, 1));
  w.write_image("buildings/common_hall_upgraded.png", paint_hall(COMMON, 3));
  w.write_image("buildings/common_dwelling.png", paint_dwelling(COMMON, 1));
  w.write_image("buildings/common_dwelling_upgraded.png", paint_dwelling(COMMON, 3));
  w.write_image("buildings/common_academy.png", paint_academy(COMMON, 1, 0));
  w.write_image("buildings/common_academy_upgraded.png", paint_academy(COMMON, 3, 0));
  w.write_image("buildings/common_fort.png", paint_fort(COMMON, 1));
  w.write_image("buildings/common_fort_upgraded.png", paint_fort(COMMON, 3));
  w.write_image("buildings/common_audit_node.png", paint_vault(COMMON));
  w.write_image("buildings/common_unique.png", paint_unique(COMMON, 4));
  w.write_image("buildings/common_grail.png", paint_grail(COMMON));
}

}  // namespace
}  // namespace qdr::assetgen

QDR_ASSET_GENERATOR("town", qdr::assetgen::generate_town);
