#include "platform/safe_area.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qdr {

namespace {
SeamSlot<SafeAreaSource>& source_slot() {
  static SeamSlot<SafeAreaSource> slot;
  return slot;
}

// Rounded up to a whole pixel, negatives as 0, saturated instead of overflowing.
int ceil_margin(double v) {
  if (!(v > 0.0)) return 0;
  const double c = std::ceil(v);
  if (c >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(c);
}
}  // namespace

SafeMargins compute_safe_margins(bool mobile, bool android, const SafeAreaMetrics& m) {
  if (!mobile) return {};
  if (m.window_width <= 0 || m.window_height <= 0 || m.safe_width <= 0 || m.safe_height <= 0) {
    return {SAFE_MIN_SIDE, SAFE_MIN_TOP_BOTTOM, SAFE_MIN_SIDE, SAFE_MIN_TOP_BOTTOM};
  }
  double sx = 1.0;
  double sy = 1.0;
  if (m.visible_width > 0.0 && m.visible_height > 0.0) {
    sx = m.visible_width / static_cast<double>(m.window_width);
    sy = m.visible_height / static_cast<double>(m.window_height);
  }
  // In doubles: platform metrics are not trusted to be small enough for int sums.
  const double ww = static_cast<double>(m.window_width);
  const double wh = static_cast<double>(m.window_height);
  int left = ceil_margin(static_cast<double>(m.safe_x) * sx);
  int top = ceil_margin(static_cast<double>(m.safe_y) * sy);
  int right = ceil_margin((ww - (static_cast<double>(m.safe_x) + static_cast<double>(m.safe_width))) * sx);
  int bottom = ceil_margin((wh - (static_cast<double>(m.safe_y) + static_cast<double>(m.safe_height))) * sy);
  if (android && m.window_width > m.window_height) {
    // A notch on one side is mirrored to the other so the layout stays centred.
    const int h = std::max(left, right);
    if (h > SAFE_MIN_SIDE) {
      left = h;
      right = h;
    }
    bottom = std::max(bottom, SAFE_ANDROID_LANDSCAPE_BOTTOM);
  }
  return {std::max(SAFE_MIN_SIDE, left), std::max(SAFE_MIN_TOP_BOTTOM, top), std::max(SAFE_MIN_SIDE, right),
          std::max(SAFE_MIN_TOP_BOTTOM, bottom)};
}

SafeAreaSource& SafeAreaSource::current() {
  SafeAreaSource* s = source_slot().get();
  if (s) return *s;
  static FixedSafeAreaSource none;
  return none;
}

SafeAreaSource* SafeAreaSource::install(SafeAreaSource* source) { return source_slot().exchange(source); }

}  // namespace qdr
