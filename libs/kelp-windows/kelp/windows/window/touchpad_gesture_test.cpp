// Touchpad pinches over a main window on a headless sway, which has no touchpad: the
// compositor's pinch events are handed to the window's connection the way libwayland
// dispatches them, through the listener of the window's own pinch object. Spread and
// turned over the card, the pinch grows the card's bar by its spread and the turn bar
// by its degrees, as sway's output shows; over the bare page nothing grows, and a
// pinch the system takes over keeps what it did (the card decides what to undo).
#include <gtest/gtest.h>

#include <pointer-gestures-unstable-v1-client-protocol.h>
#include <wayland-client.h>

#include <optional>
#include <string>
#include <vector>

#include "base/testing/scoped_env.h"
#include "kelp/el/el.h"
#include "kelp/platform/wayland/event_loop.h"
#include "kelp/platform/wayland/testing/headless_sway.h"
#include "kelp/platform/wayland/testing/virtual_pointer.h"
#include "kelp/platform/wayland/window.h"
#include "kelp/window_state/window_state.h"
#include "kelp/windows/testing/window_run.h"

namespace kelp::windows {
namespace {

namespace wt = platform::wayland::testing;
using testing::Desktop;
using testing::TestState;
using testing::WindowRun;

constexpr float kBar = 100;  // each bar's width before any gesture, points
constexpr wt::Rgb kWhite{255, 255, 255};
constexpr wt::Rgb kZoomBlue{0, 0, 255};
constexpr wt::Rgb kTurnRed{255, 0, 0};

// What the card heard: the sum of the pinch changes and of the turns.
struct Heard {
  float zoom = 1, turn = 0;
};
Heard heard_of(const TestState& s) {
  Heard h;
  for (const std::string& line : s.heard) {
    if (line.starts_with("zoom ")) h.zoom += std::stof(line.substr(5));
    if (line.starts_with("turn ")) h.turn += std::stof(line.substr(5));
  }
  return h;
}

// page (white, padding 20) > card (0..300 x 0..120 inside the page), which takes
// presses too, so the pointer finds it: a blue bar as wide as 100 points times the
// zoom, a red bar 100 points plus one per degree.
el::El gesture_view(el::StateRef state) {
  const Heard h = heard_of(state.as<TestState>());
  return el::El::column()
      .key("page")
      .padding(20)
      .background({1, 1, 1, 1})
      .child(el::El::column()
                 .key("card")
                 .size(300, 120)
                 .gap(20)
                 .on_press([](TestState& s, el::Tx&) { s.heard.push_back("press"); })
                 .on_magnify([](TestState& s, float change, el::Tx&) { s.heard.push_back("zoom " + std::to_string(change)); })
                 .on_rotate([](TestState& s, float degrees, el::Tx&) { s.heard.push_back("turn " + std::to_string(degrees)); })
                 .child(el::El().key("zoom-bar").size(kBar * h.zoom, 40).background({0, 0, 1, 1}))
                 .child(el::El().key("turn-bar").size(kBar + h.turn, 40).background({1, 0, 0, 1})));
}

WindowSpec gesture_spec() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo pinch";
  spec.size = Points{360, 200};
  return spec;
}

// The window's connection and the pinch object it holds for the seat's pointer.
struct Pinches {
  platform::wayland::Connection* connection = nullptr;
  const zwp_pointer_gesture_pinch_v1_listener* listener = nullptr;
  zwp_pointer_gesture_pinch_v1* gesture = nullptr;
  std::uint32_t time = 1;

  void begin(wl_surface* surface) { listener->begin(connection, gesture, 1, time++, surface, 2); }
  void update(double scale, double degrees) {
    listener->update(connection, gesture, time++, 0, 0, wl_fixed_from_double(scale), wl_fixed_from_double(degrees));
  }
  void end(bool cancelled) { listener->end(connection, gesture, 2, time++, cancelled ? 1 : 0); }
};

struct GestureFixture {
  wt::HeadlessSway sway;
  base::testing::ScopedEnv display{"WAYLAND_DISPLAY", sway.display()};
  base::testing::ScopedEnv runtime_dir{"XDG_RUNTIME_DIR", std::nullopt};
  std::optional<WindowRun> run;
  std::optional<wt::View> view;
  // The headless seat has a pointer, and so pinches, once a pointer device is there.
  std::optional<wt::VirtualPointer> pointer;

