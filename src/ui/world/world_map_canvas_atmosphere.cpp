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

// Makes the soft discs and other small pictures that the map's sites share, and keeps them in the
// canvas's bake cache. A white radial disc supplies only the alpha shape. The tinted variant
// recolours it once per kind and colour, while the blit helper runs a caller's paint function on a
// cache miss and then draws the stored image.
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
  // The key and the fill both take only the red, green and blue of the colour, so two colours that
  // differ in alpha share one disc.
  return bakes.get(world_bakes::DiscKey{kind, c.rgb()}, [&] {
    QImage t = kind == 0 ? _radial_disc(0.32, 0.81, 0.68, 0.24) : _radial_disc(0.38, 0.86, 0.72, 0.28);
    QPainter p(&t);
    // SourceIn keeps the disc's alpha and replaces its white, so the soft rim survives the tint.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(t.rect(), QColor(c.red(), c.green(), c.blue()));
    p.end();
    return t;
  });
}

void WorldMapCanvas::_blit_baked(QPainter& p, QPointF c, const world_bakes::ShadowKey& key, int side,
                                 const std::function<void(QPainter&)>& paint) {
  // On a hit `paint` isn't run, so the key must tell apart everything that changes the picture,
  // `side` included.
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
  // Whole coordinates avoid blurred edges: a 41-pixel picture centred at x 100 starts at 79.5,
  // rounded to 80.
  p.drawImage(QPointF(std::round(c.x() - img.width() / 2.0), std::round(c.y() - img.height() / 2.0)), img);
}

}  // namespace qdr
