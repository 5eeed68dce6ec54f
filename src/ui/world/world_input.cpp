// Pointer input on the map: taps, one-finger pans with fling, pinch and wheel zoom, mouse drags,
// the right-click cancel, the hover cell and the arming of the long press. Everything comes through
// the window's InputRouter, so a touch is seen once, before the platform turns it into a mouse.

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QNativeGestureEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "sim/campaign/world_turn_sim.h"
#include "ui/kit/input_router.h"
#include "ui/kit/ui_text.h"
#include "ui/world/world_input.h"
#include "ui/world/world_map_canvas.h"

namespace qdr {

namespace {
constexpr double WHEEL_FACTOR = 1.14;
constexpr double FLING_MAX = 1400.0;
// Longest gap between two pan steps that still yields a fling speed.
constexpr int64_t FLING_WINDOW_MS = 120;
// Floor for the time between two steps, so events arriving almost together don't divide by nearly
// zero: 4 px after 1 ms counts as 8 ms, or 500 px/s.
constexpr int64_t MIN_STEP_MS = 8;
}  // namespace

void WorldInput::install() {
  // Repeated calls add no second handler. With no router found the handler stays unset, so a later
  // call can try again.
  if (_c._input_handler) return;
  if (InputRouter* r = InputRouter::of(&_c))
    _c._input_handler = r->add_handler(&_c, InputRouter::Layer::Root, [this](QEvent* e) { return on_event(e); });
}

void WorldInput::reset() {
  _c._touches.clear();
  _c._touch_moved = false;
  _c._minimap_dragging = false;
  _c._dragging = false;
  _c._drag_moved = false;
  _c._hover_cell = Cell{-1, -1};
  // The minimap of the previous campaign may have the same size and fog count.
  _c._minimap.forget_texture();
  // A walk of the previous campaign ends without its report.
  _c._walk_done = nullptr;
  // Must follow the clearing of _walk_done, or ending the walk could still report it.
  if (_c._walking) _c._routes.end_hero_walk();
}

// Scales the map so that the point under `from` lands under `to`. Equal points zoom on the spot;
// different ones also pan, as a pinch does. With offset 100, both points at 300 and zoom going
// from 1 to 2, the new offset is 300 - 200 * 2 = -100, which leaves that point at 300.
void WorldInput::zoom_at(QPointF from, QPointF to, double factor) {
  const double target = std::clamp(_c._camera.zoom() * factor, WorldMapCanvas::MIN_ZOOM, _c._max_zoom());
  _c._hero_tap_until = 0;
  // Taken from the clamped target and not from `factor`, so at a zoom limit k is 1 and the map
  // doesn't slide. It needs the old zoom, hence before set_zoom.
  const double k = target / _c._camera.zoom();
  _c._camera.set_zoom(target);
  _c._camera.set_offset(to - (from - _c._camera.offset()) * k);
  _c._clamp_cam();
  _c._redraw(true);
}

bool WorldInput::on_event(QEvent* e) {
  if (!_c.world_sim || !_c._has_players() || !_c.isVisible() || !_c._input_on) return false;
  QWidget* top = _c.window();
  // Only what falls on the map itself (not on the HUD over it) starts a gesture here.
  auto on_canvas = [&](QPointF global) {
    const QPoint gp = global.toPoint();
    if (!_c.rect().contains(_c.mapFromGlobal(gp))) return false;
    QWidget* hit = top ? top->childAt(top->mapFromGlobal(gp)) : nullptr;
    // childAt gives the deepest child at the point, so a HUD widget on top fails the test. It
    // gives null where there is no child, which counts as the map when the canvas is itself the
    // window.
    return hit == &_c || (top == &_c && !hit);
  };
  auto minimap_press = [&](QPointF pos) {
    // The toggle is tested before the minimap's area, so a press on it doesn't start a minimap
    // drag.
    if (_c._minimap.toggle_rect().contains(pos)) {
      _c._sfx("ui_click");
      _c._minimap.set_open(!_c._minimap.open());
      _c._minimap_dragging = false;
      _c._redraw();
      return true;
    }
    if (_c._minimap.rect().contains(pos)) {
      _c._sfx("ui_click");
      _c._minimap_dragging = true;
      _c._pan_camera_from_minimap(pos);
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
          handled = handled || _c._touches.count(id) > 0;
          continue;
        }
        const QPointF pos = _c.mapFromGlobal(pt.globalPosition());
        const bool known = _c._touches.count(id) > 0;
        if (pt.state() == QEventPoint::Pressed) {
          // A finger that lands elsewhere is not recorded in _touches, so its later moves and
          // release are skipped as unknown.
          if (!on_canvas(pt.globalPosition())) continue;
          handled = true;
          _c._fling_velocity = QPointF();
          if (_c._touches.empty()) {
            // The toggle's finger is left unrecorded as well; otherwise its release could pass for
            // a map tap measured from an older _touch_start.
            if (_c._minimap.toggle_rect().contains(pos)) {
              minimap_press(pos);
              continue;
            }
            if (!minimap_press(pos)) {
              _c._touch_start = pos;
              _c._touch_moved = false;
              _c._long_press_armed = true;
              _c._long_press_elapsed = 0.0;
              _c._long_press_pos = pos;
              _c._long_press_fired = false;
            }
          } else {
            // A second finger ends any minimap drag and marks the gesture as moved, so lifting the
            // fingers one by one doesn't finish in a tap. The finger that stays down pans at once,
            // with no threshold to cross.
            _c._minimap_dragging = false;
            _c._touch_moved = true;
            _c._hero_tap_until = 0;
            _c._long_press_armed = false;
          }
          _c._touches[id] = pos;
          _c._touches_down = static_cast<int>(_c._touches.size());
        } else if (pt.state() == QEventPoint::Released || cancelled) {
          if (!known) continue;
          handled = true;
          _c._touches.erase(id);
          _c._touches_down = static_cast<int>(_c._touches.size());
          if (_c._minimap_dragging) {
            _c._minimap_dragging = false;
            continue;
          }
          // Read before the flags are cleared, because a long press that has fired must not also
          // count as a tap.
          const bool fired = _c._long_press_fired;
          _c._long_press_armed = false;
          _c._long_press_fired = false;
          const QPointF d = pos - _c._touch_start;
          // A tap needs the last finger to lift with no pan, long press or cancel. The distance is
          // measured again because the release may carry a position that no move event reported.
          if (_c._touches.empty() && !_c._touch_moved && !fired && !cancelled &&
              std::hypot(d.x(), d.y()) <= pan_threshold())
            _c._routes.tap_map(pos, true);
        } else if (known) {
          handled = true;
          const QPointF prev = _c._touches[id];
          _c._touches[id] = pos;
          if (_c._minimap_dragging) {
            if (_c._touches.size() == 1) _c._pan_camera_from_minimap(pos);
            continue;
          }
          // With three or more fingers the positions are still tracked, but the map neither pans
          // nor zooms.
          if (_c._touches.size() == 2) {
            _c._minimap_dragging = false;
            _c._long_press_armed = false;
            QPointF other;
            for (const auto& [k, v] : _c._touches)
              if (k != id) other = v;
            const double before = std::hypot(prev.x() - other.x(), prev.y() - other.y());
            // Fingers almost on one spot would make the ratio jump wildly or divide by zero.
            if (before > 2.0) {
              const double after = std::hypot(pos.x() - other.x(), pos.y() - other.y());
              // Each moved finger is one step against the other's latest stored position, so an
              // event moving both zooms twice. With fingers at x 100 and 300, moving the second to
              // 400 gives a factor of 300 / 200 = 1.5 and shifts the midpoint from 200 to 250.
              zoom_at((prev + other) / 2.0, (pos + other) / 2.0, after / before);
            }
          } else if (_c._touches.size() == 1) {
            const QPointF d = pos - _c._touch_start;
            QPointF from = prev;
            if (!_c._touch_moved && std::hypot(d.x(), d.y()) > pan_threshold()) {
              _c._touch_moved = true;
              // The first step runs from where the finger landed, so the map catches up with it.
              // Down at 100, last seen at 120 and now at 130 with a threshold of 24, the step is
              // 30 and not 10.
              from = _c._touch_start;
            }
            if (_c._touch_moved) {
              _c._hero_tap_until = 0;
              _c._long_press_armed = false;
              const QPointF step = pos - from;
              _c._camera.move_by(step);
              const int64_t now = _c._clock.elapsed();
              const int64_t dt_ms = std::max<int64_t>(MIN_STEP_MS, now - _c._last_drag_time_ms);
              // The first step of a pan has no earlier time to measure from and sets no speed.
              if (_c._last_drag_time_ms > 0 && now - _c._last_drag_time_ms < FLING_WINDOW_MS) {
                QPointF v = step / (dt_ms / 1000.0);
                const double speed = std::hypot(v.x(), v.y());
                // Scales both components alike, so the cap keeps the fling's direction.
                if (speed > FLING_MAX) v *= FLING_MAX / speed;
                _c._fling_velocity = v;
              }
              _c._last_drag_time_ms = now;
              _c._clamp_cam();
              _c._redraw(true);
            }
          }
        }
      }
      // Makes the next gesture start untimed instead of measuring its first step from this one.
      if (_c._touches.empty()) _c._last_drag_time_ms = 0;
      return handled;
    }
    case QEvent::NativeGesture: {
      auto* g = static_cast<QNativeGestureEvent*>(e);
      if (g->gestureType() != Qt::ZoomNativeGesture || !on_canvas(g->globalPosition())) return false;
      const QPointF pos = _c.mapFromGlobal(g->globalPosition());
      // The gesture's value is a relative change, so 0.05 means a factor of 1.05.
      zoom_at(pos, pos, 1.0 + g->value());
      return true;
    }
    case QEvent::Wheel: {
      auto* w = static_cast<QWheelEvent*>(e);
      if (!on_canvas(w->globalPosition())) return false;
      const int dy = w->angleDelta().y();
      if (dy == 0) return false;
      const QPointF pos = _c.mapFromGlobal(w->globalPosition());
      // The reciprocal makes one notch in and one notch out cancel, unless a zoom limit cuts one
      // short.
      const double f = dy > 0 ? WHEEL_FACTOR : 1.0 / WHEEL_FACTOR;
      zoom_at(pos, pos, f);
      return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* m = static_cast<QMouseEvent*>(e);
      if (InputRouter::is_synthesized(m)) return false;
      if (m->button() != Qt::LeftButton && m->button() != Qt::RightButton) return false;
      if (!on_canvas(m->globalPosition())) return false;
      const QPointF pos = _c.mapFromGlobal(m->globalPosition());
      _c._fling_velocity = QPointF();
      if (m->button() == Qt::LeftButton && minimap_press(pos)) return true;
      _c._dragging = true;
      _c._mouse_dragging = true;
      _c._drag_moved = false;
      // Qt sends the double click in place of the second press, so it starts a drag like a press
      // and is remembered until the release, where the tap runs.
      _c._double_click = m->button() == Qt::LeftButton && e->type() == QEvent::MouseButtonDblClick;
      _c._drag_start_pos = pos;
      _c._drag_start_cam = _c._camera.offset();
      return false;
    }
    case QEvent::MouseButtonRelease: {
      auto* m = static_cast<QMouseEvent*>(e);
      if (InputRouter::is_synthesized(m)) return false;
      if (_c._minimap_dragging) {
        _c._minimap_dragging = false;
        return true;
      }
      if (!_c._dragging) return false;
      _c._dragging = false;
      _c._mouse_dragging = false;
      const QPointF pos = _c.mapFromGlobal(m->globalPosition());
      if (_c._drag_moved) return false;
      if (m->button() == Qt::LeftButton) {
        _c._routes.tap_map(pos, _c._mobile_zoom, _c._double_click);
      } else if (m->button() == Qt::RightButton) {
        // A right click with nothing to cancel stays silent and leaves the status text alone.
        if (_c.pending_goal || _c._travel_preview || _c.inspected_enemy_pid >= 0) {
          _c.clear_route_preview();
          _c.inspected_enemy_pid = -1;
          _c._sfx("ui_click");
          _c._status(ui::tr_pointer("UI_WORLD_HINT"));
        }
      }
      return false;
    }
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(e);
      if (InputRouter::is_synthesized(m)) return false;
      const QPointF pos = _c.mapFromGlobal(m->globalPosition());
      if (_c._minimap_dragging) {
        _c._pan_camera_from_minimap(pos);
        return true;
      }
      if (_c._dragging) {
        const QPointF d = pos - _c._drag_start_pos;
        if (!_c._drag_moved && std::hypot(d.x(), d.y()) > 8.0) {
          _c._drag_moved = true;
          _c._hero_tap_until = 0;
        }
        if (_c._drag_moved) {
          // Set from the press position plus the whole movement, not step by step, so after
          // overshooting a map edge the cursor and the grabbed point line up again on the way
          // back.
          _c._camera.set_offset(_c._drag_start_cam + d);
          _c._clamp_cam();
          _c._redraw(true);
        }
        return false;
      }
      if (!_c._mobile_zoom && on_canvas(m->globalPosition())) {
        // Over the minimap or its toggle the hover becomes the no-cell value, so the map cell
        // hidden beneath isn't highlighted.
        const Cell c = _c._minimap.rect().contains(pos) || _c._minimap.toggle_rect().contains(pos) ? Cell{-1, -1}
                                                                                           : _c._pixel_to_cell(pos);
        if (!(c == _c._hover_cell)) {
          _c._hover_cell = c;
          _c._redraw();
        }
      }
      return false;
    }
    default:
      return false;
  }
}

