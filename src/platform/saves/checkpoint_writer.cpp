/*
 * Queued jobs are run one at a time, first in, first out, by a single worker thread. One mutex
 * guards the queue, the counter and both flags. `_wake` tells the worker of new work or a stop;
 * `_idle` tells waiters that the queue is empty and no job is running.
 */
#include "platform/saves/checkpoint_writer.h"

#include <future>
#include <memory>

namespace qdr {

CheckpointWriter& CheckpointWriter::instance() {
  static CheckpointWriter writer;
  return writer;
}

CheckpointWriter::~CheckpointWriter() {
  {
    std::lock_guard lock(_mutex);
    _stop = true;
  }
  _wake.notify_all();
  if (_thread.joinable()) _thread.join();
}

void CheckpointWriter::enqueue(Job job, Done done) {
  {
    std::lock_guard lock(_mutex);
    _queue.push_back(Entry{std::move(job), std::move(done)});
    ++_queued;
    // Started on first use, so a process that never saves has no extra thread.
    if (!_thread.joinable()) _thread = std::thread([this] { _run(); });
  }
  _wake.notify_one();
}

bool CheckpointWriter::run_now(Job job) {
  // Shared, since std::function needs a copyable callable and a promise can only be moved.
  auto result = std::make_shared<std::promise<bool>>();
  std::future<bool> ready = result->get_future();
  // Must not be called from a job or a `done`: the worker would wait for itself.
  enqueue(std::move(job), [result](bool ok) { result->set_value(ok); });
  return ready.get();
}

void CheckpointWriter::wait_idle() {
  std::unique_lock lock(_mutex);
  _idle.wait(lock, [this] { return _queue.empty() && !_busy; });
}

uint64_t CheckpointWriter::queued_count() const {
  std::lock_guard lock(_mutex);
  return _queued;
}

void CheckpointWriter::_run() {
  std::unique_lock lock(_mutex);
  for (;;) {
    _wake.wait(lock, [this] { return _stop || !_queue.empty(); });
    // Stopping still drains the queue: quitting waits for the last save.
    if (_queue.empty()) return;
    Entry next = std::move(_queue.front());
    _queue.pop_front();
    _busy = true;
    lock.unlock();
    const bool ok = next.job ? next.job() : false;
    if (next.done) next.done(ok);
    // Frees what the job captured before `_busy` clears, so it is gone when `wait_idle` returns.
    next = Entry{};
    lock.lock();
    _busy = false;
    if (_queue.empty()) _idle.notify_all();
  }
}

}  // namespace qdr
