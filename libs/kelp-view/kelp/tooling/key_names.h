#pragma once
// Chord texts such as "mod+c" or "Ctrl + Shift + K": modifier names and one
// key name joined by "+", read into a shortcut of the key table.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "base/error.h"
#include "kelp/shortcuts/keys/shortcut.h"

namespace kelp::tooling::key_names {

// The error of a chord that cannot be read; it carries the chord as written.
struct InvalidAccelerator {
  std::string text;
  std::string message() const { return "invalid accelerator: " + text; }
};

// Reads `chord`. "mod" and "primary" stand for Super when `primary` is 0 and
// for Ctrl otherwise. Fails with `InvalidAccelerator` on a modifier after the
// key, a modifier written twice, a second key, no key or an unknown name.
std::expected<shortcuts::keys::Shortcut, base::Error> parse_key(std::string_view chord, std::uint8_t primary);

}  // namespace kelp::tooling::key_names
