#pragma once
// The feedback pane's base: the kit's keyboard base of overlays (Esc runs cancel_cb) with the
// on-screen keyboard: its height reported as an inset in view pixels, and a tap outside every
// text input of the pane hiding it.

#include <functional>

#include <QEvent>
#include <QPoint>

#include "ui/kit/confirm_overlay_esc.h"

namespace qdr {

class FeedbackKeyboardOverlay : public ConfirmOverlayEsc {
  Q_OBJECT

 public:
  explicit FeedbackKeyboardOverlay(QWidget* parent = nullptr);
  ~FeedbackKeyboardOverlay() override;

  // Set on an embedded pane: re-texts it (the settings dialog's text refresh calls it).
  std::function<void()> refresh_texts;

  double keyboard_inset() const { return _keyboard_inset; }
  // Releases `focused`'s focus and hides the on-screen keyboard, when it still has the focus.
  void dismiss_keyboard(QWidget* focused);
  void _update_keyboard_inset();
  // A release at `global` outside every shown text input of the pane hides the keyboard.
  void _dismiss_outside_input(const QPoint& global);
  bool _contains_input_point(QWidget* input, const QPoint& global) const;

 signals:
  void keyboard_inset_changed(double inset);

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  double _keyboard_inset = 0.0;
  QMetaObject::Connection _frame_conn;
  bool _filtering = false;
  quint64 _last_stamp = 0;
  QPoint _last_pos;
  int _last_type = 0;
};

}  // namespace qdr
