// Pointer input on the map: taps, one-finger pans with fling, pinch and wheel zoom, mouse drags,
// the right-click cancel, the hover cell and the arming of the long press. Everything comes through
// the window's InputRouter, so a touch is seen once, before the platform turns it into a mouse.

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/input_router.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {

namespace {
// Turns the events handed over by InputRouter into map actions: taps go to _routes, pans and zooms
// change cam_offset and zoom, and presses on the minimap move the camera. Touches are tracked by
// id in _touches and mouse drags in the _drag fields, while _minimap_dragging serves both. Pans
// and zooms made here end with _clamp_cam and then _redraw(true). _on_input returns true for an
// event it keeps, but a mouse press or drag on the map is recorded and still passed on with false.
constexpr double WHEEL_FACTOR = 1.14;
// Pixels per second. A step of 30 px in 8 ms would be 3750, so the vector is scaled down to 1400
// with its direction kept.
constexpr double FLING_MAX = 1400.0;
// A pan step sets the fling velocity only if the step before it came less than this long ago.
constexpr int64_t FLING_WINDOW_MS = 120;
// Floor for the time between two steps, so that two moves in the same millisecond don't divide by
// zero.
constexpr int64_t MIN_STEP_MS = 8;
}  // namespace

// Can be called again at no cost: a handler already held is kept, and if no router was found the
// next call tries again.
void WorldMapCanvas::_install_input() {
  if (_input_handler) return;
  if (InputRouter* r = InputRouter::of(this))
    _input_handler = r->add_handler(this, InputRouter::Layer::Root, [this](QEvent* e) { return _on_input(e); });
}

// With _touches emptied, a finger still down is unknown from here on, so its moves and release are
// ignored until it presses again.
void WorldMapCanvas::_reset_route_input() {
  _touches.clear();
  _touch_moved = false;
  _minimap_dragging = false;
  _dragging = false;
  _drag_moved = false;
  _hover_cell = Cell{-1, -1};
  // The minimap of the previous campaign may have the same size and fog count.
  _minimap.forget_texture();
  // A walk of the previous campaign ends without its report.
  _walk_done = nullptr;
  if (_walking) _routes.end_hero_walk();
}

// Scales the map so that what lay under from ends up under to, both in widget pixels. With
// cam_offset 100, from and to 300 and zoom going from 1 to 2, the point 200 px into the map moves
// to 400, and the new offset is 300 - 200 * 2 = -100.
void WorldMapCanvas::_zoom_at(QPointF from, QPointF to, double factor) {
  const double target = std::clamp(zoom * factor, MIN_ZOOM, _max_zoom());
  _hero_tap_until = 0;
  // Taken from the clamped zoom, not from factor: at a zoom limit k is 1 and only the shift from
  // one point to the other remains.
  const double k = target / zoom;
  zoom = target;
  cam_offset = to - (from - cam_offset) * k;
  _clamp_cam();
  _redraw(true);
}

bool WorldMapCanvas::_on_input(QEvent* e) {
  if (!world_sim || !_has_players() || !isVisible() || !_input_on) return false;
  QWidget* top = window();
  // Only what falls on the map itself (not on the HUD over it) starts a gesture here.
  auto on_canvas = [&](QPointF global) {
    const QPoint gp = global.toPoint();
    if (!rect().contains(mapFromGlobal(gp))) return false;
    QWidget* hit = top ? top->childAt(top->mapFromGlobal(gp)) : nullptr;
    // childAt gives null where no child lies, so a canvas that is itself the window counts as hit
    // there.
    return hit == this || (top == this && !hit);
  };
  // Tells whether the minimap took the press. The toggle is tested first and never starts a
  // minimap drag.
  auto minimap_press = [&](QPointF pos) {
    if (_minimap.toggle_rect().contains(pos)) {
      _sfx("ui_click");
      _minimap.set_open(!_minimap.open());
      _minimap_dragging = false;
      _redraw();
      return true;
    }
    if (_minimap.rect().contains(pos)) {
      _sfx("ui_click");
      _minimap_dragging = true;
      _pan_camera_from_minimap(pos);
      return true;
    }
    return false;
  };

  switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
      auto* te = static_cast<QTouchEvent*>(e);
      const bool cancelled = e->type() == QEvent::TouchCancel;
      bool handled = false;
      for (const QEventPoint& pt : te->points()) {
        const int id = pt.id();
        // A finger that did not move this event changes nothing.
        if (pt.state() == QEventPoint::Stationary) {
          handled = handled || _touches.count(id) > 0;
          continue;
        }
        const QPointF pos = mapFromGlobal(pt.globalPosition());
        const bool known = _touches.count(id) > 0;
        if (pt.state() == QEventPoint::Pressed) {
          // A finger that lands elsewhere is not stored, so its later moves and release are
          // skipped as unknown.
          if (!on_canvas(pt.globalPosition())) continue;
          handled = true;
          _fling_velocity = QPointF();
          if (_touches.empty()) {
            if (_minimap.toggle_rect().contains(pos)) {
              // The finger on the toggle is left out of _touches, so lifting it cannot tap the
              // map.
              minimap_press(pos);
              continue;
            }
            if (!minimap_press(pos)) {
              _touch_start = pos;
              _touch_moved = false;
              _long_press_armed = true;
              _long_press_elapsed = 0.0;
              _long_press_pos = pos;
              _long_press_fired = false;
            }
          } else {
            // A further finger ends the single-finger gesture. Marking it as moved keeps the last
            // finger to lift from counting as a tap.
            _minimap_dragging = false;
            _touch_moved = true;
            _hero_tap_until = 0;
            _long_press_armed = false;
          }
          _touches[id] = pos;
          _touches_down = static_cast<int>(_touches.size());
        } else if (pt.state() == QEventPoint::Released || cancelled) {
          if (!known) continue;
          handled = true;
          _touches.erase(id);
          _touches_down = static_cast<int>(_touches.size());
          if (_minimap_dragging) {
            _minimap_dragging = false;
            continue;
          }
          // Read before the flag is cleared: a long press that has fired must not also tap on
          // release.
          const bool fired = _long_press_fired;
          _long_press_armed = false;
          _long_press_fired = false;
          const QPointF d = pos - _touch_start;
          // The distance is checked again because a quick finger can be released away from its
          // start with no move event in between.
          if (_touches.empty() && !_touch_moved && !fired && !cancelled &&
              std::hypot(d.x(), d.y()) <= _pan_threshold())
            _routes.tap_map(pos, true);
        } else if (known) {
          handled = true;
          const QPointF prev = _touches[id];
          _touches[id] = pos;
          if (_minimap_dragging) {
            if (_touches.size() == 1) _pan_camera_from_minimap(pos);
            continue;
          }
          if (_touches.size() == 2) {
            _minimap_dragging = false;
            _long_press_armed = false;
            // Fingers are handled one by one, each against the stored place of the other. With
            // fingers at 0 and 100, moving the first to -10 zooms by 110 / 100 = 1.1 and carries
            // the midpoint from 50 to 45.
            QPointF other;
            for (const auto& [k, v] : _touches)
              if (k != id) other = v;
            const double before = std::hypot(prev.x() - other.x(), prev.y() - other.y());
            // Fingers almost on one spot would give a huge or infinite ratio.
            if (before > 2.0) {
              const double after = std::hypot(pos.x() - other.x(), pos.y() - other.y());
              _zoom_at((prev + other) / 2.0, (pos + other) / 2.0, after / before);
            }
          } else if (_touches.size() == 1) {
            const QPointF d = pos - _touch_start;
            // The step that crosses the threshold is measured from the touch start, so the
            // distance held back until then is not lost.
            QPointF from = prev;
            if (!_touch_moved && std::hypot(d.x(), d.y()) > _pan_threshold()) {
              _touch_moved = true;
              from = _touch_start;
            }
            if (_touch_moved) {
              _hero_tap_until = 0;
              _long_press_armed = false;
              const QPointF step = pos - from;
              cam_offset += step;
              const int64_t now = _clock.elapsed();
              const int64_t dt_ms = std::max<int64_t>(MIN_STEP_MS, now - _last_drag_time_ms);
              if (_last_drag_time_ms > 0 && now - _last_drag_time_ms < FLING_WINDOW_MS) {
                QPointF v = step / (dt_ms / 1000.0);
                const double speed = std::hypot(v.x(), v.y());
                if (speed > FLING_MAX) v *= FLING_MAX / speed;
                _fling_velocity = v;
              }
              _last_drag_time_ms = now;
              _clamp_cam();
              _redraw(true);
            }
          }
        }
      }
      // Zero means no earlier step, so the first step of the next pan is not timed against this
      // one.
      if (_touches.empty()) _last_drag_time_ms = 0;
      return handled;
    }
    case QEvent::NativeGesture: {
      auto* g = static_cast<QNativeGestureEvent*>(e);
      if (g->gestureType() != Qt::ZoomNativeGesture || !on_canvas(g->globalPosition())) return false;
      const QPointF pos = mapFromGlobal(g->globalPosition());
      _zoom_at(pos, pos, 1.0 + g->value());
      return true;
    }
    case QEvent::Wheel: {
      auto* w = static_cast<QWheelEvent*>(e);
      if (!on_canvas(w->globalPosition())) return false;
      const int dy = w->angleDelta().y();
      if (dy == 0) return false;
      const QPointF pos = mapFromGlobal(w->globalPosition());
      // Only the sign of the wheel counts, and one notch up and one down cancel out unless a zoom
      // limit cuts in.
      const double f = dy > 0 ? WHEEL_FACTOR : 1.0 / WHEEL_FACTOR;
      _zoom_at(pos, pos, f);
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* m = static_cast<QMouseEvent*>(e);
      if (InputRouter::is_synthesized(m)) return false;
      if (m->button() != Qt::LeftButton && m->button() != Qt::RightButton) return false;
      if (!on_canvas(m->globalPosition())) return false;
      const QPointF pos = mapFromGlobal(m->globalPosition());
      _fling_velocity = QPointF();
      if (m->button() == Qt::LeftButton && minimap_press(pos)) return true;
      _dragging = true;
      _mouse_dragging = true;
      _drag_moved = false;
      // Qt sends a double click in place of the second press, so it starts a drag like a press and
      // is remembered until the release.
      _double_click = m->button() == Qt::LeftButton && e->type() == QEvent::MouseButtonDblClick;
      _drag_start_pos = pos;
      _drag_start_cam = cam_offset;
      return false;
    }
    case QEvent::MouseButtonRelease: {
      auto* m = static_cast<QMouseEvent*>(e);
      if (InputRouter::is_synthesized(m)) return false;
      if (_minimap_dragging) {
        _minimap_dragging = false;
        return true;
      }
      if (!_dragging) return false;
      _dragging = false;
      _mouse_dragging = false;
      const QPointF pos = mapFromGlobal(m->globalPosition());
      if (_drag_moved) return false;
      if (m->button() == Qt::LeftButton) {
        _routes.tap_map(pos, _mobile_zoom, _double_click);
      } else if (m->button() == Qt::RightButton) {
        if (pending_goal || _travel_preview || inspected_enemy_pid >= 0) {
          clear_route_preview();
          inspected_enemy_pid = -1;
          _sfx("ui_click");
          _status(ui::tr_pointer("UI_WORLD_HINT"));
        }
      }
      return false;
    }
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(e);
      if (InputRouter::is_synthesized(m)) return false;
      const QPointF pos = mapFromGlobal(m->globalPosition());
      if (_minimap_dragging) {
        _pan_camera_from_minimap(pos);
        return true;
      }
      if (_dragging) {
        const QPointF d = pos - _drag_start_pos;
        if (!_drag_moved && std::hypot(d.x(), d.y()) > 8.0) {
          _drag_moved = true;
          _hero_tap_until = 0;
        }
        if (_drag_moved) {
          // Worked out from the drag's start rather than added up, so after hitting a map edge the
          // pointer's way back gives the same camera again.
          cam_offset = _drag_start_cam + d;
          _clamp_cam();
          _redraw(true);
        }
        return false;
      }
      if (!_mobile_zoom && on_canvas(m->globalPosition())) {
        // Over the minimap no map cell is hovered, which is stored as -1, -1.
        const Cell c = _minimap.rect().contains(pos) || _minimap.toggle_rect().contains(pos) ? Cell{-1, -1}
                                                                                           : _pixel_to_cell(pos);
        if (!(c == _hover_cell)) {
          _hover_cell = c;
          _redraw();
        }
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace qdr
