#pragma once
// Opening a microphone: the running input stream, its shared recorder and the
// capture rate. Dropping the Microphone stops capture; the recorder lives on.

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "audio/alsa_host.h"
#include "audio/input_device.h"
#include "audio/recorder.h"
#include "base/error.h"

namespace talvo::audio {

class Microphone {
 public:
  Microphone(std::unique_ptr<alsa::InputStream> stream, std::shared_ptr<Recorder> recorder, std::uint32_t rate)
      : stream_(std::move(stream)), recorder_(std::move(recorder)), rate_(rate) {}

  const std::shared_ptr<Recorder>& recorder() const { return recorder_; }
  std::uint32_t sample_rate() const { return rate_; }
  // Captured samples over the rate, to the nanosecond.
  std::chrono::nanoseconds duration() const;

 private:
  std::unique_ptr<alsa::InputStream> stream_;
  std::shared_ptr<Recorder> recorder_;
  std::uint32_t rate_;
};

// `selection` none means the host's default input device.
std::expected<Microphone, base::Error> open_microphone(const std::optional<InputDevice>& selection);

// The device name within the host of an id "alsa:NAME" (host compared without case).
std::expected<std::string, base::Error> parse_device_id(std::string_view id);

// The rules a device's default configuration must meet before a stream is built.
std::expected<void, base::Error> check_input_config(const alsa::StreamConfig& config);

}  // namespace talvo::audio
