/*
 * Converts recorded samples to 16 kHz floats and asks one shared detector, window by window,
 * whether they hold speech. Detection takes no rate, so its input must already be at 16 kHz. A
 * detector failure is logged and kept apart from a finding of no speech.
 */
#include "speech/detect.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "speech/detector.h"
#include "speech/diagnostics.h"

namespace talvo::speech {
namespace {

constexpr std::size_t kWindow = 64000;  // 4 s at 16 kHz
// The 8000 shared samples let a sound cut by one window's end appear whole in the next if it is no
// longer than that.
constexpr std::size_t kStep = 56000;    // windows overlap by 0.5 s

constexpr silero_vad::Params kParams{
    .threshold = 0.4,
    .neg_threshold = -1.0,
    .min_speech_ms = 160,
    .min_silence_ms = 100,
    .speech_pad_ms = 30,
    .max_speech_ms = 0,
};

}  // namespace

std::vector<float> pcm16_to_f32_16k(std::span<const std::int16_t> samples, std::uint32_t rate) {
  std::vector<float> x(samples.size());
  std::transform(samples.begin(), samples.end(), x.begin(), [](std::int16_t s) { return static_cast<float>(s) / 32768.0f; });
  const std::uint64_t n = x.size();
  if (rate == 16000 || rate == 0 || n == 0) return x;
  std::uint64_t m;
  // When n * 16000 does not fit in 64 bits, the length becomes the largest value divided by the
  // rate; otherwise 48000 samples at 48 kHz give 16000.
  if (__builtin_mul_overflow(n, std::uint64_t{16000}, &m)) {
    m = std::numeric_limits<std::uint64_t>::max() / rate;
  } else {
    m /= rate;
  }
  std::vector<float> out(m);
  const double ratio = static_cast<double>(rate) / 16000.0;
  for (std::uint64_t i = 0; i < m; ++i) {
    const double pos = ratio * static_cast<double>(i);
    const std::uint64_t k = std::min(static_cast<std::uint64_t>(std::floor(pos)), n - 1);
    const std::uint64_t next = k + 1 < n ? k + 1 : k;
    const float frac = static_cast<float>(pos - static_cast<double>(k));
    out[i] = x[k] + (x[next] - x[k]) * frac;
  }
  return out;
}

SpeechVerdict detect_speech(std::span<const float> samples) {
  SpeechDetector& detector = SpeechDetector::instance();
  // The lock is held through loading and every window, so calls take turns on the shared session.
  std::lock_guard lock(detector.lock());
  silero_vad::Session* session = detector.load();
  if (session == nullptr) return SpeechVerdict::Unavailable;
  const std::size_t length = samples.size();
  for (std::size_t start = 0;; start += kStep) {
    const std::size_t end = std::min(length, start + kWindow);
    auto segments = session->segments(samples.subspan(std::min(start, length), end - std::min(start, end)), kParams);
    if (!segments) {
      write_speech_diagnostic("speech detection failed: " + segments.error().full());
      return SpeechVerdict::Unavailable;
    }
    if (!segments->empty()) return SpeechVerdict::Speech;
    // A window that reaches the end is the last: 120000 samples take windows at 0 and 56000, and
    // empty input still gets one empty window.
    if (start + kWindow >= length) return SpeechVerdict::NoSpeech;
  }
}

}  // namespace talvo::speech
