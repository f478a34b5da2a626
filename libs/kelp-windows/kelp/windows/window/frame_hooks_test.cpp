// What a window's declaration hooks into its frames, on a real X server
// (Xvfb): the report hook hears every drawn frame with its timing, in
// sequence and under the window's key; the frame listener hears every
// presented frame; a window that draws its own frames shows what its drawing
// put there, read back from the X server.
#include "kelp/windows/window/frame_hooks.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelp/runtime/runtime.h"
#include "kelp/windows/run.h"
#include "kelp/windows/testing/screenshot.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::WindowRun;

WindowSpec hooked_window() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo hooks";
  spec.size = Points{200, 120};
  spec.min_size = Points{100, 80};
  return spec;
}

TEST(WindowFrameHooks, TheReportHookAndTheListenerHearEveryPresentedFrame) {
  auto reports = std::make_shared<std::vector<FrameHookReport>>();
  auto heard = std::make_shared<std::vector<bool>>();  // whether an interaction ended with the frame
  WindowSpec spec = hooked_window();
  spec.present_callback = FrameHook{.report = [reports](const FrameHookReport& r) { reports->push_back(r); },
                                    .key = std::make_shared<const std::string>("main")};
  spec.frame_listener = [heard](runtime::Runtime&, const std::optional<ClosedInteraction>& closed) {
    heard->push_back(closed.has_value());
  };
  WindowRun run(std::move(spec));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  const std::uint64_t presented = run.host()->presented_frames();
  ASSERT_GE(presented, 1u);
  // Telemetry is off: no frame ends an interaction.
  EXPECT_EQ(*heard, std::vector<bool>(presented, false));
  std::uint64_t drawn = 0;
  for (std::size_t i = 0; i < reports->size(); ++i) {
    const FrameHookReport& r = (*reports)[i];
    EXPECT_EQ(r.sequence, i);
    ASSERT_NE(r.key, nullptr);
    EXPECT_EQ(*r.key, "main");
    if (r.kind != 0) continue;
    ++drawn;
    // A drawn frame carries its start, its work and the rest up to its submission.
    ASSERT_TRUE(r.start && r.work_ms && r.rest_ms && r.event) << i;
    EXPECT_GE(*r.event, *r.start);
    EXPECT_GE(*r.work_ms, 0.0);
    EXPECT_GE(*r.rest_ms, 0.0);
    EXPECT_FALSE(r.second.has_value());
  }
  EXPECT_EQ(drawn, presented);
}

void hand_to_window(WindowRun& run, platform::WindowEvent event) {
  LoopView view(run.loop());
  run.registry().window_event(view, run.host()->window()->id(), WindowEvent{.payload = std::move(event)});
}

TEST(WindowFrameHooks, TheReportHookHearsAFrameLeftAsItWasAndOneThatCouldNotBeDrawn) {
  auto kinds = std::make_shared<std::vector<std::uint8_t>>();
  WindowSpec spec = hooked_window();
  spec.present_callback = FrameHook{.report = [kinds](const FrameHookReport& r) { kinds->push_back(r.kind); }};
  WindowRun run(std::move(spec));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  WindowHost& host = *run.host();
  // A timed wake whose frame shows nothing new: not drawn, reported unchanged.
  kinds->clear();
  host.runtime().tick = [reported = false](el::StateRef, runtime::Tx&, double) mutable {
    return !std::exchange(reported, true);
  };
  host.runtime().add_wake_deadlines(std::vector<runtime::WakeAfter>{{0, 20'000'000}}, host.runtime().clock);
  ASSERT_TRUE(run.until([&] { return host.skipped_repeats() == 1; }));
  EXPECT_EQ(*kinds, std::vector<std::uint8_t>{1});
  // An occluded window asked to redraw draws nothing and says so.
  kinds->clear();
  hand_to_window(run, platform::Occluded{true});
  hand_to_window(run, platform::RedrawRequested{});
  EXPECT_EQ(*kinds, std::vector<std::uint8_t>{2});
  // Revealed, it draws again.
  hand_to_window(run, platform::Occluded{false});
  ASSERT_TRUE(run.until([&] { return !kinds->empty() && kinds->back() == 0 && host.idle(); }));
}

// Clears the whole frame to one colour instead of drawing the view.
class ClearDrawing final : public DrawHook {
 public:
  bool wants_frame() override { return false; }
  bool draw(const FrameDrawing& frame) override {
    ++draws;
    sizes.push_back({frame.width, frame.height});
    gpu::vk::RenderPass pass = frame.encoder.begin_render_pass(
        {.label = "own drawing", .view = frame.target, .load = gpu::vk::LoadClear{{0.0, 0.5, 1.0, 1.0}}});
    pass.end();
    return false;
  }
  int draws = 0;
  std::vector<std::array<std::uint32_t, 2>> sizes;
};

TEST(WindowFrameHooks, AWindowThatDrawsItsOwnFramesShowsWhatItsDrawingPutThere) {
  auto drawing = std::make_shared<ClearDrawing>();
  WindowSpec spec = hooked_window();
  spec.draw_hook = drawing;
  WindowRun run(std::move(spec));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  ASSERT_GE(drawing->draws, 1);
  EXPECT_EQ(drawing->sizes.back(), (std::array<std::uint32_t, 2>{200, 120}));
  // The small view's white background and its button are nowhere: every pixel is the drawing's.
  const pixels::RgbaImage shown = testing::screenshot(*run.host()->window());
  ASSERT_EQ(shown.width, 200u);
  for (const auto [x, y] : {std::array<std::uint32_t, 2>{5, 5}, {40, 20}, {199, 119}}) {
    const std::size_t at = (std::size_t{y} * shown.width + x) * 4;
    EXPECT_LE(shown.pixels[at], 2) << x << "," << y;
    EXPECT_NEAR(shown.pixels[at + 1], 188, 3) << x << "," << y << ": 0.5 encoded for the sRGB surface";
    EXPECT_GE(shown.pixels[at + 2], 253) << x << "," << y;
  }
}

}  // namespace
}  // namespace kelp::windows
