// Where a click puts the keyboard focus, on a real X server (Xvfb) with the
// pointer driven through XTest: a click on an element that takes no focus
// itself gives the focus to the nearest element around it that does, a
// focusable control or one that acts for another element (as a menu's panel
// acts for its trigger); without one, the focus a text field held is cleared,
// whatever Tab order place the elements around have.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kelp/platform/testing/fake_input.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/window_state/window_state.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::TestState;
using testing::WindowRun;

constexpr float kHolderTop = 42, kHolderHeight = 28, kGap = 4;

// What an element around the pressed icon declares.
enum class Holder : std::uint8_t { acting_for_another, tab_stop, focusable, plain };

el::El focus_holder(std::string key, Holder kind) {
  el::El icon = el::El::column()
                    .key("icon")
                    .size(40, 20)
                    .background({0.2f, 0.4f, 0.8f, 1})
                    .on_press([](TestState& s, el::Tx&) { s.heard.push_back("icon"); });
  el::El h = el::El::column().key(std::move(key)).size(200, kHolderHeight).padding(4).background({0.9f, 0.9f, 0.8f, 1});
  if (kind == Holder::focusable) h = std::move(h).interaction_flag(true);
  if (kind == Holder::acting_for_another) h = std::move(h).interaction_key("field");
  if (kind == Holder::tab_stop) h.control_mut().tab_index = 3;
  return std::move(h).child(std::move(icon));
}

// A text field (8..38 down) above four holders of an icon, 28 points high and
// 4 apart from 42 down.
el::El focus_view(el::StateRef state) {
  return el::El::column()
      .key("app")
      .padding(8)
      .gap(kGap)
      .background({1, 1, 1, 1})
      .child(el::El::text_input(state.as<TestState>().draft, el::TextStyle{})
                 .key("field")
                 .size(180, 30)
                 .bind_edit([](TestState& s) -> el::EditState& { return s.draft; }))
      .child(focus_holder("acting", Holder::acting_for_another))
      .child(focus_holder("tab-stop", Holder::tab_stop))
      .child(focus_holder("focusable", Holder::focusable))
      .child(focus_holder("plain", Holder::plain));
}

WindowSpec press_focus_spec() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo press focus";
  spec.size = Points{220, 180};
  spec.min_size = Points{100, 80};
  spec.decorations = false;
  return spec;
}

bool focused_key_ends_with(const std::optional<std::string>& key, std::string_view tail) {
  return key && key->ends_with(tail);
}

TEST(WindowPressFocus, AClickGivesTheFocusToTheNearestElementAroundThatTakesIt) {
  WindowRun run(press_focus_spec(), focus_view);
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  ASSERT_EQ(run.host()->window()->scale_factor(), 1.0f);
  window_state::WindowState& rt = run.state();
  platform::testing::FakeInput input;
  const auto click_at = [&](int x, int y) {
    const platform::PhysicalPosition origin =
        run.host()->window()->inner_position().value_or(platform::PhysicalPosition{});
    input.move_to(static_cast<std::int16_t>(origin.x + x), static_cast<std::int16_t>(origin.y + y));
    input.sync();
    EXPECT_TRUE(run.until([&] { return rt.input.pointer.pos.x == static_cast<float>(x) && run.host()->idle(); }));
    input.button(1, true);
    input.button(1, false);
    input.sync();
  };
  const struct {
    const char* name;
    int row;
    std::optional<std::string_view> focused_after;  // the tail of the focused key; none: no focus
  } cases[] = {
      {"an element acting for another element takes it", 0, "/acting"},
      {"a Tab order place alone takes nothing: the field's focus is cleared", 1, std::nullopt},
      {"a focusable element takes it", 2, "/focusable"},
      {"nothing around takes it: the field's focus is cleared", 3, std::nullopt},
  };
  for (const auto& c : cases) {
    // The field takes the focus from a click on it first.
    click_at(60, 23);
    ASSERT_TRUE(run.until([&] { return focused_key_ends_with(rt.focused_key, "/field") && run.host()->idle(); })) << c.name;
    const std::size_t presses = rt.state_ref().as<TestState>().heard.size();
    const int y = static_cast<int>(kHolderTop + static_cast<float>(c.row) * (kHolderHeight + kGap)) + 4 + 10;
    click_at(32, y);
    // The icon hears its press; the focus moved in the same frame.
    ASSERT_TRUE(run.until([&] {
      return rt.state_ref().as<TestState>().heard.size() == presses + 1 && run.host()->idle();
    })) << c.name;
    if (c.focused_after) {
      EXPECT_TRUE(focused_key_ends_with(rt.focused_key, *c.focused_after)) << c.name << ": " << rt.focused_key.value_or("none");
    } else {
      EXPECT_EQ(rt.focused_key, std::nullopt) << c.name;
    }
  }
}

}  // namespace
}  // namespace kelp::windows
