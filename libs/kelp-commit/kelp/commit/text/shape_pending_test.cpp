#include "kelp/commit/text/shape_pending.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/el/text_body.h"
#include "kelp_layout/testing/flat_tree.h"

namespace kelp::commit::text_layout {
namespace {

TEST(ShapePending, SmallEdits) {
  struct Case {
    std::string_view before, after;
    bool small;
  };
  for (const Case& c : std::vector<Case>{{"hello world", "hello, world", true},
                                         {"hello world", "hello world!", true},
                                         {"abc", "xyz", false},
                                         {"", "a", false},
                                         {"", "", true},
                                         {"aaaa", "aa", true}}) {
    EXPECT_EQ(small_edit(c.before, c.after), c.small) << c.before << " -> " << c.after;
  }
}

Rc<el::TextBody> body(std::string text, std::uint64_t key) {
  el::TextBody b(std::move(text));
  b.layout_key = el::LayoutKey{1, key};
  return Rc<el::TextBody>::make(std::move(b));
}

TEST(ShapePending, ReleasesLayoutsAndMarksReplacedTexts) {
  text::TextCx cx({}, "Inter", "Inter");
  const base::Rc<text::ParaLayout> laid = base::Rc<text::ParaLayout>::make(text::ParaLayout{});
  // Five nodes: a root, a typed field, a replaced field, and two nodes memo reuse took over.
  kelp_layout::store::LayoutStore store = kelp_layout::store::LayoutStore::with_capacity(8);
  using kelp_layout::testing::Spec;
  const Spec spec{1, {}, {Spec{2, {}, {}, true}, Spec{3, {}, {}, true}, Spec{4}, Spec{5, {}, {}, true}}};
  store.begin_commit();
  kelp_layout::testing::Flattened f;
  kelp_layout::testing::sync(store, spec, f, kelp_layout::store::kNoIndex);
  FlatList previous(5), nodes(5);
  for (std::uint32_t i = 0; i < 5; ++i) {
    previous[i].id = nodes[i].id = i + 1;
    nodes[i].text_layout = laid;
  }
  previous[1].text = body("the quick brown fox", 10);
  nodes[1].text = body("the quick brown fox!", 11);
  previous[2].text = body("first text", 20);
  nodes[2].text = body("something else entirely", 21);
  nodes[4].text = body("reused", 50);
  const SpliceRun reused{.new_start = 3, .old_start = 3, .count = 2};
  shape_pending(nodes, previous, store, cx, std::span(&reused, 1));
  for (std::uint32_t i = 1; i < 5; ++i) EXPECT_FALSE(nodes[i].text_layout) << i;
  EXPECT_TRUE(nodes[0].text_layout) << "a node without text keeps what it has";
  EXPECT_EQ(cx.stale_owners, (std::unordered_set<std::uint64_t>{21})) << "replacing marks; typing does not";
}

}  // namespace
}  // namespace kelp::commit::text_layout
