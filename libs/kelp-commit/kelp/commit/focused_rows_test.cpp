#include "kelp/commit/focused_rows.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"

namespace kelp::commit {
namespace {

// list > r7 > field, beside a second stack "other".
struct Fixture {
  runtime::virtual_list::VirtualStacks stacks;
  FlatList nodes;
  Fixture() {
    stacks["list"].list.row_keys = {"r6", "r7", "r70"};
    stacks["other"].focused_row_key = "x";
    nodes = {FlatNode{.key_path = "list"}, FlatNode{.parent = 0, .key_path = "list/r7", .key = "r7"},
             FlatNode{.parent = 1, .key_path = "list/r7/field"}};
  }
};

TEST(FocusedRowKeys, TheRowHoldingTheFocusBuiltOrNot) {
  Fixture f;
  focused_row_keys(f.stacks, f.nodes, "list/r7/field");
  EXPECT_EQ(f.stacks["list"].focused_row_key, "r7");
  EXPECT_FALSE(f.stacks["other"].focused_row_key.has_value());
  // The row scrolled out and is no longer built: the key path still names it.
  f.nodes.resize(1);
  focused_row_keys(f.stacks, f.nodes, "list/r7/field");
  EXPECT_EQ(f.stacks["list"].focused_row_key, "r7");
  // A row whose key only starts like another's is found by its own key.
  focused_row_keys(f.stacks, f.nodes, "list/r70/field");
  EXPECT_EQ(f.stacks["list"].focused_row_key, "r70");
  focused_row_keys(f.stacks, f.nodes, std::nullopt);
  EXPECT_FALSE(f.stacks["list"].focused_row_key.has_value());
}

}  // namespace
}  // namespace kelp::commit
