#include "kelp/el/text_body.h"

#include <algorithm>

#include "kelp/el/kept_text.h"
#include "kelp/el/spare_list.h"
#include "kelp/el/wipe.h"

namespace kelp::el {
namespace {

bool on_boundary(std::string_view text, std::uint32_t offset) {
  if (offset > text.size()) return false;
  if (offset == text.size()) return true;
  return (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

}  // namespace

TextBody::TextBody(std::string t) {
  text = std::move(t);
  wipe(t);
}

// A copy is made to be changed (copy on write): the key of the text it came from is
// left behind and worked out again for what the copy becomes.
TextBody::TextBody(const TextBody& other) : TextFields(other) {
  layout_key.reset();
  built_from.reset();
}

TextBody::TextBody(TextBody&& other) noexcept : TextFields(std::move(other)) {
  wipe(other.text);
  if (other.as_written) wipe(other.as_written->text);
}

TextBody::~TextBody() {
  // A field's many link and span records are written over again by the next field
  // built, and a long text that is no secret is written over by the next field's display.
  SpareList<TextLink>::park(links);
  SpareList<TextSpan>::park(spans);
  if (!secure) {
    keep_released_text(text);
    return;
  }
  wipe(text);
  if (as_written) wipe(as_written->text);
}

std::optional<std::string_view> TextBody::written_slice(std::uint32_t start, std::uint32_t end) const {
  if (!as_written) {
    if (end > text.size() || start > end || !on_boundary(text, start) || !on_boundary(text, end)) return std::nullopt;
    return std::string_view(text).substr(start, end - start);
  }
  const auto& map = as_written->map;
  const std::string_view written = as_written->text;
  // Start: the last pair whose shown offset is not above `start`.
  auto after = std::upper_bound(map.begin(), map.end(), start,
                                [](std::uint32_t v, const auto& pair) { return v < pair.second; });
  const std::uint32_t ws = after == map.begin() ? 0 : std::prev(after)->first;
  // End: the first pair whose shown offset is not below `end`.
  auto at =
      std::lower_bound(map.begin(), map.end(), end, [](const auto& pair, std::uint32_t v) { return pair.second < v; });
  const std::uint32_t we = at == map.end() ? static_cast<std::uint32_t>(written.size()) : at->first;
  if (start > end || ws > we || we > written.size() || !on_boundary(written, ws) || !on_boundary(written, we)) {
    return std::nullopt;
  }
  return written.substr(ws, we - ws);
}

std::optional<std::string> TextBody::copy_text(std::uint32_t start, std::uint32_t end) const {
  if (secure) return std::nullopt;
  std::string out;
  std::uint32_t cursor = start;
  auto append = [&](std::uint32_t a, std::uint32_t b) {
    auto piece = written_slice(a, b);
    if (!piece) return false;
    out.append(*piece);
    return true;
  };
  for (const TextRange& skip : copy_skips) {
    if (skip.end <= start || skip.start >= end) continue;
    if (cursor < skip.start && !append(cursor, skip.start)) return std::nullopt;
    cursor = std::max(cursor, skip.end);
  }
  if (cursor < end && !append(cursor, end)) return std::nullopt;
  return out;
}

void TextBody::replace_text(std::string next) {
  wipe_assign(text, std::move(next));
  layout_key.reset();
  built_from.reset();
}

void TextBody::mask_secure() {
  if (!secure) return;
  revealed = false;
  layout_key.reset();
  built_from.reset();
  wipe_assign(text, text.empty() ? std::string() : std::string(kSecureMask));
  if (as_written) {
    wipe(as_written->text);
    as_written.reset();
  }
  text_case = TextCase::AsWritten;
  spans.clear();
  links.clear();
  split_ranges.clear();
  edit_ranges.clear();
  line_kinds.clear();
  line_values.clear();
  soft_breaks.clear();
  decoration_runs.clear();
  copy_skips.clear();
  wrap = 0;
  break_anywhere = 0;
  line_limit = 0;
}

}  // namespace kelp::el
