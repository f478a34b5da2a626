/*
 * Checks who receives text and pastes: the focused field, a field record retained while unmounted,
 * or the content root's paste handler. The tests build flat nodes by hand, place them in a bare
 * window's scene, and then set the focused key or the modal mask before asking. Control names and
 * scroll targets are checked on the same kind of nodes.
 */
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/input/text_target.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/runtime/testing/bare_window.h"
#include "kelp/window_state/window_state.h"
#include "kelp/text/text_cx.h"

namespace kelp::input {
namespace {

using commit::FlatNode;

// Sets the key path but not `key`, which a test adds where an element's own key matters. `parent`
// is a position in the list the node will be installed in.
FlatNode node(std::string path, std::optional<std::uint32_t> parent = std::nullopt) {
  FlatNode n;
  n.key_path = std::move(path);
  n.id = std::hash<std::string>{}(n.key_path);
  n.parent = parent;
  return n;
}

// No test here pastes anything; what counts is whether a handler is present and which one is
// chosen.
el::PasteHandler paste_handler() {
  return el::PasteHandler([](const el::HandlerStates&, const el::PasteRequest&, el::Tx&) { return true; });
}

// The flag decides what a window paste is announced as: with 1 the purpose is TargetDecides, with
// 0 it is PlainText.
FlatNode receiver(std::string path, std::uint8_t flag, std::optional<std::uint32_t> parent = std::nullopt) {
  FlatNode n = node(std::move(path), parent);
  el::Handlers h;
  h.on_paste = el::Flagged<el::PasteHandler>{.fn = paste_handler(), .flag = flag};
  n.handlers = el::Rc<el::Handlers>::make(std::move(h));
  return n;
}

// The defaults describe a plain bound field, so a case names only what differs from that.
struct FieldKind {
  bool bound = true, own_paste = false, rich = false, secure = false;
};
el::EditField field_record(FieldKind k) {
  el::EditField f;
  if (k.bound)
    f.field_callbacks.binding = el::EditBinding([](const el::HandlerStates&) -> el::EditState& {
      // The binding returns a reference, so the state must outlive the call. Being static, it is
      // shared by all bound fields made here.
      static el::EditState s;
      return s;
    });
  if (k.own_paste) f.field_callbacks.on_paste = paste_handler();
  f.rich = k.rich ? 1 : 0;
  f.state.secure = k.secure ? 1 : 0;
  return f;
}
FlatNode field(std::string path, std::uint32_t parent, FieldKind k) {
  FlatNode n = node(std::move(path), parent);
  n.edit = el::Rc<el::EditField>::make(field_record(k));
  return n;
}

// Installs nodes and places every one in the motion scene, so key lookups find them.
void install(window_state::WindowState& rt, commit::FlatList nodes) {
  // The ids are read before the list is moved into the window.
  for (const FlatNode& n : nodes) rt.motion->insert(n.id, kelp_motion::SceneNodeSpec{}, false, 0.0f);
  rt.nodes = std::move(nodes);
}

// The root is node 0 unless its key is exactly "kelp-frame", in which case it is the child, node
// 1. A modal mask overrides this: {0, 0, 1} gives node 2, and a mask with no flag set gives no
// root at all instead of falling back to the frame.
TEST(ContentRoot, FrameWrapperModalAndEmptyList) {
  struct Case {
    const char* name;
    std::optional<std::string> first_key;
    std::optional<std::vector<std::uint8_t>> modal;
    std::optional<std::uint32_t> want;
  } cases[] = {
      {"frame wrapper", "kelp-frame", std::nullopt, 1},
      {"one character more", "kelp-frame2", std::nullopt, 0},
      {"one character less", "kelp-fram", std::nullopt, 0},
      {"no key", std::nullopt, std::nullopt, 0},
      {"modal root", "kelp-frame", std::vector<std::uint8_t>{0, 0, 1}, 2},
      {"empty modal", "kelp-frame", std::vector<std::uint8_t>{0, 0, 0}, std::nullopt},
  };
  for (const Case& c : cases) {
    runtime::testing::BareWindow rt_window;
    window_state::WindowState& rt = rt_window.state();
    commit::FlatList nodes = {node("kelp-frame"), node("kelp-frame/app", 0), node("kelp-frame/app/dialog", 1)};
    // Only `key` varies. The key path stays "kelp-frame" even in the cases that expect 0, so the
    // path alone does not make a node the frame wrapper.
    nodes[0].key = c.first_key;
    install(rt, std::move(nodes));
    rt.input.modal = c.modal;
    EXPECT_EQ(content_root(rt), c.want) << c.name;
  }
  runtime::testing::BareWindow empty_window;
  window_state::WindowState& empty = empty_window.state();
  EXPECT_EQ(content_root(empty), std::nullopt);
  EXPECT_EQ(text_input_purpose(empty, std::nullopt), el::PasteMode::PlainText);
}

// The field's own paste handler comes first, even on a secure field. Without one, rich text is
// offered only when the field is not secure.
TEST(PasteMode, FollowsTheTargetsHandlerRichnessAndSecrecy) {
  struct Case {
    const char* name;
    FieldKind kind;
    el::PasteMode want;
  } cases[] = {
      {"plain field", {}, el::PasteMode::PlainText},
      {"rich field", {.rich = true}, el::PasteMode::RichText},
      {"rich secure field", {.rich = true, .secure = true}, el::PasteMode::PlainText},
      {"own paste handler", {.own_paste = true}, el::PasteMode::TargetDecides},
      {"own paste handler, secure", {.own_paste = true, .rich = true, .secure = true}, el::PasteMode::TargetDecides},
  };
  for (const Case& c : cases) {
    runtime::testing::BareWindow rt_window;
    window_state::WindowState& rt = rt_window.state();
    // The root's receiver has flag 0, so TargetDecides can only come from the field itself.
    install(rt, {receiver("root", 0), field("root/field", 0, c.kind)});
    EXPECT_EQ(text_input_purpose(rt, "root/field"), c.want) << c.name;
  }
}

TEST(PasteMode, WindowPastesAskTheContentRoot) {
  runtime::testing::BareWindow rt_window;
  window_state::WindowState& rt = rt_window.state();
  install(rt, {receiver("root", 1), receiver("root/dialog", 0, 0)});
  EXPECT_EQ(text_input_purpose(rt, std::nullopt), el::PasteMode::TargetDecides);
  // A key that names no field gives PlainText; it does not borrow the root's flag, which would
  // give TargetDecides.
  EXPECT_EQ(text_input_purpose(rt, "root/none"), el::PasteMode::PlainText);
  rt.input.modal = std::vector<std::uint8_t>{0, 1};  // only the modal's root is asked
  EXPECT_EQ(text_input_purpose(rt, std::nullopt), el::PasteMode::PlainText);
  const std::optional<TextReceiver> r = text_receiver(rt);
  ASSERT_TRUE(r);
  // The receiver must be the dialog's handler, not the root's, although both nodes carry one.
  EXPECT_TRUE(r->handler.same(rt.nodes[1].handlers->on_paste->fn));
}

// A bound field takes the paste under its own key, and no receiver is reported. An unbound one is
// passed over, and the root's handler takes the paste with no field key.
TEST(PasteTaker, BoundFieldFirstThenTheWindowsReceiver) {
  runtime::testing::BareWindow rt_window;
  window_state::WindowState& rt = rt_window.state();
  install(rt, {receiver("root", 0), field("root/bound", 0, {}), field("root/unbound", 0, {.bound = false})});
  rt.focused_key = "root/bound";
  PasteTaker t = accepts_paste(rt);
  EXPECT_TRUE(t.accepted);
  EXPECT_EQ(t.field_key, "root/bound");
  EXPECT_FALSE(t.receiver);
  rt.focused_key = "root/unbound";
  t = accepts_paste(rt);
  EXPECT_TRUE(t.accepted);
  EXPECT_EQ(t.field_key, std::nullopt);
  EXPECT_TRUE(t.receiver);
  // The unbound field still has the focus, so with the root's handler gone nobody is left to
  // accept.
  rt.nodes[0].handlers = {};
  EXPECT_FALSE(accepts_paste(rt).accepted);
}

// No node has the focused path, so the lookup is null until a record is retained under it. From
// then on purpose and paste target are answered as for a mounted field: rich and bound gives
// RichText and the field's key.
TEST(FocusedField, UnmountedFieldAnswersFromItsRetainedRecord) {
  runtime::testing::BareWindow rt_window;
  window_state::WindowState& rt = rt_window.state();
  install(rt, {node("root")});
  rt.focused_key = "root/rows/#40/note";
  EXPECT_EQ(elements::current_handlers(rt), nullptr);
  rt.input.retained_fields.emplace("root/rows/#40/note", field_record({.rich = true}));
  const el::EditField* f = elements::current_handlers(rt);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->rich, 1);
  EXPECT_EQ(text_input_purpose(rt, rt.focused_key), el::PasteMode::RichText);
  EXPECT_EQ(accepts_paste(rt).field_key, "root/rows/#40/note");
}

// "root/save" has its own key and answers "save-button"; "root/plain" has none and answers with
// the part after the last slash.
TEST(ControlName, OwnKeyElseLastSegment) {
  runtime::testing::BareWindow rt_window;
  window_state::WindowState& rt = rt_window.state();
  install(rt, {node("root"), node("root/save", 0), node("root/plain", 0)});
  rt.nodes[1].key = "save-button";
  EXPECT_EQ(control_name(rt), std::nullopt);
  rt.focused_key = "root/save";
  EXPECT_EQ(control_name(rt), "save-button");
  rt.focused_key = "root/plain";
  EXPECT_EQ(control_name(rt), "plain");
  // No node has this path: the name then comes from the string alone, whole because it holds no
  // slash.
  rt.focused_key = "alone";
  EXPECT_EQ(control_name(rt), "alone");
}

TEST(ScrollTarget, ScrollingContainerThatCanMove) {
  commit::FlatList nodes = {node("list")};
  el::visual_mut(nodes[0].visual).scroll_kind = el::ScrollKind::Plain;
  window_state::PaintedInput painted;
  // The view refers to the list and does not copy it, so `hidden` set further down is seen through
  // it.
  HitView v{.nodes = nodes, .painted = &painted};
  // The range must exceed a small threshold: 0.6 passes and 0.5 does not. An unknown range counts
  // as unable to move, and a hidden node is refused even with a range of 10.
  EXPECT_TRUE(keys::is_scroll_target(v, 0, 0.6));
  EXPECT_FALSE(keys::is_scroll_target(v, 0, 0.5));
  EXPECT_FALSE(keys::is_scroll_target(v, 0, std::nullopt));
  nodes[0].hidden = true;
  EXPECT_FALSE(keys::is_scroll_target(v, 0, 10));
}

}  // namespace
}  // namespace kelp::input
