/*
 * Watches the whole application for finished clicks and taps while the pane is visible, and takes
 * the focus from a text field when one lands outside the pane's inputs. Showing the pane installs
 * the event filter and, where a virtual keyboard is available, a per-frame check of its height;
 * hiding removes the filter. Height changes go out as `keyboard_inset_changed`.
 */
#include "ui/menus/feedback_keyboard_overlay.h"

#include <cmath>

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTouchEvent>
#include <QWindow>

#include "ui/kit/frame_driver.h"
#include "ui/kit/virtual_keyboard.h"

namespace qdr {

namespace {
bool is_text_input(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
         qobject_cast<const QTextEdit*>(w);
}
}  // namespace

FeedbackKeyboardOverlay::FeedbackKeyboardOverlay(QWidget* parent) : ConfirmOverlayEsc(parent) {}

// `qApp` is null once the application object is gone, so it is checked before the filter is
// removed.
FeedbackKeyboardOverlay::~FeedbackKeyboardOverlay() {
  if (_filtering && qApp) qApp->removeEventFilter(this);
}

void FeedbackKeyboardOverlay::showEvent(QShowEvent* e) {
  ConfirmOverlayEsc::showEvent(e);
  // A pane can be shown repeatedly; the flag keeps installs and removals paired.
  if (!_filtering && qApp) {
    qApp->installEventFilter(this);
    _filtering = true;
  }
  // Only devices with an on-screen keyboard poll its height.
  if (!_frame_conn && VirtualKeyboard::current().available())
    if (FrameDriver* fd = FrameDriver::instance())
      _frame_conn = connect(fd, &FrameDriver::frame, this, [this](double) { _update_keyboard_inset(); });
}

void FeedbackKeyboardOverlay::hideEvent(QHideEvent* e) {
  ConfirmOverlayEsc::hideEvent(e);
  if (_filtering && qApp) qApp->removeEventFilter(this);
  _filtering = false;
}

// Converts the keyboard's device pixels into the window's logical ones. A keyboard 600 px high
// over a window 800 high at ratio 2 gives 600 * 800 / 1600 = 300.
void FeedbackKeyboardOverlay::_update_keyboard_inset() {
  QWidget* win = window();
  if (!win || win->height() <= 0) return;
  const double dpr = win->windowHandle() ? win->windowHandle()->devicePixelRatio() : win->devicePixelRatioF();
  const double window_px = win->height() * (dpr > 0 ? dpr : 1.0);
  if (window_px <= 0) return;
  const double inset = VirtualKeyboard::current().height_px() * win->height() / window_px;
  // This runs every frame, so the signal is sent only when the value really moved.
  if (std::abs(inset - _keyboard_inset) <= 1e-4) return;
  _keyboard_inset = inset;
  emit keyboard_inset_changed(inset);
}

void FeedbackKeyboardOverlay::dismiss_keyboard(QWidget* focused) {
  if (!focused || !focused->hasFocus()) return;
  focused->clearFocus();
  if (VirtualKeyboard::current().available()) VirtualKeyboard::current().hide();
}

// Returns false on every path: events are only observed and still reach their target.
bool FeedbackKeyboardOverlay::eventFilter(QObject* watched, QEvent* e) {
  if (!isVisible() || !watched->isWidgetType()) return false;
  QPoint global;
  bool release = false;
  quint64 stamp = 0;
  if (e->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(e);
    // Mouse events synthesised from touch arrive once as the touch itself.
    if (me->button() == Qt::LeftButton && me->source() == Qt::MouseEventNotSynthesized) {
      global = me->globalPosition().toPoint();
      stamp = me->timestamp();
      release = true;
    }
  } else if (e->type() == QEvent::TouchEnd) {
    auto* te = static_cast<QTouchEvent*>(e);
    if (!te->points().isEmpty()) {
      global = te->points().first().globalPosition().toPoint();
      stamp = te->timestamp();
      release = true;
    }
  }
  if (!release) return false;
  // A release reaches the filter again for each widget it propagates to: act once.
  if (stamp == _last_stamp && global == _last_pos && int(e->type()) == _last_type) return false;
  // Time, position and type together identify one release, so a second tap at the same spot still
  // counts as new.
  _last_stamp = stamp;
  _last_pos = global;
  _last_type = int(e->type());
  _dismiss_outside_input(global);
  return false;
}

// Acts only if the focus is in a text input inside this pane. A point on any visible field leaves
// the focus alone, which allows moving straight from one field to another.
void FeedbackKeyboardOverlay::_dismiss_outside_input(const QPoint& global) {
  QWidget* focused = QApplication::focusWidget();
  if (!focused || !is_text_input(focused) || !isAncestorOf(focused)) return;
  const auto multi = findChildren<QPlainTextEdit*>();
  for (QPlainTextEdit* w : multi)
    if (w->isVisible() && _contains_input_point(w, global)) return;
  const auto single = findChildren<QLineEdit*>();
  for (QLineEdit* w : single)
    if (w->isVisible() && _contains_input_point(w, global)) return;
  // The dismissal runs later, after the event being filtered here, and by then either object may
  // be gone.
  QPointer<QWidget> f(focused);
  QPointer<FeedbackKeyboardOverlay> self(this);
  FrameDriver::defer(this, [self, f] {
    if (self && f) self->dismiss_keyboard(f);
  });
}

// Walks up from the input to this pane. An input that is not inside the pane runs out of parents
// and yields false.
bool FeedbackKeyboardOverlay::_contains_input_point(QWidget* input, const QPoint& global) const {
  if (!input) return false;
  // The input and every clipping parent up to the pane must hold the point.
  for (QWidget* w = input; w; w = w->parentWidget()) {
    if (!w->rect().contains(w->mapFromGlobal(global))) return false;
    if (w == this) return true;
  }
  return false;
}

}  // namespace qdr
