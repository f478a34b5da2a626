// The pill's overlay as the application declares it, on an X server of the
// test's own: once shown, a change of the controller's facts
// wakes it and is drawn in its next frame.
#include <gtest/gtest.h>

#include <memory>

#include "kelp/runtime/runtime.h"
#include "kelp/windows/overlay/testing/overlay_run.h"
#include "main/app/app_windows.h"
#include "pill/pill.h"

namespace talvo::main {
namespace {

TEST(PillOverlay, ShowsFromTheStartAndDrawsTheNextFrameAfterAPress) {
  auto hub = std::make_shared<controller::WindowHub>(kelp::windows::AppHandle());
  main_window::ControllerFacts idle;
  idle.auth = main_window::Auth::SignedIn;
  idle.client_ready = true;
  hub->publish(idle, std::nullopt);
  kelp::windows::overlay::testing::OverlayRun run(pill_overlay_spec(hub));
  ASSERT_EQ(run.failure(), "");
  kelp::windows::overlay::OverlayHost& host = run.host();
  // The test run takes the attach hook for itself; the application's shows the pill there.
  run.handle().show();
  ASSERT_TRUE(run.until([&] { return host.shown() && host.presented_frames() >= 1 && host.idle(); }));
  const auto pill = [&]() -> const pill::Pill& { return host.runtime().handler_states().get<pill::Pill>(); };
  EXPECT_FALSE(pill().model.expanded) << "collapsed to its dot while nothing happens";

  // The press reached the controller: it records.
  const std::uint64_t before = host.presented_frames();
  main_window::ControllerFacts recording = idle;
  recording.phase = main_window::Phase::Recording;
  hub->publish(recording, std::nullopt);
  ASSERT_TRUE(run.until([&] { return host.presented_frames() > before; }));
  EXPECT_TRUE(pill().model.recording);
  EXPECT_TRUE(pill().model.expanded);
}

}  // namespace
}  // namespace talvo::main
