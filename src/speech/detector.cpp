#include "speech/detector.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

#include "base/fatal.h"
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
class DetectorThreads {
 public:
  ~DetectorThreads() {
    stop_.store(true);
    join_all();
  }

  const std::atomic<bool>& stop() const { return stop_; }

  template <class F>
  void start_download(F body) {
    join(take(download_));  // the previous download has ended: `download_started` was cleared
    std::lock_guard guard(mutex_);
    download_ = named("talvo-speech-download", std::move(body));
  }

  template <class F>
  void start_warm_up(F body) {
    join(take(warm_up_));
    std::lock_guard guard(mutex_);
    warm_up_ = named("talvo-speech-detector", std::move(body));
  }

  // Joins outside the lock: a warm-up thread may itself start a download.
  void join_all() {
    for (;;) {
      std::thread warm_up = take(warm_up_);
      std::thread download = take(download_);
      if (!warm_up.joinable() && !download.joinable()) return;
      join(std::move(warm_up));
      join(std::move(download));
    }
  }

 private:
  // Linux keeps the first 15 bytes of a thread name.
  template <class F>
  static std::thread named(std::string name, F body) {
    name.resize(std::min<std::size_t>(name.size(), 15));
    return std::thread([name, body = std::move(body)]() mutable {
      pthread_setname_np(pthread_self(), name.c_str());
      body();
    });
  }

  std::thread take(std::thread& slot) {
    std::lock_guard guard(mutex_);
    return std::exchange(slot, std::thread());
  }

  static void join(std::thread thread) {
    if (!thread.joinable()) return;
    if (thread.get_id() == std::this_thread::get_id()) {
      thread.detach();  // a thread cannot wait for itself; it is ending anyway
      return;
    }
    thread.join();
  }

  std::mutex mutex_;
  std::atomic<bool> stop_{false};
  std::thread download_;
  std::thread warm_up_;
};

// Set up before the threads' owner, so both are torn down only after the
// threads are joined: the detector the threads use, and libcurl.
DetectorThreads& detector_threads() {
  prepare_downloads();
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
  detector_threads().join_all();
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
  DetectorThreads& threads = detector_threads();
  threads.start_download([&threads] {
    auto model = ensure_speech_detector_model(&threads.stop());
    if (threads.stop().load()) return;  // the process is ending: nothing to report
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
  detector_threads().start_warm_up([] {
    if (!speech_model_ready()) start_speech_download();
    SpeechDetector& detector = SpeechDetector::instance();
    std::lock_guard lock(detector.lock());
    detector.load();
  });
}

}  // namespace talvo::speech
