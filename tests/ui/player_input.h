#pragma once
// A player's press and wheel, through the window, as assertions that say why they would not land.
//
//   ASSERT_TRUE(ui_test::wheel_into_view(row));  // the page scrolls until the window hits `row`
//   ASSERT_TRUE(ui_test::pressed(row));          // press + release where the window hits it

#include <QAbstractScrollArea>
#include <QApplication>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <string>

#include "screens_harness.h"

namespace qdr::ui_test {

// A press where the window hits `w` (press_through_window); the failure names what covers it.
inline ::testing::AssertionResult pressed(QWidget* w) {
  std::string why;
  if (press_through_window(w, &why)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << why;
}

// Wheels the scroll area around `w` at its viewport's centre, one notch at a time, until the
// window hits `w` there. The wheel is sent as the platform's (spontaneous), so it climbs from the
// widget under the pointer to the area as a player's does. `step` runs between notches.
template <class Step>
::testing::AssertionResult wheel_into_view(QWidget* w, Step step, int max_notches = 40) {
  QAbstractScrollArea* area = nullptr;
  for (QWidget* at = w ? w->parentWidget() : nullptr; at && !area; at = at->parentWidget())
    area = qobject_cast<QAbstractScrollArea*>(at);
  if (!area) return ::testing::AssertionFailure() << "no scroll area around the widget";
  QWidget* port = area->viewport();
  QWindow* win = port->window()->windowHandle();
  if (!win) return ::testing::AssertionFailure() << "the scroll area has no window";
  const QPoint at = port->mapTo(port->window(), port->rect().center());
  std::string why;
  for (int i = 0; i < max_notches && !window_hits(w, &why); ++i) {
    // Down while the widget is below the viewport's middle, up otherwise.
    const bool down = w->mapTo(port, w->rect().center()).y() > port->height() / 2;
    QWheelEvent wheel(QPointF(at), win->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, down ? -120 : 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(win, &wheel);  // sendEvent would make it a synthetic one, which Qt does not pass up
    step();
  }
  if (window_hits(w, &why)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "after the wheel: " << why;
}

inline ::testing::AssertionResult wheel_into_view(QWidget* w) {
  return wheel_into_view(w, [] { QCoreApplication::processEvents(); });
}

}  // namespace qdr::ui_test