  GestureFixture() {
    sway.use();
    pointer.emplace(sway.display());
    run.emplace(gesture_spec(), gesture_view, Desktop::environment);
  }
  bool ready() {
    // The output shows the cursor: it waits in the far corner, away from the bars.
    pointer->move_to(790, 590, 800, 600);
    return run->failure().empty() && run->until([&] {
      view = sway.view("kelp_windows_tests");
      return run->host() && run->host()->launched() && run->host()->idle() && view &&
             sway.pixel(view->x + 4, view->y + 4) == kWhite && pinches().listener != nullptr;
    });
  }
  Pinches pinches() {
    auto* loop = dynamic_cast<platform::wayland::WaylandEventLoop*>(&run->loop());
    if (loop == nullptr) return {};
    platform::wayland::Connection& c = *loop->connection();
    zwp_pointer_gesture_pinch_v1* gesture = c.pointer.pinch.gesture;
    if (gesture == nullptr) return {};
    return {.connection = static_cast<platform::wayland::Connection*>(
                wl_proxy_get_user_data(reinterpret_cast<wl_proxy*>(gesture))),
            .listener = static_cast<const zwp_pointer_gesture_pinch_v1_listener*>(
                wl_proxy_get_listener(reinterpret_cast<wl_proxy*>(gesture))),
            .gesture = gesture};
  }
  // Moves the pointer over the window and waits until the window knows it there.
  bool point_at(int x, int y) {
    pointer->move_to(static_cast<std::uint32_t>(view->x + x), static_cast<std::uint32_t>(view->y + y), 800, 600);
    const window_state::PointerState& p = run->state().input.pointer;
    return run->until([&] { return p.inside && p.pos.x == static_cast<float>(x) && p.pos.y == static_cast<float>(y); });
  }
  wl_surface* surface() const {
    const auto* w = dynamic_cast<const platform::wayland::WaylandWindow*>(run->host()->window().get());
    return w != nullptr ? w->surface() : nullptr;
  }
  // The width of a bar as the output shows it: the run of its colour along a row
  // of the bar the cursor does not cover, from the card's left edge (20 points
  // into the window).
  int shown_width(int row, const wt::Rgb& colour) const {
    const std::optional<wt::Screenshot> shot = sway.capture(view->x + 20, view->y + row, 300, 1);
    if (!shot) return -1;
    int width = 0;
    while (width < shot->width && shot->at(width, 0) == colour) ++width;
    return width;
  }
  int zoom_width() const { return shown_width(40, kZoomBlue); }
  int turn_width() const { return shown_width(110, kTurnRed); }
};

TEST(TouchpadGestures, APinchOverTheCardGrowsItByItsSpreadAndItsTurn) {
  GestureFixture f;
  ASSERT_TRUE(f.ready()) << f.run->failure();
  Pinches pinch = f.pinches();
  ASSERT_NE(pinch.listener, nullptr) << "the window holds a pinch object of the compositor's pointer gestures";
  ASSERT_NE(f.surface(), nullptr);
  ASSERT_EQ(f.zoom_width(), 100);
  ASSERT_EQ(f.turn_width(), 100);

  ASSERT_TRUE(f.point_at(60, 60));
  // Spread to one and a half times, turned 10 degrees and back 4; lifted.
  pinch.begin(f.surface());
  pinch.update(1.25, 10);
  pinch.update(1.5, -4);
  pinch.end(false);
  ASSERT_TRUE(f.run->until([&] { return f.run->host()->idle() && f.zoom_width() == 150 && f.turn_width() == 106; }))
      << "shown " << f.zoom_width() << " and " << f.turn_width();
}

TEST(TouchpadGestures, APinchOverThePageOrOneTheSystemTakesOverGrowsNothingMore) {
  GestureFixture f;
  ASSERT_TRUE(f.ready()) << f.run->failure();
  Pinches pinch = f.pinches();
  ASSERT_NE(pinch.listener, nullptr);
  // Over the page below the card: no element up to the root magnifies or turns.
  ASSERT_TRUE(f.point_at(60, 170));
  pinch.begin(f.surface());
  pinch.update(2.0, 30);
  pinch.end(false);
  // Then over the card, a pinch the system takes over after its first spread.
  ASSERT_TRUE(f.point_at(60, 60));
  pinch.begin(f.surface());
  pinch.update(1.25, 0);
  pinch.end(true);
  ASSERT_TRUE(f.run->until([&] { return f.run->host()->idle() && f.zoom_width() == 125; }))
      << "shown " << f.zoom_width();
  EXPECT_EQ(f.turn_width(), 100);
  EXPECT_EQ(heard_of(f.run->state().state_ref().as<TestState>()).zoom, 1.25f);
}

}  // namespace
}  // namespace kelp::windows
