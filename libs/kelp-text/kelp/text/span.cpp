/*
 * Works on half-open byte ranges of UTF-8 text. One path flattens overlapping styled spans into
 * runs, another walks grapheme clusters to find emoji and mathematical letters, and a third moves
 * spans after part of the text has become an ellipsis. They keep no state between calls, so their
 * order is free.
 */
#include "kelp/text/span.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/utf8.h"
#include "kelp/text/segment.h"

namespace kelp::text {
namespace {

// Keeps equal elements in their order on both branches: the insertion sort swaps only when the
// later element is strictly less, and the longer case uses a stable sort.
template <class T, class Less>
void small_sort(std::vector<T>& v, Less less) {
  if (v.size() <= 20) {
    for (std::size_t i = 1; i < v.size(); ++i) {
      for (std::size_t j = i; j > 0 && less(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
    }
  } else {
    std::stable_sort(v.begin(), v.end(), less);
  }
}

// These symbols lie outside the U+1D400 to U+1D7FF range that script_runs tests, so they are
// listed one by one.
bool is_letterlike_math(char32_t c) {
  return c == 0x2102 || (c >= 0x210A && c <= 0x2113) || c == 0x2115 ||
         (c >= 0x2119 && c <= 0x211D) || c == 0x2124 || c == 0x2128 || c == 0x212C ||
         c == 0x212D || (c >= 0x212F && c <= 0x2131) || c == 0x2133 || c == 0x2134 ||
         (c >= 0x2145 && c <= 0x2149);
}

// Extends the last run only when it is of the same kind and ends exactly at s: [0,4) then [4,8)
// gives [0,8), while a gap or a change of kind starts a new run. Calls must come in text order.
void add_run(std::vector<ScriptRun>& runs, std::uint32_t s, std::uint32_t e, bool emoji) {
  if (!runs.empty() && runs.back().is_emoji == emoji && runs.back().end == s) {
    runs.back().end = e;
  } else {
    runs.push_back({s, e, emoji});
  }
}

}  // namespace

bool is_ascii(std::string_view text) {
  // Eight bytes at a time: a long text is asked this on every layout.
  constexpr std::uint64_t high_bits = 0x8080808080808080ULL;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    // Copying the bytes avoids an unaligned read, and byte order does not matter because the mask
    // is the same for each byte. Of 11 bytes, 8 are tested here and 3 by the tail check below.
    std::memcpy(&word, text.data() + i, sizeof word);
    if ((word & high_bits) != 0) return false;
  }
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(),
                     [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
}

char32_t next_code_point(std::string_view t, std::size_t& i) {
  // An invalid byte advances i by one, so a loop over damaged text still ends. i must not be past
  // the end of t, or substr throws.
  const auto c = base::decode_utf8_char(t.substr(i)).value_or(base::Utf8Char{.value = 0xFFFD, .size = 1});
  i += c.size;
  return c.value;
}

std::vector<TextSpan> span_runs(std::span<const TextSpan> spans) {
  std::vector<TextSpan> input(spans.begin(), spans.end());
  if (input.size() < 2) return input;
  // Spans that are non-empty, sorted and free of overlap are returned as they came, so neighbours
  // of equal style stay separate on this path.
  bool ordered = true;
  for (std::size_t i = 0; i < input.size() && ordered; ++i) {
    if (input[i].start >= input[i].end) ordered = false;
    if (i > 0 && input[i].start < input[i - 1].end) ordered = false;
  }
  if (ordered) return input;

  std::vector<std::uint32_t> bounds;
  std::vector<std::size_t> live;  // indices of non-empty spans, sorted by start
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i].start < input[i].end) {
      bounds.push_back(input[i].start);
      bounds.push_back(input[i].end);
      live.push_back(i);
    }
  }
  small_sort(bounds, std::less<>());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  small_sort(live, [&](std::size_t a, std::size_t b) { return input[a].start < input[b].start; });

  std::vector<TextSpan> runs;
  std::vector<std::size_t> active;  // ordered by input index
  std::size_t next = 0;
  // Between two neighbouring bounds the set of covering spans cannot change, so one merged style
  // holds for the whole piece. Spans [0,10) and [4,6) give the bounds 0, 4, 6, 10 and up to three
  // runs.
  for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
    std::uint32_t a = bounds[k], b = bounds[k + 1];
    std::erase_if(active, [&](std::size_t i) { return input[i].end <= a; });
    while (next < live.size() && input[live[next]].start <= a) {
      std::size_t i = live[next++];
      // live is in start order but active must be in input order, because the merge below lets
      // later spans override earlier ones.
      if (input[i].end > a) active.insert(std::upper_bound(active.begin(), active.end(), i), i);
    }
    if (active.empty()) continue;
    TextSpan m;
    for (std::size_t i : active) {
      const TextSpan& s = input[i];
      if (s.weight) m.weight = s.weight;
      if (s.size) m.size = s.size;
      if (s.color) m.color = s.color;
      if (s.background) {
        m.background = s.background;
        m.background_padding = s.background_padding;
      }
      if (s.underline) m.underline = s.underline;
      // Code and italic only add up: a later span cannot switch them off, unlike the fields above,
      // which it replaces when it sets them.
      m.code = m.code || s.code;
      m.italic = m.italic || s.italic;
    }
    m.start = a;
    m.end = b;
    if (!runs.empty() && runs.back().end == a && runs.back().same_style(m)) {
      runs.back().end = b;
    } else {
      runs.push_back(m);
    }
  }
  return runs;
}

std::vector<ScriptRun> script_runs(std::string_view text) {
  std::vector<ScriptRun> runs;
  if (is_ascii(text)) return runs;
  auto bounds = boundaries(Utf16Text(text), Boundary::grapheme);
  for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
    std::uint32_t start = bounds[k], end = bounds[k + 1];
    std::size_t i = static_cast<std::size_t>(start);
    // The selector comes after the character it applies to, so the whole cluster is read before
    // choosing. One U+FE0F makes the cluster a single emoji run and drops its math ranges: U+2764
    // U+FE0F gives [0,6).
    bool emoji = false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> math;
    while (i < static_cast<std::size_t>(end)) {
      std::size_t at = i;
      char32_t c = next_code_point(text, i);
      if (c == 0xFE0F) emoji = true;
      if ((c >= 0x1D400 && c <= 0x1D7FF) || is_letterlike_math(c)) {
        math.emplace_back(static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(i));
      }
    }
    if (emoji) {
      add_run(runs, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end), true);
    } else {
      for (auto [s, e] : math) add_run(runs, s, e, false);
    }
  }
  return runs;
}

std::vector<TextSpan> remap_spans_elided(std::span<const TextSpan> spans, std::uint32_t c,
                                         std::uint32_t g) {
  std::uint32_t h = c + 3;
  std::vector<TextSpan> out;
  out.reserve(spans.size());
  for (TextSpan s : spans) {
    std::uint32_t a = s.start, e = s.end;
    // A span ending at or before the cut keeps its offsets. With c 5 and g 10, h is 8: [12,15)
    // moves to [10,13), and [2,12) becomes [2,10).
    if (e <= c) {
    } else if (a >= g) {
      s.start = a - g + h;
      s.end = e - g + h;
    } else if (e > g) {
      s.start = a < c ? a : h;
      s.end = e - g + h;
    } else {
      // The span ends inside the cut or at its end. If it began before the cut it also covers the
      // ellipsis, so [2,7) becomes [2,8); otherwise it collapses to an empty span at h, which
      // keeps one output per input.
      s.start = a < c ? a : h;
      s.end = h;
    }
    out.push_back(s);
  }
  return out;
}

}  // namespace kelp::text
