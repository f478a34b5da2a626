/*
 * Lays a text out once and files its glyphs by line-break segment, so that one segment can be
 * drawn alone at a position the caller picks. shaped_strip builds the strip, or takes it from the
 * cache in the context, and draw_strip_segment later finds a segment by its starting byte and
 * emits its glyphs. Both rely on segments being sorted by text index and closed by an extra entry
 * that bounds the last one.
 */
#include "kelp/text/strip.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kelp/text/hash.h"
#include "kelp/text/keys.h"
#include "kelp/text/layout.h"
#include "kelp/text/segment.h"

namespace kelp::text {
namespace {

std::vector<std::uint32_t> opportunities(std::string_view text, bool secret) {
  std::vector<std::uint32_t> out;
  if (text.empty()) return out;
  out = secret ? secret_line_boundaries(text) : boundaries(Utf16Text(text), Boundary::line);
  // Drops the boundary at the end of the text, since no segment starts there: 0, 6, 11 for "hello
  // world" becomes 0, 6.
  std::erase_if(out, [&](std::uint32_t b) { return b >= text.size(); });
  return out;
}

float round64(float v) { return std::round(v * 64) / 64; }

}  // namespace

std::pair<base::Rc<ShapedStrip>, std::uint64_t> shaped_strip(TextCx& cx, const StripText& text,
                                                             const TextStyle& style, float scale) {
  KeyHasher kh;
  kh.write(text.identity);
  kh.write(style_key("", {}, style, scale, 0, 0));
  std::uint64_t key = kh.finish();
  // A secret text is neither looked up here nor stored at the end, so each call builds its strip
  // anew; the key is still returned.
  if (!text.secret) {
    if (auto it = cx.strips.find(key); it != cx.strips.end()) {
      it->second.last_used = cx.text_frame;
      return {it->second.value, key};
    }
  }
  ShapedStrip strip;
  LayoutRequest r;
  r.text = text.text;
  r.style = &style;
  r.scale = scale;
  r.cacheable = !text.secret;
  strip.layout = layout(cx, r);
  const TextLayout& l = *strip.layout;
  auto ops = opportunities(text.text, text.secret);
  if (ops.empty() && !text.text.empty()) ops.push_back(0);
  const float inf = std::numeric_limits<float>::infinity();
  strip.segments.resize(ops.size());
  // Infinity marks a segment that no cluster has reached yet, and lets the first min below take
  // any x.
  for (std::size_t i = 0; i < ops.size(); ++i) strip.segments[i] = {ops[i], inf, 0};
  std::vector<std::pair<std::size_t, ShapedStrip::Glyph>> tagged;
  for (std::size_t li = 0; li < l.line_count(); ++li) {
    const Line& line = l.line(li);
    for (const GlyphRun& g : line.runs) {
      const ShapedRun& run = l.run(g.run);
      auto run_index = static_cast<std::uint16_t>(strip.runs.size());
      std::uint64_t h = 0;
      for (std::int16_t c : run.font.coords) h = h * 31 + static_cast<std::uint16_t>(c);
      strip.runs.push_back({run.font, h, run.font.size, line.baseline});
      bool rtl = run.level & 1;
      float x = g.x;
      for (std::uint32_t n = 0; n < g.cluster_end - g.cluster_start; ++n) {
        // Clusters are walked from left to right on the line, so a right-to-left run starts at its
        // last cluster.
        std::uint32_t k = rtl ? g.cluster_end - 1 - n : g.cluster_start + n;
        const Cluster& c = l.cluster(k);
        // Finds the last opportunity at or before the cluster: with 0 and 6, a cluster at 7 gives
        // 2 - 1, segment 1. The next line keeps a cluster before the first opportunity from going
        // below zero.
        auto seg = static_cast<std::size_t>(std::upper_bound(ops.begin(), ops.end(), c.start) - ops.begin());
        seg = seg == 0 ? 0 : seg - 1;
        strip.segments[seg].x = std::min(strip.segments[seg].x, x);
        float pen = x;
        for (std::uint32_t gi = c.glyph_start; gi < c.glyph_end; ++gi) {
          const ShapedGlyph& sg = run.glyphs[gi];
          if (sg.id != no_glyph) tagged.push_back({seg, {sg.id, pen + sg.x_offset, sg.y_offset, run_index}});
          // The pen moves even for a skipped glyph, so those after it keep their place.
          pen += sg.advance;
        }
        x += c.advance;
      }
    }
  }
  // Puts each segment's glyphs side by side, so a first index and the next segment's first index
  // are enough to describe them. Stability keeps their order within the segment.
  std::stable_sort(tagged.begin(), tagged.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& t : tagged) strip.glyphs.push_back(t.second);
  float prev_x = 0;
  for (std::size_t s = 0; s < strip.segments.size(); ++s) {
    auto first = std::lower_bound(tagged.begin(), tagged.end(), s, [](const auto& a, std::size_t v) { return a.first < v; });
    strip.segments[s].first_glyph = static_cast<std::uint32_t>(first - tagged.begin());
    // A segment without clusters takes the x of the one before it. It has no glyphs either, so its
    // first index equals the next one's and its range is empty.
    float x = strip.segments[s].x == inf ? prev_x : round64(strip.segments[s].x);
    strip.segments[s].x = x;
    prev_x = x;
  }
  // The closing entry holds the text size, the width and the glyph count. Taking off 0.001 keeps
  // rounding noise from adding a unit: 20.0005 gives 20, while 20.3 gives 21.
  strip.segments.push_back({static_cast<std::uint32_t>(text.text.size()), std::ceil(l.width - 0.001f),
                             static_cast<std::uint32_t>(strip.glyphs.size())});
  auto shared = base::Rc<ShapedStrip>::make(std::move(strip));
  if (!text.secret) {
    cx.strips[key] = CacheEntry<ShapedStrip>{shared, 0, cx.text_frame, text_cost(text.text.size())};
  }
  return {shared, key};
}

void draw_strip_segment(TextCx& cx, const ShapedStrip& strip, std::uint32_t text_index, float ox, float oy,
                        std::vector<GlyphQuad>& glyphs) {
  if (strip.segments.size() < 2) return;
  auto end = strip.segments.end() - 1;  // the closing entry is never drawn
  auto it = std::lower_bound(strip.segments.begin(), end, text_index,
                             [](const ShapedStrip::Segment& s, std::uint32_t v) { return s.text_index < v; });
  // Only an exact segment start draws; an index inside a segment emits nothing.
  if (it == end || it->text_index != text_index) return;
  std::uint32_t stop = (it + 1)->first_glyph;
  for (std::uint32_t gi = it->first_glyph; gi < stop; ++gi) {
    const auto& g = strip.glyphs[gi];
    const auto& run = strip.runs[g.run];
    // The baseline is rounded together with oy, before the glyph's own offset is added: 12.4 + 3.3
    // gives 16, shared by the glyphs of that run.
    emit_glyph(cx, run.font, g.id, 1.0f, ox + g.x, std::round(run.baseline + oy) + g.y,
               static_cast<std::int32_t>(text_index), glyphs);
  }
}

}  // namespace kelp::text
