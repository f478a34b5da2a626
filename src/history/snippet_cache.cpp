/*
 * Converts the per-account snippet cache and the older device-only snippets to and from JSON. Each
 * from_json passes a field table to json::read_record, which calls back with the index of the
 * field whose value comes next; each to_json appends one object to the given string. The key names
 * appear in both directions and must agree.
 */
#include "history/snippet_cache.h"

#include <span>

#include "json/read_into.h"
#include "json/record.h"
#include "json/writer.h"

namespace talvo::history {

void SnippetCache::to_json(std::string& out) const {
  json::JsonObject o(out);
  o.field_i64("revision", revision);
  // The type is spelled out because the vector has to be turned into a span of const snippets.
  o.field_record_list("snippets", std::span<const api::snippet_model::Snippet>(snippets));
  o.field_bool("imported", imported);
  o.end();
}

std::expected<SnippetCache, base::Error> SnippetCache::from_json(json::Reader& r) {
  // `imported` may be missing and then stays false, as in {"revision":1,"snippets":[]}.
  static constexpr json::Field kFields[] = {{"revision", true}, {"snippets", true}, {"imported", false}};
  SnippetCache c;
  auto ok = json::read_record(r, "struct SnippetCache", kFields, json::Strictness::lenient,
                              [&](std::size_t i) -> json::Result<void> {
                                switch (i) {
                                  case 0: return json::read_into(r, c.revision);
                                  // One snippet that can't be read fails the whole cache, and with
                                  // it the record that contains it.
                                  case 1: return json::read_into(r, c.snippets);
                                  default: return json::read_into(r, c.imported);
                                }
                              });
  if (!ok) return std::unexpected(ok.error());
  return c;
}

void LegacySnippet::to_json(std::string& out) const {
  json::JsonObject o(out);
  o.field_str("scope", scope);
  o.field_str("id", id);
  o.field_str("phrase", phrase);
  o.field_str("text", text);
  o.end();
}

std::expected<LegacySnippet, base::Error> LegacySnippet::from_json(json::Reader& r) {
  static constexpr json::Field kFields[] = {{"scope", true}, {"id", true}, {"phrase", true}, {"text", true}};
  LegacySnippet s;
  // Runs parallel to kFields: index 2 is `phrase` in both. A field added to one needs its partner
  // at the same position in the other.
  std::string* const fields[] = {&s.scope, &s.id, &s.phrase, &s.text};
  auto ok = json::read_record(r, "struct LegacySnippet", kFields, json::Strictness::lenient,
                              [&](std::size_t i) { return json::read_into(r, *fields[i]); });
  if (!ok) return std::unexpected(ok.error());
  return s;
}

}  // namespace talvo::history
