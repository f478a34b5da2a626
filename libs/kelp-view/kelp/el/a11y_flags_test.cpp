// Changed flags from node signatures against the previous update.
#include "kelp/el/a11y_flags.h"

#include <gtest/gtest.h>

namespace kelp::el::a11y {
namespace {

// Only the signature, the first number of a table entry, decides: node 1 still has 100 and gets 0,
// node 2 went from 200 to 201 and gets 1, and node 3 has no entry and gets 1.
TEST(ChangeFlags, Cases) {
  const PreviousTable table = {{1, {100, 3}}, {2, {200, 3}}};
  const std::vector<AccessibilityNodeSummary> nodes = {{1, 100}, {2, 201}, {3, 300}};
  struct Case {
    const char* name;
    bool full;
    PreviousTable previous;
    std::vector<std::uint8_t> want;
  };
  const std::vector<Case> cases = {
      {"compared", false, table, {0, 1, 1}},
      {"full rebuild", true, table, {1, 1, 1}},
      {"first update", false, {}, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> flags = {9};  // earlier content stays; flags are appended
    // Room for the earlier byte and one flag per node, so that the address taken next can show
    // whether the call reallocated.
    flags.reserve(1 + nodes.size());
    const auto* storage = flags.data();
    change_flags(nodes, c.full, c.previous, flags);
    std::vector<std::uint8_t> want = {9};
    want.insert(want.end(), c.want.begin(), c.want.end());
    EXPECT_EQ(flags, want) << c.name;
    EXPECT_EQ(flags.data(), storage) << c.name;  // no reallocation
  }
  // Without nodes nothing is appended, although the table still lists ids 1 and 2.
  std::vector<std::uint8_t> flags = {7, 7};
  change_flags({}, false, table, flags);
  EXPECT_EQ(flags, (std::vector<std::uint8_t>{7, 7}));
}

}  // namespace
}  // namespace kelp::el::a11y
