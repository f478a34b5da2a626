// The relayout-only commit of virtual lists: the retained list laid out again without
// the view, or, when a list needs other rows, every node given back whole.
#include "kelp/commit/layout/virtual_commit.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/remount/testing/virtual_window.h"

namespace kelp::commit::virtual_list {
namespace {

using namespace kelp::commit::remount::testing;
using RelayoutOnly = VirtualWindow;

TEST_F(RelayoutOnly, LaysTheRetainedListOutAgainWithoutTheView) {
  const std::uint64_t built = feed_.built;
  const std::vector<std::string> rows = stack_rows(previous_);
  const std::size_t count = previous_.size();
  window_.width = 300;
  left_.insert("stale entry");
  remount::Context cx = context();
  std::optional<remount::Outcome> out = commit(cx);
  ASSERT_TRUE(out);
  EXPECT_EQ(feed_.built, built) << "no row is built";
  EXPECT_EQ(stack_rows(out->nodes), rows);
  ASSERT_EQ(out->nodes.size(), count);
  EXPECT_EQ(out->nodes[0].rect, (Rect{0, 0, 300, 400})) << "the root takes the new window width";
  EXPECT_TRUE(left_.empty());
  for (std::uint32_t i = 0; i < count; ++i) {
    const FlatNode& n = out->nodes[i];
    if (n.key_path == "app/header/secret") {
      // Secret text is copied, never moved: the retained node keeps its record, without a layout.
      EXPECT_FALSE(previous_[i].taken);
      EXPECT_TRUE(previous_[i].text.same_record(n.text));
      EXPECT_FALSE(previous_[i].text_layout);
      EXPECT_TRUE(n.text_layout);
    } else {
      EXPECT_TRUE(previous_[i].taken) << n.key_path;
    }
    if (n.parent && out->nodes[*n.parent].key_path == "app/vp/rows") {
      const float r = static_cast<float>(std::stoull(std::string(n.key->substr(4))));
      EXPECT_EQ(n.rect.y0, kHeader + kRow * r) << *n.key;
      EXPECT_TRUE(n.quiet_entry) << "a row present before settles";
    }
  }
}

TEST_F(RelayoutOnly, GivesUpWithEveryNodeBackWhenRowsAreNeeded) {
  std::vector<Snapshot> before = snapshot(previous_);
  for (Snapshot& s : before) {
    if (s.key_path == "app/header/secret") s.text_layout = nullptr;  // a copied node's layout is released
  }
  scroll_to(2000);
  remount::Context cx = context();
  EXPECT_FALSE(commit(cx));
  EXPECT_EQ(snapshot(previous_), before);
  EXPECT_TRUE(spare_.empty());
  EXPECT_GT(store_.slot_count(), 0u);
  ASSERT_TRUE(list().anchor);
  EXPECT_EQ(list().anchor->key, key_of(100)) << "the top row at the offset is kept as the anchor";
}

}  // namespace
}  // namespace kelp::commit::virtual_list
