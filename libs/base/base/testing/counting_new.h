#pragma once
// Counts the heap blocks a benchmark or test program takes: include it in exactly one
// file of the program, and read `heap_blocks()` before and after the work.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench_support {

inline std::atomic<std::size_t> heap_block_count{0};

inline std::size_t heap_blocks() { return heap_block_count.load(std::memory_order_relaxed); }

}  // namespace bench_support

// The global operators are replaced with malloc and free on purpose, to count
// heap blocks; g++ takes the pairing inside them for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// Every form that a block released through the ones below may come from is replaced, so
// that a sanitizer's own forms are never paired with these.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  bench_support::heap_block_count.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size) {
  if (void* p = operator new(size, std::nothrow)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return operator new(size, std::nothrow); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
