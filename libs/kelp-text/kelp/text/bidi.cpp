#include "kelp/text/bidi.h"

#include <unicode/ubidi.h>

#include <algorithm>
#include <memory>

namespace kelp::text {

BidiLevels resolve_bidi(const Utf16Text& text, std::uint32_t bytes) {
  BidiLevels out;
  if (text.size() == 0) return out;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UBiDi, decltype(&ubidi_close)> bidi(ubidi_openSized(text.size(), 0, &status), &ubidi_close);
  if (U_FAILURE(status)) return out;
  out.levels.assign(bytes, 0);
  // Each paragraph is resolved on its own, as the algorithm has it: ICU given several
  // paragraphs at once lets the last strong character of one reach into the next (digits
  // opening a left-to-right paragraph after a right-to-left one took level 2). A line
  // feed ends a paragraph; ICU splits a piece at any other paragraph separator itself.
  const char16_t* units = text.data();
  for (std::int32_t from = 0; from < text.size();) {
    std::int32_t to = from;
    while (to < text.size() && units[to] != u'\n') ++to;
    if (to < text.size()) ++to;
    ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(units + from), to - from, UBIDI_DEFAULT_LTR, nullptr,
                  &status);
    if (U_FAILURE(status)) return {};
    const UBiDiLevel* levels = ubidi_getLevels(bidi.get(), &status);
    if (U_FAILURE(status)) return {};
    for (std::int32_t k = from; k < to; ++k) {
      std::uint32_t b = text.byte_at(k), e = std::min(text.byte_at(k + 1), bytes);
      for (std::uint32_t j = b; j < e; ++j) out.levels[j] = levels[k - from];
    }
    std::int32_t count = ubidi_countParagraphs(bidi.get());
    for (std::int32_t p = 0; p < count; ++p) {
      std::int32_t start = 0, limit = 0;
      UBiDiLevel level = 0;
      ubidi_getParagraphByIndex(bidi.get(), p, &start, &limit, &level, &status);
      if (U_FAILURE(status)) break;
      out.paragraphs.push_back(
          {text.byte_at(from + start), text.byte_at(from + limit), static_cast<std::uint8_t>(level & 1)});
    }
    from = to;
  }
  return out;
}

std::uint8_t paragraph_level(std::span<const BidiParagraph> paragraphs, std::uint32_t at) {
  auto it = std::upper_bound(paragraphs.begin(), paragraphs.end(), at,
                             [](std::uint32_t v, const BidiParagraph& p) { return v < p.end; });
  return it == paragraphs.end() ? 0 : it->level;
}

std::vector<std::uint32_t> visual_order(std::span<const std::uint8_t> levels) {
  std::vector<std::uint32_t> order(levels.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  if (levels.empty()) return order;
  // Reverse every maximal sequence at or above each level, from the highest level down
  // to the lowest odd one.
  // Intermediate levels count even when absent: the lowest odd level is the lowest level
  // rounded up to odd.
  int high = *std::max_element(levels.begin(), levels.end());
  int low_odd = *std::min_element(levels.begin(), levels.end()) | 1;
  for (int lv = high; lv >= low_odd; --lv) {
    for (std::size_t a = 0; a < order.size();) {
      if (levels[order[a]] < lv) {
        ++a;
        continue;
      }
      std::size_t b = a;
      while (b < order.size() && levels[order[b]] >= lv) ++b;
      std::reverse(order.begin() + static_cast<std::ptrdiff_t>(a), order.begin() + static_cast<std::ptrdiff_t>(b));
      a = b;
    }
  }
  return order;
}

}  // namespace kelp::text
