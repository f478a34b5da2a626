/*
 * Turns the whole history file into text and back. Writing follows a fixed key order and leaves
 * out several members when they are empty; reading fills a Saved through a table of fields whose
 * positions select the member. Nested records are read by their own readers on the same
 * json::Reader, and an error in one of them ends the whole read, so a caller gets either a
 * complete Saved or an error. A first start has no file to read and takes its state from
 * new_installation.
 */
#include "history/saved.h"

#include <span>

#include "json/read_into.h"
#include "json/record.h"
#include "json/writer.h"

namespace talvo::history {

std::string Saved::to_json() const {
  std::string out;
  // An estimate that saves reallocations: ten entries reserve 2688 bytes. Longer content still
  // fits, as the string grows.
  out.reserve(128 + entries.size() * 256);
  json::JsonObject o(out);
  o.field_u32("version", version);
  o.field_enum("theme", theme);
  o.field_bool("save_history", save_history);
  o.field_record("shortcut", shortcut);
  o.field_opt_record("microphone", microphone);
  o.field_enum("dictation_audio", dictation_audio);
  o.field_f32("lower_level", lower_level);
  o.field_record("sounds", sounds);
  o.field_record("setup", setup);
  o.field_record("output", output);
  // Left out when empty. The reader marks these keys as not required, so an absent key reads back
  // as the same empty state.
  if (!output_unsynced.empty()) o.field_str_list("output_unsynced", output_unsynced);
  // The condition means this key is never written as null; it is either a text or absent.
  if (output_unsynced_scope) o.field_opt_str("output_unsynced_scope", output_unsynced_scope);
  o.field_bool("learn_corrections", learn_corrections);
  if (!dismissed_corrections.empty()) o.field_str_list("dismissed_corrections", dismissed_corrections);
  o.field_record_list("entries", std::span<const HistoryEntry>(entries));
  if (!snippets.empty()) o.field_record_list("snippets", std::span<const LegacySnippet>(snippets));
  if (!snippet_cache.empty()) o.field_record_map("snippet_cache", snippet_cache);
  o.end();
  return out;
}

namespace {

// Reads an object whose keys are scopes and not fixed field names, which is why it cannot go
// through a field table.
json::Result<void> read_snippet_cache(json::Reader& r, std::map<std::string, SnippetCache>& out) {
  if (auto ok = r.begin_object("a map"); !ok) return ok;
  out.clear();
  while (true) {
    auto key = r.next_key();
    if (!key) return std::unexpected(key.error());
    // No key means that the object has ended; this is the only successful way out of the loop.
    if (!*key) return {};
    // Copied before the value is read, because SnippetCache::from_json moves the same reader
    // forward.
    std::string scope(**key);
    auto cache = SnippetCache::from_json(r);
    if (!cache) return std::unexpected(cache.error());
    out.insert_or_assign(std::move(scope), std::move(*cache));  // a repeated scope keeps the later value
  }
}

}  // namespace

std::expected<Saved, base::Error> Saved::from_json(std::string_view text) {
  return json::read_document(text, [](json::Reader& r) -> std::expected<Saved, base::Error> {
    // Must keep the order of the cases below. Version, theme, save_history and entries are
    // required; a file without any of the others still reads, and those members keep their
    // defaults.
    static constexpr json::Field kFields[] = {
        {"version", true},
        {"theme", true},
        {"save_history", true},
        {"shortcut", false},
        {"microphone", false},
        {"dictation_audio", false},
        {"lower_level", false},
        {"sounds", false},
        {"setup", false},
        {"output", false},
        {"output_unsynced", false},
        {"output_unsynced_scope", false},
        {"learn_corrections", false},
        {"dismissed_corrections", false},
        {"entries", true},
        {"snippets", false},
        {"snippet_cache", false},
    };
    Saved s;
    auto ok = json::read_record(r, "struct Saved", kFields, json::Strictness::lenient,
                                [&](std::size_t i) -> json::Result<void> {
                                  switch (i) {
                                    // Only stored; its value is not compared with anything here.
                                    case 0: return json::read_into(r, s.version);
                                    case 1: return json::read_into(r, s.theme);
                                    case 2: return json::read_into(r, s.save_history);
                                    case 3: return json::read_into(r, s.shortcut);
                                    case 4: return json::read_into(r, s.microphone);
                                    case 5: return json::read_into(r, s.dictation_audio);
                                    case 6: return json::read_into(r, s.lower_level);
                                    case 7: return json::read_into(r, s.sounds);
                                    case 8: return json::read_into(r, s.setup);
                                    case 9: return json::read_into(r, s.output);
                                    case 10: return json::read_into(r, s.output_unsynced);
                                    case 11: return json::read_into(r, s.output_unsynced_scope);
                                    case 12: return json::read_into(r, s.learn_corrections);
                                    case 13: return json::read_into(r, s.dismissed_corrections);
                                    case 14: return json::read_long_list(r, s.entries);
                                    case 15: return json::read_into(r, s.snippets);
                                    // Takes index 16, the last in the table. A new field needs a
                                    // case of its own above, or its value would be read as a
                                    // snippet cache.
                                    default: return read_snippet_cache(r, s.snippet_cache);
                                  }
                                });
    // The partly filled s is dropped on failure.
    if (!ok) return std::unexpected(ok.error());
    return s;
  });
}

// Differs from a default Saved only in the pending set-up. from_json does not start from this
// state, so a file without "setup" keeps the member's default.
Saved Saved::new_installation() {
  Saved s;
  s.setup.status = SetupStatus::pending;
  return s;
}

}  // namespace talvo::history
