#pragma once
// The local copy of an account's snippets, and the older device-only form.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "api/snippet_model/snippet.h"
#include "base/error.h"

namespace talvo::history {

struct SnippetCache {
  std::int64_t revision = 0;  // of the last snapshot taken over from the service
  std::vector<api::snippet_model::Snippet> snippets;
  bool imported = false;  // the device-only snippets were imported into the account

  void to_json(std::string& out) const;
  static std::expected<SnippetCache, base::Error> from_json(json::Reader& reader);

  bool operator==(const SnippetCache&) const = default;
};

struct LegacySnippet {
  std::string scope;  // the account scope it was saved under
  std::string id;
  std::string phrase;
  std::string text;

  void to_json(std::string& out) const;
  static std::expected<LegacySnippet, base::Error> from_json(json::Reader& reader);

  bool operator==(const LegacySnippet&) const = default;
};

}  // namespace talvo::history
