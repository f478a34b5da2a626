// The real application's shortcut capture on an X server of the test's own,
// driven by XTest as a user's keyboard: "Change" on the Settings page starts
// the capture, and the keys held while it runs become the new shortcut only
// once the last of them, a modifier, comes up. What the window shows is read
// from the server's pixels; what was saved, from the history file.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/testing/data_home.h"
#include "kelp/platform/testing/fake_input.h"
#include "main/testing/file_bytes.h"
#include "main/testing/finished_setup.h"
#include "main/testing/run_talvo.h"
#include "main/testing/window_pixels.h"
#include "platform/testing/x_server_test.h"

namespace talvo::main {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::pixel;

// Where the main window puts things in its 1180 x 800 window at device scale 1.
constexpr std::int16_t kRailX = 190;                          // inside a rail item, clear of its label
constexpr std::int16_t kDictationY = 112, kSettingsY = 213;   // the rail's first and last page
constexpr std::int16_t kChangeX = 1085, kChangeY = 164;       // "Change" beside the shortcut
constexpr std::int16_t kFieldEdgeX = 960;                     // the capture field's left border, at kChangeY

constexpr std::uint32_t kControlL = 0xffe3, kAltL = 0xffe9, kLetterD = 'd';

class ShortcutCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(xvfb_.start("1280x1024x24"), "") << "the test needs its own X server, as large as the window";
  }

  std::string history() const { return testing::read_whole_file(home_.data_dir() / "history.json").value_or(""); }

  void click(kelp::platform::testing::FakeInput& input, std::int16_t x, std::int16_t y) {
    input.move_to(x, y);
    input.button(1, true);
    input.button(1, false);
    input.move_to(600, 600);  // off the rail, so no hover look stands for a selection
    input.sync();
  }

  fixtures::Xvfb xvfb_;
  base::testing::DataHome home_;
};

TEST_F(ShortcutCapture, HeldKeysAreSavedOnlyOnceTheLastIsReleased) {
  testing::write_finished_setup(home_.data_dir());
  const std::string saved_before = R"("shortcut":{"control":true,"alt":false,"shift":true,"platform":false,"key":"space"})";
  ASSERT_NE(history().find(saved_before), std::string::npos) << history();
  testing::TalvoProcess app({}, {{"XAUTHORITY", (home_.root() / "Xauthority").string()},
                                 {"TALVO_API_URL", "http://127.0.0.1:9"},
                                 {"TALVO_CLERK_ISSUER", "https://127.0.0.1:9"},
                                 {"TALVO_CLERK_CLIENT_ID", "talvo-test"}});
  kelp::platform::testing::FakeInput input;
  xcb_connection_t* c = input.connection();
  xcb_window_t window = XCB_NONE;
  ASSERT_TRUE(eventually([&] { return (window = testing::find_main_window(c, input.root())) != XCB_NONE; }, 60s));

  // The selected rail item is darker than the rail.
  const auto selected = [&](std::int16_t y) { return pixel(c, window, kRailX, y).luma() < 240; };
  ASSERT_TRUE(eventually([&] { return selected(kDictationY); }, 60s)) << "the window opens at Dictation";
  click(input, kRailX, kSettingsY);
  ASSERT_TRUE(eventually([&] { return selected(kSettingsY) && !selected(kDictationY); })) << "the Settings page";
  click(input, kChangeX, kChangeY);
  ASSERT_TRUE(eventually([&] {
    const testing::Pixel edge = pixel(c, window, kFieldEdgeX, kChangeY);
    return edge.b > edge.r + 60;
  })) << "the capture field, ringed in the focus colour";

  // Ctrl, Alt and D held, then let go in the order a hand does.
  input.key(kControlL, true);
  input.key(kAltL, true);
  input.key(kLetterD, true);
  input.sync();
  std::this_thread::sleep_for(300ms);
  input.key(kLetterD, false);
  input.key(kAltL, false);
  input.sync();
  // Control is still down: nothing is saved yet.
  std::this_thread::sleep_for(1500ms);
  EXPECT_NE(history().find(saved_before), std::string::npos) << history();
  input.key(kControlL, false);
  input.sync();
  EXPECT_TRUE(eventually([&] {
    return history().find(R"("shortcut":{"control":true,"alt":true,"shift":false,"platform":false,"key":"d"})") !=
           std::string::npos;
  })) << history();

  app.signal(SIGTERM);
  const auto ended = app.finish(30s);
  EXPECT_EQ(ended.status, 0) << ended.err;
}

}  // namespace
}  // namespace talvo::main
