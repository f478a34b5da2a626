#include "kelp/el/text_style.h"

#include "kelp/text/span.h"

namespace kelp::el {
namespace {

std::optional<text::Color> to_layout(const std::optional<Color>& c) {
  if (!c) return std::nullopt;
  return text::Color{c->r, c->g, c->b, c->a};
}

std::optional<Color> from_layout(const std::optional<text::Color>& c) {
  if (!c) return std::nullopt;
  return Color{c->r, c->g, c->b, c->a};
}

}  // namespace

bool spans_ordered(std::span<const TextSpan> spans) {
  if (spans.size() < 2) return true;
  for (std::size_t i = 0; i + 1 < spans.size(); ++i) {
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
    if (s.start < s.end) out.push_back(from_layout_span(s));
  }
  return out;
}

text::TextSpan to_layout_span(const TextSpan& s) {
  text::TextSpan t;
  t.weight = s.weight;
  t.size = s.size;
  t.color = to_layout(s.color);
  t.background = to_layout(s.background);
  t.underline = to_layout(s.underline);
  t.start = s.start;
  t.end = s.end;
  t.background_padding = s.pad;
  t.code = s.mono != 0;
  t.italic = s.italic != 0;
  return t;
}

TextSpan from_layout_span(const text::TextSpan& t) {
  TextSpan s;
  s.weight = t.weight;
  s.size = t.size;
  s.color = from_layout(t.color);
  s.background = from_layout(t.background);
  s.underline = from_layout(t.underline);
  s.start = t.start;
  s.end = t.end;
  s.pad = t.background_padding;
  s.mono = t.code ? 1 : 0;
  s.italic = t.italic ? 1 : 0;
  return s;
}

}  // namespace kelp::el
