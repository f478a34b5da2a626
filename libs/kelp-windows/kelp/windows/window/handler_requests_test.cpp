// What a handler's transaction asks of its window, through a real window host
// on a private X server: a button's new title reaches the platform window,
// and the window's activation callback asking to drop the keyboard focus
// leaves no element focused.
#include <gtest/gtest.h>

#include <string>

#include "kelp/platform/testing/fake_input.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/window_state/window_state.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::TestState;
using testing::WindowRun;

// A text field (12..172 across, 12..42 down) above a button (12..132,
// 50..80) that renames the window.
el::El renaming_view(el::StateRef state) {
  return el::El::column()
      .key("app")
      .padding(12)
      .gap(8)
      .background({1, 1, 1, 1})
      .child(el::El::text_input(state.as<TestState>().draft, el::TextStyle{})
                 .key("field")
                 .size(160, 30)
                 .bind_edit([](TestState& s) -> el::EditState& { return s.draft; }))
      .child(el::El::column().key("rename").size(120, 30).background({0.3f, 0.5f, 0.2f, 1}).on_press(
          [](TestState&, el::Tx& tx) { tx.title = "Talvo — renamed"; }));
}

WindowSpec renaming_spec() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo requests";
  spec.size = Points{200, 120};
  spec.min_size = Points{100, 80};
  spec.on_activate = el::SharedFn<bool(el::HS, bool, el::Tx&)>([](el::HS, bool, el::Tx& tx) {
    tx.release_focus = true;
    return true;
  });
  return spec;
}

TEST(WindowHandlerRequests, ATitleAndABlurFromAHandlerReachTheWindow) {
  WindowRun run(renaming_spec(), renaming_view);
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  platform::testing::FakeInput x;
  const xcb_window_t xid = std::get<platform::XcbWindowHandle>(run.host()->window()->native_handle()).window;
  ASSERT_EQ(x.property(xid, "_NET_WM_NAME"), "Talvo requests");
  const platform::PhysicalPosition origin = run.host()->window()->inner_position().value_or(platform::PhysicalPosition{});
  const auto click_at = [&](int wx, int wy) {
    x.move_to(static_cast<std::int16_t>(origin.x + wx), static_cast<std::int16_t>(origin.y + wy));
    x.sync();
    x.button(1, true);
    x.button(1, false);
    x.sync();
  };
  click_at(60, 65);
  ASSERT_TRUE(run.until([&] { return x.property(xid, "_NET_WM_NAME") == "Talvo — renamed" && run.host()->idle(); }));
  EXPECT_FALSE(run.state().title_changed) << "the host took the title";

  click_at(60, 27);
  ASSERT_TRUE(run.until([&] { return run.state().focused_key.has_value() && run.host()->idle(); }));
  LoopView view(run.loop());
  ASSERT_TRUE(run.host()->activate(view, true));
  EXPECT_FALSE(run.state().focused_key) << "the callback's request dropped the focus";
}

}  // namespace
}  // namespace kelp::windows
