#pragma once
// Where a rival's turn spends its time, by kind of work; `qdr campaign bench` reads and resets it.
// Only the outermost timed call counts, so nested searches are not counted twice.

#include <chrono>
#include <cstdint>

namespace qdr {

enum class AiTimerKind { FORECAST = 0, BATTLE = 1, SEARCH = 2 };

struct AiTurnTimers {
  int64_t ns[3] = {0, 0, 0};
  int depth = 0;
  void reset() { ns[0] = ns[1] = ns[2] = 0; }
};

inline AiTurnTimers& ai_turn_timers() {
  thread_local AiTurnTimers timers;
  return timers;
}

class AiTimerScope {
 public:
  explicit AiTimerScope(AiTimerKind kind) : _kind(kind), _outer(ai_turn_timers().depth++ == 0) {
    if (_outer) _start = std::chrono::steady_clock::now();
  }
  ~AiTimerScope() {
    AiTurnTimers& t = ai_turn_timers();
    --t.depth;
    if (_outer) {
      t.ns[static_cast<int>(_kind)] +=
          std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - _start).count();
    }
  }
  AiTimerScope(const AiTimerScope&) = delete;
  AiTimerScope& operator=(const AiTimerScope&) = delete;

 private:
  AiTimerKind _kind;
  bool _outer;
  std::chrono::steady_clock::time_point _start{};
};

}  // namespace qdr
