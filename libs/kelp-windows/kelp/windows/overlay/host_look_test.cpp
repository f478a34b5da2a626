// What an overlay keeps up on its own on a real X server (Xvfb, no window
// manager) with the GPU renderer on lavapipe: its tint colours, the desktop's
// animation setting and its focus handler's wish to hide it; and a frame
// deadline or a wake that would draw the same frame again draws nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kelp/platform/events.h"
#include "kelp/runtime/accent.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"
#include "kelp/windows/overlay/host.h"
#include "kelp/windows/overlay/testing/overlay_run.h"
#include "kelp/windows/testing/window_run.h"

namespace kelp::windows::overlay {
namespace {

using testing::OverlayRun;
using testing::pill_spec;

// The registry's view of the run's loop, for handing the overlay window events.
class Loop final : public EventLoop {
 public:
  explicit Loop(platform::EventLoop& platform) : platform_(platform) {}
  bool exiting() const override { return false; }
  void exit() override {}
  void set_control_flow(ControlFlow) override {}
  bool is_wayland() const override { return false; }
  // The override that returns something of the run's: the platform loop the run itself uses. The
  // others give fixed answers or do nothing, and `is_wayland` is false because these tests run on
  // X11.
  platform::EventLoop* platform() override { return &platform_; }

 private:
  platform::EventLoop& platform_;
};

// Calls `window_event` directly instead of queueing the event, so what the host does inside that
// call can be checked on the next line, without a loop turn. The host must already have a window,
// since its id is read here; the tests therefore send only after `shown_and_idle` holds.
void send(OverlayRun& run, platform::WindowEvent event) {
  Loop loop(run.loop());
  OverlayHost& host = run.host();
  host.window_event(loop, host.window()->id(), WindowEvent{.kind = WindowEventKind::other, .payload = event});
}

// The frame count matters because a host starts out with `idle()` true: without it the wait could
// end before anything had been drawn.
bool shown_and_idle(OverlayRun& run) {
  return run.until([&] { return run.host().shown() && run.host().presented_frames() >= 1 && run.host().idle(); });
}

TEST(OverlayLook, ShowingOrResizingPutsTheTintColoursBack) {
  OverlayRun run(pill_spec());
  ASSERT_EQ(run.failure(), "");
  runtime::Runtime& rt = run.host().runtime();
  // Spoiled before the show, so equality with `kAccent` afterwards means the colours were written
  // again.
  rt.accent[0] = {1, 0, 0, 1};
  run.handle().show();
  ASSERT_TRUE(shown_and_idle(run));
  EXPECT_EQ(rt.accent, runtime::kAccent);
  rt.accent_half[1] = {0, 1, 0, 0.5f};
  // Cleared so that the flag found set below can only come from the event.
  rt.needs_commit = false;
  send(run, platform::Resized{.size = {200, 80}});
  EXPECT_EQ(rt.accent_half, runtime::kAccentHalf);
  EXPECT_TRUE(rt.needs_commit);
  // Still pending here because no loop turn has run since the event, so nothing has drawn the
  // frame yet.
  EXPECT_TRUE(run.host().frame_needed());
}

TEST(OverlayLook, AShownOverlayKeepsItsWindowActiveFlags) {
  OverlayRun run(pill_spec());
  ASSERT_EQ(run.failure(), "");
  runtime::Runtime& rt = run.host().runtime();
  const std::array<bool, 3> held{true, false, true};
  // Guards the test itself: if the flags already held these values, the check after the show would
  // prove nothing.
  EXPECT_NE(rt.window_active, held);
  run.handle().show();
  ASSERT_TRUE(shown_and_idle(run));
  EXPECT_EQ(rt.window_active, held);
  // Each event that re-asserts the look puts them back, with a commit.
  const platform::WindowEvent events[] = {platform::Resized{.size = {200, 80}}, platform::RedrawRequested{},
                                          platform::Focused{.focused = true}};
  for (const platform::WindowEvent& event : events) {
    // The exact inverse of `held`, so an event that restored just one or two of the three flags
    // would fail.
    rt.window_active = {false, true, false};
    rt.needs_commit = false;
    send(run, event);
    EXPECT_EQ(rt.window_active, held) << event.index();
    EXPECT_TRUE(rt.needs_commit) << event.index();
  }
}

// One line of text is enough to put glyphs in the atlas, whose keys the test below reads.
el::El caption_view(el::StateRef) {
  return el::El::column().key("root").padding(20).child(el::El::text("Dictating").key("caption").size(160, 30));
}

TEST(OverlayLook, ItsTextIsRasterisedInTheModeOfAWindowThatDeclaresNone) {
  // Hinted, with single-precision curves and a coverage adapted to the
  // colour; stems darkened (bit 0) only in mode 0.
  constexpr std::uint8_t kReemitCurvesAndHint = 2 | 4;
  OverlaySpec spec = pill_spec();
  spec.make_runtime = [](Size size, float scale) {
    return windows::testing::recording_runtime({size.width, size.height}, scale,
                                               std::make_shared<std::vector<runtime::EventKind>>(), caption_view);
  };
  OverlayRun run(std::move(spec));
  ASSERT_EQ(run.failure(), "");
  run.handle().show();
  ASSERT_TRUE(shown_and_idle(run));
  const text::TextCx& cx = *run.host().runtime().text_cx;
  EXPECT_TRUE(cx.adaptive_contrast);
  std::set<std::uint8_t> drawn;
  // The raster flags are part of a glyph's atlas key, so the keys tell in which mode each glyph
  // was drawn.
  for (const auto& [key, slot] : cx.atlas.glyph_slots) drawn.insert(key.raster_flags);
  // Comparing whole sets catches both failures: an atlas without glyphs gives an empty set, and
  // one glyph drawn with other flags adds a second member. The expected value is 2 | 4 = 6, with
  // bit 0 clear.
  EXPECT_EQ(drawn, std::set<std::uint8_t>{kReemitCurvesAndHint});
}

// Answers a loss of focus by asking the overlay to hide.
void hide_on_blur(el::StateRef, bool focused, el::Tx& tx) {
  // A gain of focus leaves the setting untouched, so only the loss carries an answer.
  if (!focused) tx.bool_setting = false;
}
// Writes true explicitly, which sets this case apart from having no handler, where nothing is
// written at all.
void keep_on_blur(el::StateRef, bool focused, el::Tx& tx) {
  if (!focused) tx.bool_setting = true;
}

TEST(OverlayLook, AFocusHandlerThatAnswersFalseHidesTheOverlay) {
  struct Case {
    const char* name;
    window_state::WindowFocusHandler handler;
    bool shown_after_blur;
  } cases[] = {
      {"no handler", nullptr, true},
      {"a handler that answers true", keep_on_blur, true},
      {"a handler that answers false", hide_on_blur, false},
  };
  for (const Case& c : cases) {
    // A new run for each case, since the last one ends with its overlay hidden.
    OverlayRun run(pill_spec());
    ASSERT_EQ(run.failure(), "") << c.name;
    run.host().runtime().key_state.window.handler = c.handler;
    run.handle().show();
    ASSERT_TRUE(shown_and_idle(run)) << c.name;
    // The gain comes first so that the loss is a real change of focus, and to show that gaining it
    // hides nothing under any handler.
    send(run, platform::Focused{.focused = true});
    EXPECT_TRUE(run.host().shown()) << c.name;
    send(run, platform::Focused{.focused = false});
    EXPECT_EQ(run.host().shown(), c.shown_after_blur) << c.name;
  }
}

TEST(OverlayLook, GainingFocusReadsTheDesktopAnimationSettingAgain) {
  char pattern[] = "/tmp/overlay-motion-XXXXXX";
  // `mkdtemp` replaces the X characters in place, which is why the pattern is a writable array and
  // not a pointer to a literal.
  const std::filesystem::path dir = mkdtemp(pattern);
  const auto write_factor = [&](const char* factor) {
    // The temporary stream truncates the file and closes it at the end of the statement, so the
    // new factor is on disk before the next event is sent.
    std::ofstream(dir / "kdeglobals") << "[KDE]\nAnimationDurationFactor=" << factor << "\n";
  };
  // Set before the run is built, so the overlay already starts under this configuration.
  setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  write_factor("1");
  OverlayRun run(pill_spec());
  ASSERT_EQ(run.failure(), "");
  runtime::Runtime& rt = run.host().runtime();
  run.handle().show();
  ASSERT_TRUE(shown_and_idle(run));
  EXPECT_FALSE(rt.reduced_motion);
  write_factor("0");
  rt.needs_commit = false;
  send(run, platform::Focused{.focused = true});
  EXPECT_TRUE(rt.reduced_motion);
  EXPECT_TRUE(rt.needs_commit);
  write_factor("0.5");
  // Losing focus reads the setting again too. A factor of 0.5 shortens animations but is not
  // reduced motion; 0 was.
  send(run, platform::Focused{.focused = false});
  EXPECT_FALSE(rt.reduced_motion);
  unsetenv("XDG_CURRENT_DESKTOP");
  unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(dir);
}

TEST(OverlayLook, AFrameDeadlineThatWouldRepeatTheLastFrameDrawsNothing) {
  OverlayRun run(pill_spec());
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  runtime::Runtime& rt = host.runtime();
  run.handle().show();
  ASSERT_TRUE(shown_and_idle(run));
  const auto wake_soon = [&] {
    // Deadlines count in seconds from the runtime's start on the steady clock. Called 2.5 s after
    // the start, this asks for a wake at about 2.52 s.
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - *rt.start_instant).count();
    const std::array<runtime::WakeAfter, 1> soon{runtime::WakeAfter{.seconds = 0, .nanos = 20'000'000}};
    rt.add_wake_deadlines(soon, now);
  };
  const std::uint64_t presented = host.presented_frames();
  // The host is idle with no frame needed, so when the deadline passes `new_events` sets both
  // `timer_wake_` and `frame_needed_`; the draw that follows may then find a repeat and count it
  // as skipped.
  wake_soon();
  ASSERT_TRUE(run.until([&] { return host.skipped_repeats() == 1; }));
  EXPECT_EQ(host.presented_frames(), presented);
  EXPECT_TRUE(host.idle());
  EXPECT_FALSE(host.frame_needed());
  // A frame that differs is drawn.
  rt.dark = !rt.dark;
  wake_soon();
  ASSERT_TRUE(run.until([&] { return host.presented_frames() > presented && host.idle(); }));
  // Still one: the frame that was drawn did not count as a repeat.
  EXPECT_EQ(host.skipped_repeats(), 1u);
}

// The application's tick wakes the overlay while what it shows may move with
// time: a wake whose frame comes out as the last one is not drawn.
TEST(OverlayLook, AWakeThatWouldRepeatTheLastFrameDrawsNothing) {
  OverlayRun run(pill_spec());
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  runtime::Runtime& rt = host.runtime();
  run.handle().show();
  ASSERT_TRUE(shown_and_idle(run));
  const std::uint64_t presented = host.presented_frames();
  // Several rounds show that a skipped frame leaves the host able to recognise the next repeat as
  // well.
  for (std::uint64_t k = 1; k <= 3; ++k) {
    rt.wake_handle->request();
    // The second condition ends the wait as soon as a frame is wrongly drawn, so the test fails on
    // the count below and not on a timeout.
    ASSERT_TRUE(run.until([&] { return host.skipped_repeats() == k || host.presented_frames() != presented; }));
    EXPECT_EQ(host.presented_frames(), presented);
    EXPECT_EQ(host.skipped_repeats(), k);
    EXPECT_FALSE(rt.wake_handle->requested()) << "the frame took the wake";
    EXPECT_TRUE(host.idle());
  }
  // A wake whose frame differs is drawn.
  rt.dark = !rt.dark;
  rt.wake_handle->request();
  ASSERT_TRUE(run.until([&] { return host.presented_frames() > presented && host.idle(); }));
  EXPECT_EQ(host.skipped_repeats(), 3u);
}

}  // namespace
}  // namespace kelp::windows::overlay
