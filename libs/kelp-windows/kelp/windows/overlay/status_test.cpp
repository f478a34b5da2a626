/*
 * Covers the status record an overlay shares with its handle: a reported failure is printed and
 * stored, the waker runs with its lock free, and repeated redraw requests cost one wake.
 * Everything runs on the test's own thread; a counting lambda stands in for the host, and calling
 * take_requests() directly plays the UI thread's part.
 */
#include "kelp/windows/overlay/status.h"

#include <gtest/gtest.h>

#include <memory>

namespace kelp::windows::overlay {
namespace {

TEST(OverlayStatus, AFailureIsPrintedKeptAndMarked) {
  OverlayStatus status;
  ::testing::internal::CaptureStderr();
  report_failure(status, "Talvo", "could not create its window: no display");
  // The second report shows that printed lines add up while the stored reason is replaced by the
  // later one.
  report_failure(status, "Talvo", "the platform could not create its window or surface");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "kelp: overlay Talvo can't show: could not create its window: no display\n"
            "kelp: overlay Talvo can't show: the platform could not create its window or surface\n");
  EXPECT_EQ(status.last_error(), "the platform could not create its window or surface");
  EXPECT_EQ(status.state(), OverlayState::Failed);
}

TEST(OverlayStatus, WakeCallsTheInstalledWakerOutsideItsLock) {
  OverlayStatus status;
  status.wake();  // nothing installed: nothing happens
  int wakes = 0;
  // The waker reads the slot again, which would deadlock under the lock.
  status.set_waker(std::make_shared<const std::function<void()>>([&] {
    ++wakes;
    EXPECT_NE(status.waker(), nullptr);
  }));
  status.wake();
  EXPECT_EQ(wakes, 1);
}

TEST(OverlayHandle, RedrawRequestsWakeOnlyOnTheFirstUntilTheHostTakesThem) {
  auto status = std::make_shared<OverlayStatus>();
  int wakes = 0;
  status->set_waker(std::make_shared<const std::function<void()>>([&] { ++wakes; }));
  const OverlayHandle handle(status);
  // The first request finds the flag clear and wakes; the other nine find it set and stay quiet.
  for (int i = 0; i < 10; ++i) handle.request_redraw();
  EXPECT_EQ(wakes, 1);
  EXPECT_TRUE(status->take_requests().redraw);
  // The first take left an unchanged record behind, so nothing is waiting now.
  EXPECT_FALSE(status->take_requests().redraw);
  // Taken: the next request wakes the host again.
  handle.request_redraw();
  EXPECT_EQ(wakes, 2);
}

}  // namespace
}  // namespace kelp::windows::overlay
