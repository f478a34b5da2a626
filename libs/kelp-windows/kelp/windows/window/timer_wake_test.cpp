// A window's timed wakes on a real X server (Xvfb): at its frame deadline an
// idle window asks its runtime first, whose frame callback decides whether
// anything needs drawing; a frame follows only when it does, and that frame
// does not run the callback a second time. Work the runtime holds of its own
// (a drag's repeat) always gets its frame.
#include "kelp/windows/window/host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/platform/testing/fake_input.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"
#include "kelp/windows/testing/screenshot.h"
#include "kelp/windows/testing/window_run.h"

namespace kelp::windows {
namespace {

using testing::TestState;
using testing::WindowRun;

WindowSpec spec_of(Points size) {
  WindowSpec spec;
  spec.key = "main";
  spec.size = size;
  spec.min_size = Points{100, 80};
  return spec;
}

// What the frame callback and the view saw.
struct Seen {
  int ticks = 0;
  // How many times the callback had run when the view first showed its change.
  std::optional<int> ticks_when_shown;
};

// A bar at (12, 12) to (132, 32): green until the state heard something, then red.
runtime::RootView bar_view(std::shared_ptr<Seen> seen) {
  return [seen](el::StateRef s) {
    const bool heard = !s.as<TestState>().heard.empty();
    if (heard && !seen->ticks_when_shown) seen->ticks_when_shown = seen->ticks;
    return el::El::column()
        .key("app")
        .padding(12)
        .background({1, 1, 1, 1})
        .align_items(el::item_align::start)
        .child(el::El::column().key("bar").size(120, 20).background(heard ? el::Color{0.8f, 0.02f, 0.02f, 1}
                                                                          : el::Color{0.02f, 0.6f, 0.1f, 1}));
  };
}

std::uint64_t builds(WindowHost& host) {
  return dynamic_cast<runtime::paint::PaintRoad&>(*host.runtime().services.paint).builds();
}

void wake_soon(runtime::Runtime& rt) {
  rt.add_wake_deadlines(std::vector<runtime::WakeAfter>{{0, 30'000'000}}, rt.clock);
}

// Lets the loop run for `span` with nothing happening from outside.
void wait(WindowRun& run, std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  run.until([&] { return std::chrono::steady_clock::now() >= end; });
}

TEST(WindowTimerWake, AWakeWhoseCallbackChangesNothingRunsNoFrame) {
  const auto seen = std::make_shared<Seen>();
  WindowRun run(spec_of({200, 120}), bar_view(seen));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  WindowHost& host = *run.host();
  runtime::Runtime& rt = host.runtime();
  rt.tick = [seen](el::StateRef, runtime::Tx&, double) {
    ++seen->ticks;
    return false;
  };
  const std::uint64_t built = builds(host), presented = host.presented_frames(), repeats = host.skipped_repeats();
  wake_soon(rt);
  ASSERT_TRUE(run.until([&] { return seen->ticks >= 1; }));
  wait(run, std::chrono::milliseconds(300));
  EXPECT_EQ(seen->ticks, 1) << "one wake, one run of the callback";
  EXPECT_TRUE(rt.wake_deadlines.empty());
  EXPECT_EQ(builds(host), built) << "no frame was run";
  EXPECT_EQ(host.presented_frames(), presented);
  EXPECT_EQ(host.skipped_repeats(), repeats);
  EXPECT_TRUE(host.idle());
}

TEST(WindowTimerWake, ACallbackThatChangesTheStateAtAWakeIsDrawnWithoutInput) {
  const auto seen = std::make_shared<Seen>();
  WindowRun run(spec_of({200, 120}), bar_view(seen));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  WindowHost& host = *run.host();
  runtime::Runtime& rt = host.runtime();
  const auto bar_red = [&] {
    const pixels::RgbaImage shown = testing::screenshot(*host.window());
    const std::size_t i = (std::size_t{22} * shown.width + 60) * 4;
    return shown.pixels[i] > 150 && shown.pixels[i + 1] < 80;
  };
  ASSERT_FALSE(bar_red());
  rt.tick = [seen](el::StateRef s, runtime::Tx&, double) {
    ++seen->ticks;
    std::vector<std::string>& heard = s.as<TestState>().heard;
    if (!heard.empty()) return false;
    heard.push_back("woken");
    return true;
  };
  const std::uint64_t presented = host.presented_frames();
  wake_soon(rt);
  ASSERT_TRUE(run.until([&] { return host.presented_frames() > presented && host.idle(); }));
  EXPECT_EQ(seen->ticks_when_shown, std::optional<int>(1)) << "the frame that drew the change did not run the callback again";
  ASSERT_TRUE(run.until(bar_red));
}

TEST(WindowTimerWake, AHiddenWindowsWakeRunsOnlyItsCallback) {
  const auto seen = std::make_shared<Seen>();
  WindowRun run(spec_of({200, 120}), bar_view(seen));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  WindowHost& host = *run.host();
  runtime::Runtime& rt = host.runtime();
  host.hide();
  ASSERT_TRUE(run.until([&] { return host.window()->is_visible() == std::optional<bool>(false); }));
  wait(run, std::chrono::milliseconds(300));
  rt.tick = [seen](el::StateRef, runtime::Tx&, double) {
    ++seen->ticks;
    return false;
  };
  const std::uint64_t built = builds(host);
  wake_soon(rt);
  ASSERT_TRUE(run.until([&] { return seen->ticks >= 1; }));
  wait(run, std::chrono::milliseconds(100));
  EXPECT_TRUE(rt.wake_deadlines.empty());
  EXPECT_EQ(builds(host), built) << "a wake with nothing to do runs no frame";
}

// A frame callback that asks for the same text rendering at every wake: only
// a request that differs from the one asked for before needs a frame.
TEST(WindowTimerWake, ARepeatedWindowSettingDrawsOnlyWhenItChanges) {
  const auto seen = std::make_shared<Seen>();
  WindowRun run(spec_of({200, 120}), bar_view(seen));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  WindowHost& host = *run.host();
  runtime::Runtime& rt = host.runtime();
  const auto asked = std::make_shared<std::uint8_t>(0);
  rt.tick = [seen, asked](el::StateRef, runtime::Tx& tx, double) {
    ++seen->ticks;
    tx.text_rendering = *asked;
    return false;
  };
  struct Step {
    std::uint8_t asked;
    bool framed;
  };
  for (const Step step : {Step{1, true}, Step{1, false}, Step{2, true}, Step{2, false}}) {
    SCOPED_TRACE(static_cast<int>(step.asked));
    *asked = step.asked;
    const int ticks = seen->ticks;
    const std::uint64_t built = builds(host);
    wake_soon(rt);
    ASSERT_TRUE(run.until([&] { return seen->ticks > ticks && host.idle(); }));
    wait(run, std::chrono::milliseconds(100));
    EXPECT_EQ(builds(host) > built, step.framed);
  }
}

// A handle whose drags ask to be heard again every 100 ms while they last,
// noting each repeat.
el::El repeating_handle_view(el::StateRef) {
  el::El handle = el::El::column()
                      .key("handle")
                      .size(120, 40)
                      .background({0.3f, 0.5f, 0.7f, 1})
                      .on_drag([](TestState& s, el::DragRecord& r, el::Tx& tx) {
                        if (tx.input.drag_replay) s.heard.push_back("again");
                        if (r.phase != el::DragPhase::end) tx.input.drag_repeat = runtime::WakeAfter{0, 100'000'000};
                      });
  return el::El::column().key("app").padding(8).background({1, 1, 1, 1}).child(std::move(handle));
}

// A drag that rests while its window has settled is still heard again: its
// pending repeat is work only a frame delivers, not a wake the frame callback
// may let pass.
TEST(WindowTimerWake, ARestingDragKeepsHearingItsRepeats) {
  WindowRun run(spec_of({200, 120}), repeating_handle_view);
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  WindowHost& host = *run.host();
  const auto repeats = [&] {
    const std::vector<std::string>& heard = host.runtime().state_ref().as<TestState>().heard;
    return std::count(heard.begin(), heard.end(), "again");
  };
  const platform::PhysicalPosition origin = host.window()->inner_position().value_or(platform::PhysicalPosition{});
  platform::testing::FakeInput input;
  input.move_to(static_cast<std::int16_t>(origin.x + 40), static_cast<std::int16_t>(origin.y + 28));
  input.button(1, true);
  input.move_to(static_cast<std::int16_t>(origin.x + 70), static_cast<std::int16_t>(origin.y + 28));
  input.sync();
  ASSERT_TRUE(run.until([&] { return host.runtime().input.pointer.drag_repeat.has_value() && host.idle(); }));
  const auto before = repeats();
  wait(run, std::chrono::milliseconds(600));
  EXPECT_GE(repeats() - before, 3);
  input.button(1, false);
  input.sync();
  ASSERT_TRUE(run.until([&] { return !host.runtime().input.pointer.press.has_value(); }));
}

}  // namespace
}  // namespace kelp::windows
