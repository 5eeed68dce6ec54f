/*
 * Offers a window's input events to registered handlers from an event filter on its native
 * QWindow. of() finds or makes the router and keeps it attached to the current native window, and
 * add_handler stores an entry tied to its owner. eventFilter passes that window's input events to
 * dispatch, which sets the order and stops at the first handler that consumes. Handlers may change
 * the entry list or destroy the router while they run, so dispatch carries ids rather than
 * references.
 */
#include "ui/kit/input_router.h"

#include <QEvent>
#include <QInputDevice>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace qdr {

InputRouter::InputRouter(QWidget* top, QWindow* window) : QObject(top), _top(top), _window(window) {
  setObjectName(NODE_NAME);
  if (window) window->installEventFilter(this);
}

InputRouter* InputRouter::find(const QWidget* widget) {
  if (!widget) return nullptr;
  const QWidget* top = widget->window();
  // Direct children only: a dialog nested below this window is a window of its own, and its router
  // must not be taken for this one's.
  return top->findChild<InputRouter*>(NODE_NAME, Qt::FindDirectChildrenOnly);
}

InputRouter* InputRouter::of(QWidget* widget) {
  if (!widget) return nullptr;
  QWidget* top = widget->window();
  InputRouter* r = find(top);
  // winId() forces the native window into being. Before that windowHandle() can be null, which
  // would leave nothing to filter.
  if (!top->windowHandle()) (void)top->winId();
  QWindow* win = top->windowHandle();
  if (r && r->_window == win) return r;
  if (r) {
    // The native window was recreated: follow the new one.
    if (r->_window) r->_window->removeEventFilter(r);
    r->_window = win;
    if (win) win->installEventFilter(r);
    return r;
  }
  return new InputRouter(top, win);
}

int InputRouter::add_handler(QObject* owner, Layer layer, Handler fn) {
  if (!owner || !fn) return 0;
  // Ids start at 1, so the 0 returned above can only mean a refused registration.
  const int id = _next_id++;
  _entries.push_back(Entry{id, layer, _seq++, QPointer<QObject>(owner), std::move(fn)});
  connect(owner, &QObject::destroyed, this, [this, id] { remove_handler(id); });
  return id;
}

void InputRouter::remove_handler(int id) {
  _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [id](const Entry& e) { return e.id == id; }),
                 _entries.end());
}

int InputRouter::handler_count() const {
  return static_cast<int>(std::count_if(_entries.begin(), _entries.end(), [](const Entry& e) { return !e.owner.isNull(); }));
}

bool InputRouter::is_input_event(const QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::NativeGesture:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
      return true;
    default:
      return false;
  }
}

bool InputRouter::is_synthesized(const QMouseEvent* e) {
  if (!e) return false;
  const QInputDevice* dev = e->device();
  if (dev && dev->type() == QInputDevice::DeviceType::TouchScreen) return true;
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
  return e->source() != Qt::MouseEventNotSynthesized;
QT_WARNING_POP
}

bool InputRouter::dispatch(QEvent* e) {
  if (_entries.empty()) return false;
  // Handlers may add or remove handlers while they run: work on a snapshot of the order.
  std::vector<const Entry*> sorted;
  sorted.reserve(_entries.size());
  for (const Entry& en : _entries)
    if (en.owner) sorted.push_back(&en);
  // With Root added first, then Overlay A, then Overlay B, the order is B, A, Root.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Entry* a, const Entry* b) {
    if (a->layer != b->layer) return static_cast<int>(a->layer) < static_cast<int>(b->layer);
    return a->seq > b->seq;
  });
  // A push or erase in _entries invalidates the pointers in `sorted`, so only ids go into the loop
  // that calls handlers. A handler added during the loop first sees the next event.
  std::vector<int> ids;
  ids.reserve(sorted.size());
  for (const Entry* en : sorted) ids.push_back(en->id);
  QPointer<InputRouter> self(this);
  for (int id : ids) {
    // The previous handler destroyed the router: members are out of reach, and the event counts as
    // consumed.
    if (!self) return true;
    auto it = std::find_if(_entries.begin(), _entries.end(), [id](const Entry& en) { return en.id == id; });
    if (it == _entries.end() || !it->owner) continue;
    Handler fn = it->fn;  // the entry may be erased while it runs
    if (fn(e)) return true;
  }
  return false;
}

bool InputRouter::eventFilter(QObject* watched, QEvent* event) {
  // Only input events are looked at, and a window being destroyed receives none.
  if (is_input_event(event) && watched == static_cast<QObject*>(_window.data())) return dispatch(event);
  return QObject::eventFilter(watched, event);
}

}  // namespace qdr
