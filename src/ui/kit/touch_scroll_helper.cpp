/*
 * Turns mouse and touch events into scroll bar positions. The router hands events to
 * handle_input(), which records a press with _begin(), moves the bar through _drag() once the dead
 * zone is passed, and closes the gesture with _end(). The speed gathered while dragging stays
 * behind, and process() uses it on later frames to glide. _scroll_accum holds the position as a
 * fraction between steps, since the bar takes whole numbers. Window, visibility and overlay state
 * are checked anew on events and frames.
 */
#include "ui/kit/touch_scroll_helper.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "ui/kit/frame_driver.h"
#include "ui/kit/input_router.h"
#include "ui/kit/overlay_stack.h"

namespace qdr {

// The area is the QObject parent, so the helper dies with it. The object name set here is what
// attach() searches for.
TouchScrollHelper::TouchScrollHelper(QAbstractScrollArea* target) : QObject(target), scroll(target) {
  setObjectName(NODE_NAME);
  target->installEventFilter(this);
  _bind_router();
}

TouchScrollHelper* TouchScrollHelper::attach(QAbstractScrollArea* target, double p_deadzone,
                                             Qt::Orientation p_orientation) {
  if (!target) return nullptr;
  // The search stays on direct children, so a helper belonging to a scroll area nested inside this
  // one is not mistaken for its own.
  auto* helper = target->findChild<TouchScrollHelper*>(NODE_NAME, Qt::FindDirectChildrenOnly);
  if (!helper) helper = new TouchScrollHelper(target);
  helper->deadzone = p_deadzone;
  // A drag or glide measured along the old axis means nothing on the new one, so it is dropped
  // before the switch.
  if (helper->orientation != p_orientation) {
    helper->_stop();
    helper->orientation = p_orientation;
  }
  return helper;
}

QScrollBar* TouchScrollHelper::_bar() const {
  if (!scroll) return nullptr;
  return orientation == Qt::Horizontal ? scroll->horizontalScrollBar() : scroll->verticalScrollBar();
}

double TouchScrollHelper::_along(QPointF global) const {
  return orientation == Qt::Horizontal ? global.x() - _last_pos.x() : global.y() - _last_pos.y();
}

void TouchScrollHelper::_bind_router() {
  if (!scroll) return;
  // Checked on each bind, as the driver may not exist when the area is built. The old connection
  // is cut so that process() does not run twice a frame.
  if (FrameDriver* fd = FrameDriver::instance(); fd && fd != _driver) {
    if (_driver) disconnect(_driver, &FrameDriver::frame, this, &TouchScrollHelper::process);
    _driver = fd;
    connect(fd, &FrameDriver::frame, this, &TouchScrollHelper::process);
  }
  QWidget* top = scroll->window();
  // A list built before it joins its screen binds when it is first shown there.
  if (!top->isVisible() && !top->windowHandle()) return;
  InputRouter* r = InputRouter::of(top);
  if (r == _router) return;
  // An area moved to another window must leave its old router, or events from both windows would
  // reach it.
  if (_router) _router->remove_handler(_router_id);
  _router = r;
  _router_id = r ? r->add_handler(this, InputRouter::Layer::TouchScroll, [this](QEvent* e) { return handle_input(e); })
                 : 0;
}

bool TouchScrollHelper::eventFilter(QObject* watched, QEvent* e) {
  // Compared as plain objects: the area may be half destroyed when its last events arrive.
  if (watched == parent() && (e->type() == QEvent::Show || e->type() == QEvent::ParentChange)) _bind_router();
  return QObject::eventFilter(watched, e);
}

// Upper bound for drag and glide. The floor of 0 keeps the bounds given to std::clamp in order.
double TouchScrollHelper::scroll_range() const {
  if (!scroll) return 0.0;
  const QScrollBar* bar = _bar();
  if (!bar) return 99999.0;
  return std::max(0, bar->maximum());
}

void TouchScrollHelper::_stop() {
  _tracking = false;
  _using_touch = false;
  _did_scroll = false;
  _touch_index = -1;
  _vel_y = 0.0;
}

// A visible card directly under the window stops scrolling behind it, while an area inside that
// card still scrolls.
bool TouchScrollHelper::_card_blocks() const {
  if (!scroll) return false;
  const QWidget* top = scroll->window();
  const QWidget* card = top->findChild<QWidget*>(OverlayStack::UNIT_CARD_NAME, Qt::FindDirectChildrenOnly);
  return card && card->isVisible() && !card->isAncestorOf(scroll);
}

bool TouchScrollHelper::_on_content(QPointF global) const {
  if (!scroll || !scroll->isVisible()) return false;
  const QRect r(scroll->mapToGlobal(QPoint(0, 0)), scroll->size());
  const QPoint gp = global.toPoint();
  if (!r.contains(gp)) return false;
  const QScrollBar* bar = _bar();
  // Presses on the visible bar are left to the bar, which has its own dragging.
  if (bar && bar->isVisible()) {
    const QRect br(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    if (br.contains(gp)) return false;
  }
  return true;
}

void TouchScrollHelper::_begin(QPointF global, bool touch, int index) {
  _tracking = true;
  _using_touch = touch;
  _touch_index = touch ? index : -1;
  _start_pos = _last_pos = global;
  _did_scroll = false;
  _vel_y = 0.0;
  _scroll_accum = _bar() ? _bar()->value() : 0.0;
}

void TouchScrollHelper::_set_pos(double v) {
  if (QScrollBar* bar = _bar()) bar->setValue(static_cast<int>(std::lround(v)));
}

// Until the dead zone is passed _last_pos stays at the press point, so the first accepted step
// carries the whole distance. With a dead zone of 14, a move to 5 px does nothing and the next to
// 16 px scrolls by 16.
bool TouchScrollHelper::_drag(QPointF global, double delta) {
  if (!_did_scroll) {
    const QPointF d = global - _start_pos;
    if (std::hypot(d.x(), d.y()) < deadzone) return false;
    _did_scroll = true;
    _scroll_accum = _bar() ? _bar()->value() : 0.0;
    _cancel_presses();
  }
  _scroll_accum = std::clamp(_scroll_accum - delta, 0.0, scroll_range());
  _set_pos(_scroll_accum);
  // Smoothed speed in pixels a second, counting a step as 1/60 s. Steps of -10 px aim at 600: from
  // rest the speed becomes 270, then 418.5.
  _vel_y += (-delta * 60.0 - _vel_y) * 0.45;
  _last_pos = global;
  return true;
}

// Unlike _stop() this keeps _vel_y, which process() needs for the glide. The result is true only
// after a real drag, so a plain tap is not consumed.
bool TouchScrollHelper::_end() {
  const bool was_drag = _did_scroll;
  if (was_drag) {
    _suppress_until_ms = Clock::current().monotonic_ms() + SUPPRESS_MS;
    _cancel_presses();
  }
  _tracking = false;
  _using_touch = false;
  _did_scroll = false;
  _touch_index = -1;
  return was_drag;
}

void TouchScrollHelper::_cancel_presses() {
  if (!scroll) return;
  for (QAbstractButton* b : scroll->findChildren<QAbstractButton*>()) {
    if (!b->isDown() || b->isCheckable()) continue;
    // Disabling drops the held state without delivering a click.
    b->setEnabled(false);
    b->setEnabled(true);
  }
}

bool TouchScrollHelper::handle_input(QEvent* e) {
  if (_card_blocks() || !scroll || !scroll->isVisible()) {
    _stop();
    return false;
  }
  const QEvent::Type t = e->type();
  // Zero means no drag has ended yet. Inside the window mouse releases are consumed here, so the
  // click after a drag does not reach a button.
  if (_suppress_until_ms > 0 && Clock::current().monotonic_ms() <= _suppress_until_ms) {
    if (t == QEvent::MouseButtonRelease) {
      // A drag begun and ended inside the window still ends here: otherwise the driver would
      // keep tracking and scroll on mere pointer motion.
      auto* me = static_cast<QMouseEvent*>(e);
      if (_tracking && !_using_touch && me->button() == Qt::LeftButton) _end();
      _cancel_presses();
      return true;
    }
  }
  if (t == QEvent::TouchBegin || t == QEvent::TouchUpdate || t == QEvent::TouchEnd || t == QEvent::TouchCancel) {
    auto* te = static_cast<QTouchEvent*>(e);
    bool consumed = false;
    for (const QEventPoint& pt : te->points()) {
      const QPointF g = pt.globalPosition();
      if (pt.state() == QEventPoint::Pressed) {
        // A second finger is ignored while one is tracked; later points must match the id stored
        // by _begin().
        if (!_tracking && _on_content(g)) _begin(g, true, pt.id());
      } else if (_tracking && _using_touch && pt.id() == _touch_index) {
        if (pt.state() == QEventPoint::Released || t == QEvent::TouchCancel) {
          if (_end()) consumed = true;
        } else if (pt.state() == QEventPoint::Updated) {
          if (_drag(g, _along(g))) consumed = true;
        }
      }
    }
    return consumed;
  }
  if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseMove) {
    auto* me = static_cast<QMouseEvent*>(e);
    const QPointF g = me->globalPosition();
    if (t == QEvent::MouseButtonPress) {
      if (me->button() == Qt::LeftButton && !_tracking && _on_content(g)) _begin(g, false, -1);
      // The press itself is never consumed, so the button beneath gets it and a tap still clicks.
      // _drag() cancels it if the pointer travels.
      return false;
    }
    if (t == QEvent::MouseButtonRelease) {
      if (me->button() == Qt::LeftButton && _tracking && !_using_touch) return _end();
      return false;
    }
    if (_tracking && !_using_touch) return _drag(g, _along(g));
  }
  return false;
}

void TouchScrollHelper::process(double dt) {
  if (!scroll || !scroll->isVisible() || _card_blocks()) {
    _vel_y = 0.0;
    return;
  }
  if (_tracking || std::abs(_vel_y) < 12.0) {
    if (!_tracking) _vel_y = 0.0;
    return;
  }
  const double range = scroll_range();
  // At 600 px/s and a 0.016 s frame the content moves 9.6 px and the speed falls to about 532.
  // Below 12 px/s the glide ends.
  _scroll_accum = std::clamp(_scroll_accum + _vel_y * dt, 0.0, range);
  _set_pos(_scroll_accum);
  _vel_y *= std::exp(-7.5 * dt);
  if (_scroll_accum <= 0.0 || _scroll_accum >= range) _vel_y = 0.0;
}

}  // namespace qdr
