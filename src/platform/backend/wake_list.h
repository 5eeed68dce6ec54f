#pragma once
// A list of suspended coroutines woken together: the building block for
// "wait until that finishes" inside the backend services.

#include <coroutine>
#include <vector>

namespace qdr {

class WakeList {
 public:
  WakeList() = default;
  WakeList(const WakeList&) = delete;
  WakeList& operator=(const WakeList&) = delete;
  // Waiters are woken on destruction too, so no coroutine frame is left suspended forever.
  ~WakeList() { wake_all(); }

  struct Awaiter {
    WakeList* list;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { list->_waiters.push_back(h); }
    void await_resume() const noexcept {}
  };
  Awaiter wait() { return Awaiter{this}; }

  bool empty() const { return _waiters.empty(); }
  // Resumes every current waiter; the list may be destroyed by a resumed waiter.
  void wake_all() {
    std::vector<std::coroutine_handle<>> woken;
    woken.swap(_waiters);
    for (auto h : woken) h.resume();
  }

 private:
  std::vector<std::coroutine_handle<>> _waiters;
};

}  // namespace qdr
