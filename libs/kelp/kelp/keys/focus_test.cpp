/*
 * Exercises the state that focus and input decisions rest on: the modal mask, the exit mask,
 * focusability and the focus record. The tests build a key tree, place it in the motion scene,
 * change nodes or exits, and then refresh or build the mask before reading it. That order matters,
 * because the masks are stored answers and do not follow a later change by themselves. The last
 * tests move the focus and check what happens to compositions, the focus ring and text selections.
 */
#include "kelp/keys/focus.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kelp/commit/node_paint.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/input/exit_mask.h"
#include "kelp/input/focusable.h"
#include "kelp/keys/testing/key_tree.h"

namespace kelp::keys {
namespace {

using testing::KeyTree;

// The dismiss handler is what makes a node a candidate for the active modal.
void dismissable(commit::FlatNode& n) {
  n.handlers.make_mut().on_dismiss = el::DismissHandler{
      .fn = el::states::erase<void(el::Tx&)>([](testing::App& a, el::Tx&) { a.calls.push_back("dismiss"); })};
}

// Names the owner by its key, not its path. An owned node comes alive together with its owner,
// wherever it sits in the tree.
el::Rc<el::VisualRecord> owned_by(std::string owner) {
  el::Rc<el::VisualRecord> v;
  el::visual_mut(v).anchor.key = std::move(owner);
  return v;
}

// The keys of the nodes that may take input, in node order.
std::vector<std::string> live_keys(const window_state::WindowState& rt) {
  std::vector<std::string> out;
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    // Without a modal every node passes. The key is dereferenced unchecked, so each node in the
    // list must have one.
    if (input::inside_modal(rt, i)) out.emplace_back(*rt.nodes[i].key);
  }
  return out;
}

TEST(ModalMask, GrowsFromTheModalToAFixedPointOverParentsAndOwners) {
  struct Case {
    const char* name;
    std::function<void(KeyTree&)> build;
    std::optional<std::string> modal;
    std::vector<std::string> live;
  };
  // frame > caption > close; frame > toolbar; frame > popup (owned by dlg/field) > item;
  // frame > chained (owned by popup); frame > dlg (modal) > field; frame > later
  const auto window = [](bool popup_owner, bool leaving_dlg, bool second_modal) {
    // Captures by copy, since the builder runs only after `window` has returned.
    return [=](KeyTree& t) {
      const std::uint32_t frame = t.add(std::nullopt, "kelp-frame");
      t.add(t.add(frame, "kelp-caption"), "close");
      t.add(frame, "toolbar", testing::focusable);
      // Added before its owner popup, which itself comes before its owner field. One sweep in node
      // order would miss both: field makes popup live, and only then can popup make chained live.
      const std::uint32_t chained = t.add(frame, "chained", [](commit::FlatNode& n) { n.visual = owned_by("popup"); });
      t.add(chained, "chained-child");
      const std::uint32_t popup = t.add(frame, "popup", [&](commit::FlatNode& n) {
        if (popup_owner) n.visual = owned_by("field");
      });
      t.add(popup, "item");
      const std::uint32_t first = t.add(frame, "first-dlg", dismissable);
      t.add(first, "first-field");
      const std::uint32_t dlg = t.add(frame, "dlg", [&](commit::FlatNode& n) {
        if (second_modal) dismissable(n);
      });
      t.add(dlg, "field", testing::focusable);
      t.add(frame, "later");
      t.place_all();
      // Comes after `place_all`, because an exit can only begin for a node that is already in the
      // scene.
      if (leaving_dlg) t.state().motion->begin_exit(t.state().nodes[dlg].id);
    };
  };
  // Besides the modal's own subtree, the caption and the nodes after the modal stay live, while
  // the frame itself and the toolbar do not. When dlg is leaving, first-dlg becomes the modal, and
  // dlg, field and later are live because they follow it.
  const std::vector<Case> cases = {
      {"no modal: everything is live",
       [](KeyTree& t) {
         t.add(t.add(std::nullopt, "a"), "b");
         t.place_all();
       },
       std::nullopt,
       {"a", "b"}},
      {"the later of two modals wins; owners chain across passes",
       window(true, false, true),
       "dlg",
       {"kelp-caption", "close", "chained", "chained-child", "popup", "item", "dlg", "field", "later"}},
      {"without an owner the popup stays inert",
       window(false, false, true),
       "dlg",
       {"kelp-caption", "close", "dlg", "field", "later"}},
      {"a leaving modal gives way to the earlier one",
       window(true, true, true),
       "first-dlg",
       {"kelp-caption", "close", "chained", "chained-child", "popup", "item", "first-dlg", "first-field", "dlg",
        "field", "later"}},
      {"one modal",
       window(false, false, false),
       "first-dlg",
       {"kelp-caption", "close", "first-dlg", "first-field", "dlg", "field", "later"}},
  };
  for (const Case& c : cases) {
    KeyTree t;
    c.build(t);
    focus::refresh_modal_mask(t.state());
    // A position in the node list, empty when nothing is modal.
    const std::optional<std::uint32_t> modal = t.state().key_state.focus.active_modal;
    EXPECT_EQ(modal ? t.state().nodes[*modal].key : std::nullopt, c.modal) << c.name;
    EXPECT_EQ(live_keys(t.state()), c.live) << c.name;
  }
}

// The search looks only at the nodes with a dismiss handler, found once per list: a
// later list (a new tree generation, or a longer list) is searched afresh, and leaving
// modals count as they are at each search.
TEST(ModalMask, TheSearchFollowsTheListAndItsLeavingNodes) {
  KeyTree t;
  const std::uint32_t frame = t.add(std::nullopt, "kelp-frame");
  t.add(frame, "first-dlg", dismissable);
  const std::uint32_t dlg = t.add(frame, "dlg", dismissable);
  const std::uint32_t later = t.add(frame, "later");
  t.place_all();
  window_state::WindowState& rt = t.state();
  struct Step {
    const char* name;
    std::function<void()> change;
    std::optional<std::string> modal;
  };
  // The steps share one tree and build on each other, so their order matters. Beginning or taking
  // back an exit needs no new generation, because the scene is consulted at each search.
  const std::vector<Step> steps = {
      {"the later of two modals", [] {}, "dlg"},
      {"it leaves", [&] { rt.motion->begin_exit(rt.nodes[dlg].id); }, "first-dlg"},
      {"it comes back", [&] { rt.motion->insert(rt.nodes[dlg].id, {}, false, 0); }, "dlg"},
      {"a new list where it has no handler",
       [&] {
         // The list keeps its length here, so the new generation is the only sign that the
         // remembered handler nodes are out of date.
         rt.nodes[dlg].handlers = {};
         ++rt.key_state.tree_generation;
       },
       "first-dlg"},
      {"a new list where a later node dismisses",
       [&] {
         dismissable(rt.nodes[later]);
         ++rt.key_state.tree_generation;
       },
       "later"},
      {"a longer list",
       [&] {
         // The generation stays the same: the greater length alone must trigger a new search. The
         // added node also has to be placed, or it would not count.
         t.add(frame, "last", dismissable);
         t.place_all();
       },
       "last"},
  };
  for (const Step& step : steps) {
    step.change();
    focus::refresh_modal_mask(rt);
    const std::optional<std::uint32_t> modal = rt.key_state.focus.active_modal;
    EXPECT_EQ(modal ? rt.nodes[*modal].key : std::nullopt, step.modal) << step.name;
  }
}

TEST(ModalMask, ModalOutsideTheSceneDoesNotCount) {
  KeyTree t;
  t.add(std::nullopt, "toolbar", testing::focusable);
  t.add(std::nullopt, "dlg", dismissable);
  // The dialog is in the scene, its parent not yet.
  t.state().motion->insert(t.state().nodes[1].id, kelp_motion::SceneNodeSpec{}, false, 0.0f);
  // Both nodes were added as roots; this puts the placed dialog under a toolbar that is not in the
  // scene. The dialog then does not count as a modal, and the toolbar remains focusable.
  t.state().nodes[1].parent = 0;
  focus::refresh_modal_mask(t.state());
  EXPECT_FALSE(t.state().key_state.focus.active_modal.has_value());
  EXPECT_TRUE(input::is_focusable(t.state(), 0));
}

// The button is position 2 under panel (1) and root (0). Opacity 0 and leaving are inherited, so
// spoiling an ancestor is enough, while hidden and zero width are set on the button itself.
TEST(Focusable, VisibleBoxNotHiddenNotLeavingInsideTheModal) {
  struct Case {
    const char* name;
    std::function<void(KeyTree&)> spoil;
    bool focusable;
  };
  const std::vector<Case> cases = {
      {"plain", [](KeyTree&) {}, true},
      {"ancestor at opacity 0", [](KeyTree& t) { paint_mut(t.state().nodes[0]).opacity = 0; }, false},
      {"own opacity 0", [](KeyTree& t) { paint_mut(t.state().nodes[2]).opacity = 0; }, false},
      {"hidden", [](KeyTree& t) { t.state().nodes[2].hidden = true; }, false},
      {"zero width", [](KeyTree& t) { t.state().nodes[2].rect.x1 = 0; }, false},
      {"leaving ancestor", [](KeyTree& t) { t.state().motion->begin_exit(t.state().nodes[1].id); }, false},
  };
  for (const Case& c : cases) {
    KeyTree t;
    t.add(t.add(t.add(std::nullopt, "root"), "panel"), "button", testing::focusable);
    t.place_all();
    c.spoil(t);
    EXPECT_EQ(input::is_focusable(t.state(), 2), c.focusable) << c.name;
  }
}

// EXPECT_DEATH runs the call in a child process and matches its error output, so the test itself
// goes on. Position 1 is the first one past a list of one node, and 5 is further out.
TEST(Focusable, APositionPastTheNodesStopsTheProgram) {
  KeyTree t;
  t.add(std::nullopt, "only", testing::focusable);
  EXPECT_DEATH(input::is_focusable(t.state(), 1), "index out of bounds: the len is 1 but the index is 1");
  EXPECT_DEATH(input::exit_mask::is_exiting(t.state(), 5), "index out of bounds: the len is 1 but the index is 5");
}

TEST(ExitMask, CachedAnswersGoStaleWithTheTreeGeneration) {
  KeyTree t;
  t.add(t.add(t.add(std::nullopt, "root"), "dialog"), "child");
  t.place_all();
  t.state().motion->begin_exit(t.state().nodes[1].id);
  // Stores one flag per node. Only the dialog was told to leave, but its child inherits that: {0,
  // 1, 1}.
  input::exit_mask::build(t.state());
  EXPECT_EQ(t.state().key_state.exit_mask.flags, (std::vector<std::uint8_t>{0, 1, 1}));
  // A new tree under the same generation would be answered from the cache;
  // after an apply the walk answers.
  t.state().nodes[2].parent = 0;
  // The raised generation outdates the stored flags, so the parents are walked again. The child,
  // now under the root, is no longer leaving, although its stored flag still says 1.
  ++t.state().key_state.tree_generation;
  EXPECT_FALSE(input::exit_mask::is_exiting(t.state(), 2));
  EXPECT_TRUE(input::exit_mask::is_exiting(t.state(), 1));
}

// Each build reads the scene as it is now: a mask built while nothing leaves is all
// clear, and exits begun, ended early or taken back show in the next build.
TEST(ExitMask, EachBuildFollowsTheLeavingNodesOfTheScene) {
  KeyTree t;
  t.add(t.add(t.add(std::nullopt, "root"), "dialog"), "child");
  t.place_all();
  kelp_motion::Scene& scene = *t.state().motion;
  // Ids, not positions, name the nodes in the scene.
  const commit::NodeId dialog = t.state().nodes[1].id, child = t.state().nodes[2].id;
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::uint8_t> flags;
  };
  // The steps run on one scene in this order. When the parent comes back, the child's own exit is
  // still running, hence {0, 0, 1}; removing the child from the scene clears its flag although it
  // is still in the node list.
  const std::vector<Step> steps = {
      {"nothing leaves", [] {}, {0, 0, 0}},
      {"the child leaves", [&] { scene.begin_exit(child); }, {0, 0, 1}},
      {"its parent leaves too", [&] { scene.begin_exit(dialog); }, {0, 1, 1}},
      {"the parent comes back", [&] { scene.insert(dialog, {}, false, 0); }, {0, 0, 1}},
      {"the child is gone from the scene", [&] { scene.remove_id(child); }, {0, 0, 0}},
  };
  for (const Step& step : steps) {
    step.act();
    input::exit_mask::build(t.state());
    EXPECT_TRUE(t.state().key_state.exit_mask.valid) << step.what;
    EXPECT_EQ(t.state().key_state.exit_mask.flags, step.flags) << step.what;
  }
}

