/*
 * Converts the formatting switches to and from two JSON forms: a json::Value object and the text
 * of the history file. Both readers find a field's position in one shared table and use switch_at
 * to get the boolean it belongs to, with numbers handled apart because it is an enum. They start
 * from default settings, so absent keys keep their defaults, and the first bad member fails the
 * whole read.
 */
#include "history/records/output_settings.h"

#include "json/read_into.h"
#include "json/record.h"
#include "json/value.h"
#include "json/writer.h"

namespace talvo::history {
namespace {

// Positions here are the indexes switch_at expects, so the two must change together. No field is
// required.
constexpr json::Field kFields[] = {
    {"spoken_formatting", false}, {"spoken_symbols", false}, {"self_corrections", false},
    {"formatting", false},        {"numbers", false},        {"smart_spacing", false},
};

// Index 4, numbers, has no boolean and gives nullptr, which both readers take as the sign to read
// the enum instead. The pointer refers into s and is valid only as long as s is.
bool* switch_at(OutputSettings& s, std::size_t i) {
  switch (i) {
    case 0: return &s.spoken_formatting;
    case 1: return &s.spoken_symbols;
    case 2: return &s.self_corrections;
    case 3: return &s.formatting;
    case 5: return &s.smart_spacing;
    default: return nullptr;
  }
}

base::Error value_error(std::string detail) {
  return base::Error(std::move(detail));
}

}  // namespace

json::Value OutputSettings::to_json() const {
  json::Value::Object object;
  // The order of these calls does not affect the output, as the object is written in key order.
  object.emplace("spoken_formatting", spoken_formatting);
  object.emplace("spoken_symbols", spoken_symbols);
  object.emplace("self_corrections", self_corrections);
  object.emplace("formatting", formatting);
  object.emplace("numbers", std::string(json::enum_text(numbers)));
  object.emplace("smart_spacing", smart_spacing);
  return json::Value(std::move(object));
}

std::expected<OutputSettings, base::Error> OutputSettings::from_json(const json::Value& value) {
  const json::Value::Object* object = value.as_object();
  if (object == nullptr) {
    return std::unexpected(value_error("invalid type: " + json::describe(value) + ", expected struct OutputSettings"));
  }
  OutputSettings settings;
  for (const auto& [key, member] : *object) {
    // The table size stands for "not found"; such unknown keys are skipped.
    std::size_t index = std::size(kFields);
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
      if (kFields[i].key == key) index = i;
    }
    if (index == std::size(kFields)) continue;
    if (bool* flag = switch_at(settings, index)) {
      const bool* b = member.as_bool();
      // Nothing is converted: 1, "true" and null are all refused for a switch.
      if (b == nullptr) {
        return std::unexpected(value_error("invalid type: " + json::describe(member) + ", expected a boolean"));
      }
      *flag = *b;
      continue;
    }
    // numbers: a text, or an object with one member whose value is null.
    const std::string* text = member.as_string();
    if (const json::Value::Object* one = member.as_object()) {
      // The size is tested first, so begin() is not dereferenced on an empty object.
      // {"digits":null} passes and yields "digits"; {"digits":1} fails.
      if (one->size() != 1 || !one->begin()->second.is_null()) {
        return std::unexpected(value_error("invalid type: map, expected enum NumbersMode"));
      }
      text = &one->begin()->first;
    }
    if (text == nullptr) {
      return std::unexpected(value_error("invalid type: " + json::describe(member) + ", expected enum NumbersMode"));
    }
    const auto& texts = json::EnumTexts<NumbersMode>::texts;
    std::size_t mode = texts.size();
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (texts[i] == *text) mode = i;
    }
    if (mode == texts.size()) {
      // The names are spelled out in this message, so a new mode has to be added here as well as
      // in EnumTexts.
      return std::unexpected(
          value_error("unknown variant `" + *text + "`, expected one of `auto`, `words`, `digits`"));
    }
    // Works because texts lists the names in enumerator order: "digits" is found at 2, which is
    // NumbersMode::digits.
    settings.numbers = static_cast<NumbersMode>(mode);
  }
  return settings;
}

void OutputSettings::to_json(std::string& out) const {
  json::JsonObject o(out);
  o.field_bool("spoken_formatting", spoken_formatting);
  o.field_bool("spoken_symbols", spoken_symbols);
  o.field_bool("self_corrections", self_corrections);
  o.field_bool("formatting", formatting);
  o.field_enum("numbers", numbers);
  o.field_bool("smart_spacing", smart_spacing);
  o.end();
}

std::expected<OutputSettings, base::Error> OutputSettings::from_json(json::Reader& r) {
  OutputSettings s;
  auto ok = json::read_record(r, "struct OutputSettings", kFields, json::Strictness::lenient,
                              [&](std::size_t i) -> json::Result<void> {
                                // A null pointer here can only mean numbers, since read_record
                                // reports positions in kFields.
                                if (bool* flag = switch_at(s, i)) return json::read_into(r, *flag);
                                return json::read_into(r, s.numbers);
                              });
  if (!ok) return std::unexpected(ok.error());
  return s;
}

}  // namespace talvo::history
