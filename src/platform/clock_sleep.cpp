#include "platform/clock_sleep.h"

#include <QPointer>

#include "platform/backend/wake_list.h"
#include "platform/clock_timer.h"

namespace qdr {

namespace {

// One wait; destroying it (with its owner) wakes its waiter.
class SleepNode : public QObject {
 public:
  SleepNode(QObject* parent, int64_t ms) : QObject(parent), timer(this) {
    connect(&timer, &ClockTimer::timeout, this, [this] { wake.wake_all(); });
    timer.start(ms);
  }
  ~SleepNode() override {
    dying = true;
    wake.wake_all();
  }
  ClockTimer timer;
  WakeList wake;
  bool dying = false;
};

}  // namespace

QCoro::Task<bool> ClockSleep::sleep(QObject* owner, int64_t ms) {
  if (!owner) co_return false;
  QPointer<QObject> guard(owner);
  auto* node = new SleepNode(owner, ms);
  co_await node->wake.wait();
  if (node->dying || !guard) co_return false;
  node->deleteLater();
  co_return true;
}

int ClockSleep::wake_due(QObject* owner) {
  if (!owner) return 0;
  int woken = 0;
  for (ClockTimer* t : owner->findChildren<ClockTimer*>())
    if (t->poll()) ++woken;
  return woken;
}

}  // namespace qdr
