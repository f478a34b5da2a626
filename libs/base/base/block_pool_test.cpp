// Kept blocks: a released block comes back for the next block of its size only, never
// while it is live, and no more of a size are kept than the bound.
#include "base/block_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/rc.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace base {
namespace {

std::size_t rounded(std::size_t size) {
  const std::size_t grain = size <= block_pool::kFine ? block_pool::kGrain : block_pool::kCoarseGrain;
  const std::size_t base = size <= block_pool::kFine ? 0 : block_pool::kFine;
  return base + (size - base + grain - 1) / grain * grain;
}

TEST(BlockPool, ReleasedBlockReturnsForItsSizeOnly) {
  struct Case {
    std::size_t given;
    std::size_t asked;
    bool same_block;
  };
  const Case cases[] = {
      {1, 1, true},      {1, 16, true},     {16, 9, true},    {17, 32, true},   {160, 145, true},
      {160, 161, false}, {160, 144, false}, {256, 241, true}, {255, 256, true}, {48, 16, false},
      // Above 256 bytes the sizes go by 256.
      {257, 512, true},  {300, 500, true},  {512, 513, false}, {976, 769, true}, {1024, 1000, true},
      {768, 1024, false}, {256, 257, false},
  };
  for (const Case& c : cases) {
    void* const given = block_pool::take(c.given);
    block_pool::give(given, c.given);
    void* const taken = block_pool::take(c.asked);
    EXPECT_EQ(taken == given, c.same_block) << c.given << " then " << c.asked;
    block_pool::give(taken, c.asked);
  }
}

// The pool against plain allocation: whatever the order of takes and gives, no two live
// blocks overlap and each keeps what was written into it, as blocks of operator new do.
TEST(BlockPool, LiveBlocksNeverOverlapAndKeepTheirBytes) {
  struct Live {
    unsigned char* at;
    std::size_t size;
    unsigned char fill;
  };
  const std::size_t sizes[] = {8, 24, 160, 256, 257, 1000};
  std::vector<Live> live;
  std::uint32_t state = 12345;
  const auto next = [&] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  for (int step = 0; step < 4000; ++step) {
    if (live.empty() || next() % 3 != 0) {
      const std::size_t size = sizes[next() % std::size(sizes)];
      auto* const at = static_cast<unsigned char*>(block_pool::take(size));
      const auto fill = static_cast<unsigned char>(step);
      std::memset(at, fill, size);
      for (const Live& other : live) {
        ASSERT_TRUE(at + size <= other.at || other.at + other.size <= at) << "step " << step;
      }
      live.push_back({at, size, fill});
    } else {
      const std::size_t which = next() % live.size();
      const Live l = live[which];
      ASSERT_TRUE(std::all_of(l.at, l.at + l.size, [&](unsigned char b) { return b == l.fill; })) << "step " << step;
      block_pool::give(l.at, l.size);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(which));
    }
  }
  for (const Live& l : live) block_pool::give(l.at, l.size);
}

TEST(BlockPool, KeepsNoMoreOfASizeThanTheBound) {
  for (const std::size_t size : {std::size_t{240}, std::size_t{976}}) {
    const std::size_t limit = block_pool::kKeptBytes / rounded(size);
    // Taking as many as may be kept empties the size's list, whatever earlier work left.
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < limit + 3; ++i) blocks.push_back(block_pool::take(size));
    for (void* b : blocks) block_pool::give(b, size);
    // The first `limit` given were kept and come back last given first; the rest went to
    // the allocator (one kept past the bound would come back first).
    std::vector<void*> again;
    for (std::size_t i = 0; i < limit; ++i) {
      again.push_back(block_pool::take(size));
      ASSERT_EQ(again.back(), blocks[limit - 1 - i]) << size << ", " << i;
    }
    for (void* b : again) block_pool::give(b, size);
  }
}

#if defined(__SANITIZE_ADDRESS__)
TEST(BlockPool, KeptBlockIsOutOfBoundsUntilTakenAgain) {
  void* const b = block_pool::take(100);
  EXPECT_FALSE(__asan_address_is_poisoned(b));
  block_pool::give(b, 100);
  EXPECT_TRUE(__asan_address_is_poisoned(b));
  void* const again = block_pool::take(100);
  ASSERT_EQ(again, b);
  EXPECT_FALSE(__asan_address_is_poisoned(static_cast<char*>(again) + 99));
  block_pool::give(again, 100);
}
#endif

struct Text {
  std::string text;
};

// A record's block goes back when its last holder, strong or weak, goes: a record an
// observer still holds keeps its block from the next record made.
TEST(BlockPool, RecordBlockReturnsOnlyWhenTheNodeGoes) {
  struct Case {
    const char* name;
    bool observed;
  };
  for (const Case c : {Case{"no observer", false}, Case{"observed", true}}) {
    Rc<Text> first = Rc<Text>::make(Text{"first"});
    const Text* const at = first.get();
    std::optional<Weak<Text>> observer;
    if (c.observed) observer.emplace(first);
    first = Rc<Text>();
    const Rc<Text> second = Rc<Text>::make(Text{"second"});
    EXPECT_EQ(second.get() == at, !c.observed) << c.name;
    EXPECT_EQ(second->text, "second") << c.name;
    if (observer) {
      EXPECT_FALSE(observer->lock()) << c.name;
      observer.reset();
      const Rc<Text> third = Rc<Text>::make(Text{"third"});
      EXPECT_EQ(third.get(), at) << c.name;
    }
  }
}

}  // namespace
}  // namespace base
