/*
 * Tells whether typing belongs to a text field, and passes a window's overlay stack from one mode
 * to the next.
 */
#include "ui/kit/mode_controller.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "ui/kit/overlay_stack.h"

namespace qdr {

bool focus_in_text_field() {
  QWidget* f = QApplication::focusWidget();
  return f && (qobject_cast<QLineEdit*>(f) || qobject_cast<QTextEdit*>(f) || qobject_cast<QPlainTextEdit*>(f) ||
               qobject_cast<QAbstractSpinBox*>(f));
}

void hand_overlays_to_mode(QWidget* root, ShellMode next) {
  OverlayStack* stack = OverlayStack::of(root);
  if (!stack) return;
  const int left = stack->owner();
  if (left == static_cast<int>(next)) return;
  // Closing goes by the old owner, read above. Under NONE nothing is closed, and those overlays
  // stay open.
  if (left != static_cast<int>(ShellMode::NONE)) stack->close_owned_by(left);
  stack->set_owner(static_cast<int>(next));
}

}  // namespace qdr
