#pragma once
// The application's data folder: $XDG_DATA_HOME/talvo when that is set and not
// empty, else $HOME/.local/share/talvo. HOME must be set either way. Nothing
// is created.

#include <expected>
#include <filesystem>

#include "base/error.h"

namespace base {

std::expected<std::filesystem::path, base::Error> app_data_dir();

}  // namespace base
