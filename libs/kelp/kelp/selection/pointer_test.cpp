// Text selection through the window's pointer and key input: press and drag
// over laid-out texts, select-all and copy onto the transaction's clipboard.

#include <gtest/gtest.h>

#include <algorithm>

#include "kelp/pointer/pointer.h"
#include "kelp/commit/flat_node.h"
#include "kelp/input/testing/window.h"
#include "kelp/input/view.h"
#include "kelp/keys/dispatch.h"
#include "kelp/selection/selectable.h"
#include "kelp/text/layout.h"
#include "kelp/text/positions.h"
#include "kelp/text/text_cx.h"

namespace kelp::selection {
namespace {

// Built on the first call and then shared by the tests of the process, so the text context is set
// up once.
text::TextCx& text_cx() {
  static text::TextCx cx({}, "Inter", "Inter");
  return cx;
}

class TextSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order fixes the node indexes the tests use: 0 is the scope, 1 is "doc/a" and 2 is
    // "doc/b"; .parent = 0 points at the scope.
    w.install({{.key = "doc", .rect = {0, 0, 400, 100}},
               {.key = "doc/a", .parent = 0, .rect = {10, 10, 300, 30}},
               {.key = "doc/b", .parent = 0, .rect = {10, 40, 300, 60}}});
    w.state().nodes[0].selection_scope = true;
    set_text(1, "Hello world");
    set_text(2, "Second line");
  }

  // Gives node `i` both a layout, which at() measures carets on, and a selectable body. The layout
  // is unbounded in width, so each text stays on one line and at() can use a fixed height.
  void set_text(std::uint32_t i, std::string t) {
    text::TextStyle style;
    style.font_size = 16;
    commit::FlatNode& n = w.state().nodes[i];
    n.text_layout = text::layout_plain(text_cx(), t, {}, style, 0, 1.0f, text::unbounded);
    // Moves `t` away, so the layout above has to be made first.
    el::TextBody body(std::move(t));
    body.selectable = 1;
    n.text = el::Rc<el::TextBody>::make(std::move(body));
  }

  // A window point just right of the caret before byte `offset` of node `i`.
  input::Point at(std::uint32_t i, std::uint32_t offset) const {
    const commit::FlatNode& n = w.state().nodes[i];
    return {n.rect.x0 + text::caret_position(*n.text_layout, offset).x + 0.5f, n.rect.y0 + 5.0f};
  }

  // One whole gesture: the pointer moves to `from` before the button goes down, and to `to` before
  // it comes up. With equal points it is a plain press.
  void press_drag_release(input::Point from, input::Point to) {
    window_state::WindowState& rt = w.state();
    pointer::motion(rt, true, from.x, from.y);
    pointer::button(rt, from.x, from.y);
    pointer::motion(rt, true, to.x, to.y);
    pointer::button_release(rt, to.x, to.y);
    w.drain();
  }

  std::vector<SelectedRange> ranges() const {
    const input::HitView v = input::hit_view(w.state());
    return selected_ranges({v, w.state().selection.state});
  }

  // The command key with the platform modifier; the clipboard text it left.
  std::optional<std::string> command(char32_t ch) {
    // A fresh transaction for each key, so the returned text can only come from this key; nullopt
    // means it wrote no clipboard, which differs from an empty string.
    runtime::Tx tx;
    focus::dispatch_key(w.state(), el::KeyEvent{.key = el::CommandKey{ch}, .cmd = true}, false, tx);
    if (!tx.clipboard) return std::nullopt;
    return tx.clipboard->text;
  }

  input::testing::TestWindow w{400.0f, 300.0f};
};

TEST_F(TextSelection, PressAndDragSelectTheTextsBetween) {
  press_drag_release(at(1, 6), at(2, 6));
  // "Hello world" is taken from byte 6 to its end at 11 and "Second line" from 0 to 6; copy joins
  // the two pieces with a newline.
  EXPECT_EQ(ranges(), (std::vector<SelectedRange>{{1, 6, 11}, {2, 0, 6}}));
  EXPECT_FALSE(w.state().selection.state.dragging);
  EXPECT_EQ(command(U'c'), "world\nSecond");
  // A keyboard line: written while the interaction log is on, without a trace.
  const std::vector<std::string>& lines = w.state().interaction_log.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "copy doc/a"), lines.end());
}

TEST_F(TextSelection, DraggingUpwardsSelectsTheSameTextBackwards) {
  press_drag_release(at(2, 6), at(1, 6));
  // Ranges come in document order whichever way the drag went; only is_backward tells the
  // direction.
  EXPECT_EQ(ranges(), (std::vector<SelectedRange>{{1, 6, 11}, {2, 0, 6}}));
  const input::HitView v = input::hit_view(w.state());
  EXPECT_TRUE(is_backward({v, w.state().selection.state}));
}

TEST_F(TextSelection, ADoublePressSelectsTheWord) {
  press_drag_release(at(1, 2), at(1, 2));
  // The second press at the same point makes it a double press: byte 2 lies in "Hello", so the
  // range grows to 0 to 5.
  press_drag_release(at(1, 2), at(1, 2));
  EXPECT_EQ(ranges(), (std::vector<SelectedRange>{{1, 0, 5}}));
}

TEST_F(TextSelection, SelectAllThenCopyPutsTheScopesTextOnTheClipboard) {
  EXPECT_EQ(command(U'c'), std::nullopt);  // nothing selected: the key goes on
  EXPECT_EQ(command(U'a'), std::nullopt);
  // Select-all needs no earlier selection here: both texts of the scope are covered, 11 bytes
  // each.
  EXPECT_EQ(ranges(), (std::vector<SelectedRange>{{1, 0, 11}, {2, 0, 11}}));
  EXPECT_EQ(command(U'c'), "Hello world\nSecond line");
  const std::vector<std::string> traces = w.take_traces();
  EXPECT_NE(std::find(traces.begin(), traces.end(), "select all doc"), traces.end());
  const std::vector<std::string>& lines = w.state().interaction_log.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "copy doc/a"), lines.end());
}

TEST_F(TextSelection, APressBesideTheTextsClearsTheSelection) {
  press_drag_release(at(1, 0), at(1, 5));
  // Makes sure there is a selection to lose, or the final check would pass without testing
  // anything.
  ASSERT_FALSE(ranges().empty());
  // This point is inside the scope's rect but outside both texts.
  press_drag_release({350, 90}, {350, 90});
  EXPECT_FALSE(w.state().selection.state.anchor_key.has_value());
}

}  // namespace
}  // namespace kelp::selection
