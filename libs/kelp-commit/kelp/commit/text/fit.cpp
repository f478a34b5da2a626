/*
 * Both entry points, one for wrapped texts and one for single lines, look their result up by key
 * and on a miss split the text into grapheme clusters and binary-search how many can stay beside
 * the ellipsis. Each probe joins a shortened string and lays it out in full, so a miss costs about
 * log2 of the cluster count in layouts. Cuts are byte offsets into the body's own text, trimmed so
 * that no white space touches the ellipsis. The winner goes into the text context's `fits` map,
 * stamped with the current frame.
 */
#include "kelp/commit/text/fit.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <optional>
#include <string>
#include <utility>

#include "base/fatal.h"
#include "kelp/text/hash.h"
#include "kelp/text/segment.h"
#include "kelp/text/span.h"
#include "kelp/text/wipe.h"

namespace kelp::commit::text_layout {
namespace {

// The kind is part of the key because the parameters of the two fittings overlap: a line limit of
// 1 and a middle cut both give parameter 1.
constexpr std::uint8_t kFitLines = 1;
constexpr std::uint8_t kFitLine = 0;

// UTF-8 continuation bytes have the form 10xxxxxx, so a byte of another form starts a character.
// The end of the text is a boundary, an offset past it is not.
bool on_boundary(std::string_view t, std::uint32_t at) {
  return at == t.size() || (at < t.size() && (static_cast<unsigned char>(t[at]) & 0xC0) != 0x80);
}

void check_cut(std::string_view t, std::uint32_t at) {
  if (!on_boundary(t, at)) base::fatal("byte index is not a char boundary");
}

struct Candidate {
  base::Rc<TextLayout> layout;
  std::uint32_t cut_start = 0, cut_end = 0;
};

// Lays out T[..cut_start] + ellipsis + T[cut_end..]; a secure candidate is zeroed after.
Candidate lay_candidate(TextCx& cx, const BodyInputs& in, std::uint32_t cut_start, std::uint32_t cut_end,
                        std::optional<float> wrap_px, text::LineAlign mode) {
  const std::string_view t = in.body->text;
  check_cut(t, cut_start);
  check_cut(t, cut_end);
  std::string joined;
  // The full size is reserved first so that the appends do not reallocate: a move to a larger
  // buffer would leave a freed copy of a secure text that the wipe below does not reach.
  joined.reserve(cut_start + kEllipsis.size() + (t.size() - cut_end));
  joined.append(t.substr(0, cut_start)).append(kEllipsis).append(t.substr(cut_end));
  // The spans keep their number and order, so a glyph's run still names the element's own
  // span: the span cut at the ellipsis takes the ellipsis.
  const std::vector<text::TextSpan> spans = text::remap_spans_elided(in.body->spans, cut_start, cut_end);
  Candidate c{layout_candidate(cx, in, joined, spans, wrap_px, mode), cut_start, cut_end};
  if (is_secure(*in.body)) text::wipe(joined);
  return c;
}

float last_line_content(const TextLayout& l) {
  const std::optional<text::Line> last = l.last_line();
  return last ? last->advance : 0;  // the advance leaves the trailing white space out
}

// Binary search for the largest d in [0, high] whose candidate fits; the candidate for
// the final d is laid out whether it fits or not.
template <class Make, class Fits>
Candidate largest_fitting(std::uint32_t high, Make make, Fits fits) {
  // `low` is 0 or the largest count seen to fit, `high` the largest still possible. The search
  // relies on a longer candidate not fitting where a shorter one fails.
  std::uint32_t low = 0;
  std::optional<std::pair<std::uint32_t, Candidate>> best;
  while (low < high) {
    // Rounded up so that d is above `low`: with 3 and 4 left, rounding down would probe 3 for
    // ever. With high = 5 the probes are 3, then 4 if 3 fits; if 4 does not, the answer is 3.
    const std::uint32_t d = low + (high - low + 1) / 2;
    Candidate c = make(d);
    if (fits(*c.layout)) {
      best.emplace(d, std::move(c));
      low = d;
    } else {
      high = d - 1;
    }
  }
  if (best && best->first == low) return std::move(best->second);
  // Reached when no probe fitted: `low` is still 0, a count the loop itself does not try.
  return make(low);
}

std::optional<FittedText> cached(TextCx& cx, std::optional<std::uint64_t> key) {
  if (!key) return std::nullopt;
  const auto it = cx.fits.find(*key);
  if (it == cx.fits.end()) return std::nullopt;
  // A hit counts as a use in this frame, just as a fresh entry does in `store`.
  it->second.last_used = cx.text_frame;
  return *it->second.value;
}

FittedText store(TextCx& cx, std::optional<std::uint64_t> key, std::uint64_t base, Candidate c, std::size_t text_len) {
  FittedText out{std::move(c.layout), c.cut_start, c.cut_end};
  if (key) {
    // The bytes shown, 3 of them the ellipsis: a 20-byte text cut at 5..20 shows 5 + 3 + 0 = 8.
    const std::size_t shortened = c.cut_start < text_len ? c.cut_start + 3 + (text_len - c.cut_end) : text_len;
    // The entry and the returned value hold the same layout record, so a later hit hands out that
    // record again.
    cx.fits[*key] =
        text::CacheEntry<FittedText>{base::Rc<FittedText>::make(out), base, cx.text_frame, text::text_cost(shortened)};
  }
  return out;
}

// Keys of a fitting: none for a secure text, which is never cached.
struct Keys {
  std::uint64_t base = 0;
  std::optional<std::uint64_t> fit;
};
Keys keys_for(const BodyInputs& in, std::uint8_t kind, std::uint64_t parameter, text::LineAlign mode, float extent) {
  // Without a fit key `cached` misses and `store` writes nothing, so this one test keeps a secure
  // text out of the cache; its base key is not computed either.
  if (is_secure(*in.body)) return {};
  const std::uint64_t base = base_key(in);
  return {base, fit_key(base, kind, parameter, mode, in.body->line_kinds, extent)};
}

}  // namespace

std::uint64_t fit_key(std::uint64_t base, std::uint8_t kind, std::uint64_t parameter, text::LineAlign mode,
                      std::span<const std::uint16_t> pairs, float extent) {
  text::KeyHasher h;
  h.write(base);
  h.write(kind);
  h.write(parameter);
  h.write(std::to_underlying(mode));
  // The low byte of an entry is the line's kind, the high byte its level. A plain line with a
  // stray level (0x0300) still counts as plain, so such a body has the same key as one with no
  // line kinds.
  if (std::any_of(pairs.begin(), pairs.end(), [](std::uint16_t p) { return (p & 0xff) != 0; })) {
    h.write(pairs.size());
    for (std::uint16_t p : pairs) {
      const std::uint8_t first = p & 0xff;
      h.write(first);
      // The level counts for bullets (1) and numbered lines (2) alone: the pairs {0x0201, 0} write
      // 2 for the size, then 1, 2 and 0.
      if (first == 1 || first == 2) h.write(p >> 8);
    }
  }
  h.write_f32(extent);
  return h.finish();
}

std::vector<std::uint32_t> grapheme_boundaries(std::string_view text, bool secret) {
  (void)secret;  // the segmenter reads a buffer it zeroes on release
  // One boundary means no clusters: callers take size() - 1, which would wrap round on an empty
  // vector.
  if (text.empty()) return {0};
  const text::Utf16Text units(text);
  return text::boundaries(units, text::Boundary::grapheme);
}

bool is_blank_cluster(std::string_view cluster) {
  if (cluster.empty()) return false;
  std::int32_t i = 0;
  const auto n = static_cast<std::int32_t>(cluster.size());
  while (i < n) {
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(cluster.data()), i, n, c);
    // U8_NEXT gives a negative value for ill-formed UTF-8, so broken bytes count as visible and
    // are not trimmed.
    if (c < 0 || !u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) return false;
  }
  return true;
}

