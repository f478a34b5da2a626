/*
 * Converts the setup progress to and from its JSON object, the `setup` value of history.json. Both
 * directions use the same five key names, so a key has to be changed in both. Enumerations travel
 * as the texts that the EnumTexts specializations in the header give them.
 */
#include "history/settings.h"

#include "json/read_into.h"
#include "json/record.h"
#include "json/writer.h"

namespace talvo::history {

// Appends to `out` and leaves what is there, so that the object can be written inside a larger
// one. The order of the calls is the order in the text.
void Progress::to_json(std::string& out) const {
  json::JsonObject o(out);
  o.field_enum("status", status);
  o.field_enum("step", step);
  o.field_bool("microphone_checked", microphone_checked);
  o.field_bool("shortcut_checked", shortcut_checked);
  o.field_bool("dictation_tried", dictation_tried);
  o.end();
}

std::expected<Progress, base::Error> Progress::from_json(json::Reader& r) {
  // The position of a name is the index the switch below receives: `step` is 1 and goes to case 1.
  // Reordering one without the other would read values into the wrong members. `true` marks a key
  // that must be present.
  static constexpr json::Field kFields[] = {{"status", true},
                                            {"step", true},
                                            {"microphone_checked", true},
                                            {"shortcut_checked", true},
                                            {"dictation_tried", true}};
  Progress p;
  // The callback must read the value from the same reader, since read_record leaves that to it.
  // Lenient lets unknown keys pass.
  auto ok = json::read_record(r, "struct Progress", kFields, json::Strictness::lenient,
                              [&](std::size_t i) -> json::Result<void> {
                                switch (i) {
                                  case 0: return json::read_into(r, p.status);
                                  case 1: return json::read_into(r, p.step);
                                  case 2: return json::read_into(r, p.microphone_checked);
                                  case 3: return json::read_into(r, p.shortcut_checked);
                                  default: return json::read_into(r, p.dictation_tried);
                                }
                              });
  // A partly filled `p` is dropped here; the caller gets a complete record or the error.
  if (!ok) return std::unexpected(ok.error());
  return p;
}

}  // namespace talvo::history
