#pragma once
// One snippet: a spoken phrase and the text that replaces it.

#include <expected>
#include <string>

#include "base/error.h"

namespace json {
class Reader;
}

namespace api::snippet_model {

struct Snippet {
  std::string id;
  std::string phrase;
  std::string text;

  void to_json(std::string& out) const;
  // Strict: a key other than id, phrase and text fails.
  static std::expected<Snippet, base::Error> from_json(json::Reader& reader);

  bool operator==(const Snippet&) const = default;
};

}  // namespace api::snippet_model
