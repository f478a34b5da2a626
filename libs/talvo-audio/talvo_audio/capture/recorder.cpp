/*
 * Builds recorders and implements their shared state: the failure text behind its own lock, the
 * backlog, the level and the final state. A recorder starts in Recording, and finish_recording
 * moves it out of that state at most once.
 */
#include "talvo_audio/capture/recorder.h"

#include <bit>

namespace talvo::audio {

std::shared_ptr<Recorder> Recorder::create(std::size_t capacity) {
  auto recorder = std::make_shared<Recorder>();
  recorder->samples.lock()->reserve(capacity);
  return recorder;
}

std::shared_ptr<Recorder> Recorder::from_samples(std::vector<std::int16_t> samples) {
  auto recorder = std::make_shared<Recorder>();
  *recorder->samples.lock() = std::move(samples);
  recorder->set_state(RecorderState::Sealed);
  return recorder;
}

std::optional<std::string> Recorder::check_running() {
  auto guard = failure.lock();
  if (guard.poisoned()) return std::string(kRecorderStopped);
  return *guard;
}

void Recorder::record_failure(std::string text) {
  auto guard = failure.lock();
  if (guard.poisoned() || guard->has_value()) return;
  *guard = std::move(text);
}

base::Error Recorder::stopped_error() { return base::Error(kRecorderStopped); }

// One second at 24 kHz PCM16 is 48000 bytes, hence samples * 48000 / rate. With 48000 samples
// held, 24000 taken and a 48000 Hz rate, 24000 bytes remain. A poisoned sample lock counts as
// length 0.
std::uint64_t Recorder::backlog_bytes(std::uint32_t rate) {
  std::uint64_t length = 0;
  {
    auto guard = samples.lock();
    if (!guard.poisoned()) length = guard->size();
  }
  const std::uint64_t taken = consumed.load();
  // The comparison also keeps the unsigned subtraction below from wrapping.
  if (rate == 0 || length <= taken) return 0;
  return (length - taken) * 48000 / rate;
}

float Recorder::level() const { return std::bit_cast<float>(level_bits_.load(std::memory_order_relaxed)); }

void Recorder::set_level(float value) { level_bits_.store(std::bit_cast<std::uint32_t>(value), std::memory_order_relaxed); }

// The compare-exchange lets one of several concurrent callers win; the others get false and leave
// the state alone.
bool Recorder::finish_recording(RecorderState to) {
  std::uint8_t expected = static_cast<std::uint8_t>(RecorderState::Recording);
  return state_.compare_exchange_strong(expected, static_cast<std::uint8_t>(to));
}

}  // namespace talvo::audio
