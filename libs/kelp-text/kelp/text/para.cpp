#include "kelp/text/para.h"

#include <algorithm>

#include "kelp/text/para_analysis.h"
#include "kelp/text/para_faces.h"
#include "kelp/text/para_paragraphs.h"
#include "kelp/text/para_props.h"
#include "kelp/text/para_shape.h"
#include "kelp/text/shaping.h"

namespace kelp::text {

ParaLayout ParaBuilder::build(const FontCollection& collection, ParaReuse* reuse,
                              std::vector<ParaReuse::Source>* sources) {
  ParaLayout out;
  out.text = std::move(text_);
  out.scale = scale_;
  if (reuse != nullptr && !secret_ && out.text.find('\n') != std::string::npos) {
    build_paragraphs(out,
                     {.text = out.text,
                      .scale = scale_,
                      .defaults = defaults_,
                      .ranged = ranged_,
                      .boxes = boxes_,
                      .last_resort = {.emoji = emoji_, .families = last_resort_}},
                     collection, *reuse, sources);
    return out;
  }
  const std::string& text = out.text;
  const auto n = static_cast<std::uint32_t>(text.size());

  const ResolvedProps base = resolve_props(defaults_);
  const PropertyIntervals intervals = property_intervals(n, base, ranged_, boxes_);
  const LineMetrics fallback = default_line_metrics(base, collection, scale_);
  out.default_ascent = fallback.ascent;
  out.default_descent = fallback.descent;
  out.default_line_height = fallback.line_height;

  // ICU reads a UTF-16 copy that we own and wipe.
  const Utf16Text u16(text);
  BidiLevels bidi = byte_levels(text, u16);
  out.paragraphs = std::move(bidi.paragraphs);
  out.rtl = !out.paragraphs.empty() && (out.paragraphs.front().level & 1) != 0;
  const std::vector<Grapheme> graphemes = script_graphemes(text, grapheme_bounds(text, u16));
  const std::vector<const Face*> faces =
      choose_faces(text, graphemes, intervals, collection, {.emoji = emoji_, .families = last_resort_}, secret_);
  const std::vector<bool> can_break = break_opportunities(text, u16, secret_);
  const BreakRules breaks{.opportunities = can_break, .anywhere = intervals.break_anywhere()};
  out.boxes = sorted_boxes(boxes_);

  // A cluster holds at least one grapheme or is a box; each box comes before the
  // text at its position.
  out.clusters.reserve(graphemes.size() + out.boxes.size());
  std::uint32_t next_box = 0;
  const auto add_boxes_up_to = [&](std::uint32_t at) {
    for (; next_box < out.boxes.size() && out.boxes[next_box].index <= at; ++next_box) {
      out.clusters.push_back(box_cluster(out.boxes[next_box], next_box, n, can_break));
    }
  };
  ShapeBuffer buffer(secret_, n);
  for (const Item& item : itemize(text, graphemes, faces, bidi.levels, intervals, out.boxes)) {
    add_boxes_up_to(item.start);
    ShapedItem shaped = shape_item(text, item, intervals.props[item.piece], scale_, fallback, buffer);
    ShapedRun& run = shaped.run;
    run.cluster_start = static_cast<std::uint32_t>(out.clusters.size());
    const auto run_index = static_cast<std::uint32_t>(out.runs.size());
    append_clusters(text, run, text_order_groups(std::move(shaped.groups), text, item.start), item.end, run_index,
                    breaks, out.clusters);
    run.cluster_end = static_cast<std::uint32_t>(out.clusters.size());
    out.runs.push_back(std::move(run));
  }
  add_boxes_up_to(n);
  return out;
}

LineBreaker::LineBreaker(ParaLayout& layout) : layout_(layout) { layout_.lines.clear(); }

std::optional<BreakReason> LineBreaker::break_next(float start_offset, float max_advance, float align_width) {
  auto& cl = layout_.clusters;
  const auto n = static_cast<std::uint32_t>(cl.size());
  if (done_) return std::nullopt;
  std::uint32_t start = cursor_;
  if (start >= n) {
    // An empty text, or the empty line after a final line break.
    bool after_newline = !layout_.lines.empty() && layout_.lines.back().reason == BreakReason::newline;
    if (!layout_.lines.empty() && !after_newline) {
      done_ = true;
      return std::nullopt;
    }
  }
  float width = 0;
  std::uint32_t last_break = start;
  std::uint32_t end = start;
  BreakReason reason = BreakReason::end;
  std::uint32_t i = start;
  for (; i < n; ++i) {
    const Cluster& c = cl[i];
    if (i > start && c.break_before) last_break = i;
    if (c.flags & ClusterFlag::newline) {
      ++i;
      reason = BreakReason::newline;
      break;
    }
    float next = width + c.advance;
    if (!(c.flags & ClusterFlag::whitespace) && next > max_advance * 1.0000001f + 0.0005f && i > start) {
      i = last_break > start ? last_break : i;
      reason = BreakReason::wrapped;
      break;
    }
    width = next;
  }
  end = i;
  if (end >= n && reason == BreakReason::end) done_ = true;
  cursor_ = end;

  Line line;
  line.cluster_start = start;
  line.cluster_end = end;
  line.reason = reason;
  line.indent = start_offset;
  line.max_advance = align_width;
  line.text_start = start < n ? cl[start].start : static_cast<std::uint32_t>(layout_.text.size());
  line.text_end = end > start ? cl[end - 1].end : line.text_start;
  // Advances with and without the trailing white space.
  float full = 0;
  for (std::uint32_t k = start; k < end; ++k) full += cl[k].advance;
  float trailing = 0;
  std::uint32_t content_end = end;
  for (; content_end > start; --content_end) {
    const Cluster& c = cl[content_end - 1];
    if (!(c.flags & ClusterFlag::whitespace) || (c.flags & ClusterFlag::box)) break;
    trailing += c.advance;
  }
  line.full_advance = full;
  line.advance = full - trailing;
  line.content_end = content_end;
  line.level = paragraph_level(layout_.paragraphs, line.text_start);
  for (std::uint32_t k = start; k < content_end; ++k) {
    if ((cl[k].flags & ClusterFlag::whitespace) && !(cl[k].flags & ClusterFlag::newline)) ++line.whitespace_clusters;
  }
  // The level of every cluster on the line. White space at the end of the line (and the
  // line break itself) takes the paragraph's level, so it sits at the paragraph's end
  // side; a box takes the level of the text it is attached to.
  // A line of left-to-right text only (the common case) keeps its logical order.
  bool mixed = line.level != 0;
  for (std::uint32_t k = start; k < end && !mixed; ++k) {
    if (!(cl[k].flags & ClusterFlag::box) && layout_.runs[cl[k].run].level != 0) mixed = true;
  }
  std::vector<std::uint8_t> levels(mixed ? end - start : 0, line.level);
  for (std::uint32_t k = start; mixed && k < content_end; ++k) {
    if (!(cl[k].flags & ClusterFlag::box)) levels[k - start] = layout_.runs[cl[k].run].level;
  }
  for (std::uint32_t k = start; mixed && k < content_end; ++k) {
    if (!(cl[k].flags & ClusterFlag::box)) continue;
    bool leading = layout_.boxes[cl[k].run].edge == BoxEdge::leading;
    std::optional<std::uint8_t> near;
    if (leading) {
      for (std::uint32_t j = k + 1; j < content_end && !near; ++j) {
        if (!(cl[j].flags & ClusterFlag::box)) near = levels[j - start];
      }
    } else {
      for (std::uint32_t j = k; j > start && !near; --j) {
        if (!(cl[j - 1].flags & ClusterFlag::box)) near = levels[j - 1 - start];
      }
    }
    levels[k - start] = std::max(near.value_or(line.level), line.level);
  }
  // Logical pieces: clusters of one shaped run at one level, and boxes.
  struct Piece {
    bool is_box;
    std::uint32_t index;  // run or box
    std::uint32_t c0, c1;
  };
  // Scratch of every line of the thread's line breaks: a text broken into a million lines
  // takes no two blocks a line for them.
  thread_local std::vector<Piece> pieces;
  thread_local std::vector<std::uint8_t> piece_levels;
  pieces.clear();
  piece_levels.clear();
  for (std::uint32_t k = start; k < end; ++k) {
    const Cluster& c = cl[k];
    std::uint8_t lv = mixed ? levels[k - start] : 0;
    if (c.flags & ClusterFlag::box) {
      pieces.push_back({true, c.run, k, k + 1});
      piece_levels.push_back(lv);
    } else if (!pieces.empty() && !pieces.back().is_box && pieces.back().index == c.run && piece_levels.back() == lv) {
      pieces.back().c1 = k + 1;
    } else {
      pieces.push_back({false, c.run, k, k + 1});
      piece_levels.push_back(lv);
    }
  }
  if (mixed) {
    const std::vector<Piece> logical = pieces;
    pieces.clear();
    for (std::uint32_t i : visual_order(piece_levels)) pieces.push_back(logical[i]);
  }
  float x = start_offset;
  float ascent = 0, descent = 0, lh = 0;
  bool any_run = false;
  for (const auto& p : pieces) {
    if (p.is_box) {
      float w = cl[p.c0].advance;
      line.items.push_back({true, p.index, x, w});
      x += w;
      continue;
    }
    const ShapedRun& r = layout_.runs[p.index];
    GlyphRun g;
    g.run = p.index;
    g.cluster_start = p.c0;
    g.cluster_end = p.c1;
    std::uint32_t g0 = UINT32_MAX, g1 = 0;
    float adv = 0;
    for (std::uint32_t k = p.c0; k < p.c1; ++k) {
      adv += cl[k].advance;
      if (cl[k].glyph_end > cl[k].glyph_start) {
        g0 = std::min(g0, cl[k].glyph_start);
        g1 = std::max(g1, cl[k].glyph_end);
      }
    }
    g.glyph_start = g0 == UINT32_MAX ? 0 : g0;
    g.glyph_end = g0 == UINT32_MAX ? 0 : g1;
    g.text_start = cl[p.c0].start;
    g.text_end = cl[p.c1 - 1].end;
    g.x = x;
    g.advance = adv;
    line.items.push_back({false, static_cast<std::uint32_t>(line.runs.size()), x, adv});
    line.runs.push_back(g);
    x += adv;
    ascent = std::max(ascent, r.ascent);
    descent = std::max(descent, r.descent);
    lh = std::max(lh, r.line_height);
    any_run = true;
  }
  if (!any_run) {
    ascent = layout_.default_ascent;
    descent = layout_.default_descent;
    lh = layout_.default_line_height;
  }
  line.ascent = ascent;
  line.descent = descent;
  line.line_height = lh;
  line.top = y_;
  line.baseline = y_ + (lh - (ascent + descent)) / 2 + ascent;
  line.bottom = y_ + lh;
  y_ += lh;
  layout_.lines.push_back(std::move(line));
  return reason;
}

void LineBreaker::take_lines(const ParaLayout& src, const ParaPiece& from, const ParaPiece& to) {
  if (from.line_start >= from.line_end) return;
  const std::uint32_t text_shift = to.text_start - from.text_start;
  const std::uint32_t cluster_shift = to.cluster_start - from.cluster_start;
  const std::uint32_t run_shift = to.run_start - from.run_start;
  const std::uint32_t box_shift = to.box_start - from.box_start;
  const float y_shift = y_ - src.lines[from.line_start].top;
  for (std::uint32_t i = from.line_start; i < from.line_end; ++i) {
    Line line = src.lines[i];
    line.text_start += text_shift;
    line.text_end += text_shift;
    line.cluster_start += cluster_shift;
    line.cluster_end += cluster_shift;
    line.content_end += cluster_shift;
    line.top += y_shift;
    line.baseline += y_shift;
    line.bottom += y_shift;
    // An unbounded line took the layout's width when its lines were finished.
    line.max_advance = from.break_align;
    for (GlyphRun& g : line.runs) {
      g.run += run_shift;
      g.cluster_start += cluster_shift;
      g.cluster_end += cluster_shift;
      g.text_start += text_shift;
      g.text_end += text_shift;
    }
    for (LineItem& item : line.items) {
      if (item.is_box) item.index += box_shift;
    }
    y_ += line.line_height;
    cursor_ = line.cluster_end;
    if (line.reason == BreakReason::end && cursor_ >= layout_.clusters.size()) done_ = true;
    layout_.lines.push_back(std::move(line));
  }
}

std::uint32_t ParaLayout::line_under(float y) const {
  if (lines.empty()) return 0;
  // Lines stand one under the other: their bottoms never decrease.
  const std::size_t below = first_line_not([&](const Line& l) { return !(y < l.bottom); });
  return static_cast<std::uint32_t>(std::min(below, lines.size() - 1));
}

void LineBreaker::finish() {
  float width = 0, full = 0, height = 0;
  bool bounded = true;
  for (const auto& l : layout_.lines) {
    width = std::max(width, l.indent + l.advance);
    full = std::max(full, l.indent + l.full_advance);
    height += l.line_height;
    if (l.max_advance >= unbounded) bounded = false;
  }
  layout_.width = width;
  layout_.full_width = full;
  layout_.height = height;
  if (!bounded) {
    for (auto& l : layout_.lines) {
      if (l.max_advance >= unbounded) l.max_advance = width;
    }
  }
}

void break_all_lines(ParaLayout& layout, float max_advance) {
  LineBreaker b(layout);
  while (b.break_next(0, max_advance, max_advance)) {
  }
  b.finish();
}

void align(ParaLayout& layout, LineAlign alignment) {
  layout.alignment = alignment;
  for (auto& l : layout.lines) {
    // The visible part of the line (without its trailing white space) is placed; the
    // trailing white space hangs past the paragraph's end edge: right of a left-to-right
    // line, left of a right-to-left one.
    float free = l.max_advance - l.indent - l.advance;
    float trailing = l.full_advance - l.advance;
    float offset = 0;
    l.justify_extra = 0;
    bool rtl = l.rtl();
    if (free > 0) {
      switch (alignment) {
        case LineAlign::Start: offset = rtl ? free : 0; break;
        case LineAlign::End: offset = rtl ? 0 : free; break;
        case LineAlign::Left: offset = 0; break;
        case LineAlign::Centre: offset = free / 2; break;
        case LineAlign::Right: offset = free; break;
        case LineAlign::Justify:
          if (l.reason == BreakReason::wrapped && l.whitespace_clusters > 0) {
            l.justify_extra = free / static_cast<float>(l.whitespace_clusters);
          } else {
            offset = rtl ? free : 0;
          }
          break;
        default: break;
      }
    }
    if (rtl) offset -= trailing;
    float delta = offset - l.offset;
    l.offset = offset;
    // Move the items; justification widens white-space clusters in place.
    float shift = 0;
    for (auto& item : l.items) {
      item.x += delta + shift;
      if (item.is_box) continue;
      GlyphRun& g = l.runs[item.index];
      g.x = item.x;
      if (l.justify_extra > 0) {
        float extra = 0;
        for (std::uint32_t k = g.cluster_start; k < g.cluster_end; ++k) {
          if (l.justify_gap(k, layout.clusters[k].flags)) extra += l.justify_extra;
        }
        item.width += extra;
        g.advance += extra;
        shift += extra;
      }
    }
  }
}

}  // namespace kelp::text
