/*
 * Checks that clearing one node's text layout leaves other nodes' records alone: each case holds a
 * record, or none, through two handles, clears through one, then compares both by content and by
 * address.
 */
#include <gtest/gtest.h>

#include "kelp/el/visual.h"
#include "kelp/text/para.h"

namespace kelp::el {
namespace {

TEST(ClearTextLayout, ReleasesTheLayoutOnTheNodesOwnRecordAndLeavesOthersShared) {
  const Rc<text::ParaLayout> layout = Rc<text::ParaLayout>::make(text::ParaLayout{});
  struct Case {
    const char* name;
    bool has_record, has_layout;
  } cases[] = {{"no record", false, false}, {"a record without a layout", true, false}, {"a shared layout", true, true}};
  for (const Case& c : cases) {
    // Stays empty in the first case: clearing an empty handle must be allowed and must not make a
    // record.
    Rc<VisualRecord> other;
    if (c.has_record) {
      VisualRecord r;
      r.label = "kept";
      if (c.has_layout) r.text_layout = layout;
      other = Rc<VisualRecord>::make(std::move(r));
    }
    Rc<VisualRecord> node = other;  // shared with another node
    clear_text_layout(node);
    EXPECT_EQ(static_cast<bool>(node), c.has_record) << c.name;
    // Without a record there is nothing to dereference below.
    if (!c.has_record) continue;
    EXPECT_FALSE(node->text_layout) << c.name;
    EXPECT_EQ(node->label, "kept") << c.name;
    // Only a record that held a layout is copied; the other node keeps its layout.
    EXPECT_EQ(node.get() == other.get(), !c.has_layout) << c.name;
    EXPECT_EQ(static_cast<bool>(other->text_layout), c.has_layout) << c.name;
  }
}

}  // namespace
}  // namespace kelp::el
