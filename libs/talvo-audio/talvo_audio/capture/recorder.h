#pragma once
// The capture state of one recording, shared between the capture thread, the
// controller, sealing and the streaming body. Samples and the first failure
// sit behind two separate locks that no code holds together; counters, level
// and state are atomics read without a lock.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/poison_lock.h"
#include "base/error.h"

namespace talvo::audio {

enum class RecorderState : std::uint8_t { Recording = 0, Sealed = 1, Cancelled = 2 };

inline constexpr const char* kRecorderStopped = "The microphone recorder stopped unexpectedly";

// A monotonic instant that can be set once; later sets are ignored.
class SetOnceInstant {
 public:
  void set(std::chrono::steady_clock::time_point t) {
    std::int64_t unset = 0;
    ticks_.compare_exchange_strong(unset, t.time_since_epoch().count() + 1);
  }
  std::optional<std::chrono::steady_clock::time_point> get() const {
    const std::int64_t v = ticks_.load();
    if (v == 0) return std::nullopt;
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(v - 1));
  }

 private:
  std::atomic<std::int64_t> ticks_{0};
};

class Recorder {
 public:
  // An empty recorder in Recording with room for `capacity` samples, reserved now.
  static std::shared_ptr<Recorder> create(std::size_t capacity);
  // A finished (Sealed) recorder holding `samples`.
  static std::shared_ptr<Recorder> from_samples(std::vector<std::int16_t> samples);

  // The recorded failure, or the stopped text when the failure lock is broken.
  std::optional<std::string> check_running();
  // Keeps the first failure; later ones are dropped.
  void record_failure(std::string text);
  static base::Error stopped_error();
  // 24 kHz PCM16 bytes that the samples not yet taken by the stream amount to.
  std::uint64_t backlog_bytes(std::uint32_t rate);

  float level() const;
  void set_level(float value);
  RecorderState state() const { return static_cast<RecorderState>(state_.load()); }
  void set_state(RecorderState s) { state_.store(static_cast<std::uint8_t>(s)); }
  // Recording becomes `to`; a Sealed or Cancelled state is kept.
  bool finish_recording(RecorderState to);

  base::PoisonLock<std::vector<std::int16_t>> samples;
  base::PoisonLock<std::optional<std::string>> failure;
  std::atomic<std::uint64_t> consumed{0};
  SetOnceInstant speech_confirmed_at;
  SetOnceInstant drained_at;
  std::atomic<std::uint64_t> captured{0};

 private:
  std::atomic<std::uint32_t> level_bits_{0};
  std::atomic<std::uint8_t> state_{0};
};

}  // namespace talvo::audio
