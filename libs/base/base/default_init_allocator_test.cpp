// A vector over the default-initialising allocator: elements made without arguments hold
// their members' initialisers, those made with arguments are built from them, and the
// vector copies, moves and compares as a plain one does.
#include "base/default_init_allocator.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace base {
namespace {

struct Record {
  int count = 7;
  float scale = 1.5f;
  std::string name = "group";
  bool operator==(const Record&) const = default;
};

using Records = std::vector<Record, DefaultInitAllocator<Record>>;

TEST(DefaultInitAllocator, AnElementMadeWithoutArgumentsHoldsItsInitialisers) {
  Records records;
  Record& made = records.emplace_back();
  EXPECT_EQ(made, Record{});
  records.resize(4);
  for (const Record& r : records) EXPECT_EQ(r, Record{});
}

TEST(DefaultInitAllocator, AnElementMadeWithArgumentsIsBuiltFromThem) {
  Records records;
  records.emplace_back(Record{.count = 2, .scale = 3.0f, .name = "row"});
  records.push_back(records.front());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1], (Record{.count = 2, .scale = 3.0f, .name = "row"}));
}

TEST(DefaultInitAllocator, TheVectorCopiesMovesAndSwapsAsAPlainOne) {
  Records a{Record{.count = 1}, Record{.count = 2}};
  const Records copy = a;
  EXPECT_EQ(copy, a);
  Records moved = std::move(a);
  EXPECT_EQ(moved, copy);
  Records other{Record{.count = 9}};
  moved.swap(other);
  EXPECT_EQ(other, copy);
  EXPECT_EQ(moved.front().count, 9);
}

}  // namespace
}  // namespace base
