#include "kelp/el/case_transform.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "kelp/el/wipe.h"
#include "kelp/text/span.h"

namespace kelp::el::text_case {
namespace {

std::string utf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

// The full mapping of one character, context-free.
std::string map_char(TextCase to, char32_t c) {
  if (c < 0x80) {
    char ch = static_cast<char>(c);
    if (to == TextCase::Upper && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    if (to == TextCase::Lower && ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    return std::string(1, ch);
  }
  icu::UnicodeString s(static_cast<UChar32>(c));
  if (to == TextCase::Upper) {
    s.toUpper(icu::Locale::getRoot());
  } else {
    s.toLower(icu::Locale::getRoot());
  }
  return utf8(s);
}

}  // namespace

CaseResult case_transform(TextCase to, std::string written) {
  CaseResult r;
  // First the map and the shown length, then the shown text into a buffer of
  // exactly that size: no buffer holding part of the text is ever grown and
  // dropped, and the one discarded at the end is zero-filled.
  std::uint32_t shown_length = 0;
  std::size_t i = 0;
  while (i < written.size()) {
    const std::size_t at = i;
    const char32_t c = text::next_code_point(written, i);
    r.map.emplace_back(static_cast<std::uint32_t>(at), shown_length);
    shown_length += static_cast<std::uint32_t>(to == TextCase::AsWritten ? i - at : map_char(to, c).size());
  }
  r.map.emplace_back(static_cast<std::uint32_t>(written.size()), shown_length);

  std::string by_char;
  by_char.reserve(shown_length);
  for (std::size_t k = 0; k + 1 < r.map.size(); ++k) {
    const std::size_t at = r.map[k].first;
    std::size_t next = at;
    const char32_t c = text::next_code_point(written, next);
    if (to == TextCase::AsWritten) {
      by_char.append(written, at, next - at);
    } else {
      std::string mapped = map_char(to, c);
      by_char += mapped;
      wipe(mapped);
    }
  }
  if (to == TextCase::AsWritten || text::is_ascii(written)) {
    r.shown = std::move(by_char);
  } else {
    // The whole-text conversion adds the contextual rules (final sigma), which
    // keep byte lengths; should it ever disagree with the per-character map,
    // the per-character text is shown so that the map stays true.
    icu::UnicodeString whole = icu::UnicodeString::fromUTF8(written);
    if (to == TextCase::Upper) {
      whole.toUpper(icu::Locale::getRoot());
    } else {
      whole.toLower(icu::Locale::getRoot());
    }
    std::string converted;
    converted.reserve(by_char.size());
    whole.toUTF8String(converted);
    if (converted.size() == by_char.size()) {
      r.shown = std::move(converted);
    } else {
      r.shown = std::move(by_char);
    }
    wipe(converted);
  }
  // Each moved-from string still holds a short text: zero-filled.
  wipe(by_char);
  r.written = std::move(written);
  wipe(written);
  return r;
}

std::uint32_t map_offset(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& map, std::uint32_t offset) {
  auto it = std::lower_bound(map.begin(), map.end(), offset,
                             [](const auto& pair, std::uint32_t v) { return pair.first < v; });
  if (it == map.end()) return map.empty() ? 0 : map.back().second;
  return it->second;
}

std::string capitalize_first(std::string_view text) {
  if (text.empty()) return {};
  std::size_t i = 0;
  const char32_t c = kelp::text::next_code_point(text, i);
  return map_char(TextCase::Upper, c) + std::string(text.substr(i));
}

}  // namespace kelp::el::text_case
