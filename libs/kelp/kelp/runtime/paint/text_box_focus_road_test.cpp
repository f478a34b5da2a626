// A kit text box in a window: the keyboard focus reaches the application's
// edit state, so the view draws the field's focus ring while it holds the
// focus and takes it away when the focus leaves.
#include <gtest/gtest.h>

#include <utility>

#include "kelp/commit/node_paint.h"
#include "kelp/el/el.h"
#include "kelp/el/paint.h"
#include "kelp/input/queue.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp_kit/controls/button.h"
#include "kelp_kit/text_box/text_box.h"

namespace kelp::runtime::paint {
namespace {

// Held outside the window's own state, which is an empty NoState, so the view, the edit binding
// and the test body all work on this one object.
el::EditState focus_road_edit;

kelp_kit::TextBox focus_road_box() {
  kelp_kit::TextBox box{.edit = focus_road_edit, .placeholder = "Search"};
  // The accessor returns a reference to the global and ignores the state passed in, so a focus
  // change written through the binding is what the next view build and the test read.
  box.always_modifiers.emplace_back([](el::El input) {
    return std::move(input).bind_edit([](testing::NoState&) -> el::EditState& { return focus_road_edit; });
  });
  return box;
}

el::El focus_road_view(el::StateRef) {
  static const kelp_kit::KitTheme theme = kelp_kit::KitTheme::base(false);
  kelp_kit::ButtonConfig next{.label = "Next"};
  next.modifiers.emplace_back([](el::El b) { return std::move(b).key("next"); });
  return el::El::column()
      .key("app")
      .child(kelp_kit::TextBox::view(focus_road_box(), theme).key("field"))
      .child(kelp_kit::Button::view(std::move(next), theme));
}

// Empty both when the field has no decoration and when its decoration has no outline, so "no ring"
// covers either case.
std::optional<el::Outline> focus_road_ring(const testing::Window& w) {
  const el::Decoration* d = commit::paint_of(w.node("field")).decoration.get();
  return d != nullptr ? d->outline : std::nullopt;
}

TEST(TextBoxFocusRoad, TheFieldsFocusedFlagAndRingFollowTheKeyboardFocus) {
  focus_road_edit = el::EditState::from_text("hello");
  testing::Window w(focus_road_view);
  w.frame(0.1);
  EXPECT_FALSE(focus_road_edit.focused);
  EXPECT_FALSE(focus_road_ring(w));

  // The event is only queued here; the frame after it moves the focus, and that same frame must
  // already show the flag and the ring. Focus lands on the node "input", while the ring is looked
  // up on "field".
  input::push_window_event(w.rt, el::KeyEvent{.key = el::NamedKey::Tab});
  w.frame(0.1);
  ASSERT_EQ(w.rt.focused_key, w.node("input").key_path);
  EXPECT_TRUE(focus_road_edit.focused);
  // Asserted, not expected, because the next line dereferences the optional.
  ASSERT_TRUE(focus_road_ring(w));
  EXPECT_EQ(focus_road_ring(w)->color, kelp_kit::KitTheme::base(false).colors.focus_ring);

  input::push_window_event(w.rt, el::KeyEvent{.key = el::NamedKey::Tab});
  w.frame(0.1);
  ASSERT_EQ(w.rt.focused_key, w.node("next").key_path);
  EXPECT_FALSE(focus_road_edit.focused);
  EXPECT_FALSE(focus_road_ring(w));
}

}  // namespace
}  // namespace kelp::runtime::paint
