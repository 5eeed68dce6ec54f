#pragma once
// Where a rival's turn spends its time, by kind of work; `qdr campaign bench` reads and resets it.
// Only the outermost timed call counts, so nested searches are not counted twice. The rules hold no
// clock: the caller hands one in, and without one nothing is timed.

#include <cstdint>

namespace qdr {

enum class AiTimerKind { FORECAST = 0, BATTLE = 1, SEARCH = 2 };

// Nanoseconds from any fixed origin.
using AiTimerClock = int64_t (*)();

struct AiTurnTimers {
  int64_t ns[3] = {0, 0, 0};
  int depth = 0;
  AiTimerClock clock = nullptr;
  void reset() { ns[0] = ns[1] = ns[2] = 0; }
};

inline AiTurnTimers& ai_turn_timers() {
  thread_local AiTurnTimers timers;
  return timers;
}

class AiTimerScope {
 public:
  explicit AiTimerScope(AiTimerKind kind) : _kind(kind), _outer(ai_turn_timers().depth++ == 0) {
    const AiTimerClock clock = ai_turn_timers().clock;
    if (_outer && clock) _start = clock();
  }
  ~AiTimerScope() {
    AiTurnTimers& t = ai_turn_timers();
    --t.depth;
    if (_outer && t.clock) t.ns[static_cast<int>(_kind)] += t.clock() - _start;
  }
  AiTimerScope(const AiTimerScope&) = delete;
  AiTimerScope& operator=(const AiTimerScope&) = delete;

 private:
  AiTimerKind _kind;
  bool _outer;
  int64_t _start = 0;
};

}  // namespace qdr
