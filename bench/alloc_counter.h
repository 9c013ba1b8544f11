#pragma once
// Counts heap allocations, so a benchmark can report them per frame. Include it in
// exactly one file of a benchmark program: it replaces the global allocator.
#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<long> gAllocationCount{0};
inline long allocationCount() { return gAllocationCount.load(std::memory_order_relaxed); }

void* operator new(std::size_t n) {
  gAllocationCount.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // malloc'd by the operator new above
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
