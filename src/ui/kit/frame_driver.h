#pragma once
// FrameDriver: the interface's one frame clock. Per-frame logic of a screen hangs off `frame`
// (never off its own timers); work that must wait for the current input or dialog to finish goes
// through call_deferred and runs at the end of the frame in the order queued; coroutines wait for
// frames with `co_await driver.next_frame()` / `co_await driver.frames(n)` and re-check their
// QPointer afterwards. Live it ticks at ~60 Hz (ThermalGuard's cap on phones); tests construct it
// with Mode::Manual and call step(dt) by hand.
//
//   auto* fd = FrameDriver::instance();           // the newest live driver, nullptr when none
//   connect(fd, &FrameDriver::frame, this, [this](double dt) { tick(dt); });
//   FrameDriver::defer(this, [this] { focus_default(); });   // end of frame (or next loop turn)

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "platform/backend/wake_list.h"

namespace qdr {

class FrameDriver : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* NODE_NAME = "FrameDriver";
  static constexpr int DEFAULT_FPS = 60;
  // A frame's dt never exceeds this, so a stall (debugger, suspend) is not one huge step.
  static constexpr double MAX_DT = 0.25;

  enum class Mode { Live, Manual };

  explicit FrameDriver(Mode mode = Mode::Live, QObject* parent = nullptr);
  ~FrameDriver() override;

  // The newest FrameDriver still alive, nullptr when none exists.
  static FrameDriver* instance();
  // call_deferred on the current driver; without one, on the next event-loop turn.
  static void defer(QObject* context, std::function<void()> fn);

  // One frame: `frame(dt)`, then next_frame() waiters, then the deferred calls in queue order
  // (calls queued while they run run in the same frame).
  void step(double dt);

  // Runs `fn` at the end of the current frame unless `context` is gone by then (nullptr: always).
  void call_deferred(QObject* context, std::function<void()> fn);
  int deferred_count() const { return static_cast<int>(_deferred.size()); }

  // Awaitable: resumes at the end of the next frame (or when the driver is destroyed).
  WakeList::Awaiter next_frame() { return _frame_waiters.wait(); }
  // Awaitable: `n` frames (n <= 0: returns at once). Stops early when the driver goes away.
  QCoro::Task<> frames(int n);

  // 0 means uncapped, which runs at DEFAULT_FPS.
  void set_max_fps(int fps);
  int max_fps() const { return _max_fps; }
  int interval_ms() const;
  Mode mode() const { return _mode; }
  int64_t frame_count() const { return _frame_count; }
  double time() const { return _time; }

 signals:
  void frame(double dt);

 private:
  void _tick();
  void _run_deferred();

  struct Deferred {
    QPointer<QObject> context;
    bool has_context = false;
    std::function<void()> fn;
  };

  Mode _mode;
  int _max_fps = 0;
  int64_t _frame_count = 0;
  double _time = 0.0;
  bool _in_flush = false;
  bool _dying = false;
  QTimer _timer;
  QElapsedTimer _clock;
  std::vector<Deferred> _deferred;
  WakeList _frame_waiters;
};

}  // namespace qdr
