// Board metrics, projection from cell to screen and back, and the camera.

#include <cmath>

#include <QGuiApplication>
#include <QPainter>
#include <QWindow>

#include "platform/platform_info.h"
#include "ui/battle/hex_battle_view.h"

namespace qdr {

namespace {
// Fits the hex board into the widget and converts between cells, board points and screen points.
// _recompute_hex_metrics sets hex_radius, hex_y_scale and board_origin, which hex_to_pixel needs,
// so it has to run before a projection means anything. The camera is a separate step on top:
// screen = board * cam_zoom + cam_pan. Picking goes back through the camera and then searches for
// the nearest cell centre, so it follows the mirroring and squash of hex_to_pixel.
constexpr double SQRT3 = 1.7320508075688772;
}

// Gives the share of the widget height above the floor and the vertical squash of the hexes for a
// background; unknown names get the last pair.
HexBattleView::Horizon HexBattleView::battlefield_horizon(const QString& f) {
  if (f == "black_box_sanctum_floor.jpg") return {0.48, 0.62};
  if (f == "open_floor.jpg") return {0.4, 0.67};
  if (f == "infra_floor.jpg") return {0.39, 0.68};
  if (f == "frontier_floor.jpg") return {0.36, 0.7};
  if (f == "desert_compute_floor.jpg") return {0.35, 0.72};
  if (f == "safety_floor.jpg") return {0.35, 0.72};
  return {0.36, 0.7};
}

QColor HexBattleView::floor_light(const QString& f) {
  if (f == "frontier_floor.jpg") return QColor("#caebff");
  if (f == "open_floor.jpg") return QColor("#85ffbf");
  if (f == "infra_floor.jpg") return QColor("#ffb467");
  if (f == "desert_compute_floor.jpg") return QColor("#ffce8a");
  if (f == "safety_floor.jpg") return QColor("#dbc1ff");
  if (f == "black_box_sanctum_floor.jpg") return QColor("#bb8aff");
  return QColor(Qt::white);
}

bool HexBattleView::_is_mobile() const { return PlatformInfo::current().is_mobile(); }

bool HexBattleView::_compact_feedback() const {
  if (_is_mobile()) return true;
  const QWidget* w = window();
  return isVisible() && w && w->width() < 1000;
}

// Unlike _compact_feedback this ignores the platform and visibility, but also counts small hexes
// as compact.
bool HexBattleView::_compact_board() const {
  const QWidget* w = window();
  return hex_radius < 23.0 || (w && w->width() < 1000);
}

bool HexBattleView::_castle_siege() const { return sim && sim->siege_mode && !sim->horizontal_siege; }

bool HexBattleView::_mirror_board() const { return player_side == 1 && sim && !sim->siege_mode; }

void HexBattleView::_recompute_hex_metrics() {
  const double vw = width(), vh = height();
  const bool tall = vh >= 460.0;
  const bool phone = _is_mobile();
  const Horizon hz = battlefield_horizon(_bg_file);
  const bool castle = _castle_siege();
  double frac = tall ? hz.h : 0.16;
  if (tall && phone && !castle) frac = std::max(0.28, hz.h - 0.03);
  hex_y_scale = tall ? hz.s : 0.88;
  if (castle && tall) {
    frac = std::max(frac, 0.385);
    hex_y_scale = std::min(hex_y_scale, 0.7);
  } else if (sim && sim->siege_mode && sim->horizontal_siege) {
    frac = 0.36;
    hex_y_scale = tall ? 0.76 : 0.73;
  }
  const double top = vh * frac;
  _floor_top_y = top;
  // Keeps the background's own horizon, not the frac that the phone and siege rules may have
  // changed.
  _floor_profile_x = hz.h;
  double bottom;
  if (castle)
    bottom = std::max(12.0, vh * (tall ? 0.075 : 0.045));
  else
    bottom = (tall && phone) ? 24.0 : 10.0;
  // The minimums keep the radius sensible while the widget is tiny: a width of 0 still counts as
  // 300.
  const double avail_w = std::max(300.0, vw - 24.0);
  const double avail_h = std::max(140.0, vh - top - bottom);
  // The extra half column makes room for the odd rows, which are shifted by half a hex.
  const double col_span = (HexGrid::COLS + 0.5) * SQRT3;
  const double row_span = (1.5 * (HexGrid::ROWS - 1) + 2.0) * hex_y_scale;
  // At the lower limit of 16 the board may be larger than the room left for it.
  hex_radius = std::clamp(std::min(avail_w / col_span, avail_h / row_span), 16.0, 52.0);
  board_origin = QPointF((vw - col_span * hex_radius) / 2.0 + (SQRT3 / 2.0) * hex_radius,
                         top + (avail_h - 11.0 * hex_y_scale * hex_radius) / 2.0 + hex_radius * hex_y_scale);
}

QPointF HexBattleView::hex_to_pixel(Cell cell) const {
  const double w = SQRT3 * hex_radius;
  const double v = 1.5 * hex_radius * hex_y_scale;
  double x = cell.c * w + ((cell.r & 1) ? w / 2.0 : 0.0);
  const double y = cell.r * v;
  // Reflects within the same span, half-hex shift included: column 0 of an even row lands where
  // the last column of an odd row was.
  if (_mirror_board()) x = (HexGrid::COLS - 1) * w + w / 2.0 - x;
  return board_origin + QPointF(x, y);
}

QPointF HexBattleView::hex_to_screen(Cell cell) const { return hex_to_pixel(cell) * cam_zoom + cam_pan; }

QPointF HexBattleView::_screen_to_board(QPointF point) const { return (point - cam_pan) / std::max(1.0, cam_zoom); }

// Takes a screen point and returns {-1, -1} when no centre is within PICK_RADIUS hex radii, so
// callers must check the cell.
Cell HexBattleView::pixel_to_hex(QPointF point) const {
  const QPointF b = _screen_to_board(point);
  const double ys = std::max(0.5, hex_y_scale);
  const double limit = PICK_RADIUS * hex_radius;
  Cell best{-1, -1};
  double best_d = limit;
  for (int r = 0; r < HexGrid::ROWS; ++r)
    for (int c = 0; c < HexGrid::COLS; ++c) {
      const QPointF d = b - hex_to_pixel({c, r});
      // Undoes the squash before measuring: with a scale of 0.7, 14 down counts as 20.
      const double dist = std::hypot(d.x(), d.y() / ys);
      if (dist < best_d) {
        best_d = dist;
        best = {c, r};
      }
    }
  return best;
}

QTransform HexBattleView::_cam_xform() const {
  return QTransform(cam_zoom, 0, 0, cam_zoom, cam_pan.x(), cam_pan.y());
}

void HexBattleView::_set_board_transform(QPainter& p, QPointF pos, double rotation, QPointF scale) const {
  QTransform local;
  local.translate(pos.x(), pos.y());
  local.rotateRadians(rotation);
  local.scale(scale.x(), scale.y());
  // Qt applies the left factor first, so the item is scaled, rotated and placed on the board
  // before the camera acts. This replaces the painter's current transform.
  p.setTransform(local * _cam_xform());
}

void HexBattleView::_clamp_cam() {
  // Near 1 the view snaps back to unzoomed and unpanned, which also clears a broken zoom value.
  if (!std::isfinite(cam_zoom) || cam_zoom <= 1.02) {
    cam_zoom = 1.0;
    cam_pan = QPointF(0, 0);
    return;
  }
  // Keeps the view covered: at width 1000 and zoom 1.5 the pan stays between -500 and 0.
  const double minx = std::min(0.0, width() * (1.0 - cam_zoom));
  const double miny = std::min(0.0, height() * (1.0 - cam_zoom));
  cam_pan.setX(std::clamp(std::isfinite(cam_pan.x()) ? cam_pan.x() : 0.0, minx, 0.0));
  cam_pan.setY(std::clamp(std::isfinite(cam_pan.y()) ? cam_pan.y() : 0.0, miny, 0.0));
}

void HexBattleView::_zoom_at(QPointF old_pivot, QPointF new_pivot, double factor) {
  if (!std::isfinite(factor) || factor <= 0.0) return;
  const QPointF board_pt = (old_pivot - cam_pan) / cam_zoom;
  cam_zoom = std::clamp(cam_zoom * factor, CAM_ZOOM_MIN, CAM_ZOOM_MAX);
  // Puts the board point from under old_pivot under new_pivot, using the zoom after its limits.
  // From zoom 1 and pan 0, a factor of 1.12 at 100 gives a pan of -12. _clamp_cam may still shift
  // it.
  cam_pan = new_pivot - board_pt * cam_zoom;
  _cam_moving_frames = 3;
  _clamp_cam();
  _redraw();
}

}  // namespace qdr
