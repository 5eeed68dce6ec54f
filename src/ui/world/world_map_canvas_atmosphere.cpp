// The small drawing pieces shared by the sites: soft discs, landmark shadows, star props and the
// owner's pennant (the living layer is world_atmosphere.cpp).

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <functional>

#include "ui/kit/asset_store.h"
#include "sim/campaign/world_turn_sim.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {

QImage WorldMapCanvas::_radial_disc(double t1, double a1, double t2, double a2) {
  QImage d(96, 96, QImage::Format_ARGB32_Premultiplied);
  d.fill(Qt::transparent);
  QPainter p(&d);
  QRadialGradient g(48, 48, 48);
  g.setColorAt(0.0, QColor(255, 255, 255, 255));
  g.setColorAt(t1, QColor(255, 255, 255, static_cast<int>(std::lround(a1 * 255))));
  g.setColorAt(t2, QColor(255, 255, 255, static_cast<int>(std::lround(a2 * 255))));
  g.setColorAt(1.0, QColor(255, 255, 255, 0));
  p.fillRect(d.rect(), g);
  return d;
}

QImage WorldMapCanvas::_tinted_disc(const QColor& c, int kind) const {
  return bakes.get(world_bakes::DiscKey{kind, c.rgb()}, [&] {
    QImage t = kind == 0 ? _radial_disc(0.32, 0.81, 0.68, 0.24) : _radial_disc(0.38, 0.86, 0.72, 0.28);
    QPainter p(&t);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(t.rect(), QColor(c.red(), c.green(), c.blue()));
    p.end();
    return t;
  });
}

void WorldMapCanvas::_blit_baked(QPainter& p, QPointF c, const world_bakes::ShadowKey& key, int side,
                                 const std::function<void(QPainter&)>& paint) {
  const QImage img = bakes.get(key, [&] {
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter bp(&img);
    bp.setRenderHint(QPainter::Antialiasing, true);
    bp.setRenderHint(QPainter::SmoothPixmapTransform, true);
    bp.translate(side / 2.0, side / 2.0);
    paint(bp);
    bp.end();
    return img;
  });
  p.drawImage(QPointF(std::round(c.x() - img.width() / 2.0), std::round(c.y() - img.height() / 2.0)), img);
}

void WorldMapCanvas::_draw_landmark_shadow(QPainter& p, QPointF c, double width) {
  const int w = std::max(2, static_cast<int>(std::lround(width)));
  const bool silicon = _is_silicon_theme();
  _blit_baked(p, c, {world_bakes::ShadowKey::Contact, w, silicon}, w + 4, [&](QPainter& bp) {
    bp.scale(1.0, 0.35);
    if (silicon) {
      bp.setOpacity(0.58);
      bp.drawImage(QRectF(-w / 2.0, -w / 2.0, w, w), _tinted_disc(QColor("#05080E")));
    } else {
      bp.setPen(Qt::NoPen);
      bp.setBrush(QColor(4, 6, 12, 43));
      for (double k : {0.39, 0.33, 0.27}) bp.drawEllipse(QPointF(), k * w, k * w);
    }
  });
}

void WorldMapCanvas::_draw_landmark_cast_shadow(QPainter& p, QPointF c, double width) {
  if (width < 32.0) return;
  const int w = static_cast<int>(std::lround(width));
  const bool silicon = _is_silicon_theme();
  _blit_baked(p, c + QPointF(0.15, 0.1) * w, {world_bakes::ShadowKey::Cast, w, silicon}, int(1.2 * w) + 4,
              [&](QPainter& bp) {
                bp.rotate(0.19 * 180.0 / M_PI);
                bp.scale(1.0, 0.32);
                if (silicon) {
                  const double s = 1.1 * w;
                  bp.setOpacity(0.38);
                  bp.drawImage(QRectF(-s / 2, -s / 2, s, s), _tinted_disc(QColor("#05080E")));
                } else {
                  bp.setPen(Qt::NoPen);
                  bp.setBrush(QColor(4, 6, 12, 48));
                  bp.drawEllipse(QPointF(), 0.41 * w, 0.41 * w);
                }
              });
}

void WorldMapCanvas::_draw_space_prop(QPainter& p, const QString& asset, QPointF c, double size, const QColor& tint) {
  if (!AssetStore::is_safe_id(asset)) return;
  const QString path = QString(STAR_DIR) + asset + ".png";
  const int s = static_cast<int>(std::lround(size));
  const QPixmap pm = tint == QColor(Qt::white) ? _sprite(path, QSize(s, s)) : _sprite(path, QSize(s, s), &tint);
  if (pm.isNull()) return;
  p.drawPixmap(QPointF(std::round(c.x() - pm.width() / 2.0), std::round(c.y() - pm.height() / 2.0)), pm);
}

void WorldMapCanvas::_draw_mine_flag(QPainter& p, QPointF base, double t, const QColor& color, const QString& shape,
                                     bool ally) {
  const double pole = std::clamp(0.38 * t, 15.0, 50.0);
  const double pw = 0.78 * pole;
  const double ph = 0.5 * pole;
  const QPointF top = base - QPointF(0, pole);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(QColor(0, 0, 0, 70), 2));
  p.drawLine(base, base + QPointF(pole * 0.35, pole * 0.08));
  p.setPen(QPen(QColor("#0B0F17"), 3.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(base, top);
  p.setPen(QPen(ally ? QColor("#D1D5DB") : QColor("#F9A8D4"), 1.8, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(base, top);
  p.setPen(Qt::NoPen);
  p.setBrush(ally ? QColor("#FDE047") : QColor("#EF4444"));
  p.drawEllipse(top, 2.3, 2.3);
  const QPolygonF pennant{top + QPointF(1, 1), top + QPointF(1 + pw, 1 + ph / 2), top + QPointF(1, 1 + ph)};
  p.setBrush(QColor(0, 0, 0, 110));
  p.drawPolygon(pennant.translated(0, 1.4));
  p.setPen(QPen(ally ? QColor(Qt::white) : QColor("#0B0F17"), 1));
  p.setBrush(color);
  p.drawPolygon(pennant);
  const QPointF em = top + QPointF(1 + 0.36 * pw, 1 + 0.52 * ph);
  const double er = std::max(2.5, 0.28 * ph);
  _draw_owner_emblem(p, em, er, shape.isEmpty() ? QString("diamond") : shape,
                     ally ? QColor(Qt::white) : QColor("#0B0F17"), ally ? QColor("#0B0F17") : QColor(Qt::white));
}

}  // namespace qdr
