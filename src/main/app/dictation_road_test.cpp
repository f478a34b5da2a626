// The whole road of one dictation through the talvo program, without a
// window: the shortcut held and released through XTEST on a private X server,
// an ALSA file capture fed in real time with a recording made by espeak-ng, the live stream to the
// stand-in service under a session that the stand-in identity provider
// issued into the private secret store, the transcript rules with a snippet
// of the account, the paste into the focused window with the clipboard kept,
// and the history and latency files under the account scope. Each paste
// finds the clipboard held by another program (xclip with plain text, an
// owner of seven forms, an image), and every form comes back byte for byte.
//
// With TALVO_ROAD_RUNS=n it dictates n rounds over those owners and prints,
// for each paste, the time from the key release (handled by the X server) to
// the text read by the target window: bench/paste_latency.sh reports their
// medians per owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "api/snippet_model/snippet.h"
#include "history/saved.h"
#include "latency/records.h"
#include "history/records/output_settings.h"
#include "latency/account_scope.h"
#include "main/testing/file_bytes.h"
#include "main/testing/run_talvo.h"
#include "main/testing/paced_microphone.h"
#include "main/testing/shortcut_keys.h"
#include "main/testing/spoken_samples.h"
#include "base/run_program.h"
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

// One dictation as the test saw it.
struct Dictation {
  std::chrono::milliseconds held{};
  std::optional<std::chrono::milliseconds> release_to_text;  // none when no text arrived
};

std::chrono::milliseconds ms_between(fixtures::Clock::time_point from, fixtures::Clock::time_point to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from);
}

// A program that held the clipboard before a dictation, with the forms it offers.
struct EarlierOwner {
  std::string name;
  std::vector<fixtures::PeerTarget> targets;
  bool xclip = false;  // served by xclip itself, which answers as it does for users
};

std::vector<EarlierOwner> earlier_owners(const std::string& png) {
  const std::string text = "Quarterly figures, page 3";
  const std::string html = "<meta charset=\"utf-8\"><p>Quarterly <b>figures</b>, page 3</p>";
  return {
      {.name = "xclip", .targets = {{"UTF8_STRING", "UTF8_STRING", 8, "copied in a terminal"}}, .xclip = true},
      {.name = "seven forms",
       .targets = {{"text/html", "text/html", 8, html},
                   {"text/_moz_htmlcontext", "text/_moz_htmlcontext", 8, "<html><body><div></div></body></html>"},
                   {"text/x-moz-url-priv", "text/x-moz-url-priv", 8, "https://example.org/reports/q3"},
                   {"UTF8_STRING", "UTF8_STRING", 8, text},
                   {"text/plain;charset=utf-8", "text/plain;charset=utf-8", 8, text},
                   {"TEXT", "UTF8_STRING", 8, text},
                   {"STRING", "STRING", 8, text}}},
      {.name = "png", .targets = {{"image/png", "image/png", 8, png}}},
  };
}

// Makes `owner` the clipboard's owner and returns once it is, as a user's
// copy would be before the press.
bool hold_clipboard(const EarlierOwner& owner, std::optional<fixtures::ClipboardPeer>& peer) {
  const xcb_window_t before = fixtures::selection_owner("CLIPBOARD");
  if (owner.xclip) {
    const fixtures::PeerTarget& form = owner.targets.front();
    // Its background process keeps the output open: nothing is read from it.
    const auto copied = base::run_program({.argv = {"xclip", "-i", "-selection", "clipboard", "-t", form.name},
                                           .environment = std::nullopt,
                                           .input = form.bytes,
                                           .capture_output = false,
                                           .deadline = std::chrono::steady_clock::now() + 60s});
    if (!copied || !copied->status || !copied->status->success()) return false;
  } else {
    peer.emplace(fixtures::PeerOptions{.targets = owner.targets});
  }
  // xclip serves from a process of its own, which may claim after the first has exited.
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (fixtures::selection_owner("CLIPBOARD") == before && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(5ms);
  }
  return fixtures::selection_owner("CLIPBOARD") != before;
}

