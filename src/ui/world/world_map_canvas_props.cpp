// Props the map puts on its sites: the tide marks round owned towns, the star theme's ferry docks
// and portals, and the sanctum banner while the sanctum is the route's goal.

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/asset_store.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {

namespace {

// Points of the arc of radius r about c from angle a0 to a1 (screen angles: y grows downward).
QPolygonF arc_points(QPointF c, double r, double a0, double a1) {
  // Twelve segments per radian, six at the least. The warning arc spans 2.16 rad, so 25.92 rounds
  // up to 26 segments and the polyline gets 27 points, both ends included.
  const int n = std::max(6, static_cast<int>(std::ceil(std::abs(a1 - a0) * 12.0)));
  QPolygonF out;
  out.reserve(n + 1);
  for (int i = 0; i <= n; ++i) {
    const double a = a0 + (a1 - a0) * i / n;
    out << c + QPointF(r * std::cos(a), r * std::sin(a));
  }
  return out;
}

}  // namespace

// Draws nothing for a quiet stage. Offsets and radii are multiples of eff, so the marks keep their
// proportion to the tile at any zoom; pen widths stay fixed.
void WorldMapCanvas::_draw_tide_site(QPainter& p, QPointF centre, double eff) {
  if (!world_sim) return;
  // Only towns whose centre lies within a tile of the canvas.
  if (!QRectF(rect()).adjusted(-eff, -eff, eff, eff).contains(centre)) return;
  const TideStage stage = world_sim->tide_stage();
  if (stage == TideStage::QUIET) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setBrush(Qt::NoBrush);
  if (stage == TideStage::WARNING) {
    p.setPen(QPen(QColor("#E9C982"), 1.6, Qt::SolidLine, Qt::RoundCap));
    // The angles lie evenly about -1.57, which is straight up on screen, so this is an open arch
    // over the town.
    p.drawPolyline(arc_points(centre, 0.58 * eff, -2.65, -0.49));
  } else if (stage == TideStage::OUTBREAK || stage == TideStage::ACTIVE) {
    const bool outbreak = stage == TideStage::OUTBREAK;
    const double r = (outbreak ? 0.75 : 0.64) * eff;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0.76f, 0.3f, 0.19f, 0.16f));
    p.drawEllipse(centre, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor("#FFC59E"), outbreak ? 2.0 : 1.4, Qt::SolidLine, Qt::RoundCap));
    for (int q = 0; q < 4; ++q) {
      // One arc per quarter turn, each 1.04 rad of the 1.57 available, so a gap of about 0.53 rad
      // stays between neighbours. For q = 1 the arc runs from 1.73 to 2.77.
      const double start = q * std::numbers::pi / 2.0;
      p.drawPolyline(arc_points(centre, r, start + 0.16, start + 1.2));
    }
    _draw_world_prop(p, "tide_rift", centre + QPointF(0.51, -0.34) * eff, (outbreak ? 0.52 : 0.4) * eff);
  } else if (stage == TideStage::CLEARED) {
    const QPointF c = centre + QPointF(0.46, -0.39) * eff;
    const double r = 0.11 * eff;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#143A34"));
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor("#A7F3D0"), 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The tick's points are in units of the badge radius. The farthest is about 0.66 from the
    // centre, so the stroke stays inside the disc.
    const QPointF tick[] = {c + QPointF(-0.5, 0.02) * r, c + QPointF(-0.12, 0.42) * r, c + QPointF(0.52, -0.4) * r};
    p.drawPolyline(tick, 3);
  }
  p.restore();
}

void WorldMapCanvas::_draw_world_prop(QPainter& p, const QString& asset, QPointF centre, double width) {
  const QString path = AssetStore::id_path("assets/landmarks/world/%1.png", asset);
  const int side = static_cast<int>(std::lround(width));
  // A width under 0.5 rounds to zero and is skipped before a sprite is asked for.
  if (path.isEmpty() || side < 1) return;
  const QPixmap pm = _sprite(path, QSize(side, side));
  if (pm.isNull()) return;
  // Centres by the pixmap's own size, not the requested square, and rounds the corner to whole
  // pixels.
  p.drawPixmap(QPointF(std::round(centre.x() - pm.width() / 2.0), std::round(centre.y() - pm.height() / 2.0)), pm);
}

