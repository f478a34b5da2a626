/*
 * Feeds key events to `focus::dispatch_key` on small hand-built trees and checks whether the key
 * was taken and what it changed: the focused key, the calls recorded by handlers, or scroll
 * offsets. The table-driven tests build a fresh tree for each case, so nothing carries over from
 * one to the next. A key can be taken without any other effect, which is why the return value is
 * checked apart from the recorded calls.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/keys/dispatch.h"
#include "kelp/keys/testing/key_tree.h"

namespace kelp::keys {
namespace {

using el::NamedKey;
using testing::KeyTree;

// One key press in a composite: focus starts on item `from` and must end on item `to`. An empty
// `calls` means that no item may be pressed, which tells a pure focus move from one that also
// activates.
struct NavCase {
  std::string_view role;
  int from;
  el::KeyEvent event;
  bool handled;
  int to;
  std::vector<std::string> calls = {};
  bool follows_focus = false;
};

// A composite of five items i0..i4 under a 60-point scroll container, each
// 20 points tall and labelled by a fruit.
KeyTree composite_tree(const NavCase& c) {
  KeyTree t;
  // The setup runs after `add` has given the node its default box, so the rect set here wins. Its
  // height is the page that PageDown moves by.
  const std::uint32_t scroll = t.add(std::nullopt, "scroll", [](commit::FlatNode& n) {
    commit::visual_mut(n).scroll_kind = el::ScrollKind::Plain;
    n.rect = {0, 0, 100, 60};
  });
  const std::uint32_t group = t.add(scroll, "group", [&](commit::FlatNode& n) {
    testing::composite(c.role)(n);
    n.interaction.make_mut().selection_follows_focus = c.follows_focus ? 1 : 0;
  });
  const char* fruit[] = {"apple", "banana", "blueberry", "cherry", "date"};
  // Only a tablist gets "tab" items; the other roles, menu included, use "option".
  const std::string_view item_role = c.role == "tablist" ? "tab" : "option";
  for (int i = 0; i < 5; ++i) {
    t.add(group, "i" + std::to_string(i), [&](commit::FlatNode& n) {
      testing::pressable("i" + std::to_string(i), item_role)(n);
      commit::visual_mut(n).label = fruit[i];
      // The items fill 0 to 100, so i3 and i4 start outside the 60-point container. PageDown from
      // i0 lands on i2, whose bottom edge at 60 is one page below the top of i0.
      n.rect = {0, 20.0f * static_cast<float>(i), 100, 20.0f * static_cast<float>(i + 1)};
    });
  }
  return t;
}

TEST(WidgetKeys, CompositeNavigationByRole) {
  // The radiogroup case sets `follows_focus`, so moving focus also presses the new item; the
  // tablist cases press without that flag. Typing "b" from apple lands on banana, the first of two
  // labels with that letter.
  const std::vector<NavCase> cases = {
      {"listbox", 2, testing::key(NamedKey::Down), true, 3},
      {"listbox", 2, testing::key(NamedKey::End), true, 4},
      {"listbox", 4, testing::key(NamedKey::Down), true, 0},     // wraps
      {"listbox", 0, testing::key(NamedKey::PageDown), true, 2},  // a 60-point page
      {"listbox", 2, testing::key(NamedKey::Left), false, 2},    // vertical roles ignore Left
      {"menu", 0, testing::key(NamedKey::Up), true, 4},
      {"menu", 0, testing::text("b"), true, 1},
      {"list", 4, testing::key(NamedKey::Down), true, 4},        // stops at the end, still taken
      {"list", 0, testing::key(NamedKey::Home), true, 0},
      {"list", 0, testing::key(NamedKey::PageDown), false, 0},   // lists do not page by items
      {"grid", 1, testing::key(NamedKey::Right), true, 2},
      {"grid", 1, testing::key(NamedKey::Up), true, 0},
      {"grid", 0, testing::key(NamedKey::Left), true, 0},
      {"grid", 0, testing::text("b"), false, 0},                 // no type-ahead in a grid
      {"tablist", 1, testing::key(NamedKey::Right), true, 2, {"press i2"}},
      {"tablist", 1, testing::key(NamedKey::Up), true, 0, {"press i0"}},
      {"radiogroup", 3, testing::key(NamedKey::Down), true, 4, {"press i4"}, true},
      {"listbox", 1, testing::text(" "), true, 1, {"press i1"}},
      {"listbox", 1, testing::key(NamedKey::Enter), true, 1, {"press i1"}},
  };
  for (const NavCase& c : cases) {
    KeyTree t = composite_tree(c);
    const std::string from = "scroll/group/i" + std::to_string(c.from);
    t.state().focused_key = from;
    t.state().key_state.focus.focus_visible = true;
    el::Tx tx;
    const std::string label = std::string(c.role) + " from " + std::to_string(c.from) + " " + el::debug_form(c.event.key);
    // Being taken and moving are separate: a list at its end takes Down and stays on i4, while a
    // grid leaves a typed letter unhandled.
    EXPECT_EQ(focus::dispatch_key(t.state(), c.event, false, tx), c.handled) << label;
    EXPECT_EQ(t.state().focused_key, "scroll/group/i" + std::to_string(c.to)) << label;
    EXPECT_EQ(t.calls(), c.calls) << label;
  }
}

TEST(WidgetKeys, FocusedNodeOutsideItsCompositesItemsDoesNotMove) {
  // An interactive item that is not focusable takes keys but is no item of
  // its composite: navigation has no position to move from.
  KeyTree t;
  const std::uint32_t group = t.add(std::nullopt, "group", testing::composite("listbox"));
  t.add(group, "a", testing::focusable);
  t.add(group, "odd", [](commit::FlatNode& n) { n.interaction.make_mut().interactive = 1; });
  t.add(group, "b", testing::focusable);
  t.state().focused_key = "group/odd";
  el::Tx tx;
  // The key is left unhandled, and focus does not jump to `a` or `b`.
  EXPECT_FALSE(focus::dispatch_key(t.state(), testing::key(NamedKey::Down), false, tx));
  EXPECT_EQ(t.state().focused_key, "group/odd");
}

TEST(WidgetKeys, StepsComboboxesAndMenuItemsWithoutVisibleFocus) {
  struct Case {
    const char* name;
    std::string_view role;
    bool keeps_arrows;
    bool visible;
    el::KeyEvent event;
    bool repeat;
    bool handled;
    std::vector<std::string> calls;
  };
  // `handled` with empty `calls` marks a key that is swallowed: a held Up or Space presses
  // nothing, yet still counts as taken. Being held does not stop a slider, where a repeated
  // PageDown steps as usual.
  const std::vector<Case> cases = {
      {"PageUp steps up ten", "slider", false, true, testing::key(NamedKey::PageUp), false, true, {"step 10"}},
      {"PageDown steps down ten", "slider", false, true, testing::key(NamedKey::PageDown), true, true, {"step -10"}},
      {"Down steps down one", "slider", false, true, testing::key(NamedKey::Down), false, true, {"step -1"}},
      {"End jumps to the end", "slider", false, true, testing::key(NamedKey::End), false, true, {"limit 1"}},
      {"Shift+Right is left to editing", "slider", false, true, testing::key(NamedKey::Right, true), false, false, {}},
      {"Up opens a combobox", "combobox", false, true, testing::key(NamedKey::Up), false, true, {"press box"}},
      {"a held Up opens it once", "combobox", false, true, testing::key(NamedKey::Up), true, true, {}},
      {"Space on an unringed menu item is swallowed", "menuitem", true, false, testing::text(" "), false, true, {}},
      {"Space on a ringed menu item presses it", "menuitem", true, true, testing::text(" "), false, true,
       {"press box"}},
      {"a held Space presses nothing", "button", false, true, testing::text(" "), true, true, {}},
  };
  for (const Case& c : cases) {
    KeyTree t;
    t.add(std::nullopt, "box", [&](commit::FlatNode& n) {
      testing::pressable("box", c.role)(n);
      el::ControlRecord& r = n.interaction.make_mut();
      r.keeps_arrows = c.keeps_arrows ? 1 : 0;
      // Only the slider gets step handlers. The other roles show that they acted through the
      // "press box" call that `pressable` records.
      if (c.role == "slider") {
        r.on_step = el::states::erase<void(std::int32_t, el::Tx&)>(
            [](testing::App& a, std::int32_t by, el::Tx&) { a.calls.push_back("step " + std::to_string(by)); });
        // `std::to_string` has no overload for bool, so `end` is promoted to int and true is
        // logged as "limit 1".
        r.on_step_limit = el::states::erase<void(bool, el::Tx&)>(
            [](testing::App& a, bool end, el::Tx&) { a.calls.push_back("limit " + std::to_string(end)); });
      }
    });
    t.state().focused_key = "box";
    t.state().key_state.focus.focus_visible = c.visible;
    el::Tx tx;
    EXPECT_EQ(focus::dispatch_key(t.state(), c.event, c.repeat, tx), c.handled) << c.name;
    EXPECT_EQ(t.calls(), c.calls) << c.name;
  }
}

TEST(WidgetKeys, ContextMenuKeyFindsTheNearestSecondaryHandlerInsideTheModal) {
  KeyTree t;
  // The handler sits on the panel and not on the focused button, so the key has to be resolved
  // upwards through the parents. Only the first of the two points is logged.
  const std::uint32_t panel = t.add(std::nullopt, "panel", [](commit::FlatNode& n) {
    n.handlers.make_mut().on_secondary_press = el::states::erase<void(el::Point, el::Point, el::Tx&)>(
        [](testing::App& a, el::Point p, el::Point, el::Tx&) {
          a.calls.push_back("menu at " + std::to_string(static_cast<int>(p.x)) + "," +
                            std::to_string(static_cast<int>(p.y)));
        });
  });
  // This is the second node added, so its default box runs from y 20 to 40, which is where the 40
  // in the expected point comes from.
  t.add(panel, "button", testing::focusable);
  t.state().focused_key = "panel/button";
  // The dedicated key and Shift+F10 ask for the same menu, so both must give the same call and the
  // same log line.
  for (const el::KeyEvent& e : {testing::key(NamedKey::ContextMenu), el::KeyEvent{.key = el::FunctionKey{10}, .shift = true}}) {
    el::Tx tx;
    EXPECT_TRUE(focus::dispatch_key(t.state(), e, false, tx));
  }
  // The button's bottom-left corner (0, 40) in the panel's own space (panel at y 0).
  EXPECT_EQ(t.calls(), (std::vector<std::string>{"menu at 0,40", "menu at 0,40"}));
  EXPECT_EQ(t.state().interaction_log.lines(),
            (std::vector<std::string>{"secondary press panel", "secondary press panel"}));
  el::Tx tx;
  EXPECT_FALSE(focus::dispatch_key(t.state(), testing::key(NamedKey::ContextMenu), true, tx));  // not on a repeat
}

TEST(WidgetKeys, KeyboardScrollingPagesTheFocusedContainer) {
  struct Case {
    NamedKey key;
    double from;
    double want;
    bool pinned;
  };
  // A page in this 400-point container is 360 points, so 0 goes to 360. From 800 it would reach
  // 1160 and is held at the maximum of 1000; PageUp from 100 stops at 0. `pinned` is expected only
  // where the offset ends at the maximum.
  const std::vector<Case> cases = {
      {NamedKey::PageDown, 0, 360, false}, {NamedKey::PageDown, 800, 1000, true}, {NamedKey::PageUp, 100, 0, false},
      {NamedKey::End, 10, 1000, true},     {NamedKey::Home, 500, 0, false},
  };
  for (const Case& c : cases) {
    KeyTree t;
    const std::uint32_t s = t.add(std::nullopt, "scroll", [](commit::FlatNode& n) {
      commit::visual_mut(n).scroll_kind = el::ScrollKind::StickToEnd;
      n.rect = {0, 0, 100, 400};
    });
    t.add(s, "row", testing::focusable);
    commit::scroll_requests::ContainerScroll state;
    // The velocity and target start non-empty so that the checks below can show that the jump
    // clears both.
    state.y = {.offset = c.from, .max = 1000, .velocity = 30.0f, .target = 5.0};
    t.state().key_state.scroll_state = [&](commit::NodeId id) { return id == t.state().nodes[s].id ? &state : nullptr; };
    t.state().focused_key = "scroll/row/gone";  // a focused key without a node: its parent path is used
    el::Tx tx;
    // Passed as a repeat: paging goes on while the key is held, unlike a press or the context menu
    // key.
    EXPECT_TRUE(focus::dispatch_key(t.state(), testing::key(c.key), true, tx));
    EXPECT_DOUBLE_EQ(state.y.offset, c.want) << el::debug_form(el::Key{c.key});
    EXPECT_EQ(state.pinned, c.pinned);
    EXPECT_EQ(state.y.velocity, 0.0f);
    EXPECT_FALSE(state.y.target.has_value());
    EXPECT_EQ(t.state().interaction_log.lines(), std::vector<std::string>{"page " + el::debug_form(el::Key{c.key})});
  }
}

TEST(WidgetKeys, WithoutFocusTheContainerUnderThePointerPages) {
  struct Case {
    const char* name;
    bool inside;
    el::Point pointer;
    bool lower_painted;
    double upper_want, lower_want;
  };
  // The lower container spans x 0 to 100 and y 400 to 800, so (50, 600) is inside it and (150,
  // 600) is beside both containers.
  const std::vector<Case> cases = {
      {"the pointer over the lower container pages it", true, {50, 600}, true, 0, 360},
      {"a pointer outside the window pages the first container", false, {50, 600}, true, 360, 0},
      {"a container the last paint did not draw is passed over", true, {50, 600}, false, 360, 0},
      {"a pointer over no container pages the first", true, {150, 600}, true, 360, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyTree t;
    const auto container = [](float top) {
      return [top](commit::FlatNode& n) {
        commit::visual_mut(n).scroll_kind = el::ScrollKind::Plain;
        n.rect = {0, top, 100, top + 400};
      };
    };
    const std::uint32_t upper = t.add(std::nullopt, "upper", container(0));
    const std::uint32_t lower = t.add(std::nullopt, "lower", container(400));
    std::array<commit::scroll_requests::ContainerScroll, 2> states;
    for (auto& st : states) st.y = {.offset = 0, .max = 1000};
    t.state().key_state.scroll_state = [&](commit::NodeId id) -> commit::scroll_requests::ContainerScroll* {
      if (id == t.state().nodes[upper].id) return &states[0];
      return id == t.state().nodes[lower].id ? &states[1] : nullptr;
    };
    t.state().input.pointer.inside = c.inside;
    t.state().input.pointer.pos = c.pointer;
    // Maps node ids to indices in the node list. Leaving the lower container out stands for a
    // paint that did not draw it, although it is still in the tree.
    t.state().input.painted.index = {{t.state().nodes[upper].id, upper}};
    if (c.lower_painted) t.state().input.painted.index.emplace(t.state().nodes[lower].id, lower);
    el::Tx tx;
    // This test sets no `focused_key`, so the container has to be chosen from the pointer.
    EXPECT_TRUE(focus::dispatch_key(t.state(), testing::key(NamedKey::PageDown), false, tx));
    EXPECT_DOUBLE_EQ(states[0].y.offset, c.upper_want);
    EXPECT_DOUBLE_EQ(states[1].y.offset, c.lower_want);
  }
}

}  // namespace
}  // namespace kelp::keys
