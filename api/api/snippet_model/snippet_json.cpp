/*
 * Converts snippets, snapshots and updates between their structs and JSON, and derives a
 * repeatable id for an import. The id is a digest of the same JSON that write_snippet_list
 * produces, so the written form of a snippet is part of what the id depends on.
 */
#include "api/snippet_model/snippet_json.h"

#include <algorithm>

#include "base/sha256.h"
#include "base/uuid.h"
#include "json/read_into.h"
#include "json/record.h"
#include "json/writer.h"

namespace api::snippet_model {

void Snippet::to_json(std::string& out) const {
  json::JsonObject o(out);
  o.field_str("id", id);
  o.field_str("phrase", phrase);
  o.field_str("text", text);
  o.end();
}

std::expected<Snippet, base::Error> Snippet::from_json(json::Reader& r) {
  static constexpr json::Field kFields[] = {{"id", true}, {"phrase", true}, {"text", true}};
  Snippet s;
  auto ok = json::read_record(r, "struct Snippet", kFields, json::Strictness::strict,
                              [&](std::size_t i) -> json::Result<void> {
                                // The index follows the order of kFields: 0 is id, 1 is phrase, 2
                                // is text.
                                return json::read_into(r, i == 0 ? s.id : i == 1 ? s.phrase : s.text);
                              });
  if (!ok) return std::unexpected(ok.error());
  return s;
}

std::expected<SnippetSnapshot, base::Error> SnippetSnapshot::from_json(json::Reader& r) {
  static constexpr json::Field kFields[] = {{"revision", true}, {"snippets", true}};
  SnippetSnapshot s;
  auto ok = json::read_record(r, "struct SnippetSnapshot", kFields, json::Strictness::strict,
                              [&](std::size_t i) -> json::Result<void> {
                                if (i == 0) return json::read_into(r, s.revision);
                                return json::read_into(r, s.snippets);
                              });
  if (!ok) return std::unexpected(ok.error());
  return s;
}

void write_snippet_list(std::string& out, std::span<const Snippet> snippets) {
  json::write_record_list(out, snippets);
}

void SnippetsUpdate::to_json(std::string& out) const {
  json::JsonObject o(out);
  o.field_i64("expected_revision", expected_revision);
  o.field_record_list("snippets", std::span<const Snippet>(snippets));
  // Without an import the key is left out altogether, not written as null.
  if (import_id) o.field_opt_str("import_id", import_id);
  o.end();
}

std::string snippet_import_id(std::span<const Snippet> snippets) {
  // Sorts a copy, as the span is read-only and the caller's order must stay. Snippets with equal
  // ids keep their input order.
  std::vector<Snippet> sorted(snippets.begin(), snippets.end());
  std::stable_sort(sorted.begin(), sorted.end(), [](const Snippet& a, const Snippet& b) { return a.id < b.id; });
  std::string text;
  // Changing the field order or escaping in Snippet::to_json would change the id of an unchanged
  // set.
  write_snippet_list(text, sorted);
  const auto digest = base::sha256(text);
  base::Uuid shaped{};
  // The first 16 of the 32 digest bytes are taken unchanged.
  std::copy_n(digest.begin(), shaped.size(), shaped.begin());
  return base::format_uuid(shaped);
}

}  // namespace api::snippet_model
