#pragma once
// A seam is a small interface with one process-wide current implementation:
// the desktop one by default, a test double while a ScopedSeam is alive.
//
//   FakeClock clock;
//   ScopedSeam<Clock> use_clock(clock);   // Clock::current() is `clock` until scope end

#include <atomic>

namespace qdr {

// Holds the override of one seam; nullptr means "use the default".
template <class T>
class SeamSlot {
 public:
  T* get() const { return _override.load(std::memory_order_acquire); }
  T* exchange(T* next) { return _override.exchange(next, std::memory_order_acq_rel); }

 private:
  std::atomic<T*> _override{nullptr};
};

// Installs `replacement` as T::current() for its lifetime, then restores the previous one.
template <class T>
class ScopedSeam {
 public:
  explicit ScopedSeam(T& replacement) : _previous(T::install(&replacement)) {}
  ~ScopedSeam() { T::install(_previous); }
  ScopedSeam(const ScopedSeam&) = delete;
  ScopedSeam& operator=(const ScopedSeam&) = delete;

 private:
  T* _previous;
};

}  // namespace qdr
