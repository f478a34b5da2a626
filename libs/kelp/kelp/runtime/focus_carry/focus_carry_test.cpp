/*
 * Tests the focus decision on small hand-built trees, without a Runtime. Specs of type N become
 * flat lists, and the helper target runs note_detached, focus_target and trim_detached over an old
 * and a new list. It does so twice, once looking at every node and once at the carry_looks_at
 * nodes alone, and expects the same outcome. The FocusCarry passed in is updated, so a test can
 * chain several commits through it or start fresh for each case.
 */
#include "kelp/el/el.h"
#include "kelp/runtime/focus_carry/focus_carry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kelp/commit/flat_node.h"

namespace kelp::runtime::focus_carry {
namespace {

// One node: `what` holds f (focusable), p (preferred), a (a field asking for
// focus on arrival), i (inert), 0 (no size); `successor` names where focus
// goes when the node vanishes holding it.
struct N {
  std::string path;
  // Index of the parent in the same list; parents come before their children.
  std::optional<std::uint32_t> parent;
  std::string what;
  std::optional<std::string> successor = std::nullopt;
  // Used only together with 'a'; it lets a field be recognised after it has left the tree.
  std::shared_ptr<const void> identity = nullptr;
};

commit::FlatList list(const std::vector<N>& specs) {
  commit::FlatList out;
  for (const N& s : specs) {
    // The key is the last path segment, which is what a successor name is matched against:
    // "app/list/a" gives "a". Without a slash, npos + 1 wraps to 0 and the whole path is the key.
    commit::FlatNode n{.parent = s.parent, .key_path = s.path, .key = s.path.substr(s.path.rfind('/') + 1)};
    // A node needs a width and height above zero to be eligible, so the size is given unless the
    // spec says '0'.
    if (s.what.find('0') == std::string::npos) n.frame = {0, 0, 10, 10};
    n.inert = s.what.find('i') != std::string::npos;
    // A successor needs a control record too, even on a node that is not focusable itself.
    if (s.what.find_first_of("fp") != std::string::npos || s.successor) {
      el::ControlRecord c;
      c.focusable = s.what.find('f') != std::string::npos;
      c.preferred_focus = s.what.find('p') != std::string::npos;
      c.focus_successor = s.successor;
      n.interaction = el::Rc<el::ControlRecord>::make(std::move(c));
    }
    if (s.what.find('a') != std::string::npos) {
      el::EditField e;
      e.focus_on_appear = true;
      e.identity = s.identity;
      n.edit = el::Rc<el::EditField>::make(std::move(e));
    }
    out.push_back(std::move(n));
  }
  return out;
}

// Keeps the order carry_focus uses: departures are noted before the target is chosen, and entries
// are trimmed last, so a returning field still counts as detached while the choice is made.
std::optional<std::string> carried_target(const CarryInputs& in, FocusCarry& carry) {
  note_detached(in, carry);
  auto t = focus_target(in, carry);
  trim_detached(in, carry);
  return t;
}

std::size_t detached_count(const FocusCarry& carry) { return carry.detached.size(); }

// The target over every node; the same carry given only the looked-at nodes of each
// list must reach the same target and leave the same detached fields.
std::optional<std::string> target(const commit::FlatList& old_nodes, const commit::FlatList& new_nodes,
                                  std::optional<std::string> focused, FocusCarry& carry) {
  // With no parked fields, targets can come only from the new list or from the focus staying put.
  const commit::EditStates parked;
  // Copied before either run, because both runs change their carry.
  FocusCarry listed_carry = carry;
  const std::vector<std::uint32_t> old_looked_at = nodes_of_kind(old_nodes, carry_looks_at);
  const std::vector<std::uint32_t> new_looked_at = nodes_of_kind(new_nodes, carry_looks_at);
  const std::optional<std::string> listed = carried_target({.old_nodes = old_nodes,
                                                            .new_nodes = new_nodes,
                                                            .focused = focused,
                                                            .parked = parked,
                                                            .old_looked_at = old_looked_at,
                                                            .new_looked_at = new_looked_at},
                                                           listed_carry);
  const std::optional<std::string> t =
      carried_target({.old_nodes = old_nodes, .new_nodes = new_nodes, .focused = focused, .parked = parked}, carry);
  EXPECT_EQ(listed, t);
  // The entries are weak pointers, so the two runs are compared by count.
  EXPECT_EQ(detached_count(listed_carry), detached_count(carry));
  return t;
}

TEST(FocusCarry, TheFocusGoesWhereTheRulesSay) {
  // The row names the successor while the button inside it holds the focus: "app/rows/r1/ok" lies
  // inside "app/rows/r1", so the row decides although it is not focused itself.
  const std::vector<N> row_with_button = {{"app", {}, ""}, {"app/rows", 0, ""}, {"app/rows/r1", 1, "", "list"},
                                          {"app/rows/r1/ok", 2, "f"}};
  // The leaf has no size, child, field or focusable control, so standing_key gives its parent's
  // path "app/box". Its own path "app/box/leaf" would not contain the focused "app/box".
  const std::vector<N> empty_leaf = {{"app", {}, ""}, {"app/box", 0, ""}, {"app/box/leaf", 1, "0", "list"}};
  struct Case {
    const char* what;
    std::vector<N> old_nodes;
    std::vector<N> new_nodes;
    std::optional<std::string> focused;
    std::optional<std::string> want;
  };
  // The rows follow the precedence in focus_target: arrival, then successor, then what remains. In
  // the inert rows "fi" leaves the element in the tree but makes it ineligible. There "app/s" is
  // not an arrival, since the old tree had it, and it wins only as the first field asking.
  const std::vector<Case> cases = {
      {"a vanished row names its successor: its preferred element", row_with_button,
       {{"app", {}, ""}, {"app/list", 0, ""}, {"app/list/a", 1, "f"}, {"app/list/b", 1, "fp"}},
       "app/rows/r1/ok", "app/list/b"},
      {"without a preferred element the first focusable one", row_with_button,
       {{"app", {}, ""}, {"app/list", 0, ""}, {"app/list/a", 1, "i"}, {"app/list/b", 1, "f"}},
       "app/rows/r1/ok", "app/list/b"},
      {"a successor without a focusable element: the focus goes", row_with_button,
       {{"app", {}, ""}, {"app/list", 0, ""}}, "app/rows/r1/ok", std::nullopt},
      {"an empty leaf stands for its parent", empty_leaf, {{"app", {}, ""}, {"app/list", 0, ""}, {"app/list/a", 1, "f"}},
       "app/box", "app/list/a"},
      {"an arriving field takes the focus", {{"app", {}, ""}, {"app/ok", 0, "f"}},
       {{"app", {}, ""}, {"app/ok", 0, "f"}, {"app/search", 0, "a"}}, "app/ok", "app/search"},
      {"an arriving field beats a successor", row_with_button,
       {{"app", {}, ""}, {"app/list", 0, ""}, {"app/list/a", 1, "f"}, {"app/search", 0, "a"}}, "app/rows/r1/ok",
       "app/search"},
      {"nothing focused: a field asking for focus takes it", {{"app", {}, ""}, {"app/search", 0, "a"}},
       {{"app", {}, ""}, {"app/search", 0, "a"}}, std::nullopt, "app/search"},
      {"an eligible focusable element keeps it", {{"app", {}, ""}, {"app/ok", 0, "f"}},
       {{"app", {}, ""}, {"app/ok", 0, "f"}, {"app/search", 0, "i"}}, "app/ok", "app/ok"},
      {"an element turned inert loses it to a field asking for it", {{"app", {}, ""}, {"app/ok", 0, "f"}, {"app/s", 0, "a"}},
       {{"app", {}, ""}, {"app/ok", 0, "fi"}, {"app/s", 0, "a"}}, "app/ok", "app/s"},
      {"an element turned inert with no field: no focus", {{"app", {}, ""}, {"app/ok", 0, "f"}},
       {{"app", {}, ""}, {"app/ok", 0, "fi"}}, "app/ok", std::nullopt},
  };
  for (const Case& c : cases) {
    // A fresh carry for each case, so no remembered key or detached field leaks into the next.
    FocusCarry carry;
    EXPECT_EQ(target(list(c.old_nodes), list(c.new_nodes), c.focused, carry), c.want) << c.what;
  }
}

TEST(FocusCarry, TwoVanishedHoldersTheLaterDecidesWhenItsSuccessorYieldsATarget) {
  // Both "app/a" and "app/a/b" vanish and both contain the focused path, so either may name the
  // successor.
  const std::vector<N> old_nodes = {{"app", {}, ""}, {"app/a", 0, "", "first"}, {"app/a/b", 1, "f", "second"}};
  struct Case {
    std::vector<N> new_nodes;
    std::string want;
  };
  // The old list is searched from its end, so "app/a/b" is asked first. In the first case "second"
  // is focusable and wins. In the second it holds nothing focusable, so the search goes on to
  // "app/a" and reaches "app/first".
  const std::vector<Case> cases = {
      {{{"app", {}, ""}, {"app/first", 0, "f"}, {"app/second", 0, "f"}}, "app/second"},
      {{{"app", {}, ""}, {"app/first", 0, "f"}, {"app/second", 0, ""}}, "app/first"},
  };
  for (const Case& c : cases) {
    FocusCarry carry;
    EXPECT_EQ(target(list(old_nodes), list(c.new_nodes), "app/a/b", carry), c.want);
  }
}

// A field that scrolls out of a list and back (the same identity) does not
// take the focus from another focused field, but does from anything else.
TEST(FocusCarry, AFieldThatLeftAndCameBackTakesTheFocusOnlyFromNonFields) {
  // The pointer is the identity, not the number. These owners outlive both carries, so the weak
  // entries do not expire in between.
  const auto row_field = std::make_shared<int>(1);
  const auto other_field = std::make_shared<int>(2);
  const std::vector<N> with_row = {{"app", {}, ""}, {"app/ok", 0, "f"}, {"app/f", 0, "a", {}, other_field},
                                   {"app/r1", 0, "a", {}, row_field}};
  // Drops the last node, the row's field.
  const std::vector<N> without_row(with_row.begin(), with_row.end() - 1);
  struct Case {
    std::string focused;
    std::string want;
  };
  // With "app/f" focused, a field already has the focus, so the detached "app/r1" does not count
  // as an arrival. With "app/ok" focused, no field has it, and the same return takes the focus.
  for (const Case& c : {Case{"app/f", "app/f"}, Case{"app/ok", "app/r1"}}) {
    FocusCarry carry;
    EXPECT_EQ(target(list(with_row), list(without_row), c.focused, carry), c.focused);
    // Only the row's field is recorded; the identity of "app/f" is still in the new tree.
    ASSERT_EQ(carry.detached.size(), 1u);
    EXPECT_EQ(target(list(without_row), list(with_row), c.focused, carry), c.want) << c.focused;
    EXPECT_TRUE(carry.detached.empty()) << "came back: no longer detached";
  }
}

}  // namespace
}  // namespace kelp::runtime::focus_carry
