#pragma once
// The transcript formatting switches, kept in the settings and synchronised
// with the account.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/error.h"
#include "json/enum_field.h"

namespace json {
class Reader;
class Value;
}  // namespace json

namespace talvo::history {

enum class NumbersMode : std::uint8_t { auto_, words, digits };

struct OutputSettings {
  bool spoken_formatting = true;
  bool spoken_symbols = true;
  bool self_corrections = true;
  bool formatting = true;
  NumbersMode numbers = NumbersMode::auto_;
  bool smart_spacing = true;

  // The object value exchanged with the service: all six keys, written in key order.
  json::Value to_json() const;
  // Every missing key takes its default; wrong types and unknown number modes fail.
  static std::expected<OutputSettings, base::Error> from_json(const json::Value& value);

  // The `output` member of the history file, keys in declared order.
  void to_json(std::string& out) const;
  static std::expected<OutputSettings, base::Error> from_json(json::Reader& reader);

  bool operator==(const OutputSettings&) const = default;
};

}  // namespace talvo::history

template <>
struct json::EnumTexts<talvo::history::NumbersMode> {
  static constexpr std::string_view name = "NumbersMode";
  static constexpr std::array<std::string_view, 3> texts{"auto", "words", "digits"};
};
