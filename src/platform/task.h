#pragma once
// Sequences: coroutines owned by a component, resumed by the engine.
#include "platform/coroutine.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace eng {

class AsyncOperation;

enum class WaitKind : uint8_t { None, Seconds, Frame, Until, Load };

// Coroutine frames come from a small pool so restarting sequences stays off the heap.
void* taskFrameAlloc(std::size_t size);
void taskFrameFree(void* p, std::size_t size) noexcept;

class Task {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    int64_t dueNs = 0;
    uint64_t frame = 0;
    std::function<bool()> until;
    std::shared_ptr<AsyncOperation> load;

    Task get_return_object() { return Task(co::coroutine_handle<promise_type>::from_promise(*this)); }
    co::suspend_always initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
    static void* operator new(std::size_t n) { return taskFrameAlloc(n); }
    static void operator delete(void* p, std::size_t n) noexcept { taskFrameFree(p, n); }
  };
  using Handle = co::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() {
    if (h_) h_.destroy();
  }
  Handle release() { return std::exchange(h_, {}); }
  explicit operator bool() const { return static_cast<bool>(h_); }

 private:
  Handle h_;
};

// Awaitables. Each records what the sequence waits for; the engine checks it once a frame.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
// g++ 12 destroys some temporaries of a co_await expression twice: an aggregate
// awaiter built in place, and a lambda capturing an owning value by copy. So
// WaitUntil and WaitLoad have constructors, and a condition whose lambda owns
// something is named before it is awaited:
//   auto w = eng::waitUntil([held] { return held->ready; });  co_await w;
// Lambdas capturing references, pointers or plain numbers can be awaited in place.
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> c) : cond(std::move(c)) {}
  std::function<bool()> cond;
  bool await_ready() const { return cond(); }
  void await_suspend(Task::Handle h) noexcept { h.promise().wait = WaitKind::Until, h.promise().until = std::move(cond); }
  void await_resume() const noexcept {}
};
struct WaitLoad {
  explicit WaitLoad(std::shared_ptr<AsyncOperation> o) : op(std::move(o)) {}
  std::shared_ptr<AsyncOperation> op;
  bool await_ready() const noexcept;
  void await_suspend(Task::Handle h) noexcept { h.promise().wait = WaitKind::Load, h.promise().load = op; }
  void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(float s) { return {s}; }
inline WaitFrame nextFrame() { return {}; }
inline WaitUntil waitUntil(std::function<bool()> cond) { return WaitUntil(std::move(cond)); }
inline WaitLoad waitLoad(std::shared_ptr<AsyncOperation> op) { return WaitLoad(std::move(op)); }

}  // namespace eng
