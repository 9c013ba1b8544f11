// The browser build is single-threaded (no SharedArrayBuffer, no special server headers):
// jobs wait for the page to run them, one browser task each.
#include <deque>

#include "platform/jobs.h"

namespace eng {

namespace {
std::deque<std::shared_ptr<detail::Pending>>& queue() {
  static std::deque<std::shared_ptr<detail::Pending>> q;
  return q;
}
}  // namespace

bool jobsHaveThreads() { return false; }

namespace detail {
void queueJob(std::shared_ptr<Pending> job) { queue().push_back(std::move(job)); }
}  // namespace detail

bool runPendingJob(const char** what) {
  auto& q = queue();
  while (!q.empty()) {
    std::shared_ptr<detail::Pending> job = std::move(q.front());
    q.pop_front();
    if (job->ran) continue;  // already waited for
    if (what) *what = job->what;
    job->runOnce();
    return true;
  }
  return false;
}

}  // namespace eng
