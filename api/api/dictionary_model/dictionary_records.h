#pragma once
// The personal dictionary as the service holds it, and the update that replaces it.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "base/error.h"

namespace json {
class Reader;
}

namespace api::dictionary_model {

// The service's answer to GET and PUT /v1/dictionary.
struct DictionarySnapshot {
  std::int64_t revision = 0;
  std::vector<std::string> words;

  // Strict: a key other than revision and words fails.
  static std::expected<DictionarySnapshot, base::Error> from_json(json::Reader& reader);

  bool operator==(const DictionarySnapshot&) const = default;
};

// The body of PUT /v1/dictionary: the complete new list.
struct DictionaryUpdate {
  std::int64_t expected_revision = 0;
  std::vector<std::string> words;

  void to_json(std::string& out) const;
};

}  // namespace api::dictionary_model
