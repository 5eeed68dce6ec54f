#pragma once
// A one-shot timer whose deadline lives on the clock seam (Clock::current().monotonic_ms()).
// A Qt timer wakes it to look at the clock; with a test clock, tests move time and call poll().

#include <cstdint>

#include <QObject>
#include <QTimer>

namespace qdr {

class ClockTimer : public QObject {
  Q_OBJECT

 public:
  // Longest real wait between two looks at the clock, so a clock that jumps is noticed.
  static constexpr int64_t MAX_WAKE_MS = 1000;

  explicit ClockTimer(QObject* parent = nullptr);

  // (Re)starts with a deadline `delay_ms` from now on the clock in use.
  void start(int64_t delay_ms);
  void stop();
  bool is_active() const { return _active; }
  // Milliseconds until the deadline (0 when due or stopped).
  int64_t time_left_ms() const;
  // Fires timeout() once when the deadline has passed; true when it fired.
  bool poll();

 signals:
  void timeout();

 private:
  void _arm();

  QTimer _wake;
  int64_t _deadline_ms = 0;
  bool _active = false;
};

}  // namespace qdr
