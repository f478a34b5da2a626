#pragma once
// What a paragraph build reads from the text by Unicode's rules before it picks
// fonts: the embedding level of every byte, the graphemes with their scripts,
// and where lines may break.

#include <unicode/uscript.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kelp/text/bidi.h"
#include "kelp/text/segment.h"

namespace kelp::text {

bool is_space_cp(char32_t c);
bool is_newline_cp(char32_t c);

// The embedding level of each of the text's bytes (all 0 for ASCII) and the
// direction of each of its paragraphs (none for ASCII), into `out`, its lists'
// capacity kept. `u16` is the text.
void byte_levels(std::string_view text, const Utf16Text& u16, BidiLevels& out);

// Grapheme boundaries in bytes, from 0 to the text's length. An ASCII text is
// one byte a grapheme, but for CR LF, which stays one line break.
std::vector<std::uint32_t> grapheme_bounds(std::string_view text, const Utf16Text& u16);
void grapheme_bounds(std::string_view text, const Utf16Text& u16, std::vector<std::uint32_t>& out);

struct Grapheme {
  std::uint32_t start = 0, end = 0;
  UScriptCode script = USCRIPT_INVALID_CODE;
  // Its first code point is Common or Inherited: it took the script before it,
  // or at the start the first script that follows (Latin when none does).
  bool common = false;
  friend bool operator==(const Grapheme&, const Grapheme&) = default;
};

// The graphemes between successive `bounds`, each with the script it is shaped in.
// Common graphemes before the first real script take `lead` when it is given (the
// script a paragraph inherits from the text before it), else the first real script.
std::vector<Grapheme> script_graphemes(std::string_view text, std::span<const std::uint32_t> bounds,
                                       std::optional<UScriptCode> lead = std::nullopt);
void script_graphemes(std::string_view text, std::span<const std::uint32_t> bounds, std::optional<UScriptCode> lead,
                      std::vector<Grapheme>& out);

// Whether a line may break before each byte and at the end: ICU's line-break
// opportunities, or for a secret text the end of each run of spaces.
std::vector<bool> break_opportunities(std::string_view text, const Utf16Text& u16, bool secret);
// The same into `out`, with `breaks` for ICU's boundaries.
void break_opportunities(std::string_view text, const Utf16Text& u16, bool secret, std::vector<bool>& out,
                         std::vector<std::uint32_t>& breaks);

}  // namespace kelp::text
