#pragma once
// Saturating whole-number arithmetic for battle and campaign amounts: counts and stocks come from
// saves and peers, so sums and products must never overflow, and reals turn into whole numbers
// without undefined casts.

#include <cmath>
#include <cstdint>
#include <limits>

#include "data/json_util.h"

namespace qdr::whole_math {

inline int64_t sat_add(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return r;
}

inline int64_t sat_sub(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return r;
}

inline int64_t sat_mul(int64_t a, int64_t b) {
  int64_t r = 0;
  if (__builtin_mul_overflow(a, b, &r)) {
    return ((a < 0) != (b < 0)) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  }
  return r;
}

// Half away from zero, saturating (std::llround is undefined out of range).
inline int64_t round_i64(double v) { return cut_to_int64(std::round(v)); }
inline int64_t floor_i64(double v) { return cut_to_int64(std::floor(v)); }
inline int64_t ceil_i64(double v) { return cut_to_int64(std::ceil(v)); }

}  // namespace qdr::whole_math
