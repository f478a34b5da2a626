#pragma once
// The application's data folder: "talvo" in the data folder of kelp::dirs
// ($XDG_DATA_HOME when that is an absolute path, else $HOME/.local/share, or
// $KELP_DIRS_ROOT/data). Nothing is created.

#include <expected>
#include <filesystem>

#include "base/error.h"

namespace base {

std::expected<std::filesystem::path, base::Error> app_data_dir();

}  // namespace base
