#pragma once
// Small colour, easing and stroke helpers the board painters share (battle view, unit stage,
// portraits; the world map and the town next), so one look is computed one way everywhere.
// Header only: these sit in inner drawing loops.

#include <QColor>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace qdr::paint {

inline constexpr double PI = 3.14159265358979323846;

// A colour from 0..1 channels; alpha is clamped (an out-of-range alpha would make it invalid).
inline QColor rgba(double r, double g, double b, double a) {
  return QColor::fromRgbF(float(r), float(g), float(b), float(std::clamp(a, 0.0, 1.0)));
}
inline QColor with_alpha(QColor c, double a) {
  c.setAlphaF(float(std::clamp(a, 0.0, 1.0)));
  return c;
}
// Moved toward white by `amount` (0..1), alpha kept.
inline QColor lightened(const QColor& c, double amount) {
  return QColor::fromRgbF(float(c.redF() + (1 - c.redF()) * amount), float(c.greenF() + (1 - c.greenF()) * amount),
                          float(c.blueF() + (1 - c.blueF()) * amount), c.alphaF());
}

inline double lerp(double a, double b, double t) { return a + (b - a) * t; }
// 0 below `a`, 1 above `b`, a smooth S between; a step when a == b.
inline double smoothstep(double a, double b, double x) {
  if (a == b) return x < a ? 0.0 : 1.0;
  const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

inline QPointF turned(QPointF v, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return QPointF(v.x() * c - v.y() * s, v.x() * s + v.y() * c);
}
inline QPointF unit_dir(double angle) { return QPointF(std::cos(angle), std::sin(angle)); }

// Corners of a pointy-top hex of circumradius `radius`, rows squashed by `y_scale`.
inline QPolygonF hex_polygon(QPointF c, double radius, double y_scale) {
  QPolygonF poly;
  for (int i = 0; i < 6; ++i) {
    const double a = (60.0 * i - 30.0) * PI / 180.0;
    poly << c + QPointF(radius * std::cos(a), radius * std::sin(a) * y_scale);
  }
  return poly;
}

// Round-capped strokes and a filled disc.
inline void line(QPainter& p, QPointF a, QPointF b, const QColor& c, double w) {
  p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(a, b);
}
inline void polyline(QPainter& p, std::initializer_list<QPointF> pts, const QColor& c, double w) {
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF(pts));
}
inline void disc(QPainter& p, QPointF c, double rad, const QColor& col) {
  p.setPen(Qt::NoPen);
  p.setBrush(col);
  p.drawEllipse(c, rad, rad);
}
// An arc as a polyline of `segments` pieces, angles in radians (screen y down).
inline void arc(QPainter& p, QPointF c, double rad, double a0, double a1, int segments, const QColor& col, double w) {
  QPolygonF pts;
  for (int i = 0; i <= segments; ++i) pts << c + unit_dir(a0 + (a1 - a0) * i / segments) * rad;
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(col, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(pts);
}
inline void ring(QPainter& p, QPointF c, double rad, int segments, const QColor& col, double w) {
  arc(p, c, rad, 0, 2 * PI, segments, col, w);
}

}  // namespace qdr::paint
