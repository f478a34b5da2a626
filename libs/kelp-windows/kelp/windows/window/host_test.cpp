// The window host on a real X server (Xvfb) with the GPU renderer on lavapipe,
// validation on: a window is shown, drawn, resized, focused, hidden and closed
// through the registry and the windowing layer's loop.
#include "kelp/windows/window/host.h"

#include "kelp/windows/appearance.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "kelp/commit/flat_node.h"
#include "kelp/el/motion_prop.h"
#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/keys/host_queue.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/testing/manual_clock.h"
#include "kelp/text/text_cx.h"
#include "kelp/windows/testing/screenshot.h"
#include "kelp/windows/testing/window_run.h"

namespace kelp::windows {
namespace {

using testing::offscreen;
using testing::screenshot;
using testing::WindowRun;

WindowSpec spec_of(Points size) {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo test";
  spec.size = size;
  spec.min_size = Points{100, 80};
  return spec;
}

TEST(WindowHost, ShowsDrawsResizesHidesAndClosesARealWindow) {
  WindowRun run(spec_of({240, 160}));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched(); }));
  WindowHost& host = *run.host();
  EXPECT_TRUE(host.visible());
  EXPECT_TRUE(host.shared()->visible.load());
  EXPECT_GE(host.presented_frames(), 1u);
  const platform::PhysicalSize shown = host.window()->inner_size();
  EXPECT_EQ(shown, (platform::PhysicalSize{240, 160}));
  EXPECT_EQ(host.runtime().viewport, (std::array<float, 2>{240, 160}));

  // A size request goes to the platform; its resize reaches the runtime and the surface.
  host.request_size({.size = Points{320, 200}});
  host.apply_size_request();
  ASSERT_TRUE(run.until([&] { return host.runtime().viewport == std::array<float, 2>{320, 200}; }));
  ASSERT_TRUE(run.until([&] { return host.swapchain()->config().width == 320 && host.idle(); }));
  // Every frame went straight into the surface's images: none was copied
  // there from a target of the host's own, which it therefore does not keep.
  EXPECT_TRUE(host.swapchain()->draws_directly());
  EXPECT_GE(host.swapchain()->presents(), 2u);
  EXPECT_EQ(host.swapchain()->copies(), 0u);
  EXPECT_EQ(host.frame_target(), nullptr);

  // Hidden: unmapped, no longer visible to other threads, stamped for activation.
  host.hide();
  EXPECT_FALSE(host.shared()->visible.load());
  ASSERT_TRUE(run.until([&] { return host.window()->is_visible() == std::optional<bool>(false); }));
  EXPECT_TRUE(host.status().last_hidden.has_value());
  LoopView view(run.loop());
  host.show(view);
  ASSERT_TRUE(run.until([&] { return host.window()->is_visible() == std::optional<bool>(true) && host.idle(); }));

  // Closed by the user: the registry drops the host and, with no window left
  // to hold it open, the application ends.
  host.queue_action(ShellAction::close);
  host.sync(view);
  EXPECT_TRUE(host.is_closed());
  EXPECT_FALSE(host.shared()->visible.load());
  run.registry().pump(view);
  EXPECT_EQ(run.registry().host(0), nullptr);
  EXPECT_TRUE(run.loop().exiting());
}

TEST(WindowHost, TheWindowShowsWhatTheRendererDrawsOffscreen) {
  const Points size{200, 120};
  WindowRun run(spec_of(size));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  const pixels::RgbaImage shown = screenshot(*run.host()->window());
  const pixels::RgbaImage drawn = offscreen(size);
  ASSERT_EQ(shown.pixels.size(), drawn.pixels.size());
  const pixels::testing::Difference d = pixels::testing::difference(shown, drawn, pixels::testing::GOLDEN_TOLERANCE);
  EXPECT_EQ(d.pixels_over, 0u) << "largest channel difference " << d.largest;
  // The view is really there: the title box's fill and the green bar.
  const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * shown.width + x) * 4;
    return std::array<int, 3>{shown.pixels[i], shown.pixels[i + 1], shown.pixels[i + 2]};
  };
  EXPECT_EQ(pixel(1, 1), (std::array<int, 3>{255, 255, 255}));
  const std::array<int, 3> bar = pixel(20, 50);
  EXPECT_GT(bar[1], bar[0] + 40) << "green bar below the title";
}

