#include "platform/jobs.h"

namespace eng {

bool jobsHaveThreads() { return true; }

namespace detail {
void queueJob(std::shared_ptr<Pending> job) { job->runOnce(); }  // never called: jobs have threads
}  // namespace detail

bool runPendingJob(const char**) { return false; }

}  // namespace eng
