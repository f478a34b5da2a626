// The real application's setup flow on an X server of the test's own, walked
// through by XTest clicks and keys as a user delivers them: a first start
// without a history opens setup at Account by itself, the stored sign-in
// enables Continue, the microphone check hears the test's microphone, the
// shortcut step applies the saved shortcut, and the TryIt step with nothing
// recorded yet finishes setup with "Skip and finish", or takes a dictation
// made with the shortcut into its box. What the window shows
// is read back from the server's pixels; what setup stored is read from the
// history file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <thread>

#include "base/testing/data_home.h"
#include "base/testing/temp_dir.h"
#include "kelp/platform/testing/fake_input.h"
#include "main/testing/file_bytes.h"
#include "main/testing/paced_microphone.h"
#include "main/testing/run_talvo.h"
#include "main/testing/window_pixels.h"
#include "platform/testing/x_server_test.h"
#include "transcription/testing/stand_in_service.h"

namespace talvo::main {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::find_main_window;
using testing::pixel;
using testing::Pixel;

// Where the setup view puts things in its 1180 x 800 window at device scale 1.
constexpr std::int16_t kNextX = 1130, kFooterY = 770;  // the footer's forward button
constexpr std::int16_t kFillY = 759;                    // its fill, above the label
constexpr std::int16_t kCheckX = 80, kCheckY = 360;     // "Start check"

// The stepper's circle of step i, off its digit.
Pixel step_circle(xcb_connection_t* c, xcb_window_t w, int i) {
  constexpr std::int16_t xs[] = {392, 502, 631, 743};
  return pixel(c, w, xs[i], 24);
}
// The current step's circle is filled with the accent.
bool step_is_current(const Pixel& p) { return p.b > p.r + 60 && p.luma() < 150; }

// Two seconds of a loud 440 Hz tone at 48 kHz.
std::vector<std::int16_t> walk_tone() {
  std::vector<std::int16_t> samples(testing::PacedMicrophone::kRate * 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * 440.0 * double(i) / 48000.0));
  }
  return samples;
}

class SetupWalk : public transcription::testing::ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(xvfb_.start("1280x1024x24"), "") << "the test needs its own X server, as large as the window";
    ::setenv("XAUTHORITY", (home_.root() / "Xauthority").c_str(), 1);
    std::ofstream(dir_.path() / "ca.pem") << auth::testing::provider().ca_pem;
    mic_.emplace(dir_.path());
    ASSERT_TRUE(mic_->ready()) << "the paced microphone's pipe could not be made";
    ::setenv("TALVO_API_URL", config_.api_origin.c_str(), 1);
    ::setenv("TALVO_CLERK_ISSUER", config_.issuer.c_str(), 1);
    ::setenv("TALVO_CLERK_CLIENT_ID", config_.client_id.c_str(), 1);
  }

  std::map<std::string, std::optional<std::string>> env() const {
    return {{"TALVO_TEST_ROOTS", (dir_.path() / "ca.pem").string()}, {"ALSA_CONFIG_PATH", mic_->config().string()},
            {"TALVO_TEST_WINDOWS", "1"}};
  }

  void click(kelp::platform::testing::FakeInput& input, std::int16_t x, std::int16_t y) {
    input.move_to(x, y);
    input.button(1, true);
    input.button(1, false);
    input.sync();
  }

  // Walks from Account to the TryIt step by clicks, as a first start opens it.
  void walk_to_try_it(kelp::platform::testing::FakeInput& input, xcb_window_t window) {
    xcb_connection_t* c = input.connection();
    ASSERT_TRUE(eventually([&] { return step_is_current(step_circle(c, window, 0)); })) << "setup opened at Account by itself";

    // The stored sign-in turns Continue primary (dark); pressing it goes on.
    ASSERT_TRUE(eventually([&] { return pixel(c, window, kNextX, kFillY).luma() < 120; }, 60s)) << "signed in";
    click(input, kNextX, kFooterY);
    ASSERT_TRUE(eventually([&] { return step_is_current(step_circle(c, window, 1)); })) << "the Microphone step";
    EXPECT_TRUE(eventually([&] { return history().find(R"("step":"microphone")") != std::string::npos; }));

    // The check hears the tone: the forward button turns from "Skip this step" to a primary "Continue".
    ASSERT_GT(pixel(c, window, kNextX, kFillY).luma(), 150) << "Skip this step before a check";
    click(input, kCheckX, kCheckY);
    const std::vector<std::int16_t> sound = walk_tone();
    bool heard = false;
    for (int i = 0; i < 5 && !heard; ++i) {
      mic_->play(sound);
      heard = eventually([&] { return pixel(c, window, kNextX, kFillY).luma() < 120; }, 3s);
    }
    ASSERT_TRUE(heard) << "the check found sound";
    click(input, kNextX, kFooterY);
    ASSERT_TRUE(eventually([&] { return step_is_current(step_circle(c, window, 2)); })) << "the Shortcut step";
    EXPECT_TRUE(eventually([&] { return history().find(R"("microphone_checked":true)") != std::string::npos; }));

    // Continue applies the saved shortcut again and moves to TryIt.
    click(input, kNextX, kFooterY);
    ASSERT_TRUE(eventually([&] { return step_is_current(step_circle(c, window, 3)); })) << "the TryIt step";
    EXPECT_TRUE(eventually([&] { return history().find(R"("shortcut_checked":true)") != std::string::npos; }));
  }

  // The program's main window, once it shows; a failure says what the program said.
  xcb_window_t main_window_of(testing::TalvoProcess& app, kelp::platform::testing::FakeInput& input) {
    xcb_window_t window = XCB_NONE;
    if (!eventually([&] { return (window = find_main_window(input.connection(), input.root())) != XCB_NONE; })) {
      app.signal(SIGTERM);
      const auto ended = app.finish(30s);
      ADD_FAILURE() << "no main window; the program (exit status " << ended.status << ") said: " << ended.err;
    }
    return window;
  }

  std::string history() const { return testing::read_whole_file(home_.data_dir() / "history.json").value_or(""); }

  fixtures::Xvfb xvfb_;
  base::testing::DataHome home_;
  base::testing::TempDir dir_{"setup-walk"};
  std::optional<testing::PacedMicrophone> mic_;
};