// Made larger by someone else (a window manager, the user's drag): the next
// frame fills the whole new size though no input follows.
TEST(WindowHost, AWindowMadeLargerIsDrawnWholeWithoutInput) {
  WindowRun run(spec_of({200, 120}));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  WindowHost& host = *run.host();
  const std::uint64_t presented = host.presented_frames();
  const auto handle = std::get<platform::XcbWindowHandle>(host.window()->native_handle());
  const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> c(xcb_connect(nullptr, nullptr), xcb_disconnect);
  const std::uint32_t grown[] = {400, 300};
  xcb_configure_window(c.get(), handle.window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, grown);
  xcb_flush(c.get());
  ASSERT_TRUE(run.until([&] {
    return host.window()->inner_size() == platform::PhysicalSize{400, 300} && host.presented_frames() > presented &&
           host.idle();
  }));
  const pixels::RgbaImage shown = screenshot(*host.window());
  const pixels::RgbaImage drawn = offscreen({400, 300});
  ASSERT_EQ(shown.pixels.size(), drawn.pixels.size());
  const pixels::testing::Difference d = pixels::testing::difference(shown, drawn, pixels::testing::GOLDEN_TOLERANCE);
  EXPECT_EQ(d.pixels_over, 0u) << "largest channel difference " << d.largest;
}

// A view whose root is filled teal.
el::El teal_view(el::StateRef) { return el::El::column().key("app").background({0.05f, 0.4f, 0.45f, 1}); }

// Before its first frame, and wherever the X server repaints it itself, the
// window shows the colour its frames clear to: the root's fill, not black.
TEST(WindowHost, TheWindowsOwnBackgroundIsItsClearColour) {
  WindowRun run(spec_of({200, 120}), teal_view);
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  const platform::PlatformWindow& window = *run.host()->window();
  const auto at = [](const pixels::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * image.width + x) * 4;
    return std::array<int, 3>{image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
  };
  const std::array<int, 3> drawn = at(screenshot(window), 100, 60);
  ASSERT_GT(drawn[2], drawn[0] + 60) << "the frame shows the teal fill";
  // The server paints the window with its background, as it does on a map.
  const auto handle = std::get<platform::XcbWindowHandle>(window.native_handle());
  const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> c(xcb_connect(nullptr, nullptr), xcb_disconnect);
  xcb_clear_area(c.get(), 0, handle.window, 0, 0, 0, 0);
  std::free(xcb_get_input_focus_reply(c.get(), xcb_get_input_focus(c.get()), nullptr));
  const std::array<int, 3> background = at(screenshot(window), 100, 60);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(background[i], drawn[i], 2) << "channel " << i;
}

// What the application's window-focus hook heard, in order.
std::vector<bool> g_focus_heard;

TEST(WindowHost, FocusReachesTheRuntimeAndTheApplicationsHook) {
  g_focus_heard.clear();
  WindowRun run(spec_of({200, 120}));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  WindowHost& host = *run.host();
  host.runtime().key_state.window.handler = [](el::StateRef, bool focused, el::Tx&) { g_focus_heard.push_back(focused); };
  const auto count = [&](runtime::EventKind kind) { return std::count(run.seen().begin(), run.seen().end(), kind); };
  // The window took the focus when it was mapped; the X server moves it away and back.
  ASSERT_EQ(host.runtime().key_state.window.focused, std::optional<bool>(true));
  const auto handle = std::get<platform::XcbWindowHandle>(host.window()->native_handle());
  const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> c(xcb_connect(nullptr, nullptr), xcb_disconnect);
  const auto lost_before = count(runtime::EventKind::focus_lost);
  xcb_set_input_focus(c.get(), XCB_INPUT_FOCUS_POINTER_ROOT, handle.root, XCB_CURRENT_TIME);
  xcb_flush(c.get());
  ASSERT_TRUE(run.until([&] { return count(runtime::EventKind::focus_lost) > lost_before; }));
  EXPECT_EQ(host.runtime().key_state.window.focused, std::optional<bool>(false));
  xcb_set_input_focus(c.get(), XCB_INPUT_FOCUS_POINTER_ROOT, handle.window, XCB_CURRENT_TIME);
  xcb_flush(c.get());
  ASSERT_TRUE(run.until([&] { return host.runtime().key_state.window.focused == std::optional<bool>(true); }));
  EXPECT_TRUE(host.window()->has_focus());
  EXPECT_EQ(g_focus_heard, (std::vector<bool>{false, true}));
}

