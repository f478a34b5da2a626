// The real application's "Save history" switch on an X server of the test's
// own, pressed with XTest as a user's pointer: one press turns history off,
// deletes every saved recording and shows the switch off; the next press turns
// it on again and brings no recording back. What the window shows is read from
// the server's pixels; what was saved, from the data folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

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

class SaveHistorySwitch : public ::testing::Test {
 protected:
  // Where the main window puts things in its 1180 x 800 window at device scale 1.
  static constexpr std::int16_t kRailX = 190;                         // inside a rail item, clear of its label
  static constexpr std::int16_t kDictationY = 112, kSettingsY = 213;  // the rail's first and last page
  static constexpr std::int16_t kSwitchX = 1096, kSwitchY = 607;      // the middle of the "Save history" switch
  static constexpr std::int16_t kTrackX = 1076;                       // its track, left of the knob when it is on

  void SetUp() override {
    ASSERT_EQ(xvfb_.start("1280x1024x24"), "") << "the test needs its own X server, as large as the window";
  }

  std::string history() const { return testing::read_whole_file(home_.data_dir() / "history.json").value_or(""); }

  void click(kelp::platform::testing::FakeInput& input, std::int16_t x, std::int16_t y) {
    input.move_to(x, y);
    input.button(1, true);
    input.button(1, false);
    input.move_to(600, 600);  // off the controls, so no hover look stands in for a state
    input.sync();
  }

  fixtures::Xvfb xvfb_;
  base::testing::DataHome home_;
};

TEST_F(SaveHistorySwitch, OnePressTurnsHistoryOffAndDeletesTheRecordings) {
  testing::write_finished_setup(home_.data_dir());
  const std::filesystem::path recordings = home_.data_dir() / "recordings";
  std::filesystem::create_directories(recordings);
  const std::filesystem::path recording = recordings / "5d1c8a0e-3b7f-4e2a-9c64-8f0b2d7e1a93.opus";
  std::ofstream(recording) << "OggS";
  ASSERT_NE(history().find(R"("save_history":true)"), std::string::npos) << history();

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

  // A switch that is on fills its track with the accent colour; one that is off, with a grey.
  const auto track_coloured = [&] {
    const testing::Pixel p = pixel(c, window, kTrackX, kSwitchY);
    return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 60;
  };
  ASSERT_TRUE(eventually(track_coloured)) << "history is kept: the switch is on";

  click(input, kSwitchX, kSwitchY);
  EXPECT_TRUE(eventually([&] { return history().find(R"("save_history":false)") != std::string::npos; })) << history();
  EXPECT_TRUE(eventually([&] { return !std::filesystem::exists(recordings); })) << "the saved recordings are deleted";
  EXPECT_TRUE(eventually([&] { return !track_coloured(); })) << "the switch shows history off";

  click(input, kSwitchX, kSwitchY);
  EXPECT_TRUE(eventually([&] { return history().find(R"("save_history":true)") != std::string::npos; })) << history();
  EXPECT_TRUE(eventually(track_coloured)) << "the switch shows history on";
  EXPECT_FALSE(std::filesystem::exists(recording)) << "turning history on brings no recording back";

  app.signal(SIGTERM);
  const auto ended = app.finish(30s);
  EXPECT_EQ(ended.status, 0) << ended.err;
}

}  // namespace
}  // namespace talvo::main
