#include "kelp/platform/wayland/window.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "kelp/platform/wayland/event_loop.h"
#include "kelp/platform/testing/recording_handler.h"
#include "kelp/platform/wayland/testing/headless_sway.h"
#include "kelp/platform/wayland/testing/solid_buffer.h"
#include "kelp/platform/wayland/testing/virtual_pointer.h"

namespace kelp::platform::wayland {
namespace {

using platform::testing::RecordingHandler;
using testing::HeadlessSway;
using testing::Rgb;
using testing::SolidBuffers;

// The index of the first event of type E for `id` at or after `from`.
template <class E>
std::optional<std::size_t> first_at(const RecordingHandler& h, WindowId id, std::size_t from = 0) {
  for (std::size_t i = from; i < h.events.size(); ++i) {
    if (h.events[i].id == id && std::holds_alternative<E>(h.events[i].event)) return i;
  }
  return std::nullopt;
}

class WaylandWindowTest : public ::testing::Test {
 protected:
  // A compositor of each test's own: the seat's focus and devices that one
  // test leaves behind would decide where the next test's windows get focus.
  void SetUp() override {
    sway_ = std::make_unique<HeadlessSway>();
    auto connection = Connection::open(sway_->display().c_str());
    ASSERT_TRUE(connection) << connection.error().full();
    connection_ = *connection;
    loop_ = std::make_unique<WaylandEventLoop>(connection_);
    buffers_ = std::make_unique<SolidBuffers>(connection_->shm);
  }
  void TearDown() override {
    window_.reset();
    buffers_.reset();
    loop_.reset();
    connection_.reset();
    sway_.reset();
  }

  // A shown window, painted grey so that sway maps it.
  WaylandWindow& open(const std::string& app_id) {
    auto window = loop_->create_window(WindowAttributes{
        .title = "kelp " + app_id, .inner_size = LogicalSize{.width = 400, .height = 300}, .app_class = app_id});
    EXPECT_TRUE(window) << window.error().full();
    window_ = std::dynamic_pointer_cast<WaylandWindow>(*window);
    paint(Rgb{128, 128, 128});
    return *window_;
  }
  void paint(Rgb colour) {
    const PhysicalSize size = window_->inner_size();
    buffers_->paint(window_->surface(), size.width, size.height, colour);
  }
  bool pump_until(const std::function<bool()>& done) { return platform::testing::pump_until(*loop_, recorder_, done); }
  // Pumps until sway's tree answers `done` for the window (the loop keeps
  // answering the compositor meanwhile).
  bool until_view(const std::string& app_id, const std::function<bool(const std::optional<testing::View>&)>& done) {
    return pump_until([&] { return done(sway_->view(app_id)); });
  }

