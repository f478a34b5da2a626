#pragma once
// Reading a whole file at once, bounded: a damaged or foreign file in a
// folder the program keeps cannot make it read gigabytes into memory.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "base/error.h"

namespace base {

// The file is there but holds more than the reader accepts.
struct FileTooLarge {
  std::uintmax_t size = 0;
  std::uintmax_t largest = 0;
  std::string message() const;
};

// The bytes of the regular file at `path` when it holds at most `largest`
// bytes. Fails with a FileTooLarge kind when it holds more, and with a
// sentence when it is missing, not a regular file or cannot be read.
std::expected<std::string, Error> read_file(const std::filesystem::path& path, std::uintmax_t largest);

}  // namespace base
