#pragma once
// The one seeded generator of the rules: PCG32 (XSH RR) with a fixed stream,
// so its whole state is a single 64-bit integer that peers can compare.

#include <cstdint>

namespace qdr {

class Rng {
 public:
  static constexpr uint64_t MULTIPLIER = 6364136223846793005ULL;
  static constexpr uint64_t INCREMENT = 1442695040888963407ULL;

  Rng() { seed(0); }
  explicit Rng(uint64_t s) { seed(s); }

  void seed(uint64_t s);
  uint64_t state() const { return _state; }
  void set_state(uint64_t s) { _state = s; }

  uint32_t next_u32();
  // Uniform real in [0, 1); one draw.
  double randf();
  // Uniform whole number in [min(a, b), max(a, b)]; always exactly one draw.
  int64_t randi_range(int64_t a, int64_t b);

 private:
  uint64_t _state = 0;
};

}  // namespace qdr
