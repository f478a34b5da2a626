#include "kelp/el/text_style.h"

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

}  // namespace kelp::el
