#pragma once
// Handheld vibration behind one seam. Desktops have none: the default does nothing.

#include "platform/seam.h"

namespace qdr {

class Haptics {
 public:
  virtual ~Haptics() = default;
  virtual void vibrate(int ms) = 0;

  static Haptics& current();
  static Haptics* install(Haptics* haptics);
};

class NoHaptics : public Haptics {
 public:
  void vibrate(int) override {}
  static NoHaptics& instance();
};

}  // namespace qdr
