// The input callback: taps, pinch and pan by touch; hover, clicks and the wheel by mouse; trackpad magnify.

#include <cmath>

#include <QEvent>
#include <QInputDevice>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QWheelEvent>

#include "ui/battle/hex_battle_view.h"
#include "ui/kit/input_router.h"

namespace qdr {

namespace {
// Turns touch, mouse, wheel and trackpad events into camera changes, hover updates and cell
// clicks. event passes them to _gui_input, whose true result means the event is consumed; mouse
// and wheel events act but return false, so QWidget sees them too. The touch state lasts from the
// first finger down to the last one up, and decides at that point whether the gesture was a tap.
double dist(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }
}  // namespace

bool HexBattleView::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::NativeGesture:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
      if (_gui_input(e)) {
        e->accept();
        return true;
      }
      // Touch must be accepted at its start or the rest of the gesture never arrives.
      if (e->type() == QEvent::TouchBegin) {
        e->accept();
        return true;
      }
      break;
    default:
      break;
  }
  return QWidget::event(e);
}

bool HexBattleView::_gui_input(QEvent* e) {
  // Without a running battle nothing is handled, zooming included.
  if (!sim || sim->finished) return false;
  switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      _touch_event(static_cast<QTouchEvent*>(e));
      return true;
    case QEvent::NativeGesture: {
      auto* g = static_cast<QNativeGestureEvent*>(e);
      if (g->gestureType() == Qt::ZoomNativeGesture) {
        const QPointF at = g->position();
        // The gesture value is a change, not a factor: 0.05 means a zoom by 1.05.
        _zoom_at(at, at, 1.0 + g->value());
      }
      return true;
    }
    case QEvent::Wheel: {
      auto* w = static_cast<QWheelEvent*>(e);
      const int dy = w->angleDelta().y();
      // One step per event whatever the size of the delta; a step in and a step out cancel each
      // other.
      if (dy != 0) _zoom_at(w->position(), w->position(), dy > 0 ? 1.12 : 1.0 / 1.12);
      return false;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
      _mouse_event(static_cast<QMouseEvent*>(e));
      return false;
    default:
      return false;
  }
}

void HexBattleView::_touch_event(QTouchEvent* e) {
  const bool cancel = e->type() == QEvent::TouchCancel;
  if (cancel) {
    // A cancelled gesture forgets all fingers, so it cannot end as a tap.
    _touches.clear();
    _touch_tracking = false;
    _touch_panning = false;
    return;
  }
  // Presses first, then moves, then releases: one event may carry all three.
  for (const QEventPoint& pt : e->points()) {
    if (pt.state() != QEventPoint::Pressed) continue;
    if (_touches.empty()) {
      _touch_start = pt.position();
      _touch_moved = false;
      _touch_panning = false;
      _touch_tracking = !_ai_running;
    } else {
      // A second finger rules out a tap for the rest of the gesture, even after one finger is
      // lifted.
      _touch_moved = true;
      _touch_tracking = false;
    }
    _touches[pt.id()] = pt.position();
  }
  for (const QEventPoint& pt : e->points()) {
    if (pt.state() != QEventPoint::Updated) continue;
    auto it = _touches.find(pt.id());
    if (it == _touches.end()) continue;
    // Fingers are handled one at a time against the other's stored position, so when both move in
    // one event the zoom happens in two parts.
    if (_touches.size() == 2) {
      auto other = _touches.begin();
      if (other->first == pt.id()) ++other;
      const QPointF old_a = it->second, b = other->second, new_a = pt.position();
      const double old_d = dist(old_a, b);
      it->second = new_a;
      // Fingers at almost the same point would give a huge or undefined ratio, so the zoom is
      // skipped but the new position is kept.
      if (old_d > 2.0) _zoom_at((old_a + b) / 2.0, (new_a + b) / 2.0, dist(new_a, b) / old_d);
      continue;
    }
    it->second = pt.position();
    if (_touches.size() != 1) continue;
    const bool zoomed = cam_zoom > 1.01;
    if (dist(pt.position(), _touch_start) > (zoomed ? TAP_SLOP_ZOOMED : TAP_SLOP)) _touch_moved = true;
    if (_touch_moved && zoomed) {
      // The first pan step counts from the start of the touch, so the distance used up by the slop
      // is not lost.
      const QPointF from = _touch_panning ? _touch_pan_last : _touch_start;
      cam_pan += pt.position() - from;
      _touch_pan_last = pt.position();
      _touch_panning = true;
      _clamp_cam();
      _redraw();
    }
  }
  for (const QEventPoint& pt : e->points()) {
    if (pt.state() != QEventPoint::Released) continue;
    auto it = _touches.find(pt.id());
    if (it == _touches.end()) continue;
    _touches.erase(it);
    if (!_touches.empty()) continue;
    // Must be read before the flags are reset below. The smaller of the checks applies here as
    // well: the release has to be within TAP_SLOP even when zoomed.
    const bool tap = _touch_tracking && !_touch_moved && dist(pt.position(), _touch_start) <= TAP_SLOP;
    _touch_tracking = false;
    _touch_panning = false;
    // The AI may have started since the press, so it is checked again.
    if (tap && !_ai_running) _handle_touch_cell(pixel_to_hex(pt.position()));
  }
}

void HexBattleView::_mouse_event(QMouseEvent* e) {
  // Mouse events the platform made from touches were already handled as touches.
  if (InputRouter::is_synthesized(e)) return;
  if (e->type() == QEvent::MouseMove) {
    const Cell c = pixel_to_hex(e->position());
    // Moving within one cell stops here, so stack_inspected is not sent again and nothing is
    // redrawn.
    if (c == hovered_cell) return;
    hovered_cell = c;
    const OccupiedMap occ = sim->get_occupied_map();
    if (const int idx = occ.at(c); idx >= 0) emit stack_inspected(idx);
    _redraw();
    return;
  }
  if (e->button() == Qt::RightButton) {
    // Cancelling works while the AI runs; left clicks do not. A left click off the board cancels
    // too.
    cancel_targeting();
  } else if (e->button() == Qt::LeftButton && !_ai_running) {
    const Cell c = pixel_to_hex(e->position());
    if (HexGrid::is_valid(c))
      _handle_cell_click(c);
    else
      cancel_targeting();
  }
}

}  // namespace qdr
