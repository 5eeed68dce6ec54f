#pragma once
// Wall clock and monotonic clock behind one seam, so tests can move time.

#include <cstdint>

#include "platform/seam.h"

namespace qdr {

class Clock {
 public:
  virtual ~Clock() = default;

  // Wall clock: Unix time in whole milliseconds.
  virtual int64_t unix_ms() const = 0;
  // Wall clock: Unix time in seconds with its fraction (e.g. a save's `saved_at`).
  virtual double unix_time() const { return static_cast<double>(unix_ms()) / 1000.0; }
  // Wall clock: whole Unix seconds (rounded down).
  int64_t unix_seconds() const;
  // Milliseconds since an arbitrary start; never goes back. For time-outs and idle timers.
  virtual int64_t monotonic_ms() const = 0;

  // The clock in use: the system clock unless a test installed another.
  static Clock& current();
  // Installs an override (nullptr: back to the system clock); returns the previous override.
  static Clock* install(Clock* clock);
};

class SystemClock : public Clock {
 public:
  int64_t unix_ms() const override;
  double unix_time() const override;
  int64_t monotonic_ms() const override;
  static SystemClock& instance();
};

}  // namespace qdr
