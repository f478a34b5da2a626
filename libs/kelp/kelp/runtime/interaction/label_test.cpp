/*
 * Tests event labels against a small fixed window built as a flat node list. The Window fixture
 * creates the nodes with their key paths and hands out a LabelScope over them. One table test
 * follows the three names and the priority through label_event, a second test checks which label
 * wins within an interaction, and a third checks the kinds that get no label.
 */
#include "kelp/runtime/interaction/label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/edit_field.h"

namespace kelp::runtime::interaction {
namespace {

using enum ActionPriority;

// A 400 x 300 window:
//   app (the whole window)
//     panel (400 x 200: more than half the window)
//       row-3 / delete (small)
//       #2 / note (a text input)
//     confirm (a small modal dialog) / ok
struct Window {
  commit::FlatList nodes;
  // The parent must already be in the list, since the new key path is built from the parent's. A
  // node without a key takes "#" and its own index: the wrapper is the fifth node, so the note's
  // path is "app/panel/#4/note".
  std::uint32_t add(std::optional<std::uint32_t> parent, std::optional<std::string> key, commit::Rect rect,
                    bool input = false) {
    commit::FlatNode n;
    n.parent = parent;
    const std::string own = key ? *key : "#" + std::to_string(nodes.size());
    n.key_path = parent ? nodes[*parent].key_path + "/" + own : own;
    n.key = std::move(key);
    n.rect = rect;
    if (input) n.edit = el::Rc<el::EditField>::make(el::EditField{});
    nodes.push_back(std::move(n));
    return static_cast<std::uint32_t>(nodes.size() - 1);
  }
  std::uint32_t app, panel, row, del, wrapper, note, confirm, ok;
  // Rects hold two corners, so "confirm" measures 200 x 100. Its 20000 square points fall short of
  // the 60000 that make a surface, while the panel has 80000.
  Window() {
    app = add(std::nullopt, "app", {0, 0, 400, 300});
    panel = add(app, "panel", {0, 0, 400, 200});
    row = add(panel, "row-3", {0, 0, 400, 20});
    del = add(row, "delete", {380, 0, 400, 20});
    wrapper = add(panel, std::nullopt, {0, 20, 400, 40});
    note = add(wrapper, "note", {0, 20, 400, 40}, true);
    confirm = add(app, "confirm", {100, 100, 300, 200});
    ok = add(confirm, "ok", {250, 170, 290, 190});
  }
  // The scope refers to this window's nodes and to `focused`, and its lookup captures `this`, so
  // both must outlive it. A temporary passed for `focused` lasts until the end of the full
  // expression, which covers a label_event call in the same statement.
  LabelScope scope(const std::optional<std::string>& focused, std::optional<std::uint32_t> modal) const {
    return LabelScope{.nodes = nodes,
                      .focused_key = focused,
                      .modal_root = modal,
                      .window_width = 400,
                      .window_height = 300,
                      .find = [this](std::string_view p) -> std::optional<std::uint32_t> {
                        for (std::uint32_t i = 0; i < nodes.size(); ++i) {
                          if (nodes[i].key_path == p) return i;
                        }
                        return std::nullopt;
                      }};
  }
};

TEST(InteractionLabel, NamesRouteControlAndAction) {
  const Window w;
  struct Case {
    std::string name;
    EventKind kind;
    std::optional<std::string> event_path, focused;
    bool modal;
    // The element's name, then its surface's: the order a reader follows.
    std::string control, route, action;
    ActionPriority priority;
  };
  const std::string del = w.nodes[w.del].key_path;
  const std::string note = w.nodes[w.note].key_path;
  // Expected names show the shortening at work: "row-3" becomes "row-*" and the unkeyed "#4" drops
  // out of the note's path. For a press on "delete" the climb passes the row (8000 square points)
  // and stops at the panel; for "ok" it passes the dialog and stops at "app", so the dialog shows
  // up just in the modal part of the route.
  const std::vector<Case> cases = {
      {"key with nothing focused", EventKind::key_press, std::nullopt, std::nullopt, false, "window", "root", "key", Discrete},
      {"key with nothing focused under a modal", EventKind::key, std::nullopt, std::nullopt, true, "window",
       "root+modal:confirm", "key", Discrete},
      {"key on a focused text input", EventKind::key_press, std::nullopt, note, false, "app/panel/note", "app/panel", "key_edit", Discrete},
      {"key on a focused button", EventKind::key_press, std::nullopt, del, false, "app/panel/row-*/delete", "app/panel", "key", Discrete},
      {"press inside the large panel", EventKind::press, del, std::nullopt, false, "app/panel/row-*/delete", "app/panel",
       "on_press", Discrete},
      {"press in a small modal dialog", EventKind::press, w.nodes[w.ok].key_path, std::nullopt, true, "app/confirm/ok",
       "app+modal:confirm", "on_press", Discrete},
      {"hover", EventKind::hover, del, std::nullopt, false, "app/panel/row-*/delete", "app/panel", "on_hover", Pointer},
      {"drag", EventKind::drag_repeat, del, std::nullopt, false, "app/panel/row-*/delete", "app/panel", "on_drag", Continuous},
      {"a target no node carries", EventKind::press, "app/gone", std::nullopt, false, "app/gone", "root", "on_press", Discrete},
      {"wheel with no target", EventKind::wheel, std::nullopt, std::nullopt, false, "window", "root", "on_wheel", Continuous},
      {"file drop names no element", EventKind::file_drop, del, std::nullopt, false, "window", "root", "on_drop_files", Discrete},
      {"paste to the focused field", EventKind::payload, std::nullopt, note, false, "app/panel/note", "app/panel", "paste", Discrete},
  };
  for (const Case& c : cases) {
    names::NameInterner names;
    const std::optional<std::uint32_t> modal = c.modal ? std::optional(w.confirm) : std::nullopt;
    const std::optional<InteractionLabel> label =
        label_event(c.kind, c.event_path, w.scope(c.focused, modal), names);
    // The assertion ends the test on a missing label, before the lines below dereference it.
    ASSERT_TRUE(label) << c.name;
    EXPECT_EQ(label->route.view(), c.route) << c.name;
    EXPECT_EQ(label->control.view(), c.control) << c.name;
    EXPECT_EQ(label->action, c.action) << c.name;
    EXPECT_EQ(label->priority, c.priority) << c.name;
  }
}

TEST(InteractionLabel, AnInteractionKeepsItsWeightiestFirstLabel) {
  const Window w;
  names::NameInterner names;
  const std::string del = w.nodes[w.del].key_path;
  // Dereferenced without a check because hover, press and drag each have a row in the kind table.
  const InteractionLabel hover = *label_event(EventKind::hover, del, w.scope(std::nullopt, std::nullopt), names);
  const InteractionLabel press = *label_event(EventKind::press, del, w.scope(std::nullopt, std::nullopt), names);
  const InteractionLabel drag = *label_event(EventKind::drag, del, w.scope(std::nullopt, std::nullopt), names);
  EXPECT_TRUE(replaces(press, hover));
  // Equal priority does not replace, so the first of two presses keeps the label.
  EXPECT_FALSE(replaces(press, press));
  EXPECT_FALSE(replaces(drag, press));
  EXPECT_TRUE(replaces(drag, hover));
}

TEST(InteractionLabel, KindsWithoutALabel) {
  using enum EventKind;
  for (EventKind kind : {window_focus, focus, hover_focus, selection_change, scroll_end, scroll_remaining, visible_rows,
                         layout_change, drawn_layout_change, flagged, visibility, key_release}) {
    EXPECT_FALSE(action_of_kind(kind)) << int(kind);
  }
  const Window w;
  names::NameInterner names;
  // The path here belongs to a real node, which shows that the kind alone rules the label out.
  EXPECT_FALSE(label_event(EventKind::layout_change, w.nodes[w.del].key_path, w.scope(std::nullopt, std::nullopt), names));
}

}  // namespace
}  // namespace kelp::runtime::interaction