  std::unique_ptr<HeadlessSway> sway_;
  std::shared_ptr<Connection> connection_;
  std::unique_ptr<WaylandEventLoop> loop_;
  std::unique_ptr<SolidBuffers> buffers_;
  std::shared_ptr<WaylandWindow> window_;
  RecordingHandler recorder_;
};

TEST_F(WaylandWindowTest, ToplevelIsConfiguredShownResizedAndClosed) {
  WaylandWindow& w = open("kelp.lifecycle");
  // Tiled alone on the 800 x 600 output, without borders, once mapped.
  ASSERT_TRUE(until_view("kelp.lifecycle", [&](const auto& v) {
    const auto sizes = recorder_.all<Resized>(w.id());
    return v && v->width == 800 && !sizes.empty() && sizes.back().size == PhysicalSize{800, 600};
  }));
  EXPECT_EQ(sway_->view("kelp.lifecycle")->name, "kelp kelp.lifecycle");
  ASSERT_TRUE(pump_until([&] { return recorder_.has<VisibilityChanged>(w.id()); }));
  EXPECT_TRUE(recorder_.all<VisibilityChanged>(w.id()).front().visible);
  EXPECT_EQ(recorder_.all<Resized>(w.id()).back().size, (PhysicalSize{800, 600}));

  // The compositor resizes the window: the new size reaches the loop.
  ASSERT_TRUE(sway_->swaymsg({"[app_id=kelp.lifecycle] floating enable, resize set 320 240"}));
  ASSERT_TRUE(pump_until([&] {
    const auto sizes = recorder_.all<Resized>(w.id());
    return !sizes.empty() && sizes.back().size == PhysicalSize{320, 240};
  }));
  EXPECT_EQ(w.inner_size(), (PhysicalSize{320, 240}));
  paint(Rgb{128, 128, 128});
  ASSERT_TRUE(until_view("kelp.lifecycle", [](const auto& v) { return v && v->width == 320 && v->height == 240; }));

  // Hidden, the window leaves the tree; shown again, it comes back.
  w.set_visible(false);
  ASSERT_TRUE(until_view("kelp.lifecycle", [&](const auto& v) {
    return !v.has_value() && !recorder_.all<VisibilityChanged>(w.id()).back().visible;
  }));
  EXPECT_EQ(w.is_visible(), false);
  w.set_visible(true);
  ASSERT_TRUE(pump_until([&] { return recorder_.all<VisibilityChanged>(w.id()).back().visible; }));
  paint(Rgb{128, 128, 128});
  ASSERT_TRUE(until_view("kelp.lifecycle", [](const auto& v) { return v.has_value(); }));

  // The compositor asks the window to close; dropping it unmaps it.
  ASSERT_TRUE(sway_->swaymsg({"[app_id=kelp.lifecycle] kill"}));
  ASSERT_TRUE(pump_until([&] { return recorder_.has<CloseRequested>(w.id()); }));
  window_.reset();
  ASSERT_TRUE(until_view("kelp.lifecycle", [](const auto& v) { return !v.has_value(); }));
}

TEST_F(WaylandWindowTest, KeyboardTextAndPointerReachTheLoop) {
  WaylandWindow& w = open("kelp.input");
  ASSERT_TRUE(until_view("kelp.input", [](const auto& v) { return v && v->focused; }));

  // A keyboard comes to the seat: the focused window gets the keyboard focus, then the text.
  sway_->hold_keyboard();
  ASSERT_TRUE(pump_until([&] { return w.has_focus(); }));
  ASSERT_TRUE(sway_->type("hé"));
  const auto typed = [&] {
    std::string text;
    for (const auto& k : recorder_.all<KeyboardInput>(w.id())) {
      if (k.event.state == KeyState::Pressed) text += k.event.text;
    }
    return text;
  };
  ASSERT_TRUE(pump_until([&] { return typed() == "hé"; })) << typed();
  ASSERT_TRUE(recorder_.has<Focused>(w.id()));
  EXPECT_TRUE(recorder_.all<Focused>(w.id()).front().focused);
  EXPECT_LT(*first_at<Focused>(recorder_, w.id()), *first_at<KeyboardInput>(recorder_, w.id()));
  const KeyboardInput first_key = recorder_.all<KeyboardInput>(w.id()).front();
  EXPECT_EQ(first_key.event.logical, LogicalKey{CharacterKey{"h"}});
  EXPECT_EQ(first_key.event.unmodified_text, "h");
  EXPECT_FALSE(first_key.synthetic);

  // A held key repeats at the compositor's rate once its delay is over: due
  // now, the next iteration sends the repeated press.
  ASSERT_GT(connection_->repeat.rate, 0);
  connection_->repeat.key = 35;  // KEY_H
  connection_->repeat.window = w.id();
  connection_->repeat.next = std::chrono::steady_clock::now();
  const std::size_t before_repeat = recorder_.events.size();
  loop_->pump(recorder_, std::chrono::milliseconds(0));
  const auto repeated = first_at<KeyboardInput>(recorder_, w.id(), before_repeat);
  ASSERT_TRUE(repeated.has_value());
  const KeyEvent& again = std::get<KeyboardInput>(recorder_.events[*repeated].event).event;
  EXPECT_TRUE(again.repeat);
  EXPECT_EQ(again.keycode, 35u + 8);  // xkb counts keys from 8
  connection_->repeat.key.reset();

  // A pointer device of the test's own: moved over the window (tiled at the
  // output's origin), pressed and released, the wheel turned down. The window
  // first draws at the size the compositor gave it (a smaller buffer would sit
  // centred in its tile, away from the output's corner), and the compositor
  // has taken that drawing before the pointer comes: the pointer's moves
  // travel on another connection and could overtake it.
  ASSERT_TRUE(pump_until([&] { return w.inner_size() == PhysicalSize{800, 600}; }));
  paint(Rgb{128, 128, 128});
  ASSERT_NE(wl_display_roundtrip(connection_->display()), -1);
  testing::VirtualPointer pointer(sway_->display());
  pointer.move_to(120, 80, 800, 600);
  ASSERT_TRUE(pump_until([&] {
    const auto moves = recorder_.all<PointerMoved>(w.id());
    return !moves.empty() && moves.back().position == PointerPosition{120, 80};
  }));
  EXPECT_TRUE(recorder_.has<PointerEntered>(w.id()));
  pointer.button(0x110, true);
  pointer.button(0x110, false);
  pointer.button(0x111, true);
  ASSERT_TRUE(pump_until([&] { return recorder_.all<Button>(w.id()).size() >= 3; }));
  const auto buttons = recorder_.all<Button>(w.id());
  EXPECT_EQ(buttons[0], (Button{.button = MouseButton::Left, .state = ButtonState::Pressed, .number = 0x110}));
  EXPECT_EQ(buttons[1], (Button{.button = MouseButton::Left, .state = ButtonState::Released, .number = 0x110}));
  EXPECT_EQ(buttons[2], (Button{.button = MouseButton::Right, .state = ButtonState::Pressed, .number = 0x111}));
  pointer.button(0x111, false);
  pointer.wheel(2);
  ASSERT_TRUE(pump_until([&] { return !recorder_.all<Wheel>(w.id()).empty(); }));
  EXPECT_EQ(recorder_.all<Wheel>(w.id()).front(),
            (Wheel{.delta = LineDelta{.x = 0, .y = -2}, .phase = TouchPhase::Moved}));  // down: content moves up
}

TEST_F(WaylandWindowTest, CustomCursorShowsOverTheWindow) {
  WaylandWindow& w = open("kelp.cursor");
  ASSERT_TRUE(until_view("kelp.cursor", [](const auto& v) { return v && v->width == 800; }));
  pixels::RgbaImage green{.width = 16, .height = 16, .pixels = {}};
  for (int i = 0; i < 16 * 16; ++i) green.pixels.insert(green.pixels.end(), {0, 200, 0, 255});
  auto cursor = loop_->create_custom_cursor(green, {.x = 0, .y = 0});
  ASSERT_TRUE(cursor) << cursor.error();
  w.set_custom_cursor(*cursor);
  ASSERT_TRUE(pump_until([&] { return sway_->pixel(208, 208) == Rgb{128, 128, 128}; }));
  testing::VirtualPointer pointer(sway_->display());
  pointer.move_to(200, 200, 800, 600);
  ASSERT_TRUE(pump_until([&] { return recorder_.has<PointerEntered>(w.id()); }));
  // The cursor's image sits right of and below its hot spot, over the grey window.
  ASSERT_TRUE(pump_until([&] { return sway_->pixel(208, 208) == Rgb{0, 200, 0}; }));
  EXPECT_EQ(sway_->pixel(300, 250), (Rgb{128, 128, 128}));  // elsewhere the window shows
}

TEST_F(WaylandWindowTest, ActivationTokenFocusesAnEarlierWindow) {
  WaylandWindow& first = open("kelp.first");
  ASSERT_TRUE(until_view("kelp.first", [](const auto& v) { return v && v->focused; }));
  auto second = loop_->create_window(WindowAttributes{.title = "second", .app_class = "kelp.second"});
  ASSERT_TRUE(second) << second.error().full();
  const PhysicalSize size = (*second)->inner_size();
  buffers_->paint(std::static_pointer_cast<WaylandWindow>(*second)->surface(), size.width, size.height,
                  Rgb{60, 60, 60});
  ASSERT_TRUE(until_view("kelp.second", [](const auto& v) { return v && v->focused; }));
  // The first window asks for a token and activates itself with it.
  first.focus_window();
  ASSERT_TRUE(until_view("kelp.first", [](const auto& v) { return v && v->focused; }));
  EXPECT_FALSE(sway_->view("kelp.second")->focused);
}

// A token asked for just before the compositor goes away is never answered:
// the window destroys what it asked for when it goes (the leak check at the
// end of the test program finds the token's proxy otherwise), the second
// request replacing the first one meanwhile.
TEST_F(WaylandWindowTest, ATokenTheCompositorNeverAnswersGoesWithItsWindow) {
  WaylandWindow& w = open("kelp.unanswered");
  ASSERT_TRUE(until_view("kelp.unanswered", [](const auto& v) { return v.has_value(); }));
  w.focus_window();
  w.request_user_attention(true);
  sway_.reset();
  // Nothing of what the compositor sent is read: the connection only hung up.
  pollfd hung_up{.fd = wl_display_get_fd(connection_->display()), .events = POLLIN, .revents = 0};
  EXPECT_EQ(poll(&hung_up, 1, 5000), 1) << "the compositor is gone";
  window_.reset();
}

TEST_F(WaylandWindowTest, OutputScaleReachesTheWindow) {
  WaylandWindow& w = open("kelp.scale");
  ASSERT_TRUE(until_view("kelp.scale", [](const auto& v) { return v && v->width == 800; }));
  ASSERT_TRUE(sway_->swaymsg({"output", "HEADLESS-1", "scale", "2"}));
  // 400 x 300 points on the 800 x 600 pixel output.
  ASSERT_TRUE(pump_until([&] {
    const auto scales = recorder_.all<ScaleFactorChanged>(w.id());
    return !scales.empty() && scales.back().scale_factor == 2.0 && w.inner_size() == PhysicalSize{800, 600};
  }));
  EXPECT_EQ(w.scale_factor(), 2.0f);
  EXPECT_EQ(recorder_.all<Resized>(w.id()).back().size, (PhysicalSize{800, 600}));
  ASSERT_TRUE(sway_->swaymsg({"output", "HEADLESS-1", "scale", "1"}));
  ASSERT_TRUE(pump_until([&] { return recorder_.all<ScaleFactorChanged>(w.id()).back().scale_factor == 1.0; }));
}

TEST_F(WaylandWindowTest, SessionLoopIsWaylandWhenACompositorIsNamed) {
  const char* saved = std::getenv("WAYLAND_DISPLAY");
  const std::string before = saved != nullptr ? saved : "";
  setenv("WAYLAND_DISPLAY", sway_->display().c_str(), 1);
  auto loop = create_event_loop();
  if (saved != nullptr) {
    setenv("WAYLAND_DISPLAY", before.c_str(), 1);
  } else {
    unsetenv("WAYLAND_DISPLAY");
  }
  ASSERT_TRUE(loop) << loop.error().full();
  EXPECT_EQ((*loop)->backend(), Backend::Wayland);
  EXPECT_EQ((*loop)->primary_display()->size, (PhysicalSize{800, 600}));
}

TEST_F(WaylandWindowTest, OtherThreadsWakeTheLoop) {
  Waker waker = loop_->waker();
  loop_->set_control_flow(Wait{});
  ASSERT_EQ(loop_->pump(recorder_, std::nullopt), PumpStatus::Continue);  // the first iteration
  const int before = recorder_.wakes;
  // Waiting without a deadline: only the wake can end this pump.
  std::thread other([&] { EXPECT_TRUE(waker.wake()); });
  ASSERT_EQ(loop_->pump(recorder_, std::nullopt), PumpStatus::Continue);
  other.join();
  EXPECT_EQ(recorder_.wakes, before + 1);
  // Several wakes before the loop gets to them fold into one.
  waker.wake();
  waker.wake();
  loop_->pump(recorder_, std::nullopt);
  EXPECT_EQ(recorder_.wakes, before + 2);
  loop_->exit();
  EXPECT_EQ(loop_->pump(recorder_, std::chrono::milliseconds(0)), PumpStatus::Exited);
  loop_.reset();
  EXPECT_FALSE(waker.wake());
}

TEST_F(WaylandWindowTest, RedrawsWaitForTheFrameCallback) {
  WaylandWindow& w = open("kelp.frames");
  ASSERT_TRUE(pump_until([&] { return recorder_.has<RedrawRequested>(w.id()); }));
  // A presented frame: the next redraw comes once the compositor shows it.
  const std::size_t mark = recorder_.events.size();
  w.pre_present_notify();
  paint(Rgb{10, 20, 30});
  w.request_redraw();
  EXPECT_FALSE(connection_->has_work());  // held back until the compositor shows the frame
  ASSERT_TRUE(pump_until([&] { return !w.frame_pending(); }));
  EXPECT_TRUE(first_at<RedrawRequested>(recorder_, w.id(), mark).has_value());
  // Without a frame in flight a redraw comes in the same iteration.
  const std::size_t again = recorder_.events.size();
  w.request_redraw();
  loop_->pump(recorder_, std::chrono::milliseconds(0));
  EXPECT_TRUE(first_at<RedrawRequested>(recorder_, w.id(), again).has_value());
}

}  // namespace
}  // namespace kelp::platform::wayland
