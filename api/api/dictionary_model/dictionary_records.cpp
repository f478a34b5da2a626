/*
 * Reads a dictionary snapshot from strict JSON and writes the update that replaces the list, each
 * as one object holding a revision number and the words.
 */
#include "api/dictionary_model/dictionary_records.h"

#include "json/read_into.h"
#include "json/record.h"
#include "json/writer.h"

namespace api::dictionary_model {

std::expected<DictionarySnapshot, base::Error> DictionarySnapshot::from_json(json::Reader& r) {
  static constexpr json::Field kFields[] = {{"revision", true}, {"words", true}};
  DictionarySnapshot s;
  // The callback receives the index of the matched key in kFields, so the table and the branches
  // must change together: 0 fills revision, 1 fills words.
  auto ok = json::read_record(r, "struct DictionarySnapshot", kFields, json::Strictness::strict,
                              [&](std::size_t i) -> json::Result<void> {
                                if (i == 0) return json::read_into(r, s.revision);
                                return json::read_into(r, s.words);
                              });
  if (!ok) return std::unexpected(ok.error());
  return s;
}

void DictionaryUpdate::to_json(std::string& out) const {
  json::JsonObject o(out);
  o.field_i64("expected_revision", expected_revision);
  o.field_str_list("words", words);
  o.end();
}

}  // namespace api::dictionary_model
