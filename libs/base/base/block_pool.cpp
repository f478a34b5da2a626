#include "base/block_pool.h"

#include <array>
#include <cstdint>
#include <new>

#include "base/fatal.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace base::block_pool {
namespace {

constexpr std::size_t kFineSizes = kFine / kGrain;
constexpr std::size_t kSizes = kFineSizes + (kLargest - kFine) / kCoarseGrain;
static_assert(kFine % kGrain == 0 && (kLargest - kFine) % kCoarseGrain == 0);

// A kept block's first bytes link it to the next kept block of its size.
struct Kept {
  Kept* next;
};
static_assert(sizeof(Kept) <= kGrain);

// Plain data, so that it needs no construction and stays readable after the thread's
// destructors ran: a record released by a later destructor then finds the lists closed.
struct Lists {
  std::array<Kept*, kSizes> head;
  std::array<std::uint32_t, kSizes> count;
  bool armed;   // the drain below is registered for this thread
  bool closed;  // the thread's destructors ran: nothing is kept any more
};
constinit thread_local Lists lists{};

constexpr std::size_t size_class(std::size_t size) {
  if (size <= kGrain) return 0;
  if (size <= kFine) return (size - 1) / kGrain;
  return kFineSizes + (size - kFine - 1) / kCoarseGrain;
}
constexpr std::size_t class_bytes(std::size_t c) {
  return c < kFineSizes ? (c + 1) * kGrain : kFine + (c - kFineSizes + 1) * kCoarseGrain;
}
static_assert(size_class(kFine) == kFineSizes - 1 && size_class(kFine + 1) == kFineSizes &&
              class_bytes(size_class(kLargest)) == kLargest && size_class(kLargest) == kSizes - 1);
// The most blocks of each class kept, as a table: worked out at each release, the division
// by the class's size was the longest step of giving a block back.
constexpr std::array<std::uint32_t, kSizes> kClassLimits = [] {
  std::array<std::uint32_t, kSizes> limits{};
  for (std::size_t c = 0; c < kSizes; ++c) limits[c] = static_cast<std::uint32_t>(kKeptBytes / class_bytes(c));
  return limits;
}();

// Hands a block back to the allocator, telling it the size where the compiler has sized
// deallocation (clang leaves it off unless asked).
void free_block(void* block, [[maybe_unused]] std::size_t bytes) {
#if defined(__cpp_sized_deallocation)
  ::operator delete(block, bytes);
#else
  ::operator delete(block);
#endif
}

// A kept block is out of bounds for the address sanitizer until it is taken again, so a
// read of a released record is still reported; a block given back twice is found kept.
void hide(void* block, [[maybe_unused]] std::size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_POISON_MEMORY_REGION(block, bytes);
#endif
  (void)block;
}
void show(void* block, [[maybe_unused]] std::size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_UNPOISON_MEMORY_REGION(block, bytes);
#endif
  (void)block;
}
void check_live([[maybe_unused]] void* block) {
#if defined(__SANITIZE_ADDRESS__)
  if (__asan_address_is_poisoned(block)) base::fatal("block pool: a block given back twice");
#endif
}

// Gives the thread's kept blocks back to the allocator when the thread ends.
struct Drain {
  ~Drain() {
    lists.closed = true;
    for (std::size_t c = 0; c < kSizes; ++c) {
      while (Kept* k = lists.head[c]) {
        show(k, class_bytes(c));
        lists.head[c] = k->next;
        free_block(k, class_bytes(c));
      }
      lists.count[c] = 0;
    }
  }
  bool armed = false;
};
thread_local Drain drain;

[[gnu::noinline]] void arm() {
  drain.armed = true;  // constructs the drain, which registers its destructor
  lists.armed = true;
}

}  // namespace

void* take(std::size_t size) {
  if (size > kLargest) return ::operator new(size);
  const std::size_t c = size_class(size);
  Kept* const k = lists.head[c];
  if (k == nullptr) return ::operator new(class_bytes(c));
  show(k, class_bytes(c));
  lists.head[c] = k->next;
  --lists.count[c];
  return k;
}

void give(void* block, std::size_t size) noexcept {
  if (size > kLargest) {
    free_block(block, size);
    return;
  }
  const std::size_t c = size_class(size);
  if (lists.closed || lists.count[c] >= kClassLimits[c]) {
    free_block(block, class_bytes(c));
    return;
  }
  check_live(block);
  if (!lists.armed) [[unlikely]]
    arm();
  auto* const k = static_cast<Kept*>(block);
  k->next = lists.head[c];
  lists.head[c] = k;
  ++lists.count[c];
  hide(k, class_bytes(c));
}

}  // namespace base::block_pool
