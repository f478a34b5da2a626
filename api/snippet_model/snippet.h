#pragma once
// One snippet: a spoken phrase and the text that replaces it.

#include <string>

namespace api::snippet_model {

struct Snippet {
  std::string id;
  std::string phrase;
  std::string text;

  bool operator==(const Snippet&) const = default;
};

}  // namespace api::snippet_model
