#include "ui/kit/mode_controller.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace qdr {

bool focus_in_text_field() {
  QWidget* f = QApplication::focusWidget();
  return f && (qobject_cast<QLineEdit*>(f) || qobject_cast<QTextEdit*>(f) || qobject_cast<QPlainTextEdit*>(f) ||
               qobject_cast<QAbstractSpinBox*>(f));
}

}  // namespace qdr
