/*
 * Converts an InputDevice to and from JSON. to_json writes a compact object and from_json reads
 * the same two required fields back, while list_to_pretty_json lays out a whole list by hand with
 * two-space steps.
 */
#include "audio/input_device.h"

#include "json/read_into.h"
#include "json/record.h"
#include "json/writer.h"

namespace talvo::audio {

void InputDevice::to_json(std::string& out) const {
  json::JsonObject o(out);
  o.field_str("id", id);
  o.field_str("name", name);
  o.end();
}

std::expected<InputDevice, base::Error> InputDevice::from_json(json::Reader& r) {
  static constexpr json::Field kFields[] = {{"id", true}, {"name", true}};
  InputDevice d;
  // The callback receives the field's index in kFields, so 0 is the id and 1 the name; reordering
  // that table would swap them.
  auto ok = json::read_record(r, "struct InputDevice", kFields, json::Strictness::lenient,
                              [&](std::size_t i) -> json::Result<void> {
                                return json::read_into(r, i == 0 ? d.id : d.name);
                              });
  if (!ok) return std::unexpected(ok.error());
  return d;
}

std::string InputDevice::list_to_pretty_json(const std::vector<InputDevice>& devices) {
  // An empty list stays on one line instead of opening and closing over two.
  if (devices.empty()) return "[]";
  std::string out = "[\n";
  for (std::size_t i = 0; i < devices.size(); ++i) {
    out += "  {\n    \"id\": ";
    json::write_string(out, devices[i].id);
    out += ",\n    \"name\": ";
    json::write_string(out, devices[i].name);
    out += "\n  }";
    out += i + 1 < devices.size() ? ",\n" : "\n";
  }
  out += "]";
  return out;
}

}  // namespace talvo::audio
