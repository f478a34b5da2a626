#pragma once
// The snippet set as the service holds it and the update that replaces it.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "api/snippet_model/snippet.h"
#include "base/error.h"

namespace api::snippet_model {

// The service's answer to GET and PUT /v1/snippets.
struct SnippetSnapshot {
  std::int64_t revision = 0;
  std::vector<Snippet> snippets;

  // Strict, like its snippets.
  static std::expected<SnippetSnapshot, base::Error> from_json(json::Reader& reader);

  bool operator==(const SnippetSnapshot&) const = default;
};

// The body of PUT /v1/snippets: the complete new set.
struct SnippetsUpdate {
  std::int64_t expected_revision = 0;
  std::vector<Snippet> snippets;
  std::optional<std::string> import_id;  // only when importing device-only snippets

  void to_json(std::string& out) const;
};

// A compact JSON array of snippets.
void write_snippet_list(std::string& out, std::span<const Snippet> snippets);

// The id of an import of these snippets: the same for the same set in any order.
// The snippets sorted by id (bytewise, stable) are written as a compact array;
// the first 16 bytes of its SHA-256 are written in the hyphenated 8-4-4-4-12 shape.
std::string snippet_import_id(std::span<const Snippet> snippets);

}  // namespace api::snippet_model
