// The application's redraw request of a shown overlay on a real X server
// (Xvfb): each request runs the overlay's frame hooks once; a frame they
// change is drawn, one they leave as it was is compared with the last frame
// and not drawn again.
#include "kelp/windows/overlay/host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/host_glue.h"
#include "kelp/windows/overlay/testing/overlay_run.h"
#include "kelp/windows/testing/screenshot.h"
#include "kelp/windows/testing/window_run.h"

namespace kelp::windows::overlay {
namespace {

using testing::OverlayRun;
using testing::pill_spec;

// A box whose colour tells how many changes the frame hooks made.
el::El counted_view(el::StateRef s) {
  const bool odd = s.as<windows::testing::TestState>().heard.size() % 2 == 1;
  return el::El::column().key("box").size(80, 40).background(odd ? el::Color{0, 0, 1, 1} : el::Color{0, 1, 0, 1});
}

OverlaySpec counted_spec() {
  OverlaySpec spec = pill_spec();
  spec.make_runtime = [](Size size, float scale) {
    return windows::testing::recording_runtime({size.width, size.height}, scale,
                                               std::make_shared<std::vector<runtime::EventKind>>(), counted_view);
  };
  return spec;
}

TEST(OverlayRedrawRequest, EachRequestRunsTheFrameHooksAndOnlyAChangedFrameIsDrawn) {
  OverlayRun run(counted_spec());
  ASSERT_EQ(run.failure(), "");
  OverlayHost& host = run.host();
  runtime::Runtime& rt = host.runtime();
  run.handle().show();
  const auto settled = [&] { return host.shown() && host.idle() && host.presented_frames() > 0; };
  ASSERT_TRUE(run.until(settled));
  struct Hook {
    int runs = 0;
    bool change = false;
  };
  const auto hook = std::make_shared<Hook>();
  rt.tick = [hook](el::StateRef s, runtime::Tx&, double) {
    ++hook->runs;
    if (!std::exchange(hook->change, false)) return false;
    s.as<windows::testing::TestState>().heard.push_back("changed");
    return true;
  };
  // The box's colour as the X server shows it: blue after an odd number of changes.
  const auto blue = [&] {
    const pixels::RgbaImage shot = windows::testing::screenshot(*host.window());
    const std::size_t at = (std::size_t{20} * shot.width + 40) * 4;
    return shot.pixels.size() > at + 2 && shot.pixels[at + 2] > 200 && shot.pixels[at + 1] < 50;
  };
  ASSERT_FALSE(blue());
  struct Step {
    const char* name;
    bool change;
    bool blue;
  };
  for (const Step step : {Step{"nothing changed", false, false}, Step{"the state changed", true, true},
                          Step{"nothing changed again", false, true}}) {
    SCOPED_TRACE(step.name);
    ASSERT_TRUE(run.until([&] { return settled() && runtime::is_idle(rt); }));
    hook->change = step.change;
    const int runs = hook->runs;
    const std::uint64_t presented = host.presented_frames();
    const std::uint64_t repeats = host.skipped_repeats();
    run.handle().request_redraw();
    ASSERT_TRUE(run.until([&] { return hook->runs > runs && settled(); }));
    if (step.change) {
      EXPECT_GT(host.presented_frames(), presented);
      EXPECT_TRUE(run.until([&] { return blue(); }));
    } else {
      EXPECT_EQ(host.presented_frames(), presented);
      EXPECT_GT(host.skipped_repeats(), repeats);
      EXPECT_EQ(blue(), step.blue);
    }
  }
}

}  // namespace
}  // namespace kelp::windows::overlay
