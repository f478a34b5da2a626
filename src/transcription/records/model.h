#pragma once
// The speech provider and model that the service names for a transcript.

#include <expected>
#include <string>
#include <string_view>

#include "base/error.h"

namespace json {
class Reader;
}

namespace talvo::transcription {

struct Model {
  std::string provider;
  std::string model;

  void to_json(std::string& out) const;
  // Strict: a key other than the two fails.
  static std::expected<Model, base::Error> from_json(json::Reader& reader);

  bool operator==(const Model&) const = default;
};

// Every byte an ASCII letter, digit, "-", "." or "_"; the empty text passes.
bool check_model_chars(std::string_view name);

}  // namespace talvo::transcription
