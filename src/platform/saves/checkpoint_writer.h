#pragma once
// CheckpointWriter: one worker thread that runs campaign checkpoint writes in
// the order they were queued, so the UI thread never waits for a disk flush
// and a later checkpoint can never land before an earlier one.
//
// Jobs only touch files; whatever they write is made before they are queued.
// `done` runs on the worker thread; a screen posts it on to its own thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace qdr {

class CheckpointWriter {
 public:
  using Job = std::function<bool()>;
  using Done = std::function<void(bool ok)>;

  // The process's writer; its destructor finishes what is queued.
  static CheckpointWriter& instance();

  CheckpointWriter() = default;
  ~CheckpointWriter();
  CheckpointWriter(const CheckpointWriter&) = delete;
  CheckpointWriter& operator=(const CheckpointWriter&) = delete;

  void enqueue(Job job, Done done = {});
  // Queues the job and blocks until it has run; its result.
  bool run_now(Job job);
  // Blocks until every queued job and its `done` have run.
  void wait_idle();
  // Jobs queued so far, finished or not.
  uint64_t queued_count() const;

 private:
  struct Entry {
    Job job;
    Done done;
  };
  void _run();

  mutable std::mutex _mutex;
  std::condition_variable _wake;
  std::condition_variable _idle;
  std::deque<Entry> _queue;
  bool _busy = false;
  bool _stop = false;
  uint64_t _queued = 0;
  std::thread _thread;
};

}  // namespace qdr
