/*
 * Keeps the process-wide vibration device in one slot; current() falls back to the do-nothing
 * instance while that slot is empty.
 */
#include "platform/audio/haptics.h"

namespace qdr {

namespace {
SeamSlot<Haptics>& slot() {
  static SeamSlot<Haptics> s;
  return s;
}
}  // namespace

NoHaptics& NoHaptics::instance() {
  static NoHaptics h;
  return h;
}

Haptics& Haptics::current() {
  Haptics* h = slot().get();
  return h ? *h : NoHaptics::instance();
}

Haptics* Haptics::install(Haptics* haptics) { return slot().exchange(haptics); }

}  // namespace qdr