std::optional<FittedText> fit_text(TextCx& cx, const BodyInputs& in, const TextLayout& laid, float width_px) {
  const el::TextBody& body = *in.body;
  const std::uint64_t limit = body.line_limit;
  const std::size_t n = laid.line_count();
  if (limit == 0 || n == 0) return std::nullopt;
  // A text within its limit is still shortened when its last line is too wide, as one long
  // unbreakable word can be. The widths of earlier lines are not looked at.
  if (n <= limit && width_px + 0.5f >= last_line_content(laid)) return std::nullopt;

  const text::LineAlign mode = alignment_mode(body);
  const Keys keys = keys_for(in, kFitLines, limit, mode, width_px);
  if (auto hit = cached(cx, keys.fit)) return hit;

  const std::string_view t = body.text;
  const auto len = static_cast<std::uint32_t>(t.size());
  const std::size_t first_line = std::max<std::size_t>(std::min<std::size_t>(limit, n), 1) - 1;
  std::uint32_t region_start = std::min(laid.line(first_line).text_start, len);
  std::uint32_t region_end = limit < n ? std::min(laid.line(limit).text_end, len) : len;
  region_end = std::max(region_end, region_start);
  check_cut(t, region_start);
  check_cut(t, region_end);
  const std::string_view region = t.substr(region_start, region_end - region_start);
  std::vector<std::uint32_t> bounds = grapheme_boundaries(region, is_secure(body));
  // The offsets come back relative to the region, but the cuts are made in the whole text.
  for (std::uint32_t& b : bounds) b += region_start;

  // The start of the region with any white space just before it taken off.
  std::uint32_t region_floor = region_start;
  {
    const std::vector<std::uint32_t> before = grapheme_boundaries(t.substr(0, region_start), is_secure(body));
    // Steps back one cluster at a time from the region's start. An empty prefix has the single
    // boundary 0 and skips the loop.
    for (std::size_t k = before.size(); k-- > 1;) {
      if (!is_blank_cluster(t.substr(before[k - 1], before[k] - before[k - 1]))) break;
      region_floor = before[k - 1];
    }
  }
  auto cut_for = [&](std::uint32_t d) -> std::uint32_t {
    std::uint32_t k = d;
    while (k > 0 && is_blank_cluster(t.substr(bounds[k - 1], bounds[k] - bounds[k - 1]))) --k;
    // When nothing visible of the region is kept, the ellipsis follows the last visible cluster
    // before it, not the space or break that ended that line.
    return k == 0 ? region_floor : bounds[k];
  };
  auto fits = [&](const TextLayout& l) { return l.line_count() <= limit && last_line_content(l) <= width_px + 0.5f; };
  auto make = [&](std::uint32_t d) { return lay_candidate(cx, in, cut_for(d), len, width_px, mode); };
  Candidate c = largest_fitting(static_cast<std::uint32_t>(bounds.size() - 1), make, fits);
  return store(cx, keys.fit, keys.base, std::move(c), len);
}

