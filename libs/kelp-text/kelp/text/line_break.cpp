#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <span>

#include "kelp/text/layout.h"
#include "kelp/text/line_totals.h"
#include "kelp/text/prefetch.h"

namespace kelp::text {

Indents indents(float s, float k) {
  Indents in;
  in.list_step = std::max(std::round(1.45f * s), 18.0f);
  in.quote_indent = std::max(std::round(1.1f * s), 14.0f);
  in.code_inset = std::round(std::max(std::round(0.75f * s), 10.0f) * k);
  return in;
}

float line_indent(const BlockKind& block, const Indents& in, float k) {
  switch (block.kind) {
    case 1:
    case 2:
      return std::round(static_cast<float>(std::min<int>(block.level, 3) + 1) * in.list_step * k);
    case 3:
      return std::round(in.quote_indent * k);
    case 4:
      return in.code_inset;
    default:
      return 0;
  }
}

namespace {

// The lines of a paragraph whose shaping was shared from another layout are shared with
// it when that layout broke them against the same widths and no pill moved a break.
const Segment* lines_to_share(const TextLayout& layout, std::span<const ParaReuse::Source> sources, std::size_t p,
                              float indent, float k, float align) {
  if (!layout.pieces_are_paragraphs || p >= sources.size() || p >= layout.pieces.size() || !sources[p].layout) {
    return nullptr;
  }
  const TextLayout& src = *sources[p].layout;
  if (!src.pieces_are_paragraphs || src.alignment == LineAlign::Justify) return nullptr;
  const ParaPiece& from = src.pieces[sources[p].piece];
  const Segment& held = src.segments()[sources[p].piece];
  // Justified lines hold widened items: they are not placed again.
  if (!from.lines_kept || !held.lines || held.lines->lines.empty() || held.lines->aligned == LineAlign::Justify) {
    return nullptr;
  }
  if (from.break_indent != indent || from.break_width != k || from.break_align != align) return nullptr;
  return &held;
}

struct Widths {
  float indent = 0, k = 0, align = 0;
};

}  // namespace

void line_break(const BreakInputs& in, TextLayout& layout, std::span<const ParaReuse::Source> sources) {
  bool any_kind = std::any_of(in.blocks.begin(), in.blocks.end(), [](const BlockKind& b) { return b.kind != 0; });
  float wrap_width = in.wrap ? in.max_width : unbounded;
  // Plain text breaks every line against one width.
  const bool simple = !any_kind && in.boxes.empty();
  if (simple && layout.pieces.empty()) {
    break_all_lines(layout, wrap_width, in.storage);
    return;
  }
  if (layout.segments().empty()) layout.whole_shaped();
  const bool record = layout.pieces_are_paragraphs;
  Indents ind = indents(in.font_size, in.scale);
  // The widths the lines of a paragraph of this block are broken at.
  const auto block_widths = [&](BlockKind block) {
    const float indent = simple ? 0.0f : line_indent(block, ind, in.scale);
    const float right = block.kind == 4 ? ind.code_inset : 0.0f;
    const float max_adv = in.wrap ? std::max(in.max_width - indent - right, 1.0f) : unbounded;
    const float k = simple ? wrap_width : std::min(wrap_width, max_adv);
    return Widths{.indent = indent, .k = k, .align = std::max(k, wrap_width)};
  };
  // They depend on the block's kind and, in lists, its level up to the deepest indent:
  // worked out once for each, not for each of thousands of paragraphs.
  constexpr std::uint8_t kinds = 5, levels = 4;
  std::array<Widths, kinds * levels> by_block;
  for (std::uint8_t kind = 0; kind < kinds; ++kind) {
    for (std::uint8_t level = 0; level < levels; ++level) {
      by_block[kind * levels + level] = block_widths({.kind = kind, .level = level});
    }
  }
  // The widths the lines of paragraph p are broken at.
  const auto widths_of = [&](std::uint32_t p) {
    const BlockKind block = p < in.blocks.size() ? in.blocks[p] : BlockKind{};
    const std::uint8_t kind = block.kind < kinds ? block.kind : 0;
    const std::uint8_t level = kind == 1 || kind == 2 ? std::min<std::uint8_t>(block.level, levels - 1) : 0;
    return by_block[kind * levels + level];
  };
  const LineBreaker::Defaults defaults = line_defaults(layout);
  std::vector<Segment>& segments = layout.segments_mut();
  // The paragraph of the next line: one more after every line break.
  std::uint32_t p = 0;
  LineTotals totals;
  for (std::size_t si = 0; si < segments.size(); ++si) {
    Segment& seg = segments[si];
    // Whether a segment keeps its lines reads its line block.
    if (si + prefetch_ahead < segments.size()) prefetch_value(segments[si + prefetch_ahead].lines);
    const bool last = si + 1 == segments.size();
    const std::uint32_t first_p = p;
    ParaPiece* piece = record && si < layout.pieces.size() ? &layout.pieces[si] : nullptr;
    if (piece != nullptr) {
      const Widths w = widths_of(p);
      // The lines the segment holds (kept with its paragraph from the layout before an
      // edit, or broken by this layout's last break) stand while they were broken at
      // these widths.
      const bool own = piece->lines_kept && seg.lines && !seg.lines->lines.empty() &&
                       seg.lines->aligned != LineAlign::Justify && piece->break_indent == w.indent &&
                       piece->break_width == w.k && piece->break_align == w.align;
      piece->break_indent = w.indent;
      piece->break_width = w.k;
      piece->break_align = w.align;
      if (own) {
        // Each piece holds one paragraph: every one but the last ends in its line feed.
        if (!last) ++p;
        totals.add(seg);
        continue;
      }
      if (const Segment* from = lines_to_share(layout, sources, si, w.indent, w.k, w.align)) {
        seg.lines = from->lines;
        piece->lines_kept = true;
        if (seg.lines->lines.back().reason == BreakReason::newline) ++p;
        totals.add(seg);
        continue;
      }
    }
    const std::span<const InlineBoxSpec> boxes = std::span(layout.boxes).subspan(seg.at.box);
    const std::uint32_t text_size = segment_text_size(layout, si);
    // A pill split over two lines breaks its segment again, with the line before it ended
    // before the pill.
    std::map<std::pair<std::uint32_t, std::uint32_t>, float> overrides;
    std::size_t rounds = 0;
    bool overridden = false;
    while (true) {
      std::vector<std::pair<std::uint32_t, std::uint32_t>> records;
      LineBreaker breaker(*seg.shaped, boxes, text_size, defaults, fresh_lines(seg, in.storage), in.storage);
      p = first_p;
      std::uint32_t l = 0;
      overridden = false;
      while (true) {
        Widths w = widths_of(p);
        records.emplace_back(p, l);
        if (auto it = overrides.find({p, l}); it != overrides.end()) {
          w.k = it->second;
          overridden = true;
        }
        auto reason = breaker.break_next(w.indent, w.k, std::max(w.k, wrap_width));
        if (!reason) break;
        if (*reason == BreakReason::newline) {
          ++p;
          l = 0;
          // The next segment holds the next paragraph.
          if (!last && breaker.used_up()) break;
        } else {
          ++l;
        }
      }
      breaker.finish();
      if (simple || !in.wrap || in.boxes.size() < 2 || ++rounds > in.boxes.size()) break;
      bool added = false;
      const std::vector<BrokenLine>& lines = seg.lines->lines;
      const auto box_at = [&](std::uint32_t local) -> const InlineBoxSpec& { return boxes[local]; };
      for (std::size_t li = 0; li < lines.size() && li < records.size(); ++li) {
        const BrokenLine& line = lines[li];
        const auto& items = line.items;
        const auto is_box = [&](const LineItem& it, std::uint32_t object, BoxEdge edge) {
          return it.is_box && box_at(it.index).object == object && box_at(it.index).edge == edge;
        };
        auto box_on_line = [&](std::uint32_t object, BoxEdge edge) {
          return std::any_of(items.begin(), items.end(), [&](const LineItem& it) { return is_box(it, object, edge); });
        };
        for (std::size_t ii = 0; ii < items.size(); ++ii) {
          if (!items[ii].is_box) continue;
          const InlineBoxSpec& box = box_at(items[ii].index);
          if (box.edge != BoxEdge::leading || box_on_line(box.object, BoxEdge::trailing)) continue;
          // Split pill: end the line before its leading box, and before touching pills too.
          std::size_t lead = ii;
          while (lead >= 2 && items[lead - 1].is_box && box_at(items[lead - 1].index).edge == BoxEdge::trailing &&
                 std::fabs(items[lead - 1].x + items[lead - 1].width - items[lead].x) < 0.5f) {
            const std::uint32_t prev = box_at(items[lead - 1].index).object;
            const auto prev_lead = [&](const LineItem& it) { return is_box(it, prev, BoxEdge::leading); };
            std::size_t j = lead - 1;
            while (j > 0 && !prev_lead(items[j - 1])) --j;
            if (j == 0) break;
            lead = j - 1;
          }
          float pos = items[lead].x - line.offset - line.indent;
          if (pos < 0.5f) continue;
          float width = pos + items[lead].width / 2;
          auto key = records[li];
          auto it = overrides.find(key);
          if (it == overrides.end() || it->second != width) {
            overrides[key] = width;
            added = true;
          }
          break;
        }
      }
      if (!added) break;
    }
    if (piece != nullptr) piece->lines_kept = !overridden;
    totals.add(seg);
  }
  totals.write(layout);
}

}  // namespace kelp::text
