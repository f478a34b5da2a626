#pragma once
// The process-wide speech detector: loaded lazily behind one lock, with the
// threads that download and warm it up.

#include <memory>
#include <mutex>

#include "silero_vad/session.h"

namespace talvo::speech {

class SpeechDetector {
 public:
  // The one detector of the process and the lock that serialises loading and detection.
  static SpeechDetector& instance();
  std::mutex& lock() { return lock_; }

  // With lock() held: the loaded session, or nothing when the model is missing
  // (a download is started), still downloading, or failed to load for good.
  silero_vad::Session* load();


 private:
  enum class State { untried, loaded, failed };
  friend void reset_speech_detector_for_tests();
  std::mutex lock_;
  State state_ = State::untried;
  std::unique_ptr<silero_vad::Session> session_;
};

// Starts the "talvo-speech-download" thread unless one is running or has succeeded.
void start_speech_download();
// Starts the "talvo-speech-detector" warm-up thread; called once at start-up.
void start_speech_detector();
// Whether a download thread is running or has succeeded.
bool speech_download_started();

// Test-only: back to a fresh process (untried detector, no download, no line
// written). Call only while no speech-detector thread runs.
void reset_speech_detector_for_tests();

}  // namespace talvo::speech
