#include "platform/jobs.h"

namespace eng {

bool jobsHaveThreads() { return true; }

}  // namespace eng
