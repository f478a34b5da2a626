/*
 * Checks the summary made when an interaction closes, using a small hand-built node list in place
 * of a window. Each test states which nodes were reused and reads back the counts, the cause and
 * the names of the rebuilt regions. The ranges are passed by reference and must come back empty.
 */
#include "kelp/runtime/interaction/summary.h"

#include <gtest/gtest.h>

#include <string>

#include "kelp/commit/flat_node.h"

namespace kelp::runtime::interaction {
namespace {

// app / list / row-0..row-2, each row with one leaf.
commit::FlatList list_window() {
  commit::FlatList nodes;
  auto add = [&](std::optional<std::uint32_t> parent, std::optional<std::string> key) {
    commit::FlatNode n;
    n.parent = parent;
    // An unkeyed node is named by its index in the list, so the leaf of row-0 gets "#3".
    const std::string own = key ? *key : "#" + std::to_string(nodes.size());
    n.key_path = parent ? nodes[*parent].key_path + "/" + own : own;
    // The key is moved only after `own` has copied it for the path.
    n.key = std::move(key);
    nodes.push_back(std::move(n));
    return static_cast<std::uint32_t>(nodes.size() - 1);
  };
  const std::uint32_t app = add(std::nullopt, "app");
  const std::uint32_t list = add(app, "list");
  // The inner call adds the row first and returns its index as the leaf's parent. Parents
  // therefore come before their children: app 0, list 1, then row and leaf at 2 and 3, 4 and 5, 6
  // and 7.
  for (int i = 0; i < 3; ++i) add(add(list, "row-" + std::to_string(i)), std::nullopt);
  return nodes;
}

TEST(InteractionSummary, SlowInteractionsOnly) {
  const commit::FlatList nodes = list_window();
  names::NameInterner names;
  std::vector<ReusedRange> reused = {{0, 4}};
  // A cause is passed on purpose: without `slow` it does not lead to a summary.
  EXPECT_FALSE(close_frame(false, SlowCause::blocked, nodes, reused, names));
  EXPECT_TRUE(reused.empty());  // cleared all the same
}

TEST(InteractionSummary, CountsAndNamesTheRebuiltRows) {
  const commit::FlatList nodes = list_window();
  names::NameInterner names;
  std::vector<ReusedRange> reused = {{0, 4}};  // app, list, row-0 and its leaf
  const std::optional<InteractionSummary> s = close_frame(true, std::nullopt, nodes, reused, names);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->cause, SlowCause::queued);
  EXPECT_EQ(s->nodes, 8u);
  EXPECT_EQ(s->reused_nodes, 4u);
  // The list's rebuilt nodes are spread over two rows, so the list is named too.
  ASSERT_EQ(s->rebuilt.size(), 3u);
  EXPECT_EQ(s->rebuilt[0].first.view(), "app/list");
  // Rows 1 and 2 with a leaf each make 4 rebuilt nodes under the list, and each row accounts for 2
  // of them.
  EXPECT_EQ(s->rebuilt[0].second, 4u);
  EXPECT_EQ(s->rebuilt[1].first.view(), "app/list/row-*");
  EXPECT_EQ(s->rebuilt[1].second, 2u);
  EXPECT_EQ(s->rebuilt[1].first.text, s->rebuilt[2].first.text);  // one interned name for both rows
  EXPECT_TRUE(reused.empty());
}

TEST(InteractionSummary, EverythingReused) {
  const commit::FlatList nodes = list_window();
  names::NameInterner names;
  // The range covers all 8 nodes, so no region is left to name, yet a slow interaction still gets
  // a summary.
  std::vector<ReusedRange> reused = {{0, 8}};
  const std::optional<InteractionSummary> s = close_frame(true, SlowCause::scheduler_wait, nodes, reused, names);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->cause, SlowCause::scheduler_wait);
  EXPECT_TRUE(s->rebuilt.empty());
  EXPECT_EQ(s->reused_nodes, s->nodes);
}

// Pins the exact words, so that renaming an enumerator can't silently change what is exported.
TEST(InteractionSummary, CausesAreExportedByName) {
  const std::vector<std::pair<SlowCause, std::string_view>> cases = {
      {SlowCause::cpu, "cpu"},
      {SlowCause::blocked, "blocked"},
      {SlowCause::scheduler_wait, "scheduler_wait"},
      {SlowCause::queued, "queued"},
  };
  for (const auto& [cause, text] : cases) EXPECT_EQ(text_of(cause), text);
}

}  // namespace
}  // namespace kelp::runtime::interaction
