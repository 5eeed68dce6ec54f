#pragma once
// An awaitable sleep on the clock seam: a ClockTimer child of `owner`, so tests that move a test
// clock wake it with wake_due(owner). The owner going away wakes the sleeper too, with false.

#include <cstdint>

#include <QObject>

#include <qcoro/qcorotask.h>

namespace qdr {

class ClockSleep {
 public:
  // True after `ms` on the clock in use; false when `owner` was destroyed meanwhile.
  static QCoro::Task<bool> sleep(QObject* owner, int64_t ms);
  // Fires every due sleep of `owner`; how many woke.
  static int wake_due(QObject* owner);
};

}  // namespace qdr
