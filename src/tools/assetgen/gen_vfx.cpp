// Tier-7 ultimate art: a charge, an impact and a recovery picture per faction motif, and the
// frontier set (charge, beam, impact). Bright cores on soft transparent halos, so they read both
// over dark floors and over the snow. Painted from fixed numbers only, so the bytes repeat.

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "tools/assetgen/asset_gen.h"

namespace qdr::assetgen {
namespace {

// Each entry of MOTIFS goes through the same painters: generate picks the output path, an art
// function opens a transparent canvas, and halo, ring and glyph stack layers on it from back to
// front. Later layers cover earlier ones, so the order of calls is part of the look. The helpers
// set the pen and brush of the shared painter and leave them set, so a drawing step has to choose
// its own before it paints. The table is the only data the functions share, and nothing in it
// changes.
constexpr double PI = 3.14159265358979323846;

struct Motif {
  // Picks the glyph shape, decides the output folder and becomes the file name, so renaming an
  // entry changes all three.
  const char* name;
  QColor tint;
  QColor core;
};

const Motif MOTIFS[] = {
    {"open", QColor(134, 246, 174), QColor(230, 255, 238)},
    {"infra", QColor(255, 192, 120), QColor(255, 244, 220)},
    {"embodied", QColor(255, 159, 121), QColor(255, 236, 220)},
    {"safety", QColor(221, 208, 255), QColor(250, 246, 255)},
    {"frontier", QColor(137, 223, 255), QColor(232, 250, 255)},
};

// Replaces the alpha instead of multiplying it, so a colour that was already translucent loses its
// old value. Out-of-range input is clamped to 0..1.
QColor a(const QColor& c, double alpha) {
  QColor o = c;
  o.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
  return o;
}

// A deeper, more saturated tint for halos and ray ends, so the art also reads over snow.
QColor deep(const QColor& c) {
  // The source alpha is read but not passed on, so the result is opaque and callers wrap it in a()
  // for transparency. For the open tint, saturation goes from about 0.46 to 0.98 and value from
  // 0.96 to 0.85.
  float h, sat, v, al;
  c.getHsvF(&h, &sat, &v, &al);
  return QColor::fromHsvF(h, std::min(1.0f, sat * 1.6f + 0.25f), v * 0.88f);
}

QImage canvas(int w, int h) {
  QImage im(w, h, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so without this fill the background would be noise
  // that differs between runs.
  im.fill(Qt::transparent);
  return im;
}

void halo(QPainter& p, QPointF c, double rad, const QColor& tint, double alpha) {
  QRadialGradient g(c, rad);
  // The middle stop makes the light drop quickly and then trail off. With alpha 0.6 and radius 124
  // it is 0.6 in the centre, 0.27 at about 56 px and 0 at the rim, so no edge shows.
  g.setColorAt(0.0, a(tint, alpha));
  g.setColorAt(0.45, a(tint, alpha * 0.45));
  g.setColorAt(1.0, a(tint, 0.0));
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(c, rad, rad);
}

void ring(QPainter& p, QPointF c, double rad, const QColor& col, double width) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(col, width));
  p.drawEllipse(c, rad, rad);
}

// The motif glyph each faction's art carries: open leaves, infra grid, embodied chevrons,
// safety brackets, frontier facets.
void glyph(QPainter& p, const QString& name, QPointF c, double s, const QColor& col, double width) {
  p.setPen(QPen(col, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  if (name == "open") {
    for (int i = 0; i < 6; ++i) {
      const double ang = i * PI / 3;
      const QPointF u(std::cos(ang), std::sin(ang));
      // Leaves start at 0.2 s to keep the centre open. The control points sit 0.18 s to either
      // side, and a quadratic curve reaches half of that, so a leaf is 0.18 s across at its
      // widest.
      QPainterPath leaf(c + u * s * 0.2);
      const QPointF n(-u.y(), u.x());
      leaf.quadTo(c + u * s * 0.6 + n * s * 0.18, c + u * s);
      leaf.quadTo(c + u * s * 0.6 - n * s * 0.18, c + u * s * 0.2);
      p.drawPath(leaf);
    }
  } else if (name == "infra") {
    for (int k = -2; k <= 2; ++k) {
      p.drawLine(c + QPointF(-s, k * s * 0.4), c + QPointF(s, k * s * 0.4));
      p.drawLine(c + QPointF(k * s * 0.4, -s), c + QPointF(k * s * 0.4, s));
    }
    p.drawRect(QRectF(c.x() - s * 0.3, c.y() - s * 0.3, s * 0.6, s * 0.6));
  } else if (name == "embodied") {
    for (int k = 0; k < 3; ++k) {
      const double x = c.x() - s * 0.6 + k * s * 0.5;
      QPolygonF chev;
      chev << QPointF(x, c.y() - s * 0.55) << QPointF(x + s * 0.45, c.y()) << QPointF(x, c.y() + s * 0.55);
      p.drawPolyline(chev);
    }
  } else if (name == "safety") {
    for (int sx : {-1, 1})
      for (int sy : {-1, 1}) {
        // The corner is the middle point of the polyline, and multiplying by the signs turns both
        // arms back towards the centre, from 0.8 s to 0.45 s.
        const QPointF k = c + QPointF(sx * s * 0.8, sy * s * 0.8);
        QPolygonF br;
        br << k - QPointF(sx * s * 0.35, 0) << k << k - QPointF(0, sy * s * 0.35);
        p.drawPolyline(br);
      }
    p.drawLine(c - QPointF(s * 0.5, 0), c + QPointF(s * 0.5, 0));
  } else {
    // Any name without a branch of its own lands here too, not just frontier.
    QPolygonF hexa;
    for (int i = 0; i < 6; ++i) hexa << c + QPointF(std::cos(i * PI / 3 + PI / 6), std::sin(i * PI / 3 + PI / 6)) * s;
    p.drawPolygon(hexa);
    for (int i = 0; i < 3; ++i) p.drawLine(hexa[i], hexa[i + 3]);
  }
}

QImage charge_art(const Motif& m) {
  QImage im = canvas(256, 256);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(128, 128);
  halo(p, c, 124, deep(m.tint), 0.6);
  // Streaks drawn inward: the energy gathering.
  for (int i = 0; i < 18; ++i) {
    const double ang = i * 2 * PI / 18 + 0.13 * (i % 3);
    const QPointF u(std::cos(ang), std::sin(ang));
    // The remainders vary start and length without random numbers. Streak 3 runs from 40 + 27 = 67
    // to 67 + 46 + 24 = 137 px; that is more than half the canvas, but at 60 degrees it still ends
    // inside.
    const double r0 = 40 + (i % 4) * 9, r1 = r0 + 46 + (i % 5) * 8;
    QLinearGradient g(c + u * r0, c + u * r1);
    g.setColorAt(0, a(m.core, 0.95));
    g.setColorAt(1, a(deep(m.tint), 0.0));
    p.setPen(QPen(QBrush(g), 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + u * r0, c + u * r1);
  }
  // The wide tinted stroke goes first and the thin core stroke on the same radius second; swapped,
  // the bright centre line would be buried.
  ring(p, c, 64, a(deep(m.tint), 0.9), 3.4);
  ring(p, c, 64, a(m.core, 0.7), 1.2);
  ring(p, c, 90, a(deep(m.tint), 0.45), 1.8);
  glyph(p, m.name, c, 36, a(m.core, 0.95), 3.2);
  halo(p, c, 34, m.core, 0.9);
  return im;
}

QImage impact_art(const Motif& m) {
  QImage im = canvas(256, 256);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(128, 128);
  halo(p, c, 126, deep(m.tint), 0.7);
  // A burst of rays of alternating length, a shock ring and the motif burnt in its centre.
  for (int i = 0; i < 16; ++i) {
    const double ang = i * 2 * PI / 16;
    const QPointF u(std::cos(ang), std::sin(ang));
    // Even rays reach 118 px, inside the 128 px half canvas, while odd ones stop at 78, about the
    // outer edge of the 76 px shock ring.
    const double len = (i % 2 ? 78 : 118);
    QPainterPath ray(c + QPointF(-u.y(), u.x()) * 7);
    ray.lineTo(c + u * len);
    ray.lineTo(c - QPointF(-u.y(), u.x()) * 7);
    ray.closeSubpath();
    QLinearGradient g(c, c + u * len);
    g.setColorAt(0, a(m.core, 0.95));
    g.setColorAt(0.35, a(m.tint, 0.85));
    g.setColorAt(1, a(deep(m.tint), 0.0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(ray);
  }
  ring(p, c, 76, a(deep(m.tint), 0.95), 5);
  ring(p, c, 76, a(m.core, 0.85), 1.6);
  ring(p, c, 100, a(deep(m.tint), 0.5), 2.2);
  glyph(p, m.name, c, 44, a(m.core, 1.0), 3.6);
  halo(p, c, 40, m.core, 1.0);
  return im;
}

QImage recovery_art(const Motif& m) {
  QImage im = canvas(256, 256);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c(128, 128);
  halo(p, c, 120, deep(m.tint), 0.4);
  // Settling embers and broken rings drifting outward.
  for (int k = 0; k < 3; ++k) {
    p.setPen(QPen(a(deep(m.tint), 0.85 - 0.2 * k), 2.8 - 0.5 * k, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const double rad = 52 + 26 * k;
    // Qt counts arc angles in sixteenths of a degree, hence the factor 16. An arc spans 56 of its
    // 90 degrees, leaving gaps of 34, and the 20 degree turn per ring keeps the gaps from lining
    // up.
    for (int arc = 0; arc < 4; ++arc)
      p.drawArc(QRectF(c.x() - rad, c.y() - rad, 2 * rad, 2 * rad), (arc * 90 + 20 * k) * 16, 56 * 16);
  }
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 22; ++i) {
    const double ang = i * 2.39996;
    // Since 37 and 84 share no factor, the 22 embers get different radii between 30 and 114 px;
    // ember 3 gives 111 mod 84 = 27, so 57 px.
    const double rad = 30 + std::fmod(i * 37.0, 84.0);
    p.setBrush(a(i % 3 ? m.tint : m.core, 0.85));
    p.drawEllipse(c + QPointF(std::cos(ang), std::sin(ang)) * rad, 2.6, 2.6);
  }
  glyph(p, m.name, c, 26, a(m.core, 0.55), 2.2);
  return im;
}

QImage frontier_beam(const Motif& m) {
  QImage im = canvas(512, 64);
  QPainter p(&im);
  p.setRenderHint(QPainter::Antialiasing);
  // A long tapered core in a soft envelope, bright at the origin end, with facet ticks.
  QLinearGradient env(0, 0, 0, 64);
  env.setColorAt(0, a(m.tint, 0));
  env.setColorAt(0.5, a(deep(m.tint), 0.8));
  env.setColorAt(1, a(m.tint, 0));
  p.fillRect(QRectF(0, 0, 512, 64), env);
  QPainterPath core;
  // The core narrows from 16 px at the origin to 4 px at x = 496, where the curve rounds off the
  // nose.
  core.moveTo(0, 24);
  core.lineTo(496, 30);
  core.quadTo(512, 32, 496, 34);
  core.lineTo(0, 40);
  core.closeSubpath();
  QLinearGradient cg(0, 0, 512, 0);
  cg.setColorAt(0, a(m.core, 1));
  cg.setColorAt(1, a(m.core, 0.8));
  p.setPen(Qt::NoPen);
  p.setBrush(cg);
  p.drawPath(core);
  p.setPen(QPen(a(m.core, 0.8), 2));
  for (int x = 30; x < 480; x += 44) {
    p.drawLine(QPointF(x, 14), QPointF(x + 12, 22));
    p.drawLine(QPointF(x + 18, 50), QPointF(x + 30, 42));
  }
  // Soft fade at both ends so the beam never shows a cut edge.
  p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  QLinearGradient ends(0, 0, 512, 0);
  // DestinationIn keeps what is already painted, scaled by this alpha, so the black itself never
  // shows and the fill has to come last. The origin keeps 40/255 of its opacity while the far end
  // fades out completely.
  ends.setColorAt(0, QColor(0, 0, 0, 40));
  ends.setColorAt(0.06, QColor(0, 0, 0, 255));
  ends.setColorAt(0.94, QColor(0, 0, 0, 255));
  ends.setColorAt(1, QColor(0, 0, 0, 0));
  p.fillRect(QRectF(0, 0, 512, 64), ends);
  return im;
}

void generate(AssetWriter& w) {
  for (const Motif& m : MOTIFS) {
    const QString name = m.name;
    if (name != "frontier") {
      w.write_image(QString("vfx/t7_charges/%1.png").arg(name), charge_art(m));
      w.write_image(QString("vfx/t7_impacts/%1.png").arg(name), impact_art(m));
    } else {
      w.write_image("vfx/frontier_t7/charge.png", charge_art(m));
      w.write_image("vfx/frontier_t7/beam.png", frontier_beam(m));
      w.write_image("vfx/frontier_t7/impact.png", impact_art(m));
    }
    w.write_image(QString("vfx/t7_recovery/%1.png").arg(name), recovery_art(m));
  }
}

}  // namespace

QDR_ASSET_GENERATOR("vfx", generate);

}  // namespace qdr::assetgen
