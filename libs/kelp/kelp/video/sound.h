#pragma once
// The sound of an audio player: its decoded samples played on an ALSA output
// through Talvo's playback layer, from a position and at a rate, on a thread
// of its own. A looping sound starts again from the beginning at its end; an
// output that cannot play is reported once, from the sound's thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "kelp/video/decoder.h"

namespace kelp::video {

// The output signal at `device_rate` of `audio` from `from` seconds on, moving
// through the source `rate` times as fast as real time (linear interpolation).
std::vector<float> sound_signal(const DecodedAudio& audio, double from, float rate, std::uint32_t device_rate);

class Sound {
 public:
  using Failure = std::function<void(const base::Error&)>;
  Sound(std::shared_ptr<const DecodedAudio> audio, std::string device, Failure on_failure);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // Plays from `from` seconds at `rate`, in place of what was playing.
  void play(double from, float rate, bool looping);
  // Stops within one output period; nothing plays afterwards.
  void stop();

  // Where the sound has reached in its source, by the real clock since it
  // started; none while it is stopped.
  struct Reached {
    double position = 0;  // seconds
    bool ended = false;   // past the end of a sound that does not loop
  };
  std::optional<Reached> reached(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now()) const;

 private:
  struct Start {
    std::chrono::steady_clock::time_point at;
    double from = 0;
    float rate = 1;
    bool looping = false;
  };

  std::shared_ptr<const DecodedAudio> audio_;
  std::string device_;
  Failure on_failure_;
  std::shared_ptr<std::atomic<bool>> stopping_;
  std::optional<Start> started_;
  std::thread thread_;
};

}  // namespace kelp::video
