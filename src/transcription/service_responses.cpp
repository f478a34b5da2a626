/*
 * Reads the transcript and session answers from JSON: each from_json runs a lambda over the whole
 * body, which pairs a field table with a callback that stores the value for a given table index.
 */
#include "transcription/service_responses.h"

#include "json/read_into.h"
#include "json/record.h"

namespace talvo::transcription {

std::expected<Transcript, base::Error> Transcript::from_json(std::string_view body) {
  return json::read_document(body, [](json::Reader& r) -> std::expected<Transcript, base::Error> {
    // The flag marks a required field: an answer without `text` fails, one without `heard` leaves
    // it empty. The index tested in the callback is the position in this table, so both must
    // change together.
    static constexpr json::Field kFields[] = {{"text", true}, {"heard", false}};
    Transcript t;
    auto ok = json::read_record(r, "struct Transcript", kFields, json::Strictness::lenient,
                                [&](std::size_t i) -> json::Result<void> {
                                  if (i == 0) return json::read_into(r, t.text);
                                  return json::read_into(r, t.heard);
                                });
    if (!ok) return std::unexpected(ok.error());
    return t;
  });
}

std::expected<SessionStatus, base::Error> SessionStatus::from_json(std::string_view body) {
  return json::read_document(body, [](json::Reader& r) -> std::expected<SessionStatus, base::Error> {
    // Neither field is required, so {} reads as no account and ready == false.
    static constexpr json::Field kFields[] = {{"account_id", false}, {"ready", false}};
    SessionStatus s;
    // Only the object form: an array, such as [null,true], is no session the
    // service describes and must not read as an account that is ready.
    auto ok = json::read_object(r, "struct SessionStatus", kFields, json::Strictness::lenient,
                                [&](std::size_t i) -> json::Result<void> {
                                  if (i == 0) return json::read_into(r, s.account_id);
                                  return json::read_into(r, s.ready);
                                });
    if (!ok) return std::unexpected(ok.error());
    return s;
  });
}

}  // namespace talvo::transcription
