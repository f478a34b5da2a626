/*
 * Resamples decoded audio to an output's rate and plays it on a thread started by each play. The
 * thread asks for the signal once the device's rate is known and runs until the sound ends, fails
 * or is told to stop. The position is not fed back from that thread: reached() works it out from
 * the start record and the clock.
 */
#include "kelp/video/sound.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "talvo_audio/playback/output.h"

namespace kelp::video {

std::vector<float> sound_signal(const DecodedAudio& audio, double from, float rate, std::uint32_t device_rate) {
  const std::vector<float>& in = audio.samples;
  // The negated comparison also refuses a NaN rate.
  if (in.empty() || audio.rate == 0 || device_rate == 0 || !(rate > 0.0f) || !std::isfinite(from)) return {};
  const double step = static_cast<double>(rate) * audio.rate / device_rate;  // source samples per output sample
  const double first = std::max(from, 0.0) * audio.rate;
  const double last = static_cast<double>(in.size() - 1);
  std::vector<float> out;
  if (first > last) return out;
  out.reserve(static_cast<std::size_t>((last - first) / step) + 1);
  // Each position is computed from first, so rounding errors do not add up. Three samples at 24000
  // Hz on a 48000 Hz device at rate 1 give a step of 0.5 and five outputs, at 0, 0.5, 1, 1.5 and
  // 2.
  for (double at = first; at <= last; at = first + step * static_cast<double>(out.size())) {
    const auto k = static_cast<std::size_t>(at);
    const double frac = at - static_cast<double>(k);
    const float next = k + 1 < in.size() ? in[k + 1] : in[k];
    out.push_back(static_cast<float>(in[k] * (1.0 - frac) + next * frac));
  }
  return out;
}

Sound::Sound(std::shared_ptr<const DecodedAudio> audio, std::string device, Failure on_failure)
    : audio_(std::move(audio)), device_(std::move(device)), on_failure_(std::move(on_failure)) {}

Sound::~Sound() { stop(); }

void Sound::stop() {
  // Set before the join, which would otherwise wait for the sound to play out, or without end for
  // a looping one.
  if (stopping_) stopping_->store(true);
  if (thread_.joinable()) thread_.join();
  stopping_.reset();
  started_.reset();
}

std::optional<Sound::Reached> Sound::reached(std::chrono::steady_clock::time_point now) const {
  if (!started_) return std::nullopt;
  const double length = static_cast<double>(audio_->samples.size()) / audio_->rate;
  const double played = std::chrono::duration<double>(now - started_->at).count();
  const double p = started_->from + static_cast<double>(started_->rate) * std::max(played, 0.0);
  if (p < length) return Reached{.position = p, .ended = false};
  // With a length of 2 s, from 1.5 and rate 2, one second of play gives p = 3.5: 1.5 when looping,
  // else 2 and ended.
  if (started_->looping && length > 0) return Reached{.position = std::fmod(p, length), .ended = false};
  return Reached{.position = length, .ended = true};
}

void Sound::play(double from, float rate, bool looping) {
  stop();
  if (!audio_ || audio_->samples.empty()) return;
  stopping_ = std::make_shared<std::atomic<bool>>(false);
  started_ = Start{.at = std::chrono::steady_clock::now(), .from = from, .rate = rate, .looping = looping};
  // device_ and on_failure_ are reached through this, so the thread must be joined before the
  // members go; the destructor's stop() does that.
  thread_ = std::thread([this, audio = audio_, stopping = stopping_, from, rate, looping] {
    double start = from;
    do {
      const auto played = talvo::sounds::play_on_output(
          device_, [&](std::uint32_t device_rate) { return sound_signal(*audio, start, rate, device_rate); },
          stopping.get());
      if (!played) {
        if (on_failure_) on_failure_(played.error());
        return;
      }
      // The given position holds for the first pass only.
      start = 0.0;
    } while (looping && !stopping->load());
  });
}

}  // namespace kelp::video
