#pragma once
// Playing a saved recording back, with a flag that stops it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"

namespace talvo::sounds {

struct RecordingPlayback {
  std::string id;
  std::chrono::steady_clock::time_point started;
  std::chrono::duration<double> duration;  // decoded samples / 48000
  // Setting it stops the sound within 20 ms; dropping the handle does not.
  std::shared_ptr<std::atomic<bool>> stop;
};

// The 48 kHz samples as floats at `rate` Hz by linear interpolation.
std::vector<float> recording_signal(std::span<const std::int16_t> samples, std::uint32_t rate);

// Plays 48 kHz samples on the default output to the end or until `stop` is set.
std::expected<void, base::Error> play_recording(std::span<const std::int16_t> samples,
                                                const std::atomic<bool>* stop);

// Decodes the Ogg Opus recording and plays it on a thread of its own.
std::expected<RecordingPlayback, base::Error> start_recording_playback(std::string id,
                                                                       std::span<const std::uint8_t> ogg_opus);

}  // namespace talvo::sounds