// Whether the whole text would fit is not asked here: the result carries an ellipsis regardless,
// so the caller must first know that the line overflows.
FittedText layout_node_text(TextCx& cx, const BodyInputs& in, CutSide side, float width_px) {
  const el::TextBody& body = *in.body;
  const Keys keys = keys_for(in, kFitLine, static_cast<std::uint8_t>(side), text::LineAlign::Start, width_px);
  if (auto hit = cached(cx, keys.fit)) return *hit;

  const std::string_view t = body.text;
  const auto len = static_cast<std::uint32_t>(t.size());
  const std::vector<std::uint32_t> bounds = grapheme_boundaries(t, is_secure(body));
  const auto clusters = static_cast<std::uint32_t>(bounds.size() - 1);
  auto blank = [&](std::uint32_t k) { return is_blank_cluster(t.substr(bounds[k], bounds[k + 1] - bounds[k])); };
  auto cuts_for = [&](std::uint32_t d) -> std::pair<std::uint32_t, std::uint32_t> {
    // Both count clusters kept. Their sum is d, at most `clusters`, so the tail cannot start
    // before the head ends.
    std::uint32_t head = 0, tail = 0;
    switch (side) {
      case CutSide::End:
        head = d;
        break;
      case CutSide::Middle:
        // An odd count favours the head: d = 5 keeps 3 clusters before the ellipsis and 2 after
        // it.
        head = (d + 1) / 2;
        tail = d / 2;
        break;
      default:
        tail = d;
        break;
    }
    while (head > 0 && blank(head - 1)) --head;
    // Blank clusters after the cut are skipped. The range test comes first in the loop because
    // blank(k) reads bounds[k + 1].
    std::uint32_t tail_start = clusters - tail;
    while (tail_start < clusters && blank(tail_start)) ++tail_start;
    return {bounds[head], bounds[tail_start]};
  };
  auto fits = [&](const TextLayout& l) { return l.width <= width_px + 0.5f; };
  auto make = [&](std::uint32_t d) {
    const auto [a, b] = cuts_for(d);
    return lay_candidate(cx, in, a, b, std::nullopt, text::LineAlign::Start);
  };
  Candidate c = largest_fitting(clusters, make, fits);
  return store(cx, keys.fit, keys.base, std::move(c), len);
}

}  // namespace kelp::commit::text_layout
