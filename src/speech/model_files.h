#pragma once
// Where the speech detector model lives and whether the file there is the pinned one.

#include <expected>
#include <filesystem>

#include "base/error.h"

namespace talvo::speech {

// data folder / "models" / the model's file name.
std::expected<std::filesystem::path, base::Error> speech_model_path();

// True when `path` holds a file of the pinned size and digest; false when it is
// missing, of another size or of another digest; an error when reading it fails.
std::expected<bool, base::Error> verify_speech_model(const std::filesystem::path& path);

// True when the model path is known and the file there has the pinned size.
bool speech_model_ready();

}  // namespace talvo::speech
