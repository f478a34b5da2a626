#include "speech/detector.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <filesystem>
#include <thread>

#include "base/fatal.h"
#include "speech/diagnostics.h"
#include "speech/download.h"
#include "speech/model_files.h"
#include "speech/model_pin.h"

namespace talvo::speech {
namespace {

std::atomic<bool> download_started{false};

// Linux keeps the first 15 bytes of a thread name.
template <class F>
void spawn_named(std::string name, F body) {
  name.resize(std::min<std::size_t>(name.size(), 15));
  std::thread thread([name, body = std::move(body)]() mutable {
    pthread_setname_np(pthread_self(), name.c_str());
    body();
  });
  thread.detach();
}

}  // namespace

SpeechDetector& SpeechDetector::instance() {
  static SpeechDetector detector;
  return detector;
}

silero_vad::Session* SpeechDetector::load() {
  if (state_ == State::loaded) return session_.get();
  if (state_ == State::failed) return nullptr;

  auto path = speech_model_path();
  std::error_code ec;
  const auto size = path ? std::filesystem::file_size(*path, ec) : 0;
  if (!path || ec || size != model_sources().size) {
    start_speech_download();
    return nullptr;
  }
  // A damaged or replaced file of the right size would otherwise be parsed and,
  // on failure, cost speech detection for the whole process: check the digest
  // (milliseconds) and treat a mismatch like a missing model.
  auto verified = verify_speech_model(*path);
  if (verified && !*verified) {
    start_speech_download();
    return nullptr;
  }
  auto model = verified ? silero_vad::Model::load(path->string())
                        : std::expected<std::shared_ptr<const silero_vad::Model>, base::Error>(
                              std::unexpected(verified.error()));
  if (!model) {
    write_speech_diagnostic("could not load the speech detector: " + model.error().full());
    state_ = State::failed;
    return nullptr;
  }
  session_ = std::make_unique<silero_vad::Session>(std::move(*model));
  state_ = State::loaded;
  return session_.get();
}

void reset_speech_detector_for_tests() {
  SpeechDetector& detector = SpeechDetector::instance();
  std::lock_guard lock(detector.lock());
  detector.state_ = SpeechDetector::State::untried;
  detector.session_.reset();
  download_started.store(false);
  reset_speech_diagnostic_for_tests();
}

bool speech_download_started() { return download_started.load(); }

void start_speech_download() {
  if (download_started.exchange(true)) return;
  spawn_named("talvo-speech-download", [] {
    auto model = ensure_speech_detector_model();
    if (!model) {
      write_speech_diagnostic("could not download the speech detector: " + model.error().full());
      download_started.store(false);
      return;
    }
    SpeechDetector& detector = SpeechDetector::instance();
    std::lock_guard lock(detector.lock());
    detector.load();
  });
}

void start_speech_detector() {
  spawn_named("talvo-speech-detector", [] {
    if (!speech_model_ready()) start_speech_download();
    SpeechDetector& detector = SpeechDetector::instance();
    std::lock_guard lock(detector.lock());
    detector.load();
  });
}

}  // namespace talvo::speech
