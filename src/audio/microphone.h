#pragma once
// Opening the microphone the settings select, or the host's default one.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "audio/input_device.h"
#include "base/error.h"
#include "talvo_audio/capture/microphone.h"

namespace talvo::audio {

// `selection` none means the host's default input device.
std::expected<Microphone, base::Error> open_microphone(const std::optional<InputDevice>& selection);

// The device name within the host of an id "alsa:NAME" (host compared without case).
std::expected<std::string, base::Error> parse_device_id(std::string_view id);

}  // namespace talvo::audio
