/*
 * Turns timer ticks into frames and runs the work that waits on them. Each step() emits the frame
 * signal, then wakes the waiting coroutines, then runs the deferred calls, so those calls see what
 * the first two did. In Live mode the timer drives step() with measured time; otherwise the timer
 * is not started here and step() must be called directly.
 */
#include "ui/kit/frame_driver.h"

#include <algorithm>

#include "platform/thermal_guard.h"

namespace qdr {

namespace {
// Drivers in order of creation. The newest is the current one, and destroying it makes the one
// before it current again.
std::vector<FrameDriver*>& live_drivers() {
  static std::vector<FrameDriver*> list;
  return list;
}
}  // namespace

FrameDriver::FrameDriver(Mode mode, QObject* parent) : QObject(parent), _mode(mode) {
  setObjectName(NODE_NAME);
  live_drivers().push_back(this);
  _timer.setTimerType(Qt::PreciseTimer);
  connect(&_timer, &QTimer::timeout, this, &FrameDriver::_tick);
  if (ThermalGuard* guard = ThermalGuard::instance()) {
    _max_fps = guard->max_fps();
    connect(guard, &ThermalGuard::max_fps_changed, this, &FrameDriver::set_max_fps);
  }
  if (_mode == Mode::Live) {
    _timer.start(interval_ms());
    _clock.start();
  }
}

FrameDriver::~FrameDriver() {
  auto& list = live_drivers();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // Must be set before the waiters wake: QPointer is cleared only later, in ~QObject, so frames()
  // needs this flag to stop instead of waiting again on a dying driver.
  _dying = true;
  _deferred.clear();
  // Waiters re-check their own objects after waking.
  _frame_waiters.wake_all();
}

FrameDriver* FrameDriver::instance() {
  auto& list = live_drivers();
  return list.empty() ? nullptr : list.back();
}

void FrameDriver::defer(QObject* context, std::function<void()> fn) {
  if (FrameDriver* fd = instance()) {
    fd->call_deferred(context, std::move(fn));
    return;
  }
  QPointer<QObject> guard(context);
  // Tells a call made without a context, which runs regardless, from one whose context has since
  // been destroyed, which is dropped.
  const bool has_context = context != nullptr;
  QTimer::singleShot(0, [guard, has_context, fn = std::move(fn)] {
    if (has_context && !guard) return;
    fn();
  });
}

void FrameDriver::set_max_fps(int fps) {
  _max_fps = std::max(0, fps);
  if (_mode == Mode::Live) _timer.setInterval(interval_ms());
}

// A cap of 0 means none, and a cap above DEFAULT_FPS changes nothing. Division rounds down: 30
// frames per second gives 33 ms.
int FrameDriver::interval_ms() const {
  const int fps = _max_fps > 0 ? std::min(_max_fps, DEFAULT_FPS) : DEFAULT_FPS;
  return std::max(1, 1000 / fps);
}

void FrameDriver::_tick() {
  const double dt = static_cast<double>(_clock.restart()) / 1000.0;
  step(dt);
}

void FrameDriver::step(double dt) {
  // Written as a negation so that NaN becomes 0 as well as negative values.
  if (!(dt >= 0.0)) dt = 0.0;
  dt = std::min(dt, MAX_DT);
  ++_frame_count;
  _time += dt;
  // Handlers, woken coroutines and deferred calls may delete the driver, so members are touched
  // again only after checking self.
  QPointer<FrameDriver> self(this);
  emit frame(dt);
  if (!self) return;
  _frame_waiters.wake_all();
  if (!self) return;
  _run_deferred();
}

void FrameDriver::call_deferred(QObject* context, std::function<void()> fn) {
  if (!fn) return;
  _deferred.push_back(Deferred{QPointer<QObject>(context), context != nullptr, std::move(fn)});
}

void FrameDriver::_run_deferred() {
  // A step() made from within a deferred call leaves the queue to the outer loop, which also
  // reaches calls added meanwhile.
  if (_in_flush) return;
  _in_flush = true;
  QPointer<FrameDriver> self(this);
  // A call that keeps queueing itself must not hang the frame.
  constexpr int MAX_CALLS_PER_FRAME = 100000;
  int ran = 0;
  size_t i = 0;
  while (i < _deferred.size() && ran < MAX_CALLS_PER_FRAME) {
    // Moved out first, since the call may append to the queue while it runs.
    Deferred d = std::move(_deferred[i]);
    ++i;
    ++ran;
    if (d.has_context && !d.context) continue;
    d.fn();
    if (!self) return;
  }
  // Removes only the entries taken; those beyond the limit wait for the next frame.
  _deferred.erase(_deferred.begin(), _deferred.begin() + static_cast<std::ptrdiff_t>(i));
  _in_flush = false;
}

// Checks the driver before each wait, as it may have gone during the last one. Zero or a negative
// n finishes without waiting.
QCoro::Task<> FrameDriver::frames(int n) {
  QPointer<FrameDriver> self(this);
  for (int i = 0; i < n; ++i) {
    if (!self || self->_dying) co_return;
    co_await self->next_frame();
  }
}

}  // namespace qdr
