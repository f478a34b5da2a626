#include "kelp/el/el.h"
#include "kelp/pointer/press_upkeep.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/runtime/testing/bare_window.h"
#include "kelp/window_state/window_state.h"
#include "kelp/text/text_cx.h"

namespace kelp::pointer {
namespace {

enum class Form { field, inert_field, hidden_field, plain_box, absent };

// "app" and, unless absent, "app/x" in the given form.
commit::FlatList tree(Form form) {
  commit::FlatList nodes{{.key_path = "app"}};
  if (form == Form::absent) return nodes;
  commit::FlatNode x{.parent = 0, .key_path = "app/x"};
  if (form != Form::plain_box) x.edit = el::Rc<el::EditField>::make(el::EditField{});
  x.inert = form == Form::inert_field;
  x.hidden = form == Form::hidden_field;
  nodes.push_back(std::move(x));
  return nodes;
}

// A press held on the text field "app/x", its drag queued for the field.
TEST(PressUpkeep, PressesLetGoOfElementsTheNewTreeNoLongerHolds) {
  struct Case {
    const char* name;
    Form form;
    bool press_kept;  // the press record: the element is shown and takes the pointer
    bool field_kept;  // the field press: the field is there and not inert
  };
  for (const Case& c : {Case{"a field", Form::field, true, true},
                        Case{"an inert field", Form::inert_field, true, false},
                        Case{"a hidden field", Form::hidden_field, false, true},
                        Case{"a box that takes no pointer", Form::plain_box, false, false},
                        Case{"a removed field", Form::absent, false, false}}) {
    runtime::testing::BareWindow rt_window;
    window_state::WindowState& rt = rt_window.state();
    window_state::PointerState& ptr = rt.input.pointer;
    ptr.press = window_state::PressRecord{.key = "app/x"};
    ptr.press_inside = true;
    rt.held_press = runtime::HeldPress{.key = "app/x", .due = 1.0};
    ptr.presses.press("app/x", 0.0, {}, 0.5, false);
    ptr.presses.pending.push_back({.key = "app/x", .phase = window_state::EditPhase::drag});

    let_go_of_removed(rt, tree(c.form));

    EXPECT_EQ(ptr.press.has_value(), c.press_kept) << c.name;
    EXPECT_EQ(ptr.press_inside, c.press_kept) << c.name;
    EXPECT_EQ(rt.held_press.has_value(), c.press_kept) << c.name;
    EXPECT_EQ(ptr.presses.target.has_value(), c.field_kept) << c.name;
    ASSERT_EQ(ptr.presses.pending.size(), 1u) << c.name;
    EXPECT_EQ(ptr.presses.pending.front().phase, c.field_kept ? window_state::EditPhase::drag : window_state::EditPhase::ended) << c.name;
  }
}

}  // namespace
}  // namespace kelp::pointer
