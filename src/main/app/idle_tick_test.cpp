// The windowed program left alone: its tick sleeps while nothing moves with
// time, and a press of the shortcut after that still shows its notice in the
// pill, which fades and leaves on time; then the program sleeps again. While
// the notice stands still the tick keeps waking the pill, and nothing is
// drawn. Run as the real program on an X server of the test's own, the pill
// read back from its overlay window.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "base/testing/data_home.h"
#include "kelp/platform/testing/fake_input.h"
#include "main/testing/finished_setup.h"
#include "main/testing/process_wakes.h"
#include "main/testing/run_talvo.h"
#include "main/testing/window_pixels.h"
#include "pill/pill.h"
#include "platform/testing/x_server_test.h"

namespace talvo::main {
namespace {

using namespace std::chrono_literals;
using testing::eventually;

// The shortcut a new installation has: Ctrl+Shift+Space.
constexpr std::uint32_t kIdleControl = 0xffe3, kIdleShift = 0xffe1, kIdleSpace = 0x20;
// The pill's bubble rows sit above the capsule's 32 pt band, its 8 pt gap and 8 pt bottom padding.
constexpr int kPillBubblesHeight = static_cast<int>(pill::kPillHeight) - 8 - 32 - 8;

// The pill's overlay: the mapped override-redirect window of the pill's size.
xcb_window_t find_pill_overlay(xcb_connection_t* c, xcb_window_t root) {
  const platform::ReplyPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
  if (!tree) return XCB_NONE;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const platform::ReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr));
    const platform::ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
    if (geometry && attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && attributes->override_redirect &&
        geometry->width == pill::kPillWidth && geometry->height == pill::kPillHeight) {
      return children[i];
    }
  }
  return XCB_NONE;
}

// The pixels of the screen where the pill's bubble rows show. The overlay's
// own pixels read back empty without a compositor; the screen shows what it drew.
std::vector<std::uint8_t> pill_bubbles(xcb_connection_t* c, xcb_window_t root, xcb_window_t pill) {
  const platform::ReplyPtr<xcb_get_geometry_reply_t> place(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, pill), nullptr));
  if (!place) return {};
  const platform::ReplyPtr<xcb_get_image_reply_t> image(xcb_get_image_reply(
      c,
      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, place->x, place->y,
                    static_cast<std::uint16_t>(pill::kPillWidth), static_cast<std::uint16_t>(kPillBubblesHeight), ~0u),
      nullptr));
  if (!image) return {};
  const std::uint8_t* data = xcb_get_image_data(image.get());
  return {data, data + xcb_get_image_data_length(image.get())};
}

class IdleTick : public fixtures::XServerTest {
 protected:
  void SetUp() override {
    XServerTest::SetUp();
    if (HasFatalFailure()) return;
    testing::write_finished_setup(home_.data_dir());
  }
  std::map<std::string, std::optional<std::string>> env() const {
    return {{"XAUTHORITY", (home_.root() / "Xauthority").string()},
            {"TALVO_API_URL", "http://127.0.0.1:9"},
            {"TALVO_CLERK_ISSUER", "https://127.0.0.1:9"},
            {"TALVO_CLERK_CLIENT_ID", "talvo-test"},
            {"TALVO_TEST_WINDOWS", "1"}};
  }
  base::testing::DataHome home_;
};

TEST_F(IdleTick, APressAfterTheProgramSatIdleShowsItsNoticeWhichFadesOnTime) {
  testing::TalvoProcess app({}, env(), std::nullopt, testing::talvo_test_program());
  kelp::platform::testing::FakeInput input;
  xcb_connection_t* c = input.connection();
  xcb_window_t pill = XCB_NONE;
  ASSERT_TRUE(eventually([&] { return (pill = find_pill_overlay(c, input.root())) != XCB_NONE; }, 60s))
      << "the pill shows";
  ASSERT_TRUE(eventually([&] { return testing::find_main_window(c, input.root()) != XCB_NONE; }, 60s))
      << "without a tray the main window shows";

  // The start's own notices fade and go; then nothing moves with time.
  ASSERT_TRUE(eventually([&] { return testing::process_sits_idle(app.pid()); }, 60s)) << "the program never sat idle";
  const std::vector<std::uint8_t> idle = pill_bubbles(c, input.root(), pill);
  ASSERT_FALSE(idle.empty());

  // A press while signed out (or before the sign-in is read) only says why nothing records.
  input.key(kIdleControl, true);
  input.key(kIdleShift, true);
  input.key(kIdleSpace, true);
  input.key(kIdleSpace, false);
  input.key(kIdleShift, false);
  input.key(kIdleControl, false);
  input.sync();
  EXPECT_TRUE(eventually([&] { return pill_bubbles(c, input.root(), pill) != idle; }, 10s))
      << "the press's notice shows";
  // Its bubble fades at 3 s and leaves with the notice at 3.3 s: only a tick
  // that started again with the notice gets there.
  EXPECT_TRUE(eventually([&] { return pill_bubbles(c, input.root(), pill) == idle; }, 10s))
      << "the notice faded and left";
  EXPECT_TRUE(eventually([&] { return testing::process_sits_idle(app.pid()); }, 30s))
      << "the program sleeps again after it";

  app.signal(SIGTERM);
  const auto ended = app.finish(30s);
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_NE(ended.err.find("Sign in to start dictating."), std::string::npos) << ended.err;
}

// The pill's tick runs every 33 ms while a notice shows, to fade it on time;
// the frames in between come out as the last one, and none is drawn: the
// software rasteriser, which every drawn frame wakes, sleeps.
TEST_F(IdleTick, WhileThePressNoticeStandsStillThePillTicksWithoutDrawing) {
  testing::TalvoProcess app({}, env(), std::nullopt, testing::talvo_test_program());
  kelp::platform::testing::FakeInput input;
  xcb_connection_t* c = input.connection();
  xcb_window_t pill = XCB_NONE;
  ASSERT_TRUE(eventually([&] { return (pill = find_pill_overlay(c, input.root())) != XCB_NONE; }, 60s));
  ASSERT_TRUE(eventually([&] { return testing::process_sits_idle(app.pid()); }, 60s)) << "the program never sat idle";
  const std::vector<std::uint8_t> idle = pill_bubbles(c, input.root(), pill);
  ASSERT_FALSE(idle.empty());

  input.key(kIdleControl, true);
  input.key(kIdleShift, true);
  input.key(kIdleSpace, true);
  input.key(kIdleSpace, false);
  input.key(kIdleShift, false);
  input.key(kIdleControl, false);
  input.sync();
  const auto pressed = std::chrono::steady_clock::now();
  ASSERT_TRUE(eventually([&] { return pill_bubbles(c, input.root(), pill) != idle; }, 10s))
      << "the press's notice shows";
  // Its 0.3 s entry over, the rasteriser sleeps until the fade at 3 s; a pill
  // drawn at every tick would keep it waking all along.
  bool quiet = false;
  while (!quiet && std::chrono::steady_clock::now() - pressed < 2400ms) {
    quiet = testing::rasteriser_wakes(app.pid(), 300ms) <= 2;
  }
  EXPECT_TRUE(quiet) << "the pill was drawn while nothing changed";
  EXPECT_NE(pill_bubbles(c, input.root(), pill), idle) << "while the notice shows";

  app.signal(SIGTERM);
  const auto ended = app.finish(30s);
  EXPECT_EQ(ended.status, 0) << ended.err;
}

}  // namespace
}  // namespace talvo::main
