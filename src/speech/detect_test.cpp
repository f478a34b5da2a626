/*
 * Checks the conversion of 16-bit samples to 16 kHz floats, then runs detection against a real
 * model that a loopback server can hand out. The fixture pins the model sources to that server and
 * resets the process-wide detector, so a test begins with nothing loaded. A test then either puts
 * a model file in place itself or lets the background download fetch one, which it must wait for
 * before it looks at the result. The server's hit count tells the two paths apart.
 */
#include "speech/detect.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

#include "silero_vad/testing/reference_fixture.h"
#include "speech/detector.h"
#include "speech/model_pin.h"
#include "speech/testing/model_home.h"
#include "speech/testing/loopback_server.h"
#include "base/sha256.h"

namespace talvo::speech {
namespace {

TEST(Pcm16ToF32, LengthsAtCommonRates) {
  struct Case {
    std::uint32_t rate;
    std::size_t in, out;
  };
  // The expected length is samples * 16000 / rate rounded down: 3 samples at 1 Hz give 48000, and
  // 5 at 96000 Hz give 0.83, so none. Rate 0 must leave the count unchanged.
  for (const Case c : {Case{48000, 48000, 16000}, Case{44100, 44100, 16000}, Case{8000, 8000, 16000},
                       Case{16000, 1234, 1234}, Case{0, 50, 50}, Case{1, 3, 48000}, Case{96000, 5, 0},
                       Case{22050, 0, 0}}) {
    const std::vector<std::int16_t> in(c.in, 1000);
    EXPECT_EQ(pcm16_to_f32_16k(in, c.rate).size(), c.out) << c.rate << " Hz, " << c.in << " samples";
  }
}

TEST(Pcm16ToF32, InterpolatesLinearlyAndScales) {
  const std::vector<std::int16_t> in = {0, 16384, -32768};
  EXPECT_EQ(pcm16_to_f32_16k(in, 16000), (std::vector<float>{0.0f, 0.5f, -1.0f}));
  // 8 kHz: every second output sample lies half-way; the last repeats the end.
  EXPECT_EQ(pcm16_to_f32_16k(in, 8000), (std::vector<float>{0.0f, 0.25f, 0.5f, -0.25f, -1.0f, -1.0f}));
  // 32 kHz: every second input sample.
  EXPECT_EQ(pcm16_to_f32_16k(std::vector<std::int16_t>{0, 8192, 16384, 24576}, 32000),
            (std::vector<float>{0.0f, 0.5f}));
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The detector with the real converted model, served by a loopback "hub".
class SpeechDetection : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = silero_vad::testing::reference_dir();
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(server.running()) << "could not start the loopback HTTP server";
    model = read_file(dir + "/model.gguf");
    server.answer("/hub/model", {200, model});
    // The pin is taken from the very bytes the server hands out, so a download verifies; the empty
    // second address is skipped.
    set_model_sources_for_tests({server.url("/hub/model"), "", model.size(), base::sha256_hex(model)});
    reset_speech_detector_for_tests();
    speech = silero_vad::testing::read_f32(dir + "/speech.f32");
    silence.assign(3 * 16000, 0.0f);
  }
  // The download thread uses the server and the data folder, so it must be done with them before
  // the fixture's members go away.
  void TearDown() override { wait_for_download(); }

