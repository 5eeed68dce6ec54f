#pragma once
// TouchScrollHelper: makes a scroll area scroll by dragging its content with a finger or the
// mouse, as on a phone: vertically, or sideways for a strip (the orientation given at attach). It watches input through the InputRouter (before the widgets): a
// press on the content that travels past the dead zone becomes a drag, cancels the press of any
// button it started on, swallows the click that follows within 180 ms and glides on after
// release (speed decaying by e^-7.5 a second, stopped dead at either end). Screens do not make it
// themselves: CyberTheme::enable_touch_scroll(area) attaches it (one per area).

#include <QAbstractScrollArea>
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <cstdint>

class QEvent;
class QScrollBar;

namespace qdr {

class FrameDriver;
class InputRouter;

class TouchScrollHelper : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* NODE_NAME = "TouchScrollHelper";
  static constexpr const char* PASS_PROPERTY = "qdr_touch_pass";
  static constexpr double DEFAULT_DEADZONE = 14.0;
  static constexpr int SUPPRESS_MS = 180;

  // The area's one driver: made on first call, later calls update its dead zone and orientation.
  static TouchScrollHelper* attach(QAbstractScrollArea* target, double p_deadzone = DEFAULT_DEADZONE,
                                   Qt::Orientation p_orientation = Qt::Vertical);

  QPointer<QAbstractScrollArea> scroll;
  double deadzone = DEFAULT_DEADZONE;
  // The one axis the driver moves; drags along the other one move nothing.
  Qt::Orientation orientation = Qt::Vertical;

  // Input callback (the router calls it); true when the event is consumed.
  bool handle_input(QEvent* e);
  // Frame callback: the glide.
  void process(double dt);

  bool tracking() const { return _tracking; }
  bool did_scroll() const { return _did_scroll; }
  double velocity() const { return _vel_y; }
  double scroll_accum() const { return _scroll_accum; }
  int64_t suppress_until_ms() const { return _suppress_until_ms; }
  double scroll_range() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  explicit TouchScrollHelper(QAbstractScrollArea* target);
  void _bind_router();
  void _stop();
  bool _on_content(QPointF global) const;
  void _begin(QPointF global, bool touch, int index);
  // The driven scroll bar, and the movement along its axis since the last drag step.
  QScrollBar* _bar() const;
  double _along(QPointF global) const;
  bool _drag(QPointF global, double delta);
  bool _end();
  void _cancel_presses();
  void _set_pos(double v);
  bool _card_blocks() const;

  bool _tracking = false;
  bool _using_touch = false;
  int _touch_index = -1;
  QPointF _start_pos, _last_pos;
  bool _did_scroll = false;
  int64_t _suppress_until_ms = 0;
  double _vel_y = 0.0;  // along the driven axis, whichever it is
  double _scroll_accum = 0.0;
  QPointer<InputRouter> _router;
  QPointer<FrameDriver> _driver;
  int _router_id = 0;
};

}  // namespace qdr
