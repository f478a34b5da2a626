#pragma once
// Test helper: a whole file in, with the operating system's error text on failure.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"

namespace talvo::main::testing {

std::expected<std::string, base::Error> read_whole_file(const std::filesystem::path& path);

}  // namespace talvo::main::testing
