/*
 * Finds the places where a text may be cut, as byte offsets into the original string. One route
 * converts the text to UTF-16, lets ICU's break iterator find the boundaries and maps them back
 * through a table of byte offsets. The other scans the bytes directly for spaces and newlines and
 * makes no converted copy.
 */
#include "kelp/text/segment.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

#include "kelp/text/span.h"
#include "kelp/text/wipe.h"

namespace kelp::text {

// The table holds one entry per unit plus one for the end, so a boundary at the very end maps too.
// For "a" followed by U+1F600, the units are 0061 D83D DE00 and the table is 0, 1, 1, 5. Reserving
// one unit per byte is enough for UTF-8, so units_ doesn't regrow and leave behind an old buffer
// that the destructor's wipe can't reach.
Utf16Text::Utf16Text(std::string_view text) {
  units_.reserve(text.size());
  to_byte_.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size();) {
    auto at = static_cast<std::uint32_t>(i);
    char32_t c = next_code_point(text, i);
    if (c >= 0x10000) {
      units_.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units_.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      to_byte_.push_back(at);
      to_byte_.push_back(at);
    } else {
      units_.push_back(static_cast<char16_t>(c));
      to_byte_.push_back(at);
    }
  }
  to_byte_.push_back(static_cast<std::uint32_t>(text.size()));
}

Utf16Text::~Utf16Text() {
  wipe(units_);
}

std::vector<std::uint32_t> boundaries(const Utf16Text& text, Boundary kind) {
  std::vector<std::uint32_t> out;
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = utext_openUChars(nullptr, text.data(), text.size(), &status);
  std::unique_ptr<icu::BreakIterator> it(kind == Boundary::grapheme
                                             ? icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status)
                                             : icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
  if (U_SUCCESS(status)) {
    it->setText(ut, status);
    for (std::int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next()) {
      std::uint32_t byte = text.byte_at(std::clamp(b, 0, text.size()));
      // A boundary inside a surrogate pair maps to the code point's start; keep it once.
      if (out.empty() || out.back() != byte) out.push_back(byte);
    }
  }
  utext_close(ut);
  // When ICU reports an error nothing was collected, and the whole text becomes a single piece.
  if (out.empty()) out = {0, text.byte_at(text.size())};
  return out;
}

// A run of spaces stays with the word before it: "ab  cd\ne" gives 0, 4, 7, 8. Empty text gives
// just 0.
std::vector<std::uint32_t> secret_line_boundaries(std::string_view text) {
  std::vector<std::uint32_t> out = {0};
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if ((text[i] == ' ' || text[i] == '\n') && text[i + 1] != ' ') out.push_back(static_cast<std::uint32_t>(i + 1));
  }
  if (out.back() != text.size()) out.push_back(static_cast<std::uint32_t>(text.size()));
  return out;
}

}  // namespace kelp::text
