#pragma once
// UUIDs: random version 4 written as 36 lower-case characters, and parsing of
// the textual forms people and services use.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

using Uuid = std::array<std::uint8_t, 16>;

// Accepts 32 hexadecimal digits, the hyphenated 8-4-4-4-12 form, that form in
// braces, and that form after "urn:uuid:" (prefix in any case); digits of either case.
std::optional<Uuid> parse_uuid(std::string_view text);

// The hyphenated lower-case form.
std::string format_uuid(const Uuid& uuid);

// A new random (version 4) UUID in the hyphenated lower-case form.
std::string new_uuid_v4();

}  // namespace base
