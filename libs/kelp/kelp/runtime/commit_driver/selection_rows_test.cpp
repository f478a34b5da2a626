#include "kelp/runtime/commit_driver/selection_rows.h"

#include <gtest/gtest.h>

namespace kelp::runtime::commit_driver {
namespace {

using runtime::virtual_list::VirtualStacks;

TEST(SelectionRows, EachStackKeepsTheRowsTheSelectionKeepsOfIt) {
  struct Case {
    const char* name;
    bool store;
    std::vector<std::string> a, b;  // pinned keys after
  };
  selection::rows::KeptStore kept;
  kept["list/a"].keys = {"r7", "r90"};
  kept["elsewhere"].keys = {"x"};
  // The rows the last paint showed stay; a kept row among them is not listed twice.
  for (const Case& c : {Case{"with a store", true, {"seen", "r7", "r90"}, {"seen"}},
                        Case{"without a store", false, {"seen", "r7"}, {"seen"}}}) {
    VirtualStacks stacks;
    stacks["list/a"].list.pinned_keys = {"seen", "r7"};
    stacks["list/b"].list.pinned_keys = {"seen"};
    pin_selection_rows(stacks, c.store ? &kept : nullptr);
    EXPECT_EQ(stacks["list/a"].list.pinned_keys, c.a) << c.name;
    EXPECT_EQ(stacks["list/b"].list.pinned_keys, c.b) << c.name;
    EXPECT_EQ(stacks.size(), 2u) << c.name << ": no state is made for a stack only the selection names";
  }
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
