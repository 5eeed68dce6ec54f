#pragma once
// Safe-area margins: the parts of a phone's screen that notches and rounded corners hide.
// Qt gives no safe-area query on the desktop, so the window metrics come through a seam that
// the interface layer (or a test) fills; the margins themselves are a pure function.

#include "platform/seam.h"

namespace qdr {

struct SafeMargins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const SafeMargins&) const = default;
};

struct SafeAreaMetrics {
  // The window and the display's safe rectangle, in physical pixels.
  int window_width = 0;
  int window_height = 0;
  int safe_x = 0;
  int safe_y = 0;
  int safe_width = 0;
  int safe_height = 0;
  // The root view's visible size in interface pixels (0: same as the window).
  double visible_width = 0.0;
  double visible_height = 0.0;
};

// Minimum margins on phones and tablets, and the bottom on Android in landscape.
inline constexpr int SAFE_MIN_SIDE = 12;
inline constexpr int SAFE_MIN_TOP_BOTTOM = 8;
inline constexpr int SAFE_ANDROID_LANDSCAPE_BOTTOM = 16;

// Zero on desktops; otherwise the margins of `m` in interface pixels.
SafeMargins compute_safe_margins(bool mobile, bool android, const SafeAreaMetrics& m);

// Where the current window metrics come from.
class SafeAreaSource {
 public:
  virtual ~SafeAreaSource() = default;
  virtual SafeAreaMetrics metrics() const = 0;

  static SafeAreaSource& current();
  static SafeAreaSource* install(SafeAreaSource* source);
};

// Fixed metrics (the default reports an empty window; tests and the interface set them).
class FixedSafeAreaSource : public SafeAreaSource {
 public:
  FixedSafeAreaSource() = default;
  explicit FixedSafeAreaSource(const SafeAreaMetrics& m) : value(m) {}
  SafeAreaMetrics metrics() const override { return value; }
  SafeAreaMetrics value;
};

}  // namespace qdr
