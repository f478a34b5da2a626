/*
 * Writes and reads the provider and model pair as a JSON object and checks the characters of a
 * name. Reading does not apply that check, so a caller that needs it must call it separately.
 */
#include "transcription/records/model.h"

#include "json/read_into.h"
#include "json/record.h"
#include "json/writer.h"

namespace talvo::transcription {

void Model::to_json(std::string& out) const {
  json::JsonObject o(out);
  o.field_str("provider", provider);
  o.field_str("model", model);
  o.end();
}

std::expected<Model, base::Error> Model::from_json(json::Reader& r) {
  static constexpr json::Field kFields[] = {{"provider", true}, {"model", true}};
  Model m;
  auto ok = json::read_record(r, "struct Model", kFields, json::Strictness::strict,
                              [&](std::size_t i) -> json::Result<void> {
                                // The index is the position in kFields, so the order there must
                                // match this choice: 0 is provider, 1 is model.
                                return json::read_into(r, i == 0 ? m.provider : m.model);
                              });
  if (!ok) return std::unexpected(ok.error());
  return m;
}

bool check_model_chars(std::string_view name) {
  // Explicit ASCII ranges keep the answer independent of the locale; bytes of a multi-byte UTF-8
  // character fail.
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace talvo::transcription
