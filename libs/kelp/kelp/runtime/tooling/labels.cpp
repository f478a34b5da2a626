/*
 * Builds the short label of an injected key or text, cutting by characters rather than bytes so
 * that a multi-byte character is not split.
 */
#include "kelp/runtime/tooling/labels.h"

#include <string_view>

#include "base/utf8.h"
#include "base/white_space.h"

namespace kelp::runtime::tooling {
namespace {

constexpr std::string_view kBlank = "\u2423";     // OPEN BOX
constexpr std::string_view kEllipsis = "\u2026";  // HORIZONTAL ELLIPSIS

// Byte offsets of the text's characters; a byte outside well-formed UTF-8
// counts as one character.
std::vector<std::size_t> char_starts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size();) {
    starts.push_back(i);
    const std::optional<base::Utf8Char> c = base::decode_utf8_char(text.substr(i));
    // A failed decode steps one byte, so the loop advances on malformed input too.
    i += c ? c->size : 1;
  }
  return starts;
}

}  // namespace

std::string type_text_label(const InjectedItem& item) {
  if (!item.is_text) {
    if (item.repeat < 2) return item.text;
    return item.text + " \u00d7" + std::to_string(item.repeat);
  }
  const std::vector<std::size_t> starts = char_starts(item.text);
  // Empty text also lands here and, having no characters, gives an empty label.
  if (base::trim_white_space(item.text).empty()) {
    std::string blanks;
    for (std::size_t i = 0; i < std::min(starts.size(), kLabelChars); ++i) blanks += kBlank;
    return blanks;
  }
  if (starts.size() <= kLabelChars) return item.text;
  // With 30 characters, starts[30 - 23] is the offset of character 7, so 23 characters follow the
  // ellipsis and the label totals 24.
  return std::string(kEllipsis) + item.text.substr(starts[starts.size() - (kLabelChars - 1)]);
}

}  // namespace kelp::runtime::tooling
