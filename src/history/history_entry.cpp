#include "history/history_entry.h"

#include "json/read_into.h"
#include "json/record.h"
#include "json/writer.h"

namespace talvo::history {

void HistoryEntry::to_json(std::string& out) const {
  json::JsonObject o(out);
  o.field_str("id", id);
  o.field_i64("timestamp_ms", timestamp_ms);
  o.field_u64("duration_ms", duration_ms);
  o.field_str("text", text);
  o.field_str("scope", scope);
  if (transcribed_words) o.field_opt_u64("transcribed_words", transcribed_words);
  if (heard) o.field_opt_str("heard", heard);
  if (!rules.empty()) o.field_str_list("rules", rules);
  if (reported) o.field_bool("reported", true);
  o.end();
}

std::expected<void, base::Error> read_in_place(json::Reader& r, HistoryEntry& e) {
  static constexpr json::Field kFields[] = {
      {"id", true},  {"timestamp_ms", true},       {"duration_ms", true}, {"text", true}, {"scope", true},
      {"transcribed_words", false}, {"heard", false}, {"rules", false},      {"reported", false}};
  return json::read_record(r, "struct HistoryEntry", kFields, json::Strictness::lenient,
                           [&](std::size_t i) -> json::Result<void> {
                             switch (i) {
                               case 0: return json::read_into(r, e.id);
                               case 1: return json::read_into(r, e.timestamp_ms);
                               case 2: return json::read_into(r, e.duration_ms);
                               case 3: return json::read_into(r, e.text);
                               case 4: return json::read_into(r, e.scope);
                               case 5: return json::read_into(r, e.transcribed_words);
                               case 6: return json::read_into(r, e.heard);
                               case 7: return json::read_into(r, e.rules);
                               default: return json::read_into(r, e.reported);
                             }
                           });
}

std::expected<HistoryEntry, base::Error> HistoryEntry::from_json(json::Reader& r) {
  HistoryEntry e;
  if (auto ok = read_in_place(r, e); !ok) return std::unexpected(ok.error());
  return e;
}

}  // namespace talvo::history