TEST(SetFocus, ChangesResetTheFocusRecordAndLosingDropsTheComposition) {
  KeyTree t;
  t.add(std::nullopt, "field", [](commit::FlatNode& n) {
    el::EditField f;
    // The field edits the app state's record, so the effects of `set_focus` on it can be read back
    // through `app_of`.
    f.field_callbacks.binding =
        el::states::erase<el::EditState&()>([](testing::App& a) -> el::EditState& { return a.field; });
    n.edit = el::Rc<el::EditField>::make(std::move(f));
  });
  t.add(std::nullopt, "button", testing::focusable);
  window_state::WindowState& rt = t.state();
  // The field's own edit state learns that it holds the focus: a change its view shows.
  EXPECT_TRUE(focus::set_focus(rt, "field", false));
  EXPECT_TRUE(testing::app_of(rt).field.focused);
  testing::app_of(rt).field.composition = el::Composition{.text = "ni", .cursor = std::nullopt};
  // Values planted to tell a reset from no change: moving to another key must clear the link and
  // raise `ime_reset`, while focusing the same key must leave both alone.
  rt.key_state.focus.focused_link = 1;
  rt.key_state.focus.ime_reset = false;
  EXPECT_FALSE(focus::set_focus(rt, "field", true));  // same key: the record stays
  EXPECT_EQ(rt.key_state.focus.focused_link, 1u);
  EXPECT_FALSE(rt.key_state.focus.ime_reset);
  // Visibility is updated even though the key is the same and the call returned false.
  EXPECT_TRUE(rt.key_state.focus.focus_visible);
  EXPECT_TRUE(focus::set_focus(rt, "button", false));
  EXPECT_FALSE(testing::app_of(rt).field.focused);
  // Losing the focus drops the unfinished "ni" from the field's state.
  EXPECT_FALSE(testing::app_of(rt).field.composition.has_value());
  EXPECT_EQ(rt.key_state.focus.focused_link, std::nullopt);
  EXPECT_TRUE(rt.key_state.focus.ime_reset);
  focus::set_focus(rt, std::nullopt, false);
  // Giving up the focus keeps the key that held it last.
  EXPECT_EQ(rt.key_state.focus.last_focused_key, std::optional<std::string>("button"));
}

