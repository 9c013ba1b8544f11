#pragma once
// Background work (fonts, textures, sounds): on a worker thread where the build
// has threads, run in place before startJob returns where it has none. Either
// way the caller gets a future to poll or wait on.
#include <future>
#include <type_traits>
#include <utility>

namespace eng {

// Whether jobs get threads of their own in this build.
bool jobsHaveThreads();

template <class F>
std::future<std::invoke_result_t<std::decay_t<F>>> startJob(F&& work) {
  if (jobsHaveThreads()) return std::async(std::launch::async, std::forward<F>(work));
  auto f = std::async(std::launch::deferred, std::forward<F>(work));
  f.wait();  // runs it here; the future then reads ready
  return f;
}

}  // namespace eng
