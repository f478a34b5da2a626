#pragma once
// Fetching the speech detector model into the data folder.

#include <atomic>
#include <expected>
#include <filesystem>

#include "base/error.h"

namespace talvo::speech {

// The model's path once a verified model is in place, downloading it from the
// hub, then from the service, when it is not; or the error. A transfer ends early
// once `stop` is set.
std::expected<std::filesystem::path, base::Error> ensure_speech_detector_model(
    const std::atomic<bool>* stop = nullptr);

}  // namespace talvo::speech