// Whether the clipboard serves `form` with its bytes again, read by xclip as
// another program would. The earlier clipboard comes back once the paste has
// settled, after the target's read: that is waited for (the bound only keeps
// a broken program from hanging the test).
bool served_again(const fixtures::PeerTarget& form) {
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (fixtures::xclip_read(form.name).out != form.bytes) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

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
    keys_.emplace();
    ASSERT_TRUE(keys_->ready()) << "the keyboard map lacks Ctrl, Shift or Space";
    speech_ = testing::spoken_samples("My address, new line, thanks.", dir_.path());
    ASSERT_GT(speech_.size(), 48000u / 2) << "espeak-ng made no recording";
    ::setenv("TALVO_API_URL", config_.api_origin.c_str(), 1);
    ::setenv("TALVO_CLERK_ISSUER", config_.issuer.c_str(), 1);
    ::setenv("TALVO_CLERK_CLIENT_ID", config_.client_id.c_str(), 1);
  }

  std::map<std::string, std::optional<std::string>> env() const {
    // The stand-in target, the X server and the program share a loaded
    // machine: the paste waits for the read itself, not for one second.
    return {{"TALVO_TEST_ROOTS", (dir_.path() / "ca.pem").string()},
            {"ALSA_CONFIG_PATH", mic_->config().string()},
            {"TALVO_TEST_PASTE_READ_WAIT_MS", "600000"}};
  }

  // Holds the shortcut while the speech plays, releases it and waits for the
  // target to read a text, however long a loaded machine takes; no text when
  // the program ended first.
  Dictation dictate(testing::TalvoProcess& app, fixtures::PasteTarget& target) {
    target.reset();
    target.activate();
    const auto down = keys_->press();
    mic_->play(speech_);
    std::this_thread::sleep_for(std::chrono::milliseconds(speech_.size() * 1000 / 48000 + 300));
    const auto up = keys_->release();
    (void)app.until([&] { return target.read_at().has_value(); });
    const auto read_at = target.read_at();
    return Dictation{ms_between(down, up), read_at ? std::optional(ms_between(up, *read_at)) : std::nullopt};
  }

  // Whether the stand-in service has been asked for `request` ("GET /v1/stats").
  static bool asked_for(const std::string& request) {
    for (const auto& r : transcription::testing::stand_in_service().received()) {
      if (r.method + " " + r.path == request) return true;
    }
    return false;
  }

  fixtures::Xvfb xvfb_;
  base::testing::DataHome home_;
  base::testing::TempDir dir_{"road"};
  std::optional<testing::PacedMicrophone> mic_;
  std::optional<testing::ShortcutKeys> keys_;
  std::vector<std::int16_t> speech_;
};

