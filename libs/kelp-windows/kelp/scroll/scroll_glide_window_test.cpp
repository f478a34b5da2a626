// A glide in a real window on a private X server (Xvfb), driven through XTest: a
// click asks its list for an animated scroll to the end, and the list glides there
// over the window's own frames (the first after the idle window woke is all paint
// time, the later ones are split as the host catches up), ends exactly at the end
// and lets the window go idle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/window_state/window_state.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::TestState;
using testing::WindowRun;

// app: a button "end" (8..38 down) above a list (46..146) of 20 rows of 40 points,
// so the list's end is 700 points down.
el::El gliding_list_view(el::StateRef) {
  el::El rows = el::El::column().key("rows");
  for (int i = 0; i < 20; ++i) {
    rows = std::move(rows).child(el::El::column()
                                     .key("row" + std::to_string(i))
                                     .size(160, 40)
                                     .background({0.2f, 0.02f * static_cast<float>(i), 0.6f, 1}));
  }
  return el::El::column()
      .key("app")
      .padding(8)
      .gap(8)
      .background({1, 1, 1, 1})
      .child(el::El()
                 .key("end")
                 .label("End")
                 .size(100, 30)
                 .background({0.2f, 0.4f, 0.8f, 1})
                 .on_press([](TestState& s, el::Tx& tx) {
                   s.heard.push_back("end");
                   tx.scroll_to_end("list", true);
                 }))
      .child(el::El::column().key("list").size(180, 100).scroll(el::ScrollKind::Plain).child(std::move(rows)));
}

WindowSpec glide_spec() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo glide";
  spec.size = Points{220, 170};
  spec.min_size = Points{100, 80};
  return spec;
}

TEST(WindowGlide, AnAnimatedScrollToTheEndGlidesOverTheWindowsFramesAndEndsThere) {
  WindowRun run(glide_spec(), gliding_list_view);
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  window_state::WindowState& rt = run.state();
  const auto list_state = [&]() -> const commit::scroll_requests::ContainerScroll* {
    for (const commit::FlatNode& n : rt.nodes) {
      if (n.key_path.ends_with("list") && rt.key_state.scroll_state) return rt.key_state.scroll_state(n.id);
    }
    return nullptr;
  };
  ASSERT_NE(list_state(), nullptr);
  ASSERT_EQ(list_state()->y.offset, 0.0);

  platform::testing::FakeInput input;
  const platform::PhysicalPosition origin = run.host()->window()->inner_position().value_or(platform::PhysicalPosition{});
  input.move_to(static_cast<std::int16_t>(origin.x + 50), static_cast<std::int16_t>(origin.y + 20));
  input.sync();
  ASSERT_TRUE(run.until([&] { return rt.input.pointer.pos.y == 20.0f; }));
  input.button(1, true);
  input.button(1, false);
  input.sync();
  ASSERT_TRUE(run.until([&] { return !rt.state_ref().as<TestState>().heard.empty(); }));

  // Every offset the list takes on its way, until it rests and the window idles.
  std::vector<double> offsets;
  ASSERT_TRUE(run.until([&] {
    const auto* s = list_state();
    if (s && (offsets.empty() || offsets.back() != s->y.offset)) offsets.push_back(s->y.offset);
    return s && !s->y.target && !s->animating && run.host()->idle();
  }));
  EXPECT_EQ(list_state()->y.offset, 700.0);
  ASSERT_FALSE(offsets.empty());
  // It sets off at most two list heights before the end and covers the rest in
  // several frames, never turning back.
  EXPECT_GE(offsets.front(), 500.0);
  const auto between = std::ranges::count_if(offsets, [](double y) { return y > 500.0 && y < 700.0; });
  EXPECT_GE(between, 3);
  EXPECT_TRUE(std::ranges::is_sorted(offsets));
  EXPECT_EQ(offsets.back(), 700.0);
}

}  // namespace
}  // namespace kelp::windows
