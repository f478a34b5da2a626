#include "kelp/text/layout_basis.h"

#include <algorithm>

#include "base/common_affix.h"
#include "kelp/text/span.h"

namespace kelp::text {
namespace {

// How the bytes of the earlier text stand in the new one: those up to `prefix` stay, those
// from `old_tail` on move by `shift`; the ones between were replaced.
struct ByteMap {
  std::uint32_t prefix = 0, old_tail = 0, new_tail = 0;
  std::int64_t shift = 0;
  // Whether old offset x is at new offset y.
  bool keeps(std::uint32_t x, std::uint32_t y) const {
    return (x <= prefix && y == x) || (x >= old_tail && static_cast<std::int64_t>(y) == x + shift);
  }
  // Where old offset x lands, a replaced one taken to the replacement's start or end.
  std::uint32_t place(std::uint32_t x, bool end) const {
    if (x <= prefix) return x;
    if (x >= old_tail) return static_cast<std::uint32_t>(x + shift);
    return end ? new_tail : prefix;
  }
};

// How many items from the front, and then from the back, the edit kept (none counted twice).
template <class Old, class New, class Same>
std::pair<std::uint32_t, std::uint32_t> kept_ends(std::span<const Old> before, std::span<const New> after, Same same) {
  const std::size_t n = std::min(before.size(), after.size());
  std::size_t front = 0;
  while (front < n && same(before[front], after[front])) ++front;
  std::size_t back = 0;
  while (back < n - front && same(before[before.size() - 1 - back], after[after.size() - 1 - back])) ++back;
  return {static_cast<std::uint32_t>(front), static_cast<std::uint32_t>(back)};
}

// The start of the paragraph holding byte y.
std::uint32_t paragraph_start(std::string_view text, std::uint32_t y) {
  if (y == 0) return 0;
  const std::size_t r = text.rfind('\n', y - 1);
  return r == std::string_view::npos ? 0 : static_cast<std::uint32_t>(r + 1);
}

// The spans [first, last) that may touch bytes [from, to) of a text of n bytes (a span
// ending at `from` counts): all of them, unless their starts and ends both run in text
// order (as a text's marks come), which leaves one run of them to look at.
std::pair<std::uint32_t, std::uint32_t> spans_near(std::span<const SpanShape> spans, std::uint32_t n,
                                                   std::uint32_t from, std::uint32_t to) {
  const auto count = static_cast<std::uint32_t>(spans.size());
  for (std::uint32_t i = 1; i < count; ++i) {
    if (spans[i].start < spans[i - 1].start || spans[i].end < spans[i - 1].end) return {0, count};
  }
  // Clamped to the text, the ends and starts keep their order.
  const auto first =
      std::partition_point(spans.begin(), spans.end(), [&](const SpanShape& s) { return std::min(s.end, n) < from; });
  const auto last =
      std::partition_point(first, spans.end(), [&](const SpanShape& s) { return std::min(s.start, n) < to; });
  return {static_cast<std::uint32_t>(first - spans.begin()), static_cast<std::uint32_t>(last - spans.begin())};
}

// How many bytes the edit kept from the front of the texts, and then from the back (the
// two not overlapping in the shorter text).
std::pair<std::size_t, std::size_t> kept_bytes(std::string_view old, std::string_view text) {
  const std::size_t prefix = base::common_prefix(old, text);
  return {prefix, base::common_suffix(old, text, std::min(old.size(), text.size()) - prefix)};
}

// Whether the splice can be one of `old` that gives a text of `text`'s size.
bool fits(const ByteSplice& s, std::string_view old, std::string_view text) {
  return std::uint64_t{s.start} + s.removed <= old.size() && std::uint64_t{s.start} + s.inserted <= text.size() &&
         old.size() - s.removed == text.size() - s.inserted;
}

// The same, the splice known to turn `old` into `text`: the bytes before it and after it
// are the same in both, so the compare starts at its ends and stops at the first byte that
// differs, near it, where the whole compare would have stopped.
std::pair<std::size_t, std::size_t> kept_bytes(std::string_view old, std::string_view text, const ByteSplice& s) {
  const std::size_t prefix = s.start + base::common_prefix(old.substr(s.start), text.substr(s.start));
  const std::size_t limit = std::min(old.size(), text.size()) - prefix;
  const std::size_t tail = old.size() - s.start - s.removed;
  if (tail >= limit) return {prefix, limit};
  return {prefix, tail + base::common_suffix(old.substr(0, old.size() - tail), text.substr(0, text.size() - tail),
                                             limit - tail)};
}

bool plain_ascii(std::string_view s) { return is_ascii(s) && s.find('\t') == std::string_view::npos; }

}  // namespace

// Made whole from the span's fields: a long text's thousands of spans are shaped on every
// edit.
SpanShape span_shape(const TextSpan& s) {
  return {
      .start = s.start,
      .end = s.end,
      .weight = s.weight ? *s.weight : 0.0f,
      .size = s.size ? *s.size : 0.0f,
      .flags = static_cast<std::uint8_t>((s.weight ? SpanShape::has_weight : 0) | (s.size ? SpanShape::has_size : 0) |
                                         (s.code ? SpanShape::code : 0) | (s.italic ? SpanShape::italic : 0))};
}

std::vector<SpanShape> span_shapes(std::span<const TextSpan> spans) {
  std::vector<SpanShape> out;
  out.reserve(spans.size());
  for (const TextSpan& s : spans) out.push_back(span_shape(s));
  return out;
}

TextSpan shaped_span(const SpanShape& shape) {
  TextSpan span;
  span.start = shape.start;
  span.end = shape.end;
  if (shape.flags & SpanShape::has_weight) span.weight = shape.weight;
  if (shape.flags & SpanShape::has_size) span.size = shape.size;
  span.code = (shape.flags & SpanShape::code) != 0;
  span.italic = (shape.flags & SpanShape::italic) != 0;
  return span;
}

LayoutBasis layout_basis(std::vector<SpanShape> spans, std::span<const InlineObject> objects,
                         std::uint32_t spaced_spans, std::uint64_t settings, std::uint64_t content_key) {
  return {.spans = std::move(spans),
          .objects = {objects.begin(), objects.end()},
          .spaced_spans = spaced_spans,
          .settings = settings,
          .content_key = content_key};
}

std::optional<TextEdit> find_edit(const base::Rc<ParaLayout>& before, std::string_view text,
                                  std::span<const SpanShape> spans, std::span<const InlineObject> objects,
                                  const std::optional<TextChange>& change) {
  const LayoutBasis& basis = *before->basis;
  const std::string_view old = before->text;
  const bool known = change && change->from_key == basis.content_key && fits(change->splice, old, text);
  const auto [prefix, suffix] = known ? kept_bytes(old, text, change->splice) : kept_bytes(old, text);
  const auto n = static_cast<std::uint32_t>(text.size());
  // An edit of most of the text is built whole; one that brings a tab or a byte past ASCII
  // too (their shaping reads across paragraphs).
  if ((prefix + suffix) * 2 < text.size()) return std::nullopt;
  if (!plain_ascii(text.substr(prefix, text.size() - suffix - prefix))) return std::nullopt;
  const ByteMap map{.prefix = static_cast<std::uint32_t>(prefix),
                    .old_tail = static_cast<std::uint32_t>(old.size() - suffix),
                    .new_tail = static_cast<std::uint32_t>(text.size() - suffix),
                    .shift = static_cast<std::int64_t>(text.size()) - static_cast<std::int64_t>(old.size())};

  // Spans before the edit stand where they stood: their rows compare as bytes.
  const std::size_t span_rows = std::min(basis.spans.size(), spans.size());
  auto span_front = static_cast<std::uint32_t>(
      base::common_prefix({reinterpret_cast<const char*>(basis.spans.data()), span_rows * sizeof(SpanShape)},
                          {reinterpret_cast<const char*>(spans.data()), span_rows * sizeof(SpanShape)}) /
      sizeof(SpanShape));
  // Unless the bytes it covers moved.
  for (std::uint32_t i = 0; i < span_front; ++i) {
    if (!map.keeps(spans[i].start, spans[i].start) || !map.keeps(spans[i].end, spans[i].end)) {
      span_front = i;
      break;
    }
  }
  std::uint32_t span_back = 0;
  while (span_back < span_rows - span_front) {
    const SpanShape& o = basis.spans[basis.spans.size() - 1 - span_back];
    const SpanShape& s = spans[spans.size() - 1 - span_back];
    if (!o.same_style(s) || !map.keeps(o.start, s.start) || !map.keeps(o.end, s.end)) break;
    ++span_back;
  }
  const auto [object_front, object_back] = kept_ends(std::span<const InlineObject>(basis.objects), objects,
                                                     [&](const InlineObject& o, const InlineObject& s) {
                                                       return o.leading_icon == s.leading_icon && o.label == s.label &&
                                                              map.keeps(o.start, s.start) && map.keeps(o.end, s.end);
                                                     });

  // The bytes the edit reached: the replaced ones, and those of every span and pill it
  // changed, before and after.
  // An edit of the spans or pills alone replaced no byte.
  const bool same_text = prefix == old.size() && prefix == text.size();
  std::uint32_t lo = same_text ? n : map.prefix, hi = same_text ? 0 : map.new_tail;
  const auto reach = [&](std::uint32_t s, std::uint32_t e) {
    lo = std::min(lo, std::min(s, n));
    hi = std::max(hi, std::min(e, n));
  };
  TextEdit edit;
  for (std::uint32_t i = span_front; i + span_back < spans.size(); ++i) {
    reach(spans[i].start, spans[i].end);
    edit.changed_spans.push_back(i);
  }
  for (std::uint32_t i = span_front; i + span_back < basis.spans.size(); ++i) {
    reach(map.place(basis.spans[i].start, false), map.place(basis.spans[i].end, true));
    edit.replaced_spans.push_back(basis.spans[i]);
  }
  for (std::uint32_t i = object_front; i + object_back < objects.size(); ++i) reach(objects[i].start, objects[i].end);
  for (std::uint32_t i = object_front; i + object_back < basis.objects.size(); ++i) {
    reach(map.place(basis.objects[i].start, false), map.place(basis.objects[i].end, true));
  }

  // An edit of what only paints (a span's colour) reached nothing: the first paragraph
  // stands for it.
  if (lo > hi) lo = hi = 0;
  // The paragraphs rebuilt: those holding the reached bytes. A piece boundary at the start
  // of the paragraph after them is a reached byte too, so it is one of them; what the
  // paragraphs after inherit (the script and face of the last grapheme) is checked by the
  // build.
  ParagraphEdit& p = edit.paragraphs;
  p.before = before;
  p.from = paragraph_start(text, lo);
  const std::size_t end_of_reached = text.find('\n', hi);
  p.to_end = end_of_reached == std::string_view::npos;
  p.to = p.to_end ? n : static_cast<std::uint32_t>(end_of_reached + 1);
  p.shift = map.shift;
  p.spans_front = span_front;
  p.spans_back = static_cast<std::uint32_t>(basis.spans.size() - span_back);
  p.span_shift = static_cast<std::int32_t>(spans.size()) - static_cast<std::int32_t>(basis.spans.size());
  p.objects_front = object_front;
  p.objects_back = static_cast<std::uint32_t>(basis.objects.size() - object_back);
  p.object_shift = static_cast<std::int32_t>(objects.size()) - static_cast<std::int32_t>(basis.objects.size());

  const auto [span_from, span_to] = spans_near(spans, n, p.from, p.to_end ? n + 1 : p.to);
  for (std::uint32_t i = span_from; i < span_to; ++i) {
    const std::uint32_t s = std::min(spans[i].start, n), e = std::min(spans[i].end, n);
    if (s < e && e >= p.from && (p.to_end || s < p.to)) edit.spans.push_back(i);
  }
  for (std::uint32_t i = 0; i < objects.size(); ++i) {
    const std::uint32_t s = objects[i].start;
    if (s >= p.from && (p.to_end ? s <= n : s < p.to)) edit.objects.push_back(i);
  }
  return edit;
}

}  // namespace kelp::text
