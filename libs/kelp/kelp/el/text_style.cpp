/*
 * Checks and normalizes styled text spans. The run splitting itself is done by the text library,
 * so normalize_spans converts the spans to its type, calls span_runs and converts the runs back. A
 * field left out of either converter would be lost on that round trip.
 */
#include "kelp/el/text_style.h"

#include "kelp/text/span.h"

namespace kelp::el {

bool spans_ordered(std::span<const TextSpan> spans) {
  if (spans.size() < 2) return true;
  for (std::size_t i = 0; i + 1 < spans.size(); ++i) {
    // Spans that touch are in order, as {0, 3} and {3, 5}; overlapping ones, as {0, 4} and {3, 5},
    // are not.
    if (spans[i].start >= spans[i].end || spans[i].end > spans[i + 1].start) return false;
  }
  return true;
}

std::vector<TextSpan> normalize_spans(std::span<const TextSpan> spans) {
  std::vector<text::TextSpan> layout;
  layout.reserve(spans.size());
  for (const TextSpan& s : spans) layout.push_back(to_layout_span(s));
  std::vector<TextSpan> out;
  for (const text::TextSpan& s : text::span_runs(layout)) {
    // Empty runs are dropped.
    if (s.start < s.end) out.push_back(from_layout_span(s));
  }
  return out;
}

text::TextSpan to_layout_span(const TextSpan& s) {
  text::TextSpan t;
  t.weight = s.weight;
  t.size = s.size;
  t.color = s.color;
  t.background = s.background;
  t.underline = s.underline;
  t.start = s.start;
  t.end = s.end;
  t.background_padding = s.pad;
  // Any nonzero flag becomes true and comes back as 1.
  t.code = s.mono != 0;
  t.italic = s.italic != 0;
  return t;
}

TextSpan from_layout_span(const text::TextSpan& t) {
  TextSpan s;
  s.weight = t.weight;
  s.size = t.size;
  s.color = t.color;
  s.background = t.background;
  s.underline = t.underline;
  s.start = t.start;
  s.end = t.end;
  s.pad = t.background_padding;
  s.mono = t.code ? 1 : 0;
  s.italic = t.italic ? 1 : 0;
  return s;
}

}  // namespace kelp::el
