// The whole road of one dictation through the talvo program, without a
// window: the shortcut held and released with xdotool on a private X server,
// an ALSA file capture fed in real time with a recording made by espeak-ng, the live stream to the
// stand-in service under a session that the stand-in identity provider
// issued into the private secret store, the transcript rules with a snippet
// of the account, the paste into the focused window with the clipboard kept,
// and the history and latency files under the account scope.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <thread>

#include "api/snippet_model/snippet.h"
#include "history/records/output_settings.h"
#include "latency/account_scope.h"
#include "main/modes/file_bytes.h"
#include "main/testing/run_talvo.h"
#include "main/testing/paced_microphone.h"
#include "base/testing/data_home.h"
#include "base/testing/temp_dir.h"
#include "platform/testing/x_clients.h"
#include "platform/testing/x_server_test.h"
#include "spoken/transcript_rules.h"
#include "transcription/testing/stand_in_service.h"

namespace talvo::main {
namespace {

using namespace std::chrono_literals;

constexpr const char* kAccount = "user_2abcdefghijkLMNOP";

class DictationRoad : public transcription::testing::ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(xvfb_.start(), "") << "the test needs its own X server";
    // libXau builds the default authority path in a shared buffer without a
    // lock; X connections opened on several threads at once then lose one.
    // Naming the file spares that path (the private server asks for no authority).
    ::setenv("XAUTHORITY", (home_.root() / "Xauthority").c_str(), 1);
    std::ofstream(dir_.path() / "ca.pem") << auth::testing::provider().ca_pem;
    mic_.emplace(dir_.path());
    ASSERT_TRUE(mic_->ready()) << "the paced microphone's pipe could not be made";
    speech_ = spoken_samples("My address, new line, thanks.");
    ASSERT_GT(speech_.size(), 48000u / 2) << "espeak-ng made no recording";
    ::setenv("TALVO_API_URL", config_.api_origin.c_str(), 1);
    ::setenv("TALVO_CLERK_ISSUER", config_.issuer.c_str(), 1);
    ::setenv("TALVO_CLERK_CLIENT_ID", config_.client_id.c_str(), 1);
  }

  std::map<std::string, std::optional<std::string>> env() const {
    return {{"TALVO_TEST_ROOTS", (dir_.path() / "ca.pem").string()}, {"ALSA_CONFIG_PATH", mic_->config().string()}};
  }

  // The text spoken by espeak-ng as 48 kHz mono samples.
  std::vector<std::int16_t> spoken_samples(const std::string& text) const {
    const auto wav = dir_.path() / "speech.wav", raw = dir_.path() / "speech.raw";
    if (fixtures::run_program({"espeak-ng", "-w", wav.string(), text}).status != 0) return {};
    if (fixtures::run_program({"sox", wav.string(), "-r", "48000", "-c", "1", "-b", "16", "-e", "signed-integer",
                               "-t", "raw", raw.string()})
            .status != 0) {
      return {};
    }
    const auto bytes = modes::read_whole_file(raw);
    if (!bytes) return {};
    std::vector<std::int16_t> samples(bytes->size() / 2);
    std::memcpy(samples.data(), bytes->data(), samples.size() * 2);
    return samples;
  }

  static void xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    ASSERT_EQ(fixtures::run_program(args).status, 0);
  }

  fixtures::Xvfb xvfb_;
  base::testing::DataHome home_;
  base::testing::TempDir dir_{"road"};
  std::optional<testing::PacedMicrophone> mic_;
  std::vector<std::int16_t> speech_;
};

TEST_F(DictationRoad, HoldingTheShortcutDictatesIntoTheFocusedWindow) {
  const auto& service = transcription::testing::stand_in_service();
  const api::snippet_model::Snippet snippet{"0b6f7d5e-3c1a-4f7e-9a3b-2d8c5e6f7a10", "my address", "1 Main Street"};
  service.control(R"({"state": {"snippets": {"revision": 1, "snippets": [{"id": "0b6f7d5e-3c1a-4f7e-9a3b-2d8c5e6f7a10", "phrase": "my address", "text": "1 Main Street"}]}}})");
  const std::string spoken = "my address new line thanks";
  for (int i = 0; i < 5; ++i) {
    service.script("POST /v1/transcriptions",
                   R"({"status": 200, "body": "{\"text\": \")" + spoken + R"(\", \"heard\": \"raw\"}"})");
  }

  fixtures::ClipboardPeer peer(
      fixtures::PeerOptions{.targets = {{"UTF8_STRING", "UTF8_STRING", 8, "earlier"}}});
  fixtures::PasteTarget target;

  testing::TalvoProcess app({}, env(), std::nullopt, testing::talvo_test_program());
  // The program reads its sign-in on a worker; the shortcut does nothing
  // before that, so it is held again until a text arrives.
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (!target.received() && std::chrono::steady_clock::now() < until) {
    target.activate();
    xdotool({"keydown", "ctrl+shift+space"});
    mic_->play(speech_);
    std::this_thread::sleep_for(std::chrono::milliseconds(speech_.size() * 1000 / 48000 + 300));
    xdotool({"keyup", "ctrl+shift+space"});
    for (int i = 0; i < 40 && !target.received(); ++i) std::this_thread::sleep_for(100ms);
  }
  if (!target.received()) {
    app.signal(SIGTERM);
    const auto ended = app.finish(30s);
    FAIL() << "no text was pasted; the program said: " << ended.err << ended.out;
  }
  const std::vector<api::snippet_model::Snippet> snippets{snippet};
  const std::string expected = spoken::apply_transcript_rules(spoken, history::OutputSettings{}, snippets);
  EXPECT_EQ(*target.received(), expected);
  EXPECT_NE(expected.find("1 Main Street"), std::string::npos);
  EXPECT_NE(expected.find('\n'), std::string::npos);

  bool streamed = false;
  for (const auto& r : service.received()) {
    if (r.path == "/v1/transcriptions") streamed = r.header("content-type") == "application/vnd.talvo.pcm-stream";
  }
  EXPECT_TRUE(streamed) << "the recording went as a live stream";

  std::this_thread::sleep_for(500ms);
  const auto clipboard = fixtures::xclip_read("UTF8_STRING");
  EXPECT_EQ(clipboard.out, "earlier") << "the earlier clipboard is back";

  app.signal(SIGTERM);
  const auto ended = app.finish(30s);
  EXPECT_EQ(ended.status, 0) << ended.err;

  const std::string scope = *latency::account_scope(kAccount);
  const auto history = modes::read_whole_file(home_.data_dir() / "history.json");
  ASSERT_TRUE(history) << history.error().message();
  EXPECT_NE(history->find(scope), std::string::npos);
  EXPECT_NE(history->find("1 Main Street"), std::string::npos);
  const auto latency = modes::read_whole_file(home_.data_dir() / "latency.json");
  ASSERT_TRUE(latency) << latency.error().message();
  EXPECT_NE(latency->find(scope), std::string::npos);
}

}  // namespace
}  // namespace talvo::main