// The window's key routine: notes every key it is offered and takes it.
std::vector<std::string> g_window_keys;
bool note_window_key(el::StateRef, const el::KeyEvent& event, el::Tx&) {
  g_window_keys.push_back(el::debug_form(event.key));
  return true;
}

TEST(WindowHost, TypedKeysReachTheWindowsKeyRoutine) {
  WindowRun run(spec_of({200, 120}));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  g_window_keys.clear();
  run.host()->runtime().key_hook = note_window_key;
  platform::testing::FakeInput input;
  input.tap(XKB_KEY_a);
  // A modifier's press reaches the routine only while the window tracks
  // modifiers, which this one does not; its release is a key release.
  input.key(XKB_KEY_Shift_L, true);
  input.key(XKB_KEY_Shift_L, false);
  input.tap(XKB_KEY_Return);
  input.sync();
  ASSERT_TRUE(run.until([&] { return g_window_keys.size() >= 2 && run.host()->idle(); }))
      << ::testing::PrintToString(g_window_keys);
  EXPECT_EQ(g_window_keys,
            (std::vector<std::string>{el::debug_form(el::TextKey{"a"}), el::debug_form(el::NamedKey::Enter)}));
}

TEST(WindowHost, AClickReachesThePressableElementUnderThePointer) {
  WindowRun run(spec_of({200, 120}));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  const auto presses = [&] { return std::count(run.seen().begin(), run.seen().end(), runtime::EventKind::press); };
  const platform::PhysicalPosition origin = run.host()->window()->inner_position().value_or(platform::PhysicalPosition{});
  platform::testing::FakeInput input;
  // Beside the bar first: nothing there takes presses.
  input.move_to(static_cast<std::int16_t>(origin.x + 170), static_cast<std::int16_t>(origin.y + 48));
  input.button(1, true);
  input.button(1, false);
  // Then on the bar the small view draws at (12, 38) to (132, 58).
  input.move_to(static_cast<std::int16_t>(origin.x + 60), static_cast<std::int16_t>(origin.y + 48));
  input.button(1, true);
  input.button(1, false);
  input.sync();
  ASSERT_TRUE(run.until([&] { return presses() >= 1; }));
  EXPECT_EQ(presses(), 1);
}

// A view whose bar takes presses and has a press look: pressed, it darkens and shrinks.
el::El pressable_view(el::StateRef) {
  el::HoverStyle look;
  look.hover_amount = 0.2f;
  look.press_amount = 0.3f;
  look.press_scale = 0.95f;
  return el::El::column()
      .key("app")
      .padding(12)
      .background({1, 1, 1, 1})
      .align_items(el::item_align::start)
      .child(el::El::column()
                 .key("bar")
                 .size(120, 20)
                 .background({0.2f, 0.6f, 0.3f, 1})
                 .hover_style(look)
                 .on_press([](testing::TestState&, el::Tx&) {}));
}

