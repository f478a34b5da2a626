/*
 * Decides whether a finished recording is worth sending and encodes it as WAV if so.
 * seal_recording copies the samples, then applies the cheapest test first: length, loudness, and
 * last the speech check. The outcome is also left in the recorder's state, which a stream reading
 * the same recorder watches.
 */
#include "audio/seal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "talvo_audio/pcm/sample.h"
#include "talvo_audio/pcm/wav.h"

namespace talvo::audio {
namespace {

constexpr double kQuietRms = 0.0015;
constexpr double kQuietPeak = 0.008;

std::expected<std::string, base::Error> refuse(Recorder& recorder, RecordingRejected::Reason reason) {
  recorder.set_state(RecorderState::Cancelled);
  return std::unexpected(base::Error::of(RecordingRejected{reason}));
}

// True when the loudest window (rate / 2 samples) and the peak, both with the
// mean removed, are at or above the thresholds.
bool loud_enough(const std::vector<std::int16_t>& s, std::uint32_t rate) {
  const std::size_t n = s.size();
  double sum = 0;
  for (std::int16_t v : s) sum += static_cast<double>(v);
  // Without removing the mean, a constant offset on the input would count as loudness.
  const double mean = sum / static_cast<double>(n) / 32768.0;
  // The clamp needs n to be at least 1, so callers must rule out an empty recording first.
  const std::size_t window = std::clamp<std::size_t>(rate / 2, 1, n);
  auto value = [&](std::size_t i) { return static_cast<double>(s[i]) / 32768.0 - mean; };
  double running = 0, energy = 0, peak = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double v = value(i);
    running += v * v;
    // Once the window is full, the sample leaving it is subtracted, which keeps the scan linear in
    // n.
    if (i >= window) {
      const double old = value(i - window);
      running -= old * old;
    }
    if (i + 1 >= window) energy = std::max(energy, running);
    peak = std::max(peak, std::fabs(v));
  }
  return !(std::sqrt(energy / static_cast<double>(window)) < kQuietRms || peak < kQuietPeak);
}

}  // namespace

// Adding 999 rounds up: 8001 Hz gives 2,401,299 / 1000 = 2401 samples.
std::uint64_t shortest_recording(std::uint32_t rate) { return (std::uint64_t{rate} * 300 + 999) / 1000; }

std::expected<std::string, base::Error> seal_recording(Recorder& recorder, std::uint32_t rate,
                                                       const SpeechCheck& speech) {
  std::vector<std::int16_t> samples;
  {
    auto guard = recorder.samples.lock();
    // A poisoned lock leaves the recorder's state as it was.
    if (guard.poisoned()) return std::unexpected(Recorder::stopped_error());
    samples = *guard;
  }
  if (samples.size() < shortest_recording(rate)) return refuse(recorder, RecordingRejected::Reason::TooShort);
  // At rate 0 the shortest length is 0, so an empty recording gets past the length test and is
  // caught here.
  if (samples.empty() || !loud_enough(samples, rate)) return refuse(recorder, RecordingRejected::Reason::NoSpeech);
  if (speech(samples, rate) == SpeechVerdict::NoSpeech) return refuse(recorder, RecordingRejected::Reason::NoSpeech);

  recorder.set_state(RecorderState::Sealed);
  recorder.speech_confirmed_at.set(std::chrono::steady_clock::now());
  return talvo_audio::pcm::pcm16_to_wav(talvo_audio::pcm::samples_to_bytes(samples), rate);
}

}  // namespace talvo::audio
