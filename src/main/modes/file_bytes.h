#pragma once
// Whole files in and out, with the operating system's error text on failure.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"

namespace talvo::main::modes {

std::expected<std::string, base::Error> read_whole_file(const std::filesystem::path& path);
// Replaces a file that is there.
std::expected<void, base::Error> write_whole_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace talvo::main::modes