// The press look springs in while the button is held on a still pointer and
// back after the release, drawn frame after frame; once it rests the window
// wakes no more than it did before the press: not at all while nothing changes
// (the press motion kept after a release is at rest).
TEST(WindowHost, AfterAPressTheWindowWakesNoMoreThanBefore) {
  WindowRun run(spec_of({200, 120}), pressable_view);
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  WindowHost& host = *run.host();
  const runtime::Runtime& rt = host.runtime();
  const auto presses = [&] { return std::count(run.seen().begin(), run.seen().end(), runtime::EventKind::press); };
  const auto wakes = [&] { return host.presented_frames() + host.skipped_repeats(); };
  const auto wakes_in_a_second = [&] {
    const std::uint64_t start = wakes();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    run.until([&] { return std::chrono::steady_clock::now() >= end; });
    return wakes() - start;
  };
  // The press value of the bar as last drawn; none before its first press.
  const auto press_value = [&]() -> std::optional<float> {
    for (const commit::FlatNode& n : rt.nodes) {
      if (n.key_path.ends_with("/bar")) return rt.motion->store.value1(n.id, el::prop_id(el::MotionProp::press));
    }
    return std::nullopt;
  };
  const platform::PhysicalPosition origin = host.window()->inner_position().value_or(platform::PhysicalPosition{});
  platform::testing::FakeInput input;
  // The bar lies at (12, 12) to (132, 32): the pointer rests on it, hovering.
  input.move_to(static_cast<std::int16_t>(origin.x + 60), static_cast<std::int16_t>(origin.y + 22));
  input.sync();
  ASSERT_TRUE(run.until([&] { return rt.input.pointer.inside && host.idle(); }));
  const std::uint64_t before = wakes_in_a_second();

  input.button(1, true);
  input.sync();
  ASSERT_TRUE(run.until([&] { return press_value() == 1.0f && host.idle(); })) << "the press look springs in";
  input.button(1, false);
  input.sync();
  ASSERT_TRUE(run.until([&] { return presses() >= 1 && press_value() == 0.0f && host.idle(); }))
      << "and back after the release";
  const std::uint64_t after = wakes_in_a_second();
  std::printf("wake-ups in a second: %llu before the press, %llu after it\n", static_cast<unsigned long long>(before),
              static_cast<unsigned long long>(after));
  EXPECT_EQ(after, before);
  EXPECT_EQ(after, 0u);
  EXPECT_TRUE(host.idle());
}

// Delivers one platform event to the host through the registry, as the loop does.
void deliver(WindowRun& run, platform::WindowEvent event) {
  LoopView view(run.loop());
  run.registry().window_event(view, run.host()->window()->id(), WindowEvent{.payload = std::move(event)});
}

// The desktop's animation setting is read whenever the window gains or loses
// the focus (it gains it when first mapped); a change commits the view anew.
TEST(WindowHost, FocusReadsTheDesktopAnimationSettingAgain) {
  char pattern[] = "/tmp/window-motion-XXXXXX";
  const std::filesystem::path dir = mkdtemp(pattern);
  const auto write_factor = [&](const char* factor) {
    std::ofstream(dir / "kdeglobals") << "[KDE]\nAnimationDurationFactor=" << factor << "\n";
  };
  setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  write_factor("0");
  {
    WindowRun run(spec_of({200, 120}));
    ASSERT_EQ(run.failure(), "");
    ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
    runtime::Runtime& rt = run.host()->runtime();
    EXPECT_TRUE(rt.reduced_motion) << "read when first focused";
    write_factor("1");
    rt.needs_commit = false;
    deliver(run, platform::Focused{.focused = false});
    EXPECT_FALSE(rt.reduced_motion);
    EXPECT_TRUE(rt.needs_commit);
    write_factor("0");
    deliver(run, platform::Focused{.focused = true});
    EXPECT_TRUE(rt.reduced_motion);
  }
  unsetenv("XDG_CURRENT_DESKTOP");
  unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(dir);
}

TEST(WindowHost, AnOccludedWindowRunsItsRuntimeButPresentsNothing) {
  WindowRun run(spec_of({200, 120}));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  WindowHost& host = *run.host();
  const std::uint64_t presented = host.presented_frames();
  deliver(run, platform::Occluded{true});
  EXPECT_TRUE(host.occluded());
  EXPECT_FALSE(host.displayed());
  const double clock = host.runtime().clock;
  deliver(run, platform::RedrawRequested{});
  EXPECT_GT(host.runtime().clock, clock);  // the runtime ran
  EXPECT_EQ(host.presented_frames(), presented);
  deliver(run, platform::Occluded{false});  // revealed: drawn in full at the next redraw
  EXPECT_TRUE(host.displayed());
  ASSERT_TRUE(run.until([&] { return host.presented_frames() > presented && host.idle(); }));
}

