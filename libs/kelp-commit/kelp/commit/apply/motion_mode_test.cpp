#include "kelp/commit/apply/motion_mode.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/el/edit_field.h"

namespace kelp::commit::apply {
namespace {

TEST(MotionMode, TheFirstApplyATransactionAndAHiddenSecretDecide) {
  struct Case {
    const char* name;
    bool first, tx_instant, tx_reset, secret;
    MotionMode want;
  };
  for (const Case& c : {
           Case{"first apply", true, true, false, false, {.instant = true, .reset = true}},
           Case{"tx instant", false, true, false, false,
                {.instant = true, .instant_cause = true, .instant_commit = true}},
           Case{"tx instant and reset", false, true, true, false, {.instant = true, .reset = true, .instant_cause = true}},
           Case{"tx instant and a hidden secret", false, true, false, true, {.instant = true, .instant_cause = true}},
           Case{"ordinary", false, false, false, false, {}},
       }) {
    const MotionMode m = motion_mode(c.first, c.tx_instant, c.tx_reset, c.secret);
    EXPECT_EQ(m.instant, c.want.instant) << c.name;
    EXPECT_EQ(m.reset, c.want.reset) << c.name;
    EXPECT_EQ(m.instant_cause, c.want.instant_cause) << c.name;
    EXPECT_EQ(m.instant_commit, c.want.instant_commit) << c.name;
  }
}

// root > form > field, plus a sibling
FlatList tree(std::uint8_t revealed, bool with_field = true) {
  FlatList nodes(with_field ? 4 : 3);
  for (std::uint32_t i = 0; i < nodes.size(); ++i) nodes[i].id = 100 + i;
  nodes[1].parent = 0, nodes[2].parent = 1;
  if (with_field) nodes[3].parent = 0;
  el::EditField f;
  f.state.secure = 1;
  f.state.revealed = revealed;
  if (with_field) nodes[2].edit = el::Rc<el::EditField>::make(std::move(f));
  return nodes;
}

TEST(MotionMode, AHiddenSecretMarksTheFieldAndItsAncestorsOnly) {
  std::vector<std::uint8_t> marks;
  EXPECT_TRUE(secret_hiding_marks(tree(1), tree(0), marks));
  EXPECT_EQ(marks, (std::vector<std::uint8_t>{1, 1, 1, 0}));
  // Hidden before and after, or revealed in both: nothing.
  EXPECT_FALSE(secret_hiding_marks(tree(0), tree(0), marks));
  EXPECT_TRUE(marks.empty());
  EXPECT_FALSE(secret_hiding_marks(tree(1), tree(1), marks));
  // A revealed field that left the tree: nothing.
  FlatList gone = tree(0);
  gone[2].id = 999;
  EXPECT_FALSE(secret_hiding_marks(tree(1), gone, marks));
}

}  // namespace
}  // namespace kelp::commit::apply
