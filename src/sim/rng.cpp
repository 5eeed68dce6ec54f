#include "sim/rng.h"

namespace qdr {

void Rng::seed(uint64_t s) {
  _state = 0;
  next_u32();
  _state += s;
  next_u32();
}

uint32_t Rng::next_u32() {
  uint64_t old = _state;
  _state = old * MULTIPLIER + INCREMENT;
  uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

double Rng::randf() {
  return static_cast<double>(next_u32()) * (1.0 / 4294967296.0);
}

int64_t Rng::randi_range(int64_t a, int64_t b) {
  int64_t lo = a < b ? a : b;
  int64_t hi = a < b ? b : a;
  // Span in unsigned arithmetic so extreme bounds cannot overflow.
  uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1u;
  uint32_t r = next_u32();
  uint64_t off;
  if (span == 0) {
    off = r;  // full 64-bit range: only the low part can be covered by one draw
  } else {
    off = static_cast<uint64_t>((static_cast<unsigned __int128>(r) * span) >> 32);
  }
  return static_cast<int64_t>(static_cast<uint64_t>(lo) + off);
}

}  // namespace qdr