TEST_F(DictationRoad, HoldingTheShortcutDictatesIntoTheFocusedWindow) {
  const auto& service = transcription::testing::stand_in_service();
  const api::snippet_model::Snippet snippet{"0b6f7d5e-3c1a-4f7e-9a3b-2d8c5e6f7a10", "my address", "1 Main Street"};
  service.control(R"({"state": {"snippets": {"revision": 1, "snippets": [{"id": "0b6f7d5e-3c1a-4f7e-9a3b-2d8c5e6f7a10", "phrase": "my address", "text": "1 Main Street"}]}}})");
  const std::string spoken = "my address new line thanks";
  const char* runs = std::getenv("TALVO_ROAD_RUNS");
  const int measured_runs = runs ? std::atoi(runs) : 0;
  const auto screenshot =
      testing::read_whole_file(std::string(TALVO_SOURCE_DIR) + "/src/main/app/goldens/main_dictation_light_1x.png");
  ASSERT_TRUE(screenshot) << screenshot.error().message();
  const std::vector<EarlierOwner> owners = earlier_owners(*screenshot);
  const int rounds = measured_runs > 0 ? measured_runs : 1;
  for (std::size_t i = 0; i < 1 + owners.size() * rounds; ++i) {
    service.script("POST /v1/transcriptions",
                   R"({"status": 200, "body": "{\"text\": \")" + spoken + R"(\", \"heard\": \"raw\"}"})");
  }

  // An image on the clipboard as well: the paste keeps every format, and
  // reading a large one is most of a paste's time unless it is read while
  // the shortcut is held.
  const std::string image(2 * 1024 * 1024, '\x5a');
  fixtures::ClipboardPeer peer(fixtures::PeerOptions{
      .targets = {{"UTF8_STRING", "UTF8_STRING", 8, "earlier"}, {"image/png", "image/png", 8, image}}});
  fixtures::PasteTarget target;

  testing::TalvoProcess app({}, env(), std::nullopt, testing::talvo_test_program());
  // The program reads its sign-in on a worker, and the shortcut does nothing
  // before that; then it fetches the account's snippets, settings and
  // figures, the last of them once the others were asked for.
  ASSERT_TRUE(app.until([] { return asked_for("GET /v1/stats"); })) << "the program ended: " << app.finish().err;
  const Dictation first = dictate(app, target);
  ASSERT_TRUE(first.release_to_text) << "the program ended before a text was pasted: " << app.finish().err;
  std::vector<Dictation> dictations{first};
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

  // The program puts the earlier clipboard back once the paste has settled,
  // after the target's read: that is waited for, however loaded the machine.
  while (fixtures::xclip_read("UTF8_STRING").out != "earlier") std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(fixtures::xclip_read("image/png").out == image) << "the image is kept too";

  // Then the clipboard as users leave it before they dictate, each taken
  // again by its own program before every paste: plain text held by xclip,
  // a page copied from a browser in seven forms, a screenshot. Rounds go
  // through them in turn, each round starting one further on, and every
  // form must be served again byte for byte once the paste is over.
  std::vector<std::string> measured_owners;
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < owners.size(); ++k) {
      const EarlierOwner& owner = owners[(static_cast<std::size_t>(round) + k) % owners.size()];
      std::optional<fixtures::ClipboardPeer> peer;
      ASSERT_TRUE(hold_clipboard(owner, peer)) << owner.name << " never held the clipboard";
      const Dictation measured = dictate(app, target);
      ASSERT_TRUE(measured.release_to_text) << "the program ended before the paste over " << owner.name
                                            << " in round " << round << ": " << app.finish().err;
      EXPECT_EQ(target.received(), expected);
      std::printf("paste figures: {\"owner\": \"%s\", \"release_to_text_ms\": %lld}\n", owner.name.c_str(),
                  static_cast<long long>(measured.release_to_text->count()));
      dictations.push_back(measured);
      measured_owners.push_back(owner.name);
      for (const fixtures::PeerTarget& form : owner.targets) {
        EXPECT_TRUE(served_again(form)) << owner.name << " lost " << form.name << " across the paste";
      }
    }
  }

  app.signal(SIGTERM);
  const auto ended = app.finish(30s);
  EXPECT_EQ(ended.status, 0) << ended.err;

  const std::string scope = *latency::account_scope(kAccount);
  const auto history = testing::read_whole_file(home_.data_dir() / "history.json");
  ASSERT_TRUE(history) << history.error().message();
  EXPECT_NE(history->find(scope), std::string::npos);
  EXPECT_NE(history->find("1 Main Street"), std::string::npos);

  // Each recording lasts as long as the key was held: the microphone delivers
  // in real time, so a recording can start late but never outlast the hold
  // by more than the periods that waited in the pipe.
  const auto saved = history::Saved::from_json(*history);
  ASSERT_TRUE(saved) << saved.error().message();
  ASSERT_FALSE(saved->entries.empty());
  const auto [shortest, longest] = std::minmax_element(
      dictations.begin(), dictations.end(), [](const Dictation& a, const Dictation& b) { return a.held < b.held; });
  for (const auto& entry : saved->entries) {
    EXPECT_LE(entry.duration_ms, static_cast<std::uint64_t>((longest->held + 150ms).count()));
    EXPECT_GE(entry.duration_ms, static_cast<std::uint64_t>((shortest->held / 2).count()));
  }
  const auto latency = testing::read_whole_file(home_.data_dir() / "latency.json");
  ASSERT_TRUE(latency) << latency.error().message();
  EXPECT_NE(latency->find(scope), std::string::npos);
  // The program's own view of the same dictations, for the benchmark.
  if (runs) {
    const auto stored = latency::read_stored_list(*latency);
    ASSERT_TRUE(stored) << stored.error().message();
    // The last samples are the measured pastes, in the order they ran.
    const std::size_t first = stored->size() - std::min(stored->size(), measured_owners.size());
    for (std::size_t i = first; i < stored->size(); ++i) {
      const latency::Sample& s = (*stored)[i].sample;
      std::printf(
          "latency sample: {\"owner\": \"%s\", \"release_to_sealed_ms\": %lld, \"release_to_upload_end_ms\": %lld, "
          "\"release_to_result_ms\": %lld, "
          "\"result_to_paste_ms\": %lld, \"release_to_paste_ms\": %lld}\n",
          measured_owners[measured_owners.size() - (stored->size() - i)].c_str(),
          static_cast<long long>(s.release_to_sealed_ms.value_or(0)),
          static_cast<long long>(s.release_to_upload_end_ms.value_or(0)),
          static_cast<long long>(s.release_to_result_ms.value_or(0)),
          static_cast<long long>(s.result_to_paste_ms.value_or(0)),
          static_cast<long long>(s.release_to_paste_ms.value_or(0)));
    }
  }
}

}  // namespace
}  // namespace talvo::main


