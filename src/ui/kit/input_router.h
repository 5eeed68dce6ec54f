#pragma once
// InputRouter: an event filter on the top-level QWindow, so handlers see every input event
// (mouse, touch, wheel, keys with their repeats, pinch and magnify gestures) before any widget
// does, and before Qt's focus chain sees Tab/Backtab. Handlers run by layer — unit card, open
// overlay, touch-scroll drivers, root — and newest first within a layer; the first that returns
// true consumes the event. A handler goes away with its owner.
//
//   InputRouter* r = InputRouter::of(this);        // the router of this widget's window
//   r->add_handler(this, InputRouter::Layer::Overlay, [this](QEvent* e) { return on_key(e); });
//   if (InputRouter::is_synthesized(mouse)) ...    // mouse made by the platform from a touch

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <vector>

class QEvent;
class QMouseEvent;

namespace qdr {

class InputRouter : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* NODE_NAME = "InputRouter";

  enum class Layer { UnitCard = 0, Overlay = 1, TouchScroll = 2, Root = 3 };
  using Handler = std::function<bool(QEvent*)>;

  // The router of `widget`'s top-level window, made (as a child of that window) on first use.
  // Creates the native window handle when it does not exist yet.
  static InputRouter* of(QWidget* widget);
  // The router already installed on `widget`'s window, nullptr when none.
  static InputRouter* find(const QWidget* widget);

  // Returns an id for remove_handler. `owner` must be given; its destruction removes the handler.
  int add_handler(QObject* owner, Layer layer, Handler fn);
  void remove_handler(int id);
  int handler_count() const;

  // True for input events routed here (mouse, touch, wheel, key, gestures, tablet).
  static bool is_input_event(const QEvent* e);
  // A mouse event that the platform or Qt synthesised from a touch.
  static bool is_synthesized(const QMouseEvent* e);

  QWindow* window() const { return _window; }
  QWidget* top_widget() const { return _top; }

  // Runs the handlers on `e` as the filter does; true when one consumed it. Tests and widgets
  // that forward input from a separate popup window call it directly.
  bool dispatch(QEvent* e);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  InputRouter(QWidget* top, QWindow* window);

  struct Entry {
    int id;
    Layer layer;
    int64_t seq;
    QPointer<QObject> owner;
    Handler fn;
  };
  std::vector<Entry> _entries;
  int _next_id = 1;
  int64_t _seq = 0;
  QPointer<QWidget> _top;
  QPointer<QWindow> _window;
};

}  // namespace qdr