// The label cannot take the focus and so counts as part of the button; inner is a stop of its own
// and is left out, though it sits in the same button.
TEST(SetFocus, RingShowsOnTheFocusedElementAndItsPlainContentOnly) {
  KeyTree t;
  const std::uint32_t button = t.add(std::nullopt, "button", testing::focusable);
  const std::uint32_t label = t.add(button, "label");
  const std::uint32_t inner = t.add(button, "inner", testing::focusable);
  focus::set_focus(t.state(), "button", true);
  EXPECT_TRUE(focus::is_in_focused(t.state(), button));
  EXPECT_TRUE(focus::is_in_focused(t.state(), label));
  EXPECT_FALSE(focus::is_in_focused(t.state(), inner));
  // The focus stays on the button and only its visibility ends, which is enough to turn the answer
  // off for the label too.
  focus::set_focus(t.state(), "button", false);
  EXPECT_FALSE(focus::is_in_focused(t.state(), label));
}

// A selection made in one text, then a focus move elsewhere.
TEST(SetFocus, EndsASelectionOnlyForKeyboardMovesAndMovesIntoTextFields) {
  // `visible` is true for a keyboard move and false for a pointer press. `kept` tells whether the
  // selection survives.
  struct Case {
    const char* name;
    std::optional<std::string> to;
    bool visible;
    bool kept;
  };
  // The same button ends the selection when reached by keyboard and keeps it when pressed. A text
  // field ends it even by pointer, whereas moving onto the selected text itself or giving up the
  // focus does not.
  const Case cases[] = {
      {"keyboard move to a button", "frame/button", true, false},
      {"pointer press on a button", "frame/button", false, true},
      {"pointer press into a text field", "frame/field", false, false},
      {"a field kept for a row that is not built", "frame/list/r9/field", false, false},
      {"keyboard move onto the selected text", "frame/text", true, true},
      {"focus given up", std::nullopt, true, true},
  };
  for (const Case& c : cases) {
    KeyTree t;
    const std::uint32_t frame = t.add(std::nullopt, "frame");
    t.add(frame, "text", [](commit::FlatNode& n) {
      el::TextBody body("Hello");
      body.selectable = 1;
      n.text = el::Rc<el::TextBody>::make(std::move(body));
    });
    t.add(frame, "button", testing::focusable);
    t.add(frame, "field", [](commit::FlatNode& n) { n.edit = el::Rc<el::EditField>::make(el::EditField{}); });
    t.place_all();
    // This path has no node. The retained record alone must make it count as a text field.
    t.state().input.retained_fields.emplace("frame/list/r9/field", el::EditField{});
    // A reference into the window's state, so the check below sees what `set_focus` did. A set
    // `anchor_key` is taken as the sign that a selection exists.
    window_state::SelectionState& s = t.state().selection.state;
    s.anchor_key = "frame/text";
    s.anchor_text = "Hello";
    s.focus_offset = 3;
    focus::set_focus(t.state(), c.to, c.visible);
    EXPECT_EQ(s.anchor_key.has_value(), c.kept) << c.name;
  }
}

}  // namespace
}  // namespace kelp::keys
