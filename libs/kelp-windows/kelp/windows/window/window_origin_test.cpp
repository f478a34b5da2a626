// A window moved on a private X server (Xvfb) by another client, as a window manager
// or the user would: the host reads the window's new place on the screen, and an
// element that watches where it is on the screen hears its rectangle there, while one
// that watches only its place in the window hears nothing of the move.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::TestState;
using testing::WindowRun;

struct PlacesHeard {
  std::vector<el::Rect> in_window, on_screen;
};
PlacesHeard places_heard;

// app (12 points of padding) > row of: card (40 x 30) watching its window rectangle,
// then badge (24 x 30) watching its rectangle on the screen, at (52, 12) in the window.
el::El watched_badge_view(el::StateRef) {
  el::El card = el::El().key("card").size(40, 30).background({0.2f, 0.4f, 0.8f, 1});
  card.handlers_mut().on_layout_tx = el::states::erase<void(const el::Rect&, el::Tx&)>(
      [](TestState&, const el::Rect& r, el::Tx&) { places_heard.in_window.push_back(r); });
  el::El badge = el::El().key("badge").size(24, 30).background({0.8f, 0.3f, 0.2f, 1});
  badge.handlers_mut().on_drawn_layout_tx = el::states::erase<void(const el::Rect&, el::Tx&)>(
      [](TestState&, const el::Rect& r, el::Tx&) { places_heard.on_screen.push_back(r); });
  return el::El::column()
      .key("app")
      .padding(12)
      .background({1, 1, 1, 1})
      .align_items(el::item_align::start)
      .child(el::El().key("row").direction(el::FlexDirection::Row).child(std::move(card)).child(std::move(badge)));
}

WindowSpec origin_spec() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo window origin";
  spec.size = Points{200, 120};
  spec.min_size = Points{100, 80};
  spec.decorations = false;
  return spec;
}

// Moves the window from a client of its own; the server has carried the request out
// once it answers a later one.
void move_from_outside(WindowRun& run, std::int32_t x, std::int32_t y) {
  const auto handle = std::get<platform::XcbWindowHandle>(run.host()->window()->native_handle());
  const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> c(xcb_connect(nullptr, nullptr), xcb_disconnect);
  const std::uint32_t at[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
  xcb_configure_window(c.get(), handle.window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
  std::free(xcb_get_input_focus_reply(c.get(), xcb_get_input_focus(c.get()), nullptr));
}

TEST(WindowOrigin, AWindowMovedByAnotherClientTellsTheElementsThatWatchTheScreen) {
  places_heard = {};
  WindowRun run(origin_spec(), watched_badge_view);
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  ASSERT_EQ(run.host()->window()->scale_factor(), 1.0f);  // the test server's scale: points are pixels
  const std::optional<platform::PhysicalPosition> start = run.host()->window()->inner_position();
  ASSERT_TRUE(start.has_value());
  const auto badge_at = [](std::int32_t x, std::int32_t y) {
    return el::Rect{static_cast<float>(x) + 52, static_cast<float>(y) + 12, 24, 30};
  };
  ASSERT_TRUE(run.until([&] { return !places_heard.on_screen.empty() && !places_heard.in_window.empty(); }));
  ASSERT_TRUE(run.until([&] { return places_heard.on_screen.back() == badge_at(start->x, start->y); }));
  EXPECT_EQ(places_heard.in_window.back(), (el::Rect{12, 12, 40, 30}));
  const std::size_t in_window_before = places_heard.in_window.size();

  struct Move {
    const char* name;
    std::int32_t x, y;
  } moves[] = {{"right and down", 37, 51}, {"further on", 140, 90}, {"back to the corner", 0, 0}};
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    const std::size_t heard_before = places_heard.on_screen.size();
    move_from_outside(run, m.x, m.y);
    EXPECT_TRUE(run.until([&] { return places_heard.on_screen.size() > heard_before; }));
    EXPECT_EQ(places_heard.on_screen.back(), badge_at(m.x, m.y));
    EXPECT_EQ(run.host()->window()->inner_position(), (platform::PhysicalPosition{m.x, m.y}));
  }
  EXPECT_EQ(places_heard.in_window.size(), in_window_before);
}

}  // namespace
}  // namespace kelp::windows
