#pragma once
// Test double of Clock: time stands still until a test moves it.

#include <cstdint>

#include "platform/clock.h"

namespace qdr {

class FakeClock : public Clock {
 public:
  // 2026-01-01 00:00:00 UTC.
  static constexpr int64_t DEFAULT_UNIX_MS = 1767225600000;

  explicit FakeClock(int64_t unix_ms = DEFAULT_UNIX_MS, int64_t monotonic_ms = 1000)
      : _unix_ms(unix_ms), _monotonic_ms(monotonic_ms) {}

  int64_t unix_ms() const override { return _unix_ms; }
  int64_t monotonic_ms() const override { return _monotonic_ms; }

  // Moves both clocks forward (negative values are ignored: monotonic time never goes back).
  void advance_ms(int64_t ms) {
    if (ms <= 0) return;
    _unix_ms += ms;
    _monotonic_ms += ms;
  }
  // Sets the wall clock alone (a user changing the system time).
  void set_unix_ms(int64_t ms) { _unix_ms = ms; }

 private:
  int64_t _unix_ms;
  int64_t _monotonic_ms;
};

}  // namespace qdr
