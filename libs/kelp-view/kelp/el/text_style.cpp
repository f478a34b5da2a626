/*
 * Brings styled byte ranges into the sorted, non-overlapping form that layout reads. Overlaps are
 * resolved by text::span_runs, and normalize_spans then drops the empty runs. Links with colours
 * join in as extra spans before that same step, so they are merged like the rest.
 */
#include "kelp/el/text_style.h"

#include <algorithm>

#include "kelp/el/text_body.h"
#include "kelp/text/span.h"

namespace kelp::el {

bool spans_ordered(std::span<const TextSpan> spans) {
  if (spans.size() < 2) return true;
  for (std::size_t i = 0; i + 1 < spans.size(); ++i) {
    if (spans[i].start >= spans[i].end || spans[i].end > spans[i + 1].start) return false;
  }
  return true;
}

std::vector<TextSpan> normalize_spans(std::span<const TextSpan> spans) {
  std::vector<TextSpan> out;
  for (TextSpan& s : text::span_runs(spans)) {
    if (s.start < s.end) out.push_back(std::move(s));
  }
  return out;
}

std::vector<TextSpan> runs_with_link_colors(std::span<const TextSpan> spans, std::span<const TextLink> links) {
  // With no coloured link there is nothing to add, so the span list is not copied first.
  if (std::none_of(links.begin(), links.end(), [](const TextLink& l) { return l.color.has_value(); })) {
    return normalize_spans(spans);
  }
  std::vector<TextSpan> all(spans.begin(), spans.end());
  for (const TextLink& l : links) {
    if (!l.color) continue;
    TextSpan colour;
    colour.start = l.range.start;
    colour.end = l.range.end;
    colour.color = l.color;
    all.push_back(colour);
  }
  return normalize_spans(all);
}

}  // namespace kelp::el
