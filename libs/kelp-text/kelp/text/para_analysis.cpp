/*
 * Turns UTF-8 text into byte-indexed facts: bidi levels, graphemes with their scripts, and allowed
 * line breaks. Each overload that returns a list forwards to the one that fills the caller's. The
 * bounds from grapheme_bounds feed script_graphemes, which reads them in pairs. ASCII text
 * bypasses resolve_bidi and boundaries for levels and graphemes, but its line breaks still come
 * from boundaries unless it is secret.
 */
#include "kelp/text/para_analysis.h"

#include <unicode/uchar.h>

#include "kelp/text/span.h"

namespace kelp::text {

bool is_space_cp(char32_t c) {
  return c == ' ' || c == '\t' || c == 0x3000 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x205F;
}

bool is_newline_cp(char32_t c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029 || c == 0x85; }

void byte_levels(std::string_view text, const Utf16Text& u16, BidiLevels& out) {
  const auto n = static_cast<std::uint32_t>(text.size());
  out.levels.assign(n, 0);
  out.paragraphs.clear();
  if (is_ascii(text)) return;
  BidiLevels bidi = resolve_bidi(u16, n);
  // Levels are taken only when there is one per byte; otherwise the zeros assigned above stay, so
  // the list has n entries either way.
  if (bidi.levels.size() == n) out.levels = std::move(bidi.levels);
  out.paragraphs = std::move(bidi.paragraphs);
}

std::vector<std::uint32_t> grapheme_bounds(std::string_view text, const Utf16Text& u16) {
  std::vector<std::uint32_t> g;
  grapheme_bounds(text, u16, g);
  return g;
}

void grapheme_bounds(std::string_view text, const Utf16Text& u16, std::vector<std::uint32_t>& g) {
  const auto n = static_cast<std::uint32_t>(text.size());
  g.clear();
  if (!is_ascii(text)) boundaries(u16, Boundary::grapheme, g);
  if (g.empty()) {
    g.reserve(n + 1);
    for (std::uint32_t i = 0; i <= n; ++i) {
      // For "a\r\nb" this leaves 0, 1, 3, 4. An empty text gets the single bound 0, which makes no
      // grapheme.
      if (i > 0 && i < n && text[i - 1] == '\r' && text[i] == '\n') continue;
      g.push_back(i);
    }
  }
}

std::vector<Grapheme> script_graphemes(std::string_view text, std::span<const std::uint32_t> bounds,
                                       std::optional<UScriptCode> lead) {
  std::vector<Grapheme> graphemes;
  script_graphemes(text, bounds, lead, graphemes);
  return graphemes;
}

void script_graphemes(std::string_view text, std::span<const std::uint32_t> bounds, std::optional<UScriptCode> lead,
                      std::vector<Grapheme>& graphemes) {
  graphemes.clear();
  graphemes.reserve(bounds.size());
  UScriptCode prev = USCRIPT_INVALID_CODE;
  for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
    std::size_t i = bounds[k];
    const char32_t c = next_code_point(text, i);
    UErrorCode st = U_ZERO_ERROR;
    UScriptCode s = uscript_getScript(static_cast<UChar32>(c), &st);
    const bool common = s == USCRIPT_COMMON || s == USCRIPT_INHERITED;
    // Only a real script updates prev, so a run of common graphemes carries the last real one.
    // Before any real script the value stays Common or Inherited until the last loop replaces it.
    if (common && prev != USCRIPT_INVALID_CODE) s = prev;
    if (!common) prev = s;
    graphemes.push_back({.start = bounds[k], .end = bounds[k + 1], .script = s, .common = common});
  }
  // Leading common graphemes take the first real script.
  UScriptCode first = USCRIPT_LATIN;
  for (const auto& gr : graphemes) {
    if (!gr.common) {
      first = gr.script;
      break;
    }
  }
  if (lead) first = *lead;
  for (auto& gr : graphemes) {
    // Common graphemes past the first real script were already resolved from prev, so the walk
    // stops there.
    if (!gr.common) break;
    gr.script = first;
  }
}

std::vector<bool> break_opportunities(std::string_view text, const Utf16Text& u16, bool secret) {
  std::vector<bool> can_break;
  std::vector<std::uint32_t> breaks;
  break_opportunities(text, u16, secret, can_break, breaks);
  return can_break;
}

void break_opportunities(std::string_view text, const Utf16Text& u16, bool secret, std::vector<bool>& can_break,
                         std::vector<std::uint32_t>& line_breaks) {
  const auto n = static_cast<std::uint32_t>(text.size());
  if (secret) {
    line_breaks = secret_line_boundaries(text);
  } else {
    boundaries(u16, Boundary::line, line_breaks);
  }
  // The extra entry holds a break at the text's end, index n.
  can_break.assign(n + 1, false);
  for (const std::uint32_t b : line_breaks) {
    if (b <= n) can_break[b] = true;
  }
}

}  // namespace kelp::text
