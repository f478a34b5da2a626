#include "speech/detector.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>

#include "base/owned_threads.h"
#include "speech/diagnostics.h"
#include "speech/download.h"
#include "speech/model_files.h"
#include "speech/model_pin.h"

namespace talvo::speech {
namespace {

std::atomic<bool> download_started{false};

// The detector's threads, joined when the process ends: a thread still inside
// libcurl or the TLS library while their exit-time clean-up runs would read
// freed state. Exit asks a running download to stop first.
struct DetectorThreads {
  base::OwnedThreads download{"talvo-speech-download"};
  base::OwnedThreads warm_up{"talvo-speech-detector"};  // goes first: it may start a download

  void wait_all() {
    warm_up.wait_all();
    download.wait_all();
  }
};

// Set up before the threads' owner, so it is torn down only after the threads
// are joined: the detector the threads use. libcurl, which a download opens,
// is never closed.
DetectorThreads& detector_threads() {
  (void)SpeechDetector::instance();
  static DetectorThreads threads;
  return threads;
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
  detector_threads().wait_all();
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
  base::OwnedThreads& threads = detector_threads().download;
  threads.start([stop = threads.cancel()] {
    auto model = ensure_speech_detector_model(stop.get());
    if (stop->load()) return;  // the process is ending: nothing to report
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
  detector_threads().warm_up.start([] {
    if (!speech_model_ready()) start_speech_download();
    SpeechDetector& detector = SpeechDetector::instance();
    std::lock_guard lock(detector.lock());
    detector.load();
  });
}

}  // namespace talvo::speech