// ---- keys ----

bool WorldInput::key_pan_blocked() const {
  QWidget* f = QApplication::focusWidget();
  // W, A, S, D and the arrows belong to a text field while it has the focus.
  if (qobject_cast<QLineEdit*>(f) || qobject_cast<QTextEdit*>(f) || qobject_cast<QPlainTextEdit*>(f)) return true;
  const QWidget* root = _c.window();
  if (!root) return false;
  // Matched by object name anywhere under the window, so these strings must equal the names the
  // overlays set. Existing is enough to block; visibility isn't checked.
  for (const char* name : {"CyberConfirmOverlay", "UnifiedSettingsModal", "ChestChoiceOverlay"}) {
    if (root->findChild<QWidget*>(QString::fromLatin1(name))) return true;
  }
  return false;
}


// The direction the map moves on screen, opposite to the view: W gives +y, which slides the map
// down to show what lies above. Opposite keys cancel out, and a diagonal is not normalised, so its
// length is about 1.41.
QPointF WorldInput::key_pan_vector() const {
  auto held = [&](int k) { return _c._held_keys.count(k) > 0; };
  QPointF v;
  if (held(Qt::Key_W) || held(Qt::Key_Up)) v.ry() += 1.0;
  if (held(Qt::Key_S) || held(Qt::Key_Down)) v.ry() -= 1.0;
  if (held(Qt::Key_A) || held(Qt::Key_Left)) v.rx() += 1.0;
  if (held(Qt::Key_D) || held(Qt::Key_Right)) v.rx() -= 1.0;
  return v;
}

// Shared by the start of a pan and the tap test on release, so the two agree: a finger exactly 24
// px away still taps, and beyond that it pans.
double WorldInput::pan_threshold() const { return _c._mobile_zoom ? 24.0 : 8.0; }

}  // namespace qdr