// Covered by another client's window on the X server, the window stops
// presenting; uncovered, it draws again without any input.
TEST(WindowHost, AWindowCoveredByAnotherIsOccludedUntilUncovered) {
  WindowRun run(spec_of({200, 120}));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  WindowHost& host = *run.host();
  const auto handle = std::get<platform::XcbWindowHandle>(host.window()->native_handle());
  const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> c(xcb_connect(nullptr, nullptr), xcb_disconnect);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c.get())).data;
  const xcb_window_t cover = xcb_generate_id(c.get());
  xcb_create_window(c.get(), XCB_COPY_FROM_PARENT, cover, handle.root, 0, 0, screen->width_in_pixels,
                    screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  xcb_map_window(c.get(), cover);
  xcb_flush(c.get());
  ASSERT_TRUE(run.until([&] { return host.occluded(); }));
  EXPECT_FALSE(host.displayed());
  const std::uint64_t presented = host.presented_frames();
  xcb_unmap_window(c.get(), cover);
  xcb_flush(c.get());
  ASSERT_TRUE(run.until([&] { return !host.occluded() && host.presented_frames() > presented && host.idle(); }));
  EXPECT_TRUE(host.displayed());
  xcb_destroy_window(c.get(), cover);
  xcb_flush(c.get());
}

TEST(WindowHost, ATimerRedrawThatWouldRepeatTheLastFrameIsSkipped) {
  WindowRun run(spec_of({200, 120}));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  WindowHost& host = *run.host();
  const std::uint64_t presented = host.presented_frames();
  // A wake the runtime asked for shortly after its last frame, whose frame
  // callback reports a change that shows nothing new on screen.
  host.runtime().tick = [reported = false](el::StateRef, runtime::Tx&, double) mutable {
    return !std::exchange(reported, true);
  };
  host.runtime().add_wake_deadlines(std::vector<runtime::WakeAfter>{{0, 20'000'000}}, host.runtime().clock);
  ASSERT_TRUE(run.until([&] { return host.skipped_repeats() == 1; }));
  EXPECT_EQ(host.presented_frames(), presented);
  // A redraw for any other reason is always drawn.
  deliver(run, platform::RedrawRequested{});
  EXPECT_EQ(host.presented_frames(), presented + 1);
  EXPECT_EQ(host.skipped_repeats(), 1u);
}

// Each redraw starts from the system tint colours: changed ones are put back
// and the view commits with them; unchanged ones cost no commit.
TEST(WindowHost, EachRedrawStartsFromTheSystemTint) {
  struct Case {
    const char* name;
    bool tinted;
    std::uint64_t want_commits;
  } cases[] = {{"a changed tint is put back and committed", true, 1}, {"the system tint costs nothing", false, 0}};
  for (const Case& c : cases) {
    WindowRun run(spec_of({200, 120}));
    ASSERT_EQ(run.failure(), "");
    ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
    runtime::Runtime& rt = run.host()->runtime();
    const std::array<el::Color, 2> system = rt.accent;
    if (c.tinted) rt.accent[1] = el::Color{1, 0, 0, 1};
    const std::uint64_t commits = rt.commit_count;
    deliver(run, platform::RedrawRequested{});
    EXPECT_EQ(rt.accent, system) << c.name;
    EXPECT_EQ(rt.commit_count - commits, c.want_commits) << c.name;
  }
}

TEST(WindowHost, ScaleChangeReachesTheRuntime) {
  WindowRun run(spec_of({240, 160}));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  WindowHost& host = *run.host();
  EXPECT_EQ(host.runtime().scale, 1.0f);
  // The desktop's font resolution doubles: the window keeps its size in
  // points, so it takes twice the pixels, and the runtime lays out the same
  // points at twice the scale, drawn whole in a surface of the new size.
  const auto handle = std::get<platform::XcbWindowHandle>(host.window()->native_handle());
  const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> c(xcb_connect(nullptr, nullptr), xcb_disconnect);
  const std::string resources = "Xft.dpi:\t192\n";
  xcb_change_property(c.get(), XCB_PROP_MODE_REPLACE, handle.root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(resources.size()), resources.data());
  xcb_flush(c.get());
  ASSERT_TRUE(run.until([&] {
    return host.runtime().scale == 2.0f && host.window()->inner_size() == platform::PhysicalSize{480, 320} &&
           host.idle();
  }));
  EXPECT_EQ(host.runtime().viewport, (std::array<float, 2>{240, 160}));
  EXPECT_EQ(host.swapchain()->config().width, 480u);
  EXPECT_EQ(host.swapchain()->config().height, 320u);
}

