#pragma once
// One separating space before a pasted text that would otherwise run into the
// character in front of the caret.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace talvo::paste {

// Either the text itself (not copied) or a new string of a space and the text.
using SpacedText = std::variant<std::string_view, std::string>;
std::string_view view_of(const SpacedText& text);

// Asks the caret-character service about `target`; on this platform it never
// knows the character, so the text comes back unchanged.
SpacedText smart_spacing(std::uint32_t target, std::string_view text);

// Whether character `c` before the caret calls for a space.
bool wants_space_after(char32_t c);

// Decides with a known character in front of the caret (none: unchanged).
SpacedText space_for_caret(char32_t before_caret, std::string_view text);

}  // namespace talvo::paste
