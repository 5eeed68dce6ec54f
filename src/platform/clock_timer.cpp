/*
 * Keeps a deadline on the monotonic clock and uses a single-shot Qt timer just to come back and
 * compare. start() sets the deadline, _arm() schedules the next look and poll() decides whether it
 * has passed.
 */
#include "platform/clock_timer.h"

#include <algorithm>

#include "platform/clock.h"

namespace qdr {

ClockTimer::ClockTimer(QObject* parent) : QObject(parent) {
  _wake.setSingleShot(true);
  connect(&_wake, &QTimer::timeout, this, [this] {
    if (!poll() && _active) _arm();
  });
}

void ClockTimer::start(int64_t delay_ms) {
  const int64_t now = Clock::current().monotonic_ms();
  const int64_t delay = std::max<int64_t>(0, delay_ms);
  // Saturates at INT64_MAX, since the sum would overflow for a huge delay.
  _deadline_ms = now > INT64_MAX - delay ? INT64_MAX : now + delay;
  _active = true;
  _arm();
}

void ClockTimer::stop() {
  _active = false;
  _wake.stop();
}

int64_t ClockTimer::time_left_ms() const {
  if (!_active) return 0;
  return std::max<int64_t>(0, _deadline_ms - Clock::current().monotonic_ms());
}

bool ClockTimer::poll() {
  if (!_active || Clock::current().monotonic_ms() < _deadline_ms) return false;
  // Stopped before the signal goes out, so a slot that calls start() again keeps its new deadline.
  stop();
  emit timeout();
  return true;
}

void ClockTimer::_arm() {
  // With 2500 ms left, the looks come after 1000, 1000 and 500 ms.
  _wake.start(static_cast<int>(std::clamp<int64_t>(time_left_ms(), 0, MAX_WAKE_MS)));
}

}  // namespace qdr
