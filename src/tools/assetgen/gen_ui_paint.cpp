/*
 * Draws the building blocks of interface art with QPainter: clear images, hexagon outlines, soft
 * glows, stroked icons and a finished badge. glyph() and hex_path() only build paths, which the
 * painting functions then fill or stroke; hex_badge() sets three nested hexagons over a glow. The
 * painting functions save and restore the painter, so the caller's pen, brush and render hints
 * survive each call.
 */
#include "gen_ui_paint.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QRegularExpression>

#include <cmath>
#include <vector>

namespace qdr::assetgen::ui {

QImage blank(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  // A QImage made from a size starts with uninitialised pixels, so the fill is needed.
  img.fill(Qt::transparent);
  return img;
}

QPainterPath hex_path(QPointF c, qreal r, bool flat_top) {
  QPainterPath path;
  for (int i = 0; i < 6; ++i) {
    // Without flat_top the angles start at -30 degrees, which puts one corner straight below the
    // centre (i = 2, 90 degrees) and one straight above (i = 5, 270 degrees). The gradients of
    // hex_badge() count on that height of 2r.
    const qreal a = (flat_top ? 60.0 * i : 60.0 * i - 30.0) * M_PI / 180.0;
    const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    if (i == 0) path.moveTo(pt);
    else path.lineTo(pt);
  }
  path.closeSubpath();
  return path;
}

QPainterPath glyph(const QString& d, qreal s, QPointF at) {
  static const QRegularExpression tok(QStringLiteral("([MLHVZ])|(-?\\d+(?:\\.\\d+)?)"));
  QPainterPath path;
  QChar cmd;
  std::vector<double> nums;
  QPointF cur, start;
  auto map = [&](QPointF p) { return QPointF(at.x() + p.x() * s, at.y() + p.y() * s); };
  // Numbers pile up until the next letter or the end of the text, and are then applied to the
  // letter before them. Further pairs after an M become lines, and a lone last coordinate is
  // dropped. cur stays unscaled so that H and V can reuse its other coordinate.
  auto flush = [&] {
    if (cmd == 'M' || cmd == 'L') {
      for (size_t i = 0; i + 1 < nums.size(); i += 2) {
        cur = QPointF(nums[i], nums[i + 1]);
        if (cmd == 'M' && i == 0) {
          path.moveTo(map(cur));
          start = cur;
        } else {
          path.lineTo(map(cur));
        }
      }
    } else if (cmd == 'H' || cmd == 'V') {
      for (double v : nums) {
        cur = cmd == 'H' ? QPointF(v, cur.y()) : QPointF(cur.x(), v);
        path.lineTo(map(cur));
      }
    } else if (cmd == 'Z') {
      path.closeSubpath();
      cur = start;
    }
    nums.clear();
  };
  auto it = tok.globalMatch(d);
  while (it.hasNext()) {
    const auto m = it.next();
    if (m.capturedLength(1)) {
      flush();
      cmd = m.captured(1).at(0);
    } else {
      nums.push_back(m.captured(2).toDouble());
    }
  }
  flush();
  return path;
}

void glow(QPainter& p, QPointF c, qreal r, QColor color, qreal strength) {
  QRadialGradient g(c, r);
  QColor c0 = color, c1 = color, c2 = color;
  c0.setAlphaF(std::min<qreal>(1.0, 0.55 * strength));
  c1.setAlphaF(std::min<qreal>(1.0, 0.18 * strength));
  c2.setAlpha(0);
  g.setColorAt(0, c0);
  g.setColorAt(0.45, c1);
  g.setColorAt(1, c2);
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawEllipse(c, r, r);
  p.restore();
}

void hex_badge(QPainter& p, QPointF c, qreal r, const QColor& accent) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  glow(p, c, r * 1.25, accent, 0.7);
  const QPainterPath outer = hex_path(c, r);
  QLinearGradient body(c.x(), c.y() - r, c.x(), c.y() + r);
  body.setColorAt(0, QColor("#1B2B44"));
  body.setColorAt(0.55, QColor("#0E1A2C"));
  body.setColorAt(1, QColor("#070C16"));
  p.fillPath(outer, body);
  QColor rim = accent;
  p.strokePath(outer, QPen(rim, std::max<qreal>(2.0, r * 0.07), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  QColor inner = accent.lighter(140);
  inner.setAlphaF(0.35f);
  p.strokePath(hex_path(c, r * 0.84), QPen(inner, std::max<qreal>(1.0, r * 0.025)));
  // A sheen across the upper half.
  QPainterPath sheen = hex_path(c, r * 0.9);
  QLinearGradient sg(c.x(), c.y() - r, c.x(), c.y());
  sg.setColorAt(0, QColor(255, 255, 255, 40));
  sg.setColorAt(1, QColor(255, 255, 255, 0));
  p.fillPath(sheen, sg);
  p.restore();
}

void stroke_glyph(QPainter& p, const QPainterPath& path, const QColor& color, qreal width) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  QColor halo = color;
  halo.setAlphaF(0.28f);
  p.strokePath(path, QPen(halo, width * 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.strokePath(path, QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.restore();
}

}  // namespace qdr::assetgen::ui
