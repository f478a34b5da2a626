// The real application, signed in, on an X server of the test's own: a
// dictation made with the shortcut (held through XTest while the test's
// microphone plays speech) is pasted into the window in front and becomes
// the top row of the main window's Dictation page, whose Copy button then
// puts that row's text on the clipboard, read back with xclip.
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <fstream>
#include <thread>

#include "base/testing/data_home.h"
#include "base/testing/temp_dir.h"
#include "history/records/output_settings.h"
#include "kelp/platform/testing/fake_input.h"
#include "main/testing/file_bytes.h"
#include "main/testing/finished_setup.h"
#include "main/testing/paced_microphone.h"
#include "main/testing/process_wakes.h"
#include "main/testing/run_talvo.h"
#include "main/testing/window_pixels.h"
#include "platform/testing/x_clients.h"
#include "platform/testing/x_server_test.h"
#include "spoken/transcript_rules.h"
#include "transcription/testing/stand_in_service.h"

namespace talvo::main {
namespace {

using namespace std::chrono_literals;

// The top row's Copy button in the 1180 x 800 main window at device scale 1,
// on a Dictation page without the setup banner, under the account's figures.
constexpr std::int16_t kCopyX = 1089, kTopRowY = 335;
constexpr std::int16_t kCopyStrokeX = 1086;  // a stroke of its icon, on the row's middle line
constexpr std::int16_t kCopyLeft = 1080, kCopyRight = 1098;  // the icon's extent on that line
constexpr std::int16_t kTextLeft = 357, kTextRight = 580;    // the row's text on that line
constexpr std::int16_t kRowFillX = 900;                      // the row's own fill, beside its text

// The darkest pixel of the row's middle line between two columns.
int darkest(xcb_connection_t* c, xcb_window_t window, std::int16_t left, std::int16_t right) {
  int out = 255;
  for (std::int16_t x = left; x <= right; ++x) out = std::min(out, testing::pixel(c, window, x, kTopRowY).luma());
  return out;
}

// Whether every pixel of the Copy icon's extent on the row's middle line is `fill`.
bool copy_shows_only(xcb_connection_t* c, xcb_window_t window, const testing::Pixel& fill) {
  for (std::int16_t x = kCopyLeft; x <= kCopyRight; ++x)
    if (testing::pixel(c, window, x, kTopRowY) != fill) return false;
  return true;
}

// The shortcut a new installation has: Ctrl+Shift+Space.
constexpr std::uint32_t kHoldControl = 0xffe3, kHoldShift = 0xffe1, kHoldSpace = 0x20;

xcb_window_t focused_window(xcb_connection_t* c) {
  const platform::ReplyPtr<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  return focus ? focus->focus : XCB_NONE;
}

class TranscriptsDictation : public transcription::testing::ServiceTest {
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
    testing::write_finished_setup(home_.data_dir());
  }

  std::map<std::string, std::optional<std::string>> env() const {
    return {{"TALVO_TEST_ROOTS", (dir_.path() / "ca.pem").string()},
            {"ALSA_CONFIG_PATH", mic_->config().string()},
            {"TALVO_TEST_WINDOWS", "1"}};
  }

  // Two seconds of a loud 440 Hz tone: the stand-in service answers with its
  // scripted text whatever it hears.
  static std::vector<std::int16_t> sound() {
    std::vector<std::int16_t> samples(testing::PacedMicrophone::kRate * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * 440.0 * double(i) / 48000.0));
    }
    return samples;
  }

  // Holds the shortcut while the microphone plays, and lets it go.
  void dictate(kelp::platform::testing::FakeInput& input, fixtures::PasteTarget& target) {
    target.reset();
    target.activate();
    input.key(kHoldControl, true);
    input.key(kHoldShift, true);
    input.key(kHoldSpace, true);
    input.sync();
    mic_->play(sound());
    std::this_thread::sleep_for(2300ms);
    input.key(kHoldSpace, false);
    input.key(kHoldShift, false);
    input.key(kHoldControl, false);
    input.sync();
  }

  fixtures::Xvfb xvfb_;
  base::testing::DataHome home_;
  base::testing::TempDir dir_{"transcripts-dictation"};
  std::optional<testing::PacedMicrophone> mic_;
};

