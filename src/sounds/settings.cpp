/*
 * Writes the cue settings as a JSON object and reads them back, keeping the default of a setting
 * whose field is not read.
 */
#include "sounds/settings.h"

#include "json/read_into.h"
#include "json/record.h"
#include "json/writer.h"

namespace talvo::sounds {

void Settings::to_json(std::string& out) const {
  json::JsonObject o(out);
  o.field_bool("start_end", start_end);
  o.field_bool("done", done);
  o.field_bool("error", error);
  o.end();
}

std::expected<Settings, base::Error> Settings::from_json(json::Reader& r) {
  // The position here is the index the switch below receives, so the two must change together;
  // index 2, error, falls to the default case.
  static constexpr json::Field kFields[] = {{"start_end", false}, {"done", false}, {"error", false}};
  Settings s;
  auto ok = json::read_record(r, "struct Settings", kFields, json::Strictness::lenient,
                              [&](std::size_t i) -> json::Result<void> {
                                switch (i) {
                                  case 0: return json::read_into(r, s.start_end);
                                  case 1: return json::read_into(r, s.done);
                                  default: return json::read_into(r, s.error);
                                }
                              });
  if (!ok) return std::unexpected(ok.error());
  return s;
}

}  // namespace talvo::sounds
