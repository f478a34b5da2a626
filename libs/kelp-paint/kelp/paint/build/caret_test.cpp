/*
 * Builds small nodes by hand and checks when a caret and an input-method area come out of them,
 * and at which coordinates. The cases use a device box of (10, 20, 110, 60) at a device scale of
 * 2, which is the helper field's rect of (5, 10, 55, 30) in points. One test varies the focus, the
 * modal subtree and the secure flag, one alters a focused field or its surroundings, and the last
 * asks for the area of a target that has no caret.
 */
#include "kelp/paint/build/caret.h"

#include <gtest/gtest.h>

#include "kelp/commit/node_paint.h"
#include "kelp/el/control.h"
#include "kelp/el/edit_field.h"
#include "kelp/el/text_body.h"
#include "kelp/text/para.h"

namespace kelp::paint::build {
namespace {

// An empty field at 10 pt: its caret is one line (12.5 pt) tall at the content start.
commit::FlatNode field(bool secure) {
  commit::FlatNode n;
  // The caret shows only when the focused key equals this path, so the cases below spell it the
  // same way.
  n.key_path = "form/name";
  n.rect = {5, 10, 55, 30};
  n.insets = {.left = 4, .top = 2};
  n.text = el::Rc<el::TextBody>::make(el::TextBody(std::string()));
  n.text.make_mut().style.size = 10;
  // The layout may be empty but not null: caret_of gives no caret to a node that lacks its text,
  // layout or edit record.
  n.text_layout = el::Rc<text::ParaLayout>::make({});
  n.edit = el::Rc<el::EditField>::make({});
  n.edit.make_mut().state.secure = secure ? 1 : 0;
  return n;
}

TEST(Caret, FocusedFieldShowsItAndReportsTheInputMethodAreaUnlessSecure) {
  struct Case {
    const char* name;
    bool secure;
    std::optional<std::string_view> focused;
    bool inside_modal;
    bool caret;
    bool ime;
  };
  const Case cases[] = {
      {"focused", false, "form/name", true, true, true},
      {"secure", true, "form/name", true, true, false},
      {"not focused", false, "form/other", true, false, false},
      {"outside the modal subtree", false, "form/name", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The step holds plain values, so it can outlive the temporary field it was made from.
    const CaretStep step = caret_of(field(c.secure), {.focused_key = c.focused,
                                                      .device_box = {10, 20, 110, 60},
                                                      .device_scale = 2,
                                                      .inside_modal = c.inside_modal});
    // A mismatch has to end the test here, because the optionals are dereferenced below.
    ASSERT_EQ(step.caret.has_value(), c.caret);
    ASSERT_EQ(step.ime.has_value(), c.ime);
    if (c.caret) {
      // Content starts at 10 + 4 x 2 and 20 + 2 x 2; the caret fills the middle 0.8 of
      // the 25-pixel line, 1.5 pt wide.
      EXPECT_EQ(*step.caret, (Vec4{18, 26.5f, 3, 20}));
    }
    // The area is in points and spans the whole line, not its middle 0.8: 18 / 2 = 9, 24 / 2 = 12
    // and a height of 12.5. Its width of 2 is not the caret's 1.5.
    if (c.ime) {
      EXPECT_EQ(*step.ime, (ImeArea{.x = 9, .y = 12, .w = 2, .h = 12.5f}));
    }
  }
}

// The focused field shows no caret when its control record does not take the focus, when
// it cannot hold the focus, or while a leaving copy of it is still seen.
TEST(Caret, WhenTheFocusedFieldShowsNoCaret) {
  // The defaults describe a field that stays and shows no caret, so a row names just what departs
  // from that.
  struct Case {
    const char* name;
    void (*change)(commit::FlatNode&);
    bool leaving = false;
    bool outgoing_copy_shows = false;
    bool caret = false;
  };
  const Case cases[] = {
      {.name = "plain field", .change = [](commit::FlatNode&) {}, .caret = true},
      {.name = "control record that takes the focus",
       .change = [](commit::FlatNode& n) { n.interaction = el::Rc<el::ControlRecord>::make({.focusable = 1}); },
       .caret = true},
      {.name = "control record that does not take the focus",
       .change = [](commit::FlatNode& n) { n.interaction = el::Rc<el::ControlRecord>::make({}); }},
      {.name = "control record that does not take the focus, an editor asks for the caret",
       .change =
           [](commit::FlatNode& n) {
             // A default record leaves focusable at 0, so here caret_fallback alone lets the caret
             // through.
             n.interaction = el::Rc<el::ControlRecord>::make({});
             n.edit.make_mut().state.caret_fallback = 1;
           },
       .caret = true},
      {.name = "leaving", .change = [](commit::FlatNode&) {}, .leaving = true},
      {.name = "a leaving copy is still seen", .change = [](commit::FlatNode&) {}, .outgoing_copy_shows = true},
      {.name = "hidden", .change = [](commit::FlatNode& n) { n.hidden = true; }},
      {.name = "transparent", .change = [](commit::FlatNode& n) { paint_mut(n).opacity = 0; }},
      {.name = "without width", .change = [](commit::FlatNode& n) { n.rect.x1 = n.rect.x0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh field for each row, since the change edits the node in place.
    commit::FlatNode n = field(false);
    c.change(n);
    // The device box keeps its size in all rows, so the row without width is decided by the node's
    // own rect.
    const CaretStep step = caret_of(n, {.focused_key = "form/name",
                                        .device_box = {10, 20, 110, 60},
                                        .device_scale = 2,
                                        .leaving = c.leaving,
                                        .outgoing_copy_shows = c.outgoing_copy_shows});
    EXPECT_EQ(step.caret.has_value(), c.caret);
    // The field is not secure, so the area comes and goes with the caret.
    EXPECT_EQ(step.ime.has_value(), c.caret);
  }
}

// An input-method target without a caret reports its box in points while it is shown,
// inside the modal subtree and not leaving.
TEST(Caret, InputMethodTargetArea) {
  struct Case {
    const char* name;
    bool target;
    bool hidden;
    bool inside_modal;
    bool leaving;
    bool area;
  };
  const Case cases[] = {
      {"target", true, false, true, false, true},
      {"not a target", false, false, true, false, false},
      {"hidden", true, true, true, false, false},
      {"outside the modal subtree", true, false, false, false, false},
      {"leaving", true, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A bare node without text, edit record or key path is enough: this area depends on the target
    // and hidden flags and on the inputs.
    commit::FlatNode n;
    n.ime_target = c.target;
    n.hidden = c.hidden;
    const auto area = ime_target_area(
        n, {.device_box = {10, 20, 110, 60}, .device_scale = 2, .inside_modal = c.inside_modal, .leaving = c.leaving});
    ASSERT_EQ(area.has_value(), c.area);
    if (c.area) {
      // (10, 20) / 2 gives the corner, and (110 - 10) / 2 by (60 - 20) / 2 the size.
      EXPECT_EQ(*area, (ImeArea{.x = 5, .y = 10, .w = 50, .h = 20}));
    }
  }
}

}  // namespace
}  // namespace kelp::paint::build
