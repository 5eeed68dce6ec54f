/*
 * Gives modal overlays their keyboard handling and returns focus when they go. Showing the widget
 * registers handle_input with the InputRouter found for it, and hiding or destroying it removes
 * that handler. on_exit runs when the parent is taken away or the widget is destroyed, and queues
 * the focus return; showing the widget again re-arms it.
 */
#include "ui/kit/confirm_overlay_esc.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

#include "ui/kit/frame_driver.h"
#include "ui/kit/input_router.h"

namespace qdr {

ConfirmOverlayEsc::ConfirmOverlayEsc(QWidget* parent) : QWidget(parent) {}

ConfirmOverlayEsc::~ConfirmOverlayEsc() {
  _unbind();
  on_exit();
}

void ConfirmOverlayEsc::_bind() {
  InputRouter* r = InputRouter::of(this);
  // A repeated show under the same router keeps the handler already registered; a different router
  // drops the old one first.
  if (!r || (r == _router && _router_id)) return;
  _unbind();
  _router = r;
  _router_id = r->add_handler(this, InputRouter::Layer::Overlay, [this](QEvent* e) { return handle_input(e); });
}

void ConfirmOverlayEsc::_unbind() {
  // The QPointer is null once the router has been destroyed, so then there is nothing to remove
  // and the fields are just reset.
  if (auto* r = qobject_cast<InputRouter*>(_router.data()); r && _router_id) r->remove_handler(_router_id);
  _router_id = 0;
  _router = nullptr;
}

void ConfirmOverlayEsc::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  _exited = false;
  _bind();
}

void ConfirmOverlayEsc::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  _unbind();
}

bool ConfirmOverlayEsc::event(QEvent* e) {
  if (e->type() == QEvent::ParentChange && !parentWidget()) on_exit();
  return QWidget::event(e);
}

void ConfirmOverlayEsc::on_exit() {
  if (_exited) return;
  _exited = true;
  QPointer<QWidget> prev = prev_focus;
  if (!prev) return;
  // This also runs from the destructor, so the deferred call captures prev and not this. By then
  // prev may be gone, hidden or disabled, hence the checks.
  FrameDriver::defer(prev, [prev] {
    if (prev && prev->isVisible() && prev->isEnabled() && prev->focusPolicy() != Qt::NoFocus) prev->setFocus(Qt::OtherFocusReason);
  });
}

std::vector<QAbstractButton*> ConfirmOverlayEsc::ring() const {
  std::vector<QAbstractButton*> out;
  for (const auto& b : focus_buttons)
    if (b && b->isVisible() && b->isEnabled()) out.push_back(b);
  return out;
}

bool ConfirmOverlayEsc::handle_input(QEvent* e) {
  if (!isVisible() || e->type() != QEvent::KeyPress) return false;
  auto* ke = static_cast<QKeyEvent*>(e);
  if (ke->isAutoRepeat()) return false;
  const int key = ke->key();
  if (key == Qt::Key_Escape) {
    if (cancel_cb) {
      auto cb = cancel_cb;  // the callback may free this overlay
      cb();
    }
    return true;
  }
  QWidget* focused = QApplication::focusWidget();
  if (qobject_cast<QLineEdit*>(focused) || qobject_cast<QTextEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused))
    return false;
  const std::vector<QAbstractButton*> r = ring();
  if (r.empty()) return false;
  const bool shift_tab = key == Qt::Key_Backtab || (key == Qt::Key_Tab && (ke->modifiers() & Qt::ShiftModifier));
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
      key == Qt::Key_Down) {
    const bool back = shift_tab || key == Qt::Key_Left || key == Qt::Key_Up;
    auto it = std::find(r.begin(), r.end(), focused);
    QAbstractButton* next = nullptr;
    // When focus sits outside the ring, the first button takes it in either direction.
    if (it == r.end()) {
      next = r.front();
    } else {
      const int n = static_cast<int>(r.size());
      const int i = static_cast<int>(it - r.begin());
      // Wraps both ways: with three buttons, back from 0 gives (-1 % 3 + 3) % 3 = 2, and forward
      // from 2 gives 0.
      next = r[static_cast<size_t>(((back ? i - 1 : i + 1) % n + n) % n)];
    }
    next->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
    if (auto it = std::find(r.begin(), r.end(), focused); it != r.end()) (*it)->click();
    return true;
  }
  return true;
}

}  // namespace qdr