// Not shown yet, the window has no platform window; a key the shell queues
// for it (a shortcut) still reaches the window's key hook.
TEST(WindowHost, AWindowThatDoesNotShowStillRunsTheKeysQueuedForIt) {
  WindowSpec spec = spec_of({200, 120});
  spec.visible = false;
  WindowRun run(std::move(spec));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() != nullptr; }));
  WindowHost& host = *run.host();
  host.runtime().key_hook = [](el::StateRef state, const el::KeyEvent& key, el::Tx&) {
    state.as<testing::TestState>().heard.push_back("hook " + el::debug_form(key.key));
    return true;
  };
  input::queue_event(host.runtime(), el::KeyEvent{.key = el::CommandKey{U'n'}, .cmd = true, .ctrl = true}, 0);
  const std::vector<std::string>& heard = host.runtime().state_ref().as<testing::TestState>().heard;
  ASSERT_TRUE(run.until([&] { return !heard.empty(); }));
  EXPECT_EQ(heard, (std::vector<std::string>{"hook " + el::debug_form(el::CommandKey{U'n'})}));
  EXPECT_EQ(host.window(), nullptr);
}

TEST(WindowHost, FirstFrameWatchdogOnInjectedTime) {
  // A window whose first frame never reaches the screen stores the launch
  // failure once the two seconds have passed on the host's clock, not before.
  runtime::testing::ManualClock clock;
  clock.at = runtime::timing::Instant(std::chrono::seconds(1000));
  const runtime::timing::ThreadClockScope scope(clock);
  WindowSpec spec = spec_of({200, 120});
  spec.visible = false;
  WindowRun run(std::move(spec));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() != nullptr; }));
  WindowHost& host = *run.host();
  LoopView view(run.loop());
  host.show(view, std::nullopt);  // created and waiting for its first frame, not drawn yet
  ASSERT_TRUE(host.watchdog().has_value());
  clock.at += std::chrono::milliseconds(1990);
  host.new_events(view, TimerReached{.start = clock.at, .requested = clock.at});
  EXPECT_EQ(host.shared()->launch_failure_text(), std::nullopt);
  EXPECT_TRUE(host.watchdog().has_value());
  clock.at += std::chrono::milliseconds(20);
  host.new_events(view, TimerReached{.start = clock.at, .requested = clock.at});
  EXPECT_FALSE(host.watchdog().has_value());
  EXPECT_EQ(host.shared()->launch_failure_text(), "launcher first frame was not ready within two seconds");

  // Once a frame is presented and the window launches, the failure is gone.
  ASSERT_TRUE(run.until([&] { return host.launched(); }));
  EXPECT_EQ(host.shared()->launch_failure_text(), std::nullopt);
}

TEST(WindowHost, AWindowWithoutAThemeOfItsOwnFollowsTheDesktopsPreference) {
  WindowRun follows(spec_of({200, 120}));
  WindowSpec light_spec = spec_of({200, 120});
  light_spec.dark = false;
  WindowRun light(light_spec);
  ASSERT_EQ(follows.failure(), "");
  ASSERT_EQ(light.failure(), "");
  ASSERT_TRUE(follows.until([&] { return follows.host() && follows.host()->launched() && follows.host()->idle(); }));
  ASSERT_TRUE(light.until([&] { return light.host() && light.host()->launched() && light.host()->idle(); }));
  // No preference and no theme from the X server: dark.
  EXPECT_TRUE(follows.host()->runtime().dark);
  EXPECT_FALSE(light.host()->runtime().dark);

  // The desktop's preference changes, as the Settings portal's watcher stores it.
  appearance_state().store(2);
  EXPECT_TRUE(follows.until([&] { return !follows.host()->runtime().dark && follows.host()->idle(); }));
  appearance_state().store(1);
  EXPECT_TRUE(follows.until([&] { return follows.host()->runtime().dark && follows.host()->idle(); }));
  EXPECT_TRUE(light.until([&] { return light.host()->idle(); }));
  EXPECT_FALSE(light.host()->runtime().dark) << "a declared theme stands";
  appearance_state().store(0);
}

}  // namespace
}  // namespace kelp::windows
