// The browser build is single-threaded (no SharedArrayBuffer, no special server headers).
#include "platform/jobs.h"

namespace eng {

bool jobsHaveThreads() { return false; }

}  // namespace eng