TEST_F(SetupWalk, AFirstStartWalksThroughEveryStepByClicks) {
  testing::TalvoProcess app({}, env(), std::nullopt, testing::talvo_test_program());
  kelp::platform::testing::FakeInput input;
  xcb_connection_t* c = input.connection();
  const xcb_window_t window = main_window_of(app, input);
  ASSERT_NE(window, XCB_NONE);
  walk_to_try_it(input, window);
  if (HasFatalFailure()) return;

  // Without a practice yet, "Skip and finish" ends setup as complete.
  ASSERT_GT(pixel(c, window, kNextX, kFillY).luma(), 150) << "Skip and finish, enabled while nothing records";
  click(input, kNextX, kFooterY);
  EXPECT_TRUE(eventually([&] {
    const std::string h = history();
    return h.find(R"("status":"complete")") != std::string::npos && h.find(R"("dictation_tried":false)") != std::string::npos;
  })) << history();
  EXPECT_TRUE(eventually([&] { return !step_is_current(step_circle(c, window, 3)); })) << "the setup view closed";

  app.signal(SIGTERM);
  const auto ended = app.finish(30s);
  EXPECT_EQ(ended.status, 0) << ended.err;
}

TEST_F(SetupWalk, TheTryItStepTakesADictationMadeWithTheShortcutIntoItsBox) {
  testing::TalvoProcess app({}, env(), std::nullopt, testing::talvo_test_program());
  kelp::platform::testing::FakeInput input;
  xcb_connection_t* c = input.connection();
  const xcb_window_t window = main_window_of(app, input);
  ASSERT_NE(window, XCB_NONE);
  walk_to_try_it(input, window);
  if (HasFatalFailure()) return;

  // The shortcut held over the window in front while the microphone plays a
  // sentence's worth of sound; the stand-in service writes what it heard.
  constexpr std::uint32_t kControlL = 0xffe3, kShiftL = 0xffe1, kSpaceBar = 0x20;
  const std::vector<std::int16_t> sound = walk_tone();
  bool written = false;
  for (int attempt = 0; attempt < 3 && !written; ++attempt) {
    input.move_to(600, 400);
    input.key(kControlL, true);
    input.key(kShiftL, true);
    input.key(kSpaceBar, true);
    input.sync();
    mic_->play(sound);
    std::this_thread::sleep_for(2300ms);
    input.key(kSpaceBar, false);
    input.key(kShiftL, false);
    input.key(kControlL, false);
    input.sync();
    // The practice is done: the forward button turns from "Skip and finish" to a primary "Finish".
    written = eventually([&] { return pixel(c, window, kNextX, kFillY).luma() < 120; }, 20s);
  }
  ASSERT_TRUE(written) << "the practice box received no text";
  const std::size_t received = std::ranges::count_if(transcription::testing::stand_in_service().received(), [](const auto& r) {
    return r.method == "POST" && r.path.starts_with("/v1/transcriptions");
  });
  EXPECT_GE(received, 1u) << "the recording went to the service";
  click(input, kNextX, kFooterY);
  EXPECT_TRUE(eventually([&] {
    const std::string h = history();
    return h.find(R"("status":"complete")") != std::string::npos && h.find(R"("dictation_tried":true)") != std::string::npos;
  })) << history();

  app.signal(SIGTERM);
  const auto ended = app.finish(30s);
  EXPECT_EQ(ended.status, 0) << ended.err;
}

}  // namespace
}  // namespace talvo::main