TEST_F(TranscriptsDictation, ADictationIsTheTopRowAndItsCopyButtonCopiesIt) {
  const std::string spoken = "lunch at noon with the design team";
  const auto& service = transcription::testing::stand_in_service();
  service.script("POST /v1/transcriptions",
                 R"({"status": 200, "body": "{\"text\": \")" + spoken + R"(\", \"heard\": \"raw\"}"})");
  const std::string expected = spoken::apply_transcript_rules(spoken, history::OutputSettings{}, {});

  fixtures::PasteTarget target;
  testing::TalvoProcess app({}, env(), std::nullopt, testing::talvo_test_program());
  kelp::platform::testing::FakeInput input;
  xcb_connection_t* c = input.connection();
  xcb_window_t window = XCB_NONE;
  // Each wait below ends with the program, if it ends first.
  const auto ended = [&] { return "the program ended: " + app.finish().err; };
  ASSERT_TRUE(app.until([&] { return (window = testing::find_main_window(c, input.root())) != XCB_NONE; })) << ended();
  // A new main window takes the focus once it shows; the target takes it back
  // before the hold, and the paste goes where the focus is.
  ASSERT_TRUE(app.until([&] { return focused_window(c) == window; })) << ended();
  // The program reads its sign-in on a worker, and the shortcut does nothing
  // before that; then it fetches the account's snippets, settings and
  // figures, the last of them once the others were asked for.
  ASSERT_TRUE(app.until([&] {
    return std::ranges::any_of(service.received(), [](const auto& r) { return r.method == "GET" && r.path == "/v1/stats"; });
  })) << ended();
  // Once the start's notices are gone the program sleeps: the dictation
  // below has to start its tick again.
  ASSERT_TRUE(app.until([&] { return testing::process_sits_idle(app.pid()); })) << ended();

  dictate(input, target);
  ASSERT_TRUE(app.until([&] { return target.received().has_value(); })) << ended();
  EXPECT_EQ(*target.received(), expected);

  // Something else on the clipboard, once the program has put back what it
  // held before the paste; then the top row's Copy button.
  ASSERT_TRUE(app.until([&] { return fixtures::xclip_read("UTF8_STRING").out != expected; })) << ended();
  fixtures::ClipboardPeer other(
      fixtures::PeerOptions{.targets = {{"UTF8_STRING", "UTF8_STRING", 8, "something else"}}});
  EXPECT_EQ(fixtures::xclip_read("UTF8_STRING").out, "something else");
  // The row is there once its text is drawn whole (rows fade in). Its actions
  // show only while the pointer is over the row: until then the Copy button's
  // place holds the row's own fill.
  ASSERT_TRUE(app.until([&] { return darkest(c, window, kTextLeft, kTextRight) < 100; })) << ended();
  testing::Pixel fill;
  ASSERT_TRUE(app.until([&] {
    fill = testing::pixel(c, window, kRowFillX, kTopRowY);
    return copy_shows_only(c, window, fill);
  })) << ended();
  input.move_to(kRowFillX, kTopRowY);
  input.sync();
  // Hovering the row shows its Copy button, and the row takes the hover fill:
  // the fill follows the same hover value as the icon, which may reach the
  // icon's threshold a frame before the fill's pixel is read back changed.
  ASSERT_TRUE(app.until([&] { return testing::pixel(c, window, kCopyStrokeX, kTopRowY).luma() < 100; })) << ended();
  ASSERT_TRUE(app.until([&] { return testing::pixel(c, window, kRowFillX, kTopRowY) != fill; })) << ended();
  // The pointer rests on the button before the press, as a hand's does.
  input.move_to(kCopyX, kTopRowY);
  input.sync();
  std::this_thread::sleep_for(500ms);
  input.button(1, true);
  input.button(1, false);
  input.sync();
  ASSERT_TRUE(app.until([&] { return fixtures::xclip_read("UTF8_STRING").out == expected; })) << ended();

  app.signal(SIGTERM);
  const auto result = app.finish();
  EXPECT_EQ(result.status, 0) << result.err;
}

}  // namespace
}  // namespace talvo::main
