#pragma once
// Coroutine support under one name. Emscripten's libc++ 13 only ships
// <experimental/coroutine>, and clang 14 warns on every co_await that uses it.
// The warning is reported where the coroutine is written, not here, so the
// silencing below has to last for the rest of the including file.
#if __has_include(<coroutine>)
#include <coroutine>
namespace eng::co {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace eng::co
#else
#include <experimental/coroutine>
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
#endif
namespace eng::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace eng::co
#endif
