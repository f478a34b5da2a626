#pragma once
// An open capture device: the running input stream, its shared recorder and the
// capture rate. Dropping the Microphone stops capture; the recorder lives on.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "talvo_audio/capture/alsa_host.h"
#include "talvo_audio/capture/recorder.h"

namespace talvo::audio {

class Microphone {
 public:
  Microphone(std::unique_ptr<alsa::InputStream> stream, std::shared_ptr<Recorder> recorder, std::uint32_t rate)
      : stream_(std::move(stream)), recorder_(std::move(recorder)), rate_(rate) {}

  const std::shared_ptr<Recorder>& recorder() const { return recorder_; }
  std::uint32_t sample_rate() const { return rate_; }
  // The device went away while capturing: the recorder holds all it will get.
  bool ended() const { return stream_->ended(); }
  // Captured samples over the rate, to the nanosecond.
  std::chrono::nanoseconds duration() const;

 private:
  std::unique_ptr<alsa::InputStream> stream_;
  std::shared_ptr<Recorder> recorder_;
  std::uint32_t rate_;
};

// The rules a device's default configuration must meet before a stream is built.
std::expected<void, base::Error> check_input_config(const alsa::StreamConfig& config);

struct DeviceOptions {
  std::optional<std::uint32_t> rate;  // the rate the device must capture at; none: its default
  std::shared_ptr<Recorder> into;     // appends after what it holds; none: a new recorder
};

// Starts capture from the ALSA device `device` in its default configuration, into
// a recorder with room for the longest recording.
std::expected<Microphone, base::Error> open_device(const std::string& device, DeviceOptions options = {});

}  // namespace talvo::audio