void WorldMapCanvas::_draw_ferry_dock(QPainter& p, QPointF centre, double eff) {
  _draw_space_prop(p, "tow_dock", centre, eff, Qt::white);
}

void WorldMapCanvas::_draw_portal(QPainter& p, QPointF centre, double eff) {
  _draw_space_prop(p, "warp_gate", centre, eff, Qt::white);
}

// An empty rectangle means no banner. _draw_sanctum_preview relies on that as its only guard: a
// filled one proves world_sim is set.
QRectF WorldMapCanvas::_sanctum_banner_rect() {
  if (!world_sim || !pending_goal || !world_sim->is_revealed(*pending_goal)) return {};
  const MapObject* o = world_sim->map_objects.at(*pending_goal);
  if (!o || o->type != "SANCTUM" || o->is_cleared()) return {};
  const QImage art = _load_tex(SANCTUM_BANNER);
  if (art.isNull() || art.width() <= 0) return {};
  // A canvas 1000 wide gives 360; below about 389 the width stays at 140, above about 1144 at 412.
  const double w = std::clamp(0.36 * width(), 140.0, 412.0);
  const double art_h = std::round(w * art.height() / art.width());
  double left = 12.0;
  // Beside an open minimap it keeps to the left; otherwise it stands away from the goal.
  if (_minimap.rect().isEmpty() && _cell_center(*pending_goal).x() < width() / 2.0) left = width() - w - 12.0;
  // The insets come after the choice of side, as lower bounds that push the banner clear of the
  // HUD.
  left = std::max(left, hud_insets[3]);
  const double top = std::max(12.0, hud_insets[0]);
  // The extra 35 pixels are the caption strip under the art. _draw_sanctum_preview subtracts the
  // same number to get the art height back, so both must change together.
  return QRectF(std::round(left), std::round(top), w, art_h + 35.0);
}

void WorldMapCanvas::_draw_sanctum_preview(QPainter& p) {
  const QRectF panel = _sanctum_banner_rect();
  if (panel.isEmpty()) return;
  const double w = panel.width();
  const double art_h = panel.height() - 35.0;
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.fillRect(panel, QColor("#101020"));
  const QPixmap art = _sprite(SANCTUM_BANNER, QSize(static_cast<int>(w), static_cast<int>(art_h)), nullptr);
  if (!art.isNull()) p.drawPixmap(QRectF(panel.topLeft(), QSizeF(w, art_h)), art, QRectF(art.rect()));
  // Leaves four pixels above and below the icon. Art lower than 9 pixels gets no icon.
  const double side = std::min(art_h - 8.0, 76.0);
  if (side >= 1.0) {
    const int s = static_cast<int>(side);
    const QPixmap icon = _sprite("assets/ui/app_icon.png", QSize(s, s), nullptr);
    if (!icon.isNull()) p.drawPixmap(panel.topLeft() + QPointF(4, 4), icon);
  }
  p.setPen(QPen(QColor("#C4A0F1"), 1.5));
  p.setBrush(Qt::NoBrush);
  // Half the pen's width, so the whole stroke falls inside the panel.
  p.drawRect(panel.adjusted(0.75, 0.75, -0.75, -0.75));
  const QString text =
      format_text(QStringLiteral("%s Lv.%d"), {ui::tr_key("H_BLACKBOX_VOID"), world_sim->sovereign_level()});
  // A long name in a narrow banner steps down to the smallest size before it is cut.
  QFont f = font();
  // A banner 360 wide starts at 19 (22 clamped); one 140 wide starts at 11 and cannot shrink
  // further.
  int px = std::clamp(static_cast<int>(w / 16.0), 11, 19);
  f.setPixelSize(px);
  while (px > 11 && QFontMetricsF(f).horizontalAdvance(text) > w - 14.0) f.setPixelSize(--px);
  p.setFont(f);
  p.setPen(QColor("#F3E9FF"));
  const QFontMetricsF fm(f);
  const QString shown = fm.elidedText(text, Qt::ElideRight, w - 14.0);
  const double baseline = panel.top() + art_h + 24.0;
  // Seven pixels of margin on each side, then half of what the text leaves over. With w = 360 and
  // text 200 wide, it starts 80 from the panel's left edge.
  p.drawText(QPointF(panel.left() + 7.0 + (w - 14.0 - fm.horizontalAdvance(shown)) / 2.0, baseline), shown);
  p.restore();
}

}  // namespace qdr
