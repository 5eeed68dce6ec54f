#pragma once
// ConfirmOverlayEsc: the keyboard base of every modal overlay. While it is visible it sees key
// presses first (InputRouter, overlay layer): Escape runs cancel_cb, Tab / Shift+Tab and the
// arrow keys cycle focus over focus_buttons (the ones that exist, are visible and enabled), Enter
// and Space press the focused one, every other key press is swallowed; key releases and held-key
// repeats pass, and text fields keep their keys. When it leaves the window, focus goes back to
// prev_focus after the frame. Derive from it (the confirm dialog, save slots, chest choice, ...)
// and fill the three fields.

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace qdr {

class ConfirmOverlayEsc : public QWidget {
  Q_OBJECT

 public:
  explicit ConfirmOverlayEsc(QWidget* parent = nullptr);
  ~ConfirmOverlayEsc() override;

  std::function<void()> cancel_cb;
  std::vector<QPointer<QAbstractButton>> focus_buttons;
  QPointer<QWidget> prev_focus;

  // The input callback; true when the event is consumed.
  bool handle_input(QEvent* e);
  // The buttons of the ring that can take focus now, in order.
  std::vector<QAbstractButton*> ring() const;

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  bool event(QEvent* e) override;
  // Leaving the window: hands focus back (once).
  void on_exit();

 private:
  void _bind();
  void _unbind();
  int _router_id = 0;
  QPointer<QObject> _router;
  bool _exited = false;
};

}  // namespace qdr
