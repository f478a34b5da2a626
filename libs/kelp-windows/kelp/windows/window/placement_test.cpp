// A window's placement on a real X server: a placement request moves the
// window to its place on its display, also one the application asked for
// before the window existed; a request for a position drops the placement.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "kelp/windows/run.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::WindowRun;

WindowSpec placement_spec() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo placement";
  spec.size = Points{200, 120};
  spec.min_size = Points{100, 80};
  spec.decorations = false;
  return spec;
}

void wake(WindowRun& run, WakeKind kind, std::any payload) {
  LoopView view(run.loop());
  run.registry().user_event(view, WakeEvent{.kind = kind, .host = 0, .payload = std::move(payload)});
}

bool at(WindowRun& run, platform::PhysicalPosition where) {
  return run.until([&] { return run.host()->window()->outer_position() == where; });
}

TEST(WindowPlacement, APlacementRequestPutsTheWindowInItsPlaceOnItsDisplay) {
  WindowRun run(placement_spec());
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  platform::PlatformWindow& window = *run.host()->window();
  const std::optional<platform::Display> display = window.current_display();
  ASSERT_TRUE(display.has_value());
  ASSERT_EQ(window.scale_factor(), 1.0f);  // the test server's scale: points are pixels
  const auto X = display->position.x, Y = display->position.y;
  const auto W = static_cast<std::int32_t>(display->size.width), H = static_cast<std::int32_t>(display->size.height);
  const auto w = static_cast<std::int32_t>(window.outer_size().width);
  const auto h = static_cast<std::int32_t>(window.outer_size().height);
  struct Case {
    const char* name;
    overlay::PositionMode placement;
    platform::PhysicalPosition expected;
  } cases[] = {
      {"end and bottom edges, insets 10 and 20",
       overlay::Anchored{.h = overlay::HEdge::End, .v = overlay::VEdge::Bottom, .inset1 = 10, .inset2 = 20},
       {X + W - w - 20, Y + H - h - 10}},
      {"start and top edges", overlay::Anchored{.h = overlay::HEdge::Start, .v = overlay::VEdge::Top, .inset1 = 7, .inset2 = 9},
       {X + 9, Y + 7}},
      {"an offset", overlay::Frame{.x = 30, .y = 40, .width = 200, .height = 120}, {X + 30, Y + 40}},
  };
  for (const Case& c : cases) {
    wake(run, WakeKind::placement, c.placement);
    EXPECT_TRUE(at(run, c.expected)) << c.name;
    EXPECT_TRUE(run.host()->placement().has_value()) << c.name;
  }
  // A position of its own replaces the placement.
  wake(run, WakeKind::move, platform::PhysicalPosition{.x = X + 50, .y = Y + 60});
  EXPECT_TRUE(at(run, {X + 50, Y + 60}));
  EXPECT_FALSE(run.host()->placement().has_value());
}

TEST(WindowPlacement, APlacementAskedBeforeTheWindowExistsPlacesItWhenItIsMade) {
  WindowSpec spec = placement_spec();
  spec.visible = false;  // made only when the application shows it
  WindowRun run(std::move(spec));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() != nullptr; }));
  run.app().request_placement(overlay::Frame{.x = 70, .y = 90, .width = 200, .height = 120});
  ASSERT_TRUE(run.until([&] { return run.host()->placement().has_value(); }));
  EXPECT_EQ(run.host()->window(), nullptr);
  run.app().activate();
  ASSERT_TRUE(run.until([&] { return run.host()->window() && run.host()->launched(); }));
  const std::optional<platform::Display> display = run.host()->window()->current_display();
  ASSERT_TRUE(display.has_value());
  EXPECT_TRUE(at(run, {display->position.x + 70, display->position.y + 90}));
}

}  // namespace
}  // namespace kelp::windows
