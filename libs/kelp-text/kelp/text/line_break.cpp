#include <algorithm>
#include <cmath>
#include <map>
#include <span>

#include "kelp/text/layout.h"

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

// The lines of a paragraph whose piece was copied from another layout are copied with
// it when that layout broke them against the same widths and no pill moved a break.
const ParaPiece* lines_to_copy(const TextLayout& layout, std::span<const ParaReuse::Source> sources, std::uint32_t p,
                               float indent, float k, float align) {
  if (!layout.pieces_are_paragraphs || p >= sources.size() || p >= layout.pieces.size() || !sources[p].layout) {
    return nullptr;
  }
  const TextLayout& src = *sources[p].layout;
  if (!src.pieces_are_paragraphs || src.alignment == LineAlign::Justify) return nullptr;
  const ParaPiece& from = src.pieces[sources[p].piece];
  if (!from.lines_kept || from.line_end > src.lines.size() || from.line_start >= from.line_end) return nullptr;
  if (from.break_indent != indent || from.break_width != k || from.break_align != align) return nullptr;
  return &from;
}

}  // namespace

void line_break(const BreakInputs& in, TextLayout& layout, std::span<const ParaReuse::Source> sources) {
  bool any_kind = std::any_of(in.blocks.begin(), in.blocks.end(), [](const BlockKind& b) { return b.kind != 0; });
  float wrap_width = in.wrap ? in.max_width : unbounded;
  // Plain text breaks every line against one width.
  const bool simple = !any_kind && in.boxes.empty();
  if (simple && layout.pieces.empty()) {
    break_all_lines(layout, wrap_width);
    return;
  }
  const bool record = layout.pieces_are_paragraphs;
  Indents ind = indents(in.font_size, in.scale);
  std::map<std::pair<std::uint32_t, std::uint32_t>, float> overrides;
  std::size_t rounds = 0;
  while (true) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> records;
    LineBreaker breaker(layout);
    std::uint32_t p = 0, l = 0;
    bool overridden = false;  // a pill moved a break of paragraph p
    while (true) {
      BlockKind block = p < in.blocks.size() ? in.blocks[p] : BlockKind{};
      if (block.kind > 4) block.kind = 0;
      float indent = simple ? 0.0f : line_indent(block, ind, in.scale);
      float right = block.kind == 4 ? ind.code_inset : 0.0f;
      float max_adv = in.wrap ? std::max(in.max_width - indent - right, 1.0f) : unbounded;
      float k = simple ? wrap_width : std::min(wrap_width, max_adv);
      const float align = std::max(k, wrap_width);
      if (l == 0 && record && p < layout.pieces.size()) {
        ParaPiece& piece = layout.pieces[p];
        piece.line_start = static_cast<std::uint32_t>(layout.lines.size());
        piece.break_indent = indent;
        piece.break_width = k;
        piece.break_align = align;
        overridden = false;
        const bool free = std::none_of(overrides.begin(), overrides.end(), [&](const auto& o) { return o.first.first == p; });
        if (const ParaPiece* from = free ? lines_to_copy(layout, sources, p, indent, k, align) : nullptr) {
          breaker.take_lines(*sources[p].layout, *from, piece);
          for (std::uint32_t i = from->line_start; i < from->line_end; ++i) records.emplace_back(p, i - from->line_start);
          piece.line_end = static_cast<std::uint32_t>(layout.lines.size());
          piece.lines_kept = true;
          if (layout.lines.back().reason != BreakReason::newline) break;
          ++p;
          continue;
        }
      }
      records.emplace_back(p, l);
      if (auto it = overrides.find({p, l}); it != overrides.end()) {
        k = it->second;
        overridden = true;
      }
      auto reason = breaker.break_next(indent, k, std::max(k, wrap_width));
      if (!reason) break;
      if (*reason != BreakReason::wrapped && record && p < layout.pieces.size()) {
        layout.pieces[p].line_end = static_cast<std::uint32_t>(layout.lines.size());
        layout.pieces[p].lines_kept = !overridden;
      }
      if (*reason == BreakReason::newline) {
        ++p;
        l = 0;
      } else {
        ++l;
      }
    }
    breaker.finish();
    if (simple || !in.wrap || in.boxes.size() < 2 || ++rounds > in.boxes.size()) break;
    bool added = false;
    for (std::size_t li = 0; li < layout.lines.size() && li < records.size(); ++li) {
      const Line& line = layout.lines[li];
      const auto& items = line.items;
      auto box_on_line = [&](std::uint32_t object, BoxEdge edge) {
        return std::any_of(items.begin(), items.end(), [&](const LineItem& it) {
          return it.is_box && layout.boxes[it.index].object == object && layout.boxes[it.index].edge == edge;
        });
      };
      for (std::size_t ii = 0; ii < items.size(); ++ii) {
        if (!items[ii].is_box) continue;
        const InlineBoxSpec& box = layout.boxes[items[ii].index];
        if (box.edge != BoxEdge::leading || box_on_line(box.object, BoxEdge::trailing)) continue;
        // Split pill: end the line before its leading box, and before touching pills too.
        std::size_t lead = ii;
        const auto is_box = [&](const LineItem& it, std::uint32_t object, BoxEdge edge) {
          return it.is_box && layout.boxes[it.index].object == object && layout.boxes[it.index].edge == edge;
        };
        while (lead >= 2 && items[lead - 1].is_box && layout.boxes[items[lead - 1].index].edge == BoxEdge::trailing &&
               std::fabs(items[lead - 1].x + items[lead - 1].width - items[lead].x) < 0.5f) {
          const std::uint32_t prev = layout.boxes[items[lead - 1].index].object;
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
}

}  // namespace kelp::text
