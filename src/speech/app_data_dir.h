#pragma once
// The application's data folder.

#include <expected>
#include <filesystem>

#include "base/error.h"

namespace talvo::speech {

// $XDG_DATA_HOME/talvo when that is set and not empty, else $HOME/.local/share/talvo;
// HOME must be set in both cases. Nothing is created.
std::expected<std::filesystem::path, base::Error> app_data_dir();

}  // namespace talvo::speech
