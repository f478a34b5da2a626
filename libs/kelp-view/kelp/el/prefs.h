#pragma once
// kelp's own preferences: one JSON object kept in a file, with typed number
// accessors for values such as panel widths.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "json/value.h"

namespace kelp::el {

class Prefs {
 public:
  explicit Prefs(std::filesystem::path file) : file_(std::move(file)) {}

  // Ordered by key bytes, shorter key first on a common prefix.
  json::Value::Object values;

  // The number under `key` as the nearest f32; nothing when absent or not a number.
  std::optional<float> get_f32(std::string_view key) const;
  // Stores `value` (null when not finite) and writes the file.
  std::expected<void, base::Error> set_f32(std::string_view key, float value);

  // Writes every value to the file, replacing it whole.
  std::expected<void, base::Error> save() const;

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};

}  // namespace kelp::el