namespace talvo::main {
namespace {

// A press that reaches the program while its thread is busy (the first
// frame after a start, or here the moment a paste holds it after the target
// has read the text) still records from the press: the speech in between
// is kept, and the recording lasts as long as the key was held.
TEST_F(DictationRoad, APressWhileTheProgramIsBusyRecordsFromThePress) {
  const auto& service = transcription::testing::stand_in_service();
  for (int i = 0; i < 8; ++i) {
    service.script("POST /v1/transcriptions", R"({"status": 200, "body": "{\"text\": \"thanks\", \"heard\": \"raw\"}"})");
  }
  fixtures::PasteTarget target;
  testing::TalvoProcess app({}, env(), std::nullopt, testing::talvo_test_program());
  // Once the program has read its sign-in (it then asks for the account's figures).
  ASSERT_TRUE(app.until([] { return asked_for("GET /v1/stats"); })) << "the program ended: " << app.finish().err;
  ASSERT_TRUE(dictate(app, target).release_to_text) << "the program ended: " << app.finish().err;

  // The next press follows the read at once, while the paste still settles.
  const Dictation settling = dictate(app, target);
  ASSERT_TRUE(settling.release_to_text) << "the program ended: " << app.finish().err;
  const Dictation pressed_then = dictate(app, target);
  ASSERT_TRUE(pressed_then.release_to_text) << "the program ended: " << app.finish().err;

  app.signal(SIGTERM);
  const auto ended = app.finish(30s);
  EXPECT_EQ(ended.status, 0) << ended.err;
  const auto history = testing::read_whole_file(home_.data_dir() / "history.json");
  ASSERT_TRUE(history) << history.error().message();
  const auto saved = history::Saved::from_json(*history);
  ASSERT_TRUE(saved) << saved.error().message();
  ASSERT_FALSE(saved->entries.empty());
  // The microphone delivers one period (20 ms) at a time: a capture may begin
  // with the two periods that waited in its pipe, and its last period, read
  // while the key came up, is not kept. Opening the microphone at the press
  // takes a moment, more on a loaded machine, which those two periods cover;
  // a press heard only once the paste has settled loses several periods more.
  const auto period = std::chrono::milliseconds(1000 * testing::PacedMicrophone::kPeriodFrames /
                                                testing::PacedMicrophone::kRate);
  const std::uint64_t recorded = saved->entries.front().duration_ms;
  std::printf("press figures: {\"held_ms\": %lld, \"recorded_ms\": %llu}\n",
              static_cast<long long>(pressed_then.held.count()), static_cast<unsigned long long>(recorded));
  EXPECT_GE(recorded, static_cast<std::uint64_t>((pressed_then.held - 4 * period).count()));
  EXPECT_LE(recorded, static_cast<std::uint64_t>((pressed_then.held + 3 * period).count()));
}

}  // namespace
}  // namespace talvo::main
