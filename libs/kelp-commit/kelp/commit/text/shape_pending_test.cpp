/*
 * Checks which replacements count as small edits and which put a key into stale_owners. The first
 * test calls small_edit alone; the second builds two flat lists and their id map by hand, then
 * reads the set after one shape_pending call. Nothing is shaped, so the layout keys only have to
 * differ.
 */
#include "kelp/commit/text/shape_pending.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/el/text_body.h"

namespace kelp::commit::text_layout {
namespace {

TEST(ShapePending, SmallEdits) {
  struct Case {
    std::string_view before, after;
    bool small;
  };
  // In the first row prefix 5 and suffix 6 give 22 against a length of 12. For "aaaa" the prefix
  // uses up both letters of "aa", so the suffix adds none and 4 against 4 just passes.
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

TEST(ShapePending, MarksTextsReplacedByMostlyDifferentOnes) {
  text::TextCx cx({}, "Inter", "Inter");
  // A root, a typed field, a replaced field, a replaced text that kept its layout
  // (the flatten keeps one only for the same record), and a node that is new.
  FlatList previous(4), nodes(5);
  for (std::uint32_t i = 0; i < 5; ++i) nodes[i].id = i + 1;
  for (std::uint32_t i = 0; i < 4; ++i) previous[i].id = i + 1;
  previous[1].text = body("the quick brown fox", 10);
  nodes[1].text = body("the quick brown fox!", 11);
  previous[2].text = body("first text", 20);
  // No common prefix or suffix, so the new text's key 21 is marked, not the old key 20.
  nodes[2].text = body("something else entirely", 21);
  previous[3].text = body("kept", 30);
  nodes[3].text = body("held elsewhere", 31);
  // Without this layout the node would be marked too, as its texts share neither start nor end.
  nodes[3].text_layout = base::Rc<text::ParaLayout>::make(text::ParaLayout{});
  nodes[4].text = body("a new node", 50);
  IdMap ids;
  for (std::uint32_t i = 0; i < previous.size(); ++i) ids.emplace(previous[i].id, i);
  shape_pending(nodes, previous, ids, cx);
  EXPECT_EQ(cx.stale_owners, (std::unordered_set<std::uint64_t>{21})) << "replacing marks; typing does not";
}

}  // namespace
}  // namespace kelp::commit::text_layout
