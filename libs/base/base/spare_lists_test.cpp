// Kept lists: handed out emptied with their capacity, the one with room first, and never
// more of them, or larger ones, than the bounds allow.
#include "base/spare_lists.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace base {
namespace {

using Lists = SpareLists<int, 3, 100>;

std::vector<int> list_with_room(std::size_t n) {
  std::vector<int> v(n, 7);
  v.shrink_to_fit();
  return v;
}

TEST(SpareLists, TakesAKeptListEmptiedWithItsStorage) {
  Lists lists;
  std::vector<int> given = list_with_room(20);
  const int* storage = given.data();
  lists.give(std::move(given));
  const std::vector<int> taken = lists.take();
  EXPECT_TRUE(taken.empty());
  EXPECT_EQ(taken.data(), storage);
  EXPECT_EQ(taken.capacity(), 20u);
  EXPECT_EQ(lists.size(), 0u);
  EXPECT_EQ(lists.take().capacity(), 0u);  // none kept: a new list
}

TEST(SpareLists, PrefersAListWithRoomElseTheLargest) {
  struct Case {
    const char* name;
    std::size_t asked;
    std::size_t capacity;
  };
  const Case cases[] = {
      {"no size asked: the last given", 0, 20},
      {"the one with room, though given earlier", 30, 50},
      {"none with room: the largest", 60, 50},
  };
  for (const Case& c : cases) {
    Lists lists;
    for (const std::size_t n : {50u, 10u, 20u, 40u}) lists.give(list_with_room(n));  // the fourth finds no room
    EXPECT_EQ(lists.size(), 3u) << c.name;
    EXPECT_EQ(lists.take(c.asked).capacity(), c.capacity) << c.name;
    EXPECT_EQ(lists.size(), 2u) << c.name;
  }
}

TEST(SpareLists, FreesListsPastItsBounds) {
  Lists lists;
  lists.give({});                   // no storage to keep
  lists.give(list_with_room(101));  // more room than a kept list may have
  EXPECT_EQ(lists.size(), 0u);
  lists.give(list_with_room(100));
  EXPECT_EQ(lists.size(), 1u);
}

}  // namespace
}  // namespace base
