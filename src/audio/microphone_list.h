#pragma once
// The input devices a user can choose from, as the Settings menu and
// --list-inputs show them: output-only devices left out, the first of duplicate
// ids kept, sorted by name then id in byte order.

#include <expected>
#include <vector>

#include "audio/input_device.h"
#include "base/error.h"
#include "talvo_audio/capture/alsa_host.h"

namespace talvo::audio {

std::expected<std::vector<InputDevice>, base::Error> list_microphones();

// The listing rules applied to what the audio layer enumerated.
std::vector<InputDevice> microphones_from(const std::vector<alsa::Device>& devices);

}  // namespace talvo::audio
