#pragma once
// Playing a mono float signal on an ALSA output device (the cue sounds, the
// playback of recordings and kelp's audio players).

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "base/error.h"

namespace talvo::sounds {

// Builds the signal for the device's rate once the configuration is known.
using SignalMaker = std::function<std::vector<float>(std::uint32_t rate)>;

// Opens the default output, makes the signal at its rate, plays it and waits
// until its duration plus 150 ms have passed (or `stop` is set), then closes.
std::expected<void, base::Error> play_on_default_output(const SignalMaker& make_signal,
                                                         const std::atomic<bool>* stop = nullptr);
// The same on the ALSA output `device`.
std::expected<void, base::Error> play_on_output(const std::string& device, const SignalMaker& make_signal,
                                                const std::atomic<bool>* stop = nullptr);

}  // namespace talvo::sounds
