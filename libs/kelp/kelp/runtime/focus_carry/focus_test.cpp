/*
 * Tests focus_return alone, on a four-node tree whose dialog can be left out to play a closed
 * owner. The stack and the focused key are plain locals that the call changes in place, so both
 * are checked afterwards.
 */
#include "kelp/el/el.h"
#include "kelp/runtime/focus_carry/focus.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"

namespace kelp::runtime::focus_carry {
namespace {

// app, app/dialog, app/dialog/ok, app/field
commit::FlatList tree(bool with_dialog) {
  commit::FlatList nodes;
  auto add = [&](std::string path, std::optional<std::uint32_t> parent, bool focusable) {
    commit::FlatNode n{.parent = parent, .key_path = std::move(path)};
    n.frame = {0, 0, 10, 10};
    if (focusable) {
      el::ControlRecord c;
      c.focusable = 1;
      n.interaction = el::Rc<el::ControlRecord>::make(std::move(c));
    }
    nodes.push_back(std::move(n));
  };
  add("app", std::nullopt, false);
  // The dialog's index is 1 because it directly follows the root, and its button uses that index
  // as parent. Both are added or neither.
  if (with_dialog) add("app/dialog", 0, false), add("app/dialog/ok", 1, true);
  add("app/field", 0, true);
  return nodes;
}

TEST(FocusReturn, AClosedDialogGivesTheFocusBackOnlyWhenItHeldIt) {
  struct Case {
    const char* name;
    std::optional<std::string> focused;
    std::optional<std::string> return_key;
    std::optional<std::string> want;
  };
  // In the third case the return key is not in the tree, so consulting it would clear the focus
  // instead of leaving it.
  for (const Case& c : {Case{"inside the owner", "app/dialog/ok", "app/field", "app/field"},
                        Case{"return key gone", "app/dialog/ok", "app/gone", std::nullopt},
                        Case{"on an unrelated live element", "app/field", "app/elsewhere", "app/field"},
                        Case{"a sibling that only continues the owner's name", "app/dialogue", "app/field", "app/dialogue"}}) {
    commit::FlatList nodes = tree(false);
    // The sibling must be live to keep the focus. It starts with "app/dialog" but goes on with 'u'
    // instead of '/', so it is not inside the owner.
    if (c.name == std::string("a sibling that only continues the owner's name")) nodes.push_back({.parent = 0, .key_path = "app/dialogue"});
    std::vector<commit::apply::FocusReturn> stack{{.owner = "app/dialog", .return_key = c.return_key}};
    std::optional<std::string> focus = c.focused;
    focus_return(nodes, stack, focus);
    EXPECT_EQ(focus, c.want) << c.name;
    // The entry goes even when the focus did not move.
    EXPECT_TRUE(stack.empty()) << c.name;
  }
}

TEST(FocusReturn, StackedOwnersArePoppedFromTheTopUntilALiveOne) {
  // "app/dialog/inner" is not in the tree, so its entry is popped and the focus goes to
  // "app/dialog/ok". The next owner, "app/dialog", is live, which stops the loop before
  // "app/field" is considered.
  std::vector<commit::apply::FocusReturn> stack{{.owner = "app/dialog", .return_key = "app/field"},
                                 {.owner = "app/dialog/inner", .return_key = "app/dialog/ok"}};
  std::optional<std::string> focus = "app/dialog/inner/x";
  focus_return(tree(true), stack, focus);
  EXPECT_EQ(focus, "app/dialog/ok");
  ASSERT_EQ(stack.size(), 1u);
  EXPECT_EQ(stack[0].owner, "app/dialog");
}

}  // namespace
}  // namespace kelp::runtime::focus_carry
