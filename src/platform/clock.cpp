#include "platform/clock.h"

#include <chrono>

namespace qdr {

namespace {
SeamSlot<Clock>& clock_slot() {
  static SeamSlot<Clock> slot;
  return slot;
}

int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
}  // namespace

int64_t Clock::unix_seconds() const { return floor_div(unix_ms(), 1000); }

Clock& Clock::current() {
  Clock* c = clock_slot().get();
  return c ? *c : SystemClock::instance();
}

Clock* Clock::install(Clock* clock) { return clock_slot().exchange(clock); }

int64_t SystemClock::unix_ms() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

double SystemClock::unix_time() const {
  using namespace std::chrono;
  const int64_t us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  return static_cast<double>(us) / 1e6;
}

int64_t SystemClock::monotonic_ms() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

SystemClock& SystemClock::instance() {
  static SystemClock clock;
  return clock;
}

}  // namespace qdr
