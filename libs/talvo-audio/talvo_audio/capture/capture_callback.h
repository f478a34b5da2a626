#pragma once
// What the capture thread does with each delivered buffer of interleaved
// samples: mix every frame to mono, convert to 16-bit PCM at the device rate,
// append to the recorder and move the level meter. Nothing here allocates: the
// recorder's capacity was reserved for 120 seconds when it was made.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "talvo_audio/capture/recorder.h"
#include "talvo_audio/capture/sample_format.h"

namespace talvo::audio {

// One captured buffer of `sample_count` samples in the device's format.
using DataCallback = void (*)(Recorder& recorder, const void* data, std::size_t sample_count, std::uint16_t channels);

// The callback for a captured format; null for formats that are not captured.
DataCallback data_callback_for(SampleFormat format);

// A float mix in [-1, 1] as a 16-bit sample: 32767 above zero, 32768 below.
inline std::int16_t mix_to_pcm16(float mean) {
  const float scaled = mean >= 0.0f ? mean * 32767.0f : mean * 32768.0f;
  const float rounded = std::round(scaled);
  if (rounded > 32767.0f) return 32767;
  if (rounded < -32768.0f) return -32768;
  return static_cast<std::int16_t>(rounded);
}

template <class T>
void microphone_data_callback(Recorder& recorder, std::span<const T> buffer, std::uint16_t channels) {
  if (channels == 0) {
    recorder.record_failure("The microphone reported zero audio channels");
    return;
  }
  float peak = 0.0f;
  std::size_t appended = 0;
  bool broken = false;
  {
    auto samples = recorder.samples.lock();
    broken = samples.poisoned();
    if (!broken) {
      const std::size_t room = samples->capacity() - std::min(samples->capacity(), samples->size());
      const std::size_t frames = std::min(buffer.size() / channels, room);
      for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0.0f;
        for (std::uint16_t c = 0; c < channels; ++c) sum += sample_to_float(buffer[f * channels + c]);
        float mean = sum / static_cast<float>(channels);
        mean = std::fmin(1.0f, std::fmax(-1.0f, mean));
        samples->push_back(mix_to_pcm16(mean));
        peak = std::fmax(peak, std::fabs(mean));
      }
      appended = frames;
    }
  }
  // The samples lock is released before the failure lock is taken.
  if (broken) {
    recorder.record_failure(kRecorderStopped);
    return;
  }
  recorder.captured.fetch_add(appended);
  const float fresh = std::sqrt(std::fmin(std::fmax(peak, 0.0f), 1.0f));
  const float old = recorder.level();
  recorder.set_level(std::isnan(old) ? fresh : std::fmax(0.72f * old, fresh));
}

}  // namespace talvo::audio
