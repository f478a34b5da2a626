#pragma once
// Fetching the speech detector model into the data folder.

#include <expected>
#include <filesystem>

#include "base/error.h"

namespace talvo::speech {

// The model's path once a verified model is in place, downloading it from the
// hub, then from the service, when it is not; or the error.
std::expected<std::filesystem::path, base::Error> ensure_speech_detector_model();

}  // namespace talvo::speech
