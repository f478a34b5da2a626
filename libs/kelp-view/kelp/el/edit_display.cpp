/*
 * Maps byte ranges of a field's text to ranges of what the field shows. `display_range` picks one
 * of three cases: the text's own offsets capped at its length, one bullet per character for a
 * hidden single-line field, or the whole mask for a hidden multi-line one. The character helpers
 * rest on UTF-8 continuation bytes having 10 as their top bits.
 */
#include "kelp/el/edit_display.h"

#include <algorithm>

#include "base/fatal.h"

namespace kelp::el {
namespace {

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

constexpr std::uint32_t bullet_bytes = 3;

// Bytes of the bullets that stand for the characters before `offset`.
std::uint32_t bullets_before(std::string_view text, std::uint32_t offset) {
  const std::size_t end = std::min<std::size_t>(offset, text.size());
  // Only an offset short of the end can split a character; the end itself has no byte to test.
  if (end < text.size() && continuation(text[end])) base::fatal("display offset inside a character");
  // In "h\xC3\xA9llo" offset 3 has two characters before it, which gives 6.
  return static_cast<std::uint32_t>(char_count(text.substr(0, end)) * bullet_bytes);
}

}  // namespace

std::uint32_t char_start(std::string_view text, std::uint32_t offset) {
  std::size_t o = std::min<std::size_t>(offset, text.size());
  while (o > 0 && o < text.size() && continuation(text[o])) --o;
  return static_cast<std::uint32_t>(o);
}

std::size_t char_count(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return !continuation(c); }));
}

TextRange display_range(const EditState& state, std::uint32_t a, std::uint32_t b) {
  const std::string_view text = state.text;
  if (!state.hidden()) {
    const auto len = static_cast<std::uint32_t>(text.size());
    return {std::min(a, len), std::min(b, len)};
  }
  if (state.mode == LineMode::Multi) {
    // A non-empty selection highlights the whole mask.
    if (a == b || text.empty()) return {0, 0};
    return {0, static_cast<std::uint32_t>(kSecureMask.size())};
  }
  return {bullets_before(text, a), bullets_before(text, b)};
}

}  // namespace kelp::el
