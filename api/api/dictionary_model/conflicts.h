#pragma once
// The answers of a synchronisation whose write the service refused because the
// list changed on another device since the revision the write was based on.
// Callers recognise them by type (`err.is<DictionaryConflict>()`).

#include <string>

namespace api::dictionary_model {

struct DictionaryConflict {
  std::string message() const {
    return "Your dictionary changed on another device. Reload and review your change before you "
           "save again.";
  }
  std::string debug() const { return "DictionaryConflict"; }
};

struct SnippetConflict {
  std::string message() const {
    return "Snippets changed on another device. Talvo is loading the latest version. Review your "
           "change, then try again.";
  }
  std::string debug() const { return "SnippetConflict"; }
};

}  // namespace api::dictionary_model
