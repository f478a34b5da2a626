/*
 * Opens an input device for capture and reports how much it has recorded. The device's default
 * configuration is read, any caller's rate replaces its own, and the result is checked before a
 * stream is built. Stream and Microphone share one recorder, whose sample counter gives the
 * duration.
 */
#include "talvo_audio/capture/microphone.h"

#include "talvo_audio/pcm/sample.h"

namespace talvo::audio {

// Whole seconds are split off first so that only a remainder below the rate is multiplied by 1e9,
// which cannot overflow. At 48000 Hz, 72000 samples give 1 s plus 24000 * 1e9 / 48000 = 500000000
// ns.
std::chrono::nanoseconds Microphone::duration() const {
  const std::uint64_t captured = recorder_->captured.load();
  const std::uint64_t whole = captured / rate_;
  const std::uint64_t rest = captured % rate_;
  return std::chrono::seconds(whole) + std::chrono::nanoseconds(rest * 1000000000ull / rate_);
}

std::expected<void, base::Error> check_input_config(const alsa::StreamConfig& config) {
  if (config.rate == 0 || config.channels == 0) return base::fail("The microphone reported an invalid audio configuration");
  if (config.rate > talvo_audio::pcm::kMaxSampleRate) {
    return base::fail("Set the microphone sample rate to 96 kHz or lower in system sound settings.");
  }
  if (!is_captured(config.format)) {
    return base::fail("The microphone uses unsupported " + std::string(sample_format_name(config.format)) + " audio");
  }
  return {};
}

std::expected<Microphone, base::Error> open_device(const std::string& device, DeviceOptions options) {
  auto config = alsa::default_input_config(device);
  if (!config) return std::unexpected(config.error().context("Could not read the microphone configuration"));
  if (options.rate) config->rate = *options.rate;
  // Checked after the override, so a requested rate of 0 is refused here and never becomes the
  // divisor in duration().
  if (auto checked = check_input_config(*config); !checked) return std::unexpected(checked.error());
  std::shared_ptr<Recorder> recorder = options.into ? std::move(options.into)
                                                    : Recorder::create(std::size_t{config->rate} * talvo_audio::pcm::kMaxSeconds);
  auto stream = alsa::InputStream::open(device, *config, data_callback_for(config->format), recorder);
  if (!stream) return std::unexpected(stream.error().context("Could not open the default microphone"));
  (*stream)->start();
  return Microphone(std::move(*stream), std::move(recorder), config->rate);
}

}  // namespace talvo::audio
