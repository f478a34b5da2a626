// The saved form of the push-to-talk shortcut inside the history file.
#include "json/read_into.h"
#include "json/record.h"
#include "json/writer.h"
#include "shortcut/shortcut.h"

namespace talvo::shortcut {

// The field names are the saved format: from_json looks for the same five, so a rename here must
// be made there too.
void Shortcut::to_json(std::string& out) const {
  json::JsonObject o(out);
  o.field_bool("control", control);
  o.field_bool("alt", alt);
  o.field_bool("shift", shift);
  o.field_bool("platform", platform);
  o.field_opt_str("key", key);
  o.end();
}

std::expected<Shortcut, base::Error> Shortcut::from_json(json::Reader& r) {
  // The position in this table is the index that the callback below receives. A field moved or
  // inserted here needs the same change in the switch, or a value lands in the wrong member.
  static constexpr json::Field kFields[] = {
      {"control", true}, {"alt", true}, {"shift", true}, {"platform", true}, {"key", false}};
  Shortcut s;
  auto ok = json::read_record(r, "struct Shortcut", kFields, json::Strictness::lenient,
                              [&](std::size_t i) -> json::Result<void> {
                                switch (i) {
                                  case 0: return json::read_into(r, s.control);
                                  case 1: return json::read_into(r, s.alt);
                                  case 2: return json::read_into(r, s.shift);
                                  case 3: return json::read_into(r, s.platform);
                                  default: return json::read_into(r, s.key);
                                }
                              });
  if (!ok) return std::unexpected(ok.error());
  // Only the form of the record has been read by now. The combination rules belong to validate(),
  // which x11_grab_set calls before it uses a shortcut.
  return s;
}

}  // namespace talvo::shortcut