  // Waits until no download thread runs (a successful one keeps the flag: then
  // until the model is in place and loaded).
  void wait_for_download() {
    for (int i = 0; i < 1000; ++i) {
      if (!speech_download_started()) return;
      if (std::filesystem::exists(home.model())) {
        // load() needs the lock held, and it may do the loading right here if this thread gets the
        // lock before the download thread does.
        std::lock_guard lock(SpeechDetector::instance().lock());
        if (SpeechDetector::instance().load() != nullptr) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the download did not finish";
  }

  void install_model(const std::string& bytes) {
    std::filesystem::create_directories(home.models());
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before detection reads it.
    std::ofstream(home.model(), std::ios::binary) << bytes;
  }

  testing::ModelHome home;
  testing::LoopbackServer server;
  std::string dir, model;
  std::vector<float> speech, silence;
};

TEST_F(SpeechDetection, BuiltInPinIsTheConvertedPublishedModel) {
  const ModelSources pin = built_in_model_sources();
  EXPECT_EQ(pin.size, model.size());
  EXPECT_EQ(pin.sha256, base::sha256_hex(model));
}

TEST_F(SpeechDetection, VerdictsOnInstalledModel) {
  install_model(model);
  std::vector<float> tail(64000, 0.0f);  // speech only in the last 0.5 s of 4 s
  // Samples 8000 to 15999 of the speech land at 56000 to 63999, so the reference recording must
  // hold at least one second.
  std::copy_n(speech.begin() + 8000, 8000, tail.end() - 8000);
  std::vector<float> late(64000, 0.0f);  // speech only after the first window
  late.insert(late.end(), speech.begin(), speech.end());

  struct Case {
    std::string name;
    std::vector<float> audio;
    SpeechVerdict verdict;
  };
  const std::vector<Case> cases = {
      {"speech", speech, SpeechVerdict::Speech},
      {"silence", silence, SpeechVerdict::NoSpeech},
      {"empty", {}, SpeechVerdict::NoSpeech},
      {"speech in the last half second", tail, SpeechVerdict::Speech},
      {"speech after the first window", late, SpeechVerdict::Speech},
  };
  for (const auto& c : cases) EXPECT_EQ(detect_speech(c.audio), c.verdict) << c.name;
  EXPECT_EQ(server.hits("/hub/model"), 0);
}

TEST_F(SpeechDetection, MissingModelIsUnavailableUntilTheDownloadLoadsIt) {
  // load() starts the download and returns nothing without waiting for it, hence the first
  // verdict.
  EXPECT_EQ(detect_speech(speech), SpeechVerdict::Unavailable);
  wait_for_download();
  EXPECT_EQ(server.hits("/hub/model"), 1);
  EXPECT_EQ(detect_speech(speech), SpeechVerdict::Speech);
}

TEST_F(SpeechDetection, DamagedModelIsReplacedNotLoaded) {
  struct Case {
    std::string name;
    std::string bytes;
  };
  std::string flipped = model;
  // XOR with a non-zero value is sure to change the byte while the size stays right, so only the
  // digest can tell.
  flipped[flipped.size() / 2] ^= 0x55;
  std::string garbage(model.size(), 'x');
  for (const Case& c : {Case{"one byte short", model.substr(1)}, Case{"right size, changed weights", flipped},
                        Case{"right size, not a model", garbage}}) {
    SCOPED_TRACE(c.name);
    // Without this the session loaded in the previous round would be used again and the damaged
    // file would not be looked at.
    reset_speech_detector_for_tests();
    install_model(c.bytes);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(detect_speech(speech), SpeechVerdict::Unavailable);
    wait_for_download();
    // A mismatch counts as a missing model, so it costs no diagnostic line.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(read_file(home.model()), model);
    EXPECT_EQ(detect_speech(speech), SpeechVerdict::Speech);
  }
}

TEST_F(SpeechDetection, ModelThatFailsToLoadIsFailedForTheProcessWithOneLine) {
  // A file that matches the pin but is no model: the pin is the test's own.
  const std::string bad(2000, 'x');
  set_model_sources_for_tests({server.url("/hub/model"), "", bad.size(), base::sha256_hex(bad)});
  install_model(bad);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(detect_speech(speech), SpeechVerdict::Unavailable);
  // The second call stops at the failed state; the file is not parsed again.
  EXPECT_EQ(detect_speech(speech), SpeechVerdict::Unavailable);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "could not load the speech detector: not a GGUF file\n");
  EXPECT_EQ(server.hits("/hub/model"), 0);
}

TEST_F(SpeechDetection, FailedRunIsUnavailableWithOneLine) {
  install_model(model);
  std::vector<float> broken = speech;
  broken[100] = std::nanf("");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(detect_speech(broken), SpeechVerdict::Unavailable);
  // This run fails as well, but its line is held back by the once-per-process flag.
  EXPECT_EQ(detect_speech(broken), SpeechVerdict::Unavailable);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "speech detection failed: the audio holds a sample that is not a finite number\n");
  EXPECT_EQ(detect_speech(speech), SpeechVerdict::Speech);  // the detector itself stays loaded
}

TEST_F(SpeechDetection, AnyRateAndLengthGoesThrough) {
  install_model(model);
  struct Case {
    std::uint32_t rate;
    std::size_t samples;
  };
  // 120 samples at 1 Hz stretch to 1,920,000 output samples, and 120 seconds at 96 kHz shrink to
  // the same number.
  for (const Case c : {Case{1, 120}, Case{7, 1}, Case{8000, 8000 * 5}, Case{44100, 44100 * 9}, Case{96000, 96000 * 120}}) {
    std::vector<std::int16_t> pcm(c.samples);
    // A repeatable pattern from -1000 to 1000: i = 1 gives 7919 % 2001 = 1916, so 916.
    for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<std::int16_t>((i * 7919) % 2001) - 1000;
    const SpeechVerdict verdict = detect_speech(pcm16_to_f32_16k(pcm, c.rate));
    EXPECT_NE(verdict, SpeechVerdict::Unavailable) << c.rate << " Hz";
  }
}

TEST_F(SpeechDetection, WarmUpThreadDownloadsAndLoadsTheModel) {
  start_speech_detector();
  // The download flag may not be set yet when start_speech_detector returns, and wait_for_download
  // would take that as finished, so wait for the file first.
  for (int i = 0; i < 1000 && !std::filesystem::exists(home.model()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  wait_for_download();
  EXPECT_EQ(server.hits("/hub/model"), 1);
  EXPECT_TRUE(std::filesystem::exists(home.models() / "silero-vad-LICENSE"));
  std::lock_guard lock(SpeechDetector::instance().lock());
  EXPECT_NE(SpeechDetector::instance().load(), nullptr);
}

}  // namespace
}  // namespace talvo::speech
