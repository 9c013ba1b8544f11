#pragma once
// Background work (fonts, textures, sounds, the first scene): on a worker thread where
// the build has threads. Where it has none (the browser) a job waits in a queue and the
// page runs queued jobs one browser task at a time (runPendingJob), so the start-up is
// no single long task; waiting on a job that has not run yet runs it there and then.
#include <chrono>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace eng {

// Whether jobs get threads of their own in this build.
bool jobsHaveThreads();

namespace detail {
struct Pending {
  virtual ~Pending() = default;
  virtual void work() = 0;
  void runOnce() {
    if (ran) return;
    ran = true;
    work();
  }
  bool ran = false;
  const char* what = "";
};
template <class R>
struct PendingOf final : Pending {
  explicit PendingOf(std::packaged_task<R()> t) : task(std::move(t)) {}
  void work() override { task(); }
  std::packaged_task<R()> task;
};
void queueJob(std::shared_ptr<Pending> job);
}  // namespace detail

// Runs the oldest job still queued, naming it in `what`; false when none is (always,
// where jobs have threads).
bool runPendingJob(const char** what = nullptr);

template <class R>
class Job;
// `what` names the work for the loading screen (a string that lives as long as the program).
template <class F>
Job<std::invoke_result_t<std::decay_t<F>>> startJob(F&& work, const char* what = "");

template <class R>
class Job {
 public:
  Job() = default;
  bool valid() const { return future_.valid(); }
  // get() would return at once.
  bool ready() const {
    if (pending_) return pending_->ran;
    return future_.valid() && future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }
  void wait() {
    if (pending_) pending_->runOnce();
    future_.wait();
  }
  R get() {
    wait();
    pending_.reset();
    return future_.get();
  }

 private:
  template <class F>
  friend Job<std::invoke_result_t<std::decay_t<F>>> startJob(F&& work, const char* what);
  std::future<R> future_;
  std::shared_ptr<detail::Pending> pending_;  // where jobs have no threads
};

template <class F>
Job<std::invoke_result_t<std::decay_t<F>>> startJob(F&& work, const char* what) {
  using R = std::invoke_result_t<std::decay_t<F>>;
  Job<R> job;
  if (jobsHaveThreads()) {
    job.future_ = std::async(std::launch::async, std::forward<F>(work));
    return job;
  }
  auto pending = std::make_shared<detail::PendingOf<R>>(std::packaged_task<R()>(std::forward<F>(work)));
  job.future_ = pending->task.get_future();
  pending->what = what;
  job.pending_ = pending;
  detail::queueJob(std::move(pending));
  return job;
}

}  // namespace eng
