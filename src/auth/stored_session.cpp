/*
 * Writes a StoredSession as one compact JSON object and reads it back. Both directions use the
 * same seven keys in the same order, so a new member needs a line in to_json, an entry in kFields
 * and a target at the matching position in the reader.
 */
#include "auth/stored_session.h"

#include "json/read_into.h"
#include "json/record.h"
#include "json/writer.h"

namespace talvo::auth {

std::string StoredSession::to_json() const {
  std::string out;
  json::JsonObject o(out);
  o.field_u32("version", version);
  o.field_str("issuer", issuer);
  o.field_str("client_id", client_id);
  o.field_str("api_origin", api_origin);
  o.field_str("subject", subject);
  o.field_str("nonce", nonce);
  o.field_str("refresh_token", refresh_token);
  o.end();
  return out;
}

std::expected<StoredSession, base::Error> StoredSession::from_json(std::string_view text) {
  return json::read_document(text, [](json::Reader& r) -> std::expected<StoredSession, base::Error> {
    static constexpr json::Field kFields[] = {{"version", true},    {"issuer", true},  {"client_id", true},
                                              {"api_origin", true}, {"subject", true}, {"nonce", true},
                                              {"refresh_token", true}};
    StoredSession s;
    // Matches kFields without its first entry, because version is not a string: field 0 goes to
    // s.version, and field 3, api_origin, goes to texts[2].
    std::string* const texts[] = {&s.issuer, &s.client_id, &s.api_origin, &s.subject, &s.nonce, &s.refresh_token};
    auto ok = json::read_record(r, "struct StoredSession", kFields, json::Strictness::lenient,
                                [&](std::size_t i) -> json::Result<void> {
                                  if (i == 0) return json::read_into(r, s.version);
                                  return json::read_into(r, *texts[i - 1]);
                                });
    // Returning here keeps a partly filled session from reaching the caller.
    if (!ok) return std::unexpected(ok.error());
    return s;
  });
}

}  // namespace talvo::auth
