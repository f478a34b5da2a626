#pragma once
// A recorder's microphone: capture from an ALSA device through Talvo's capture
// layer, whose thread fills a buffer of 16-bit mono samples at the capture's
// rate. The recorder meters from the buffer and writes it out; pausing stops
// the device and resuming starts it again into the same buffer, so the samples
// follow the recording time rather than the wall clock.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "talvo_audio/capture/microphone.h"

namespace kelp::recorder {

// The capture source of a recorder that records a real device.
struct Microphone {
  std::string device = "default";  // an ALSA PCM name
  bool operator==(const Microphone&) const = default;
};

class MicrophoneCapture {
 public:
  // Starts capture from `microphone` at `rate` samples per second.
  static std::expected<MicrophoneCapture, base::Error> open(const Microphone& microphone, std::uint32_t rate);

  void pause();
  std::expected<void, base::Error> resume();
  // The samples captured so far.
  std::uint64_t captured() const;
  // The device went away while capturing; `captured()` is all there is.
  bool gone() const { return device_ && device_->ended(); }
  // Samples [from, to) as floats in [-1, 1); `to` at most `captured()`.
  std::vector<float> read(std::uint64_t from, std::uint64_t to) const;
  // Stops the device and writes the first `n` samples, or all it captured when
  // that is fewer: the number written.
  std::expected<std::uint64_t, base::Error> write(const std::filesystem::path& path, std::uint64_t n);

 private:
  MicrophoneCapture(Microphone microphone, std::uint32_t rate, talvo::audio::Microphone open);

  Microphone microphone_;
  std::uint32_t rate_;
  std::shared_ptr<talvo::audio::Recorder> samples_;
  std::optional<talvo::audio::Microphone> device_;  // absent while paused
};

}  // namespace kelp::recorder
