#include "audio/microphone.h"

#include <cctype>

#include "base/ascii.h"
#include "talvo_audio/pcm/sample.h"

namespace talvo::audio {
namespace {

}  // namespace

std::chrono::nanoseconds Microphone::duration() const {
  const std::uint64_t captured = recorder_->captured.load();
  const std::uint64_t whole = captured / rate_;
  const std::uint64_t rest = captured % rate_;
  return std::chrono::seconds(whole) + std::chrono::nanoseconds(rest * 1000000000ull / rate_);
}

std::expected<std::string, base::Error> parse_device_id(std::string_view id) {
  const auto colon = id.find(':');
  if (colon == std::string_view::npos) {
    return std::unexpected(base::Error("the device id has no host part")
                               .context("The selected microphone ID is invalid. Select it again in Settings."));
  }
  if (!base::equals_ignoring_ascii_case(id.substr(0, colon), alsa::kHostName)) {
    return std::unexpected(base::Error("unknown audio host \"" + std::string(id.substr(0, colon)) + "\"")
                               .context("The selected microphone ID is invalid. Select it again in Settings."));
  }
  return std::string(id.substr(colon + 1));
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

std::expected<Microphone, base::Error> open_microphone(const std::optional<InputDevice>& selection) {
  std::string device;
  if (selection) {
    auto name = parse_device_id(selection->id);
    if (!name) return std::unexpected(name.error());
    const std::string unavailable =
        selection->name + " is unavailable. Connect it or select another microphone in Settings.";
    auto devices = alsa::enumerate_devices();
    if (!devices) return base::fail(unavailable);
    bool found = false;
    for (const alsa::Device& d : *devices) {
      if (d.name == *name) {
        found = true;
        break;
      }
    }
    if (!found) return base::fail(unavailable);
    device = *name;
  } else {
    auto fallback = alsa::default_input_device();
    if (!fallback) return base::fail("No microphone found. Connect one and check microphone permissions.");
    device = fallback->name;
  }

  auto config = alsa::default_input_config(device);
  if (!config) return std::unexpected(config.error().context("Could not read the microphone configuration"));
  if (auto checked = check_input_config(*config); !checked) return std::unexpected(checked.error());
  auto recorder = Recorder::create(std::size_t{config->rate} * talvo_audio::pcm::kMaxSeconds);
  auto stream = alsa::InputStream::open(device, *config, data_callback_for(config->format), recorder);
  if (!stream) return std::unexpected(stream.error().context("Could not open the default microphone"));
  (*stream)->start();
  return Microphone(std::move(*stream), std::move(recorder), config->rate);
}

}  // namespace talvo::audio
