#include "kelp/text/para.h"

#include <algorithm>

#include "kelp/text/layout_storage.h"
#include "kelp/text/line_totals.h"
#include "kelp/text/para_analysis.h"
#include "kelp/text/para_faces.h"
#include "kelp/text/para_paragraphs.h"
#include "kelp/text/para_props.h"
#include "kelp/text/para_shape.h"
#include "kelp/text/prefetch.h"
#include "kelp/text/shaping.h"

namespace kelp::text {

namespace {

// The lists a whole-text build reads the text's analysis from, kept by the thread from
// one build to the next: a label laid out every frame takes no heap block for them.
// A secret text's build uses lists of its own, freed with it: what they hold (where
// its spaces are, its scripts) stays with the text. A list grown past `kKeep` by a
// long text is freed after its build.
struct AnalysisLists {
  BidiLevels bidi;
  std::vector<std::uint32_t> bounds;
  std::vector<Grapheme> graphemes;
  std::vector<bool> can_break;
  std::vector<std::uint32_t> line_breaks;
  // What the build resolves and shapes with: the properties, each grapheme's face, the
  // items and the glyph groups of the item being shaped.
  ResolvedProps base;
  PropertyIntervals intervals;
  std::vector<const Face*> faces;
  std::vector<Item> items;
  ShapedItem shaped;

  static constexpr std::size_t kKeep = 4096;
  template <class T>
  static void trim(std::vector<T>& v) {
    if (v.capacity() > kKeep) std::vector<T>().swap(v);
  }
  void trim() {
    trim(bidi.levels);
    trim(bidi.paragraphs);
    trim(bounds);
    trim(graphemes);
    trim(can_break);
    trim(line_breaks);
    trim(intervals.cuts);
    trim(intervals.props);
    trim(faces);
    trim(items);
    trim(shaped.groups);
    // The shaped run was moved into its layout; what may be left is dropped.
    shaped.run = ShapedRun{};
  }
};

thread_local AnalysisLists thread_lists;
thread_local bool thread_lists_taken = false;

// The thread's lists for one build, or lists of its own for a secret text or a build
// inside another's.
class BuildLists {
 public:
  explicit BuildLists(bool secret) : shared_(!secret && !thread_lists_taken) {
    if (shared_) thread_lists_taken = true;
  }
  ~BuildLists() {
    if (!shared_) return;
    thread_lists.trim();
    thread_lists_taken = false;
  }
  BuildLists(const BuildLists&) = delete;
  BuildLists& operator=(const BuildLists&) = delete;
  AnalysisLists& get() { return shared_ ? thread_lists : own_; }

 private:
  bool shared_;
  AnalysisLists own_;
};

// The defaults of the thread's builders, kept with their values from one to the next.
struct KeptDefaults {
  std::vector<Property> list;
  bool taken = false;
};
thread_local KeptDefaults kept_defaults;

}  // namespace

ParaBuilder::ParaBuilder(std::string text, float scale) : text_(std::move(text)), scale_(scale) {
  wipe(text);
  if (!kept_defaults.taken) {
    kept_defaults.taken = true;
    kept_defaults_ = true;
    defaults_.swap(kept_defaults.list);
  }
  defaults_.reserve(std::variant_size_v<Property>);  // one default of each kind at most
}

ParaBuilder::~ParaBuilder() {
  wipe(text_);
  if (!kept_defaults_) return;
  // More defaults than there are kinds were asked for once: not kept.
  if (defaults_.size() > std::variant_size_v<Property>) defaults_.clear();
  defaults_.swap(kept_defaults.list);
  kept_defaults.taken = false;
}

ParagraphBuild ParaBuilder::paragraph_build(std::string_view text) const {
  return {.text = text,
          .scale = scale_,
          .defaults = defaults(),
          .ranged = ranged_,
          .boxes = boxes_,
          .last_resort = {.emoji = emoji_, .families = last_resort_},
          .ascii = ascii_};
}

ParaLayout ParaBuilder::build(const FontCollection& collection, ParaReuse* reuse,
                              std::vector<ParaReuse::Source>* sources) {
  ParaLayout out;
  out.text = std::move(text_);
  out.scale = scale_;
  if (reuse != nullptr && !secret_ && out.text.find('\n') != std::string::npos) {
    build_paragraphs(out, paragraph_build(out.text), collection, *reuse, sources);
    return out;
  }
  const std::string& text = out.text;
  const auto n = static_cast<std::uint32_t>(text.size());

  BuildLists build_lists(secret_);
  AnalysisLists& lists = build_lists.get();
  resolve_props(defaults(), lists.base);
  const ResolvedProps& base = lists.base;
  property_intervals(n, base, ranged_, boxes_, lists.intervals);
  const PropertyIntervals& intervals = lists.intervals;
  const LineMetrics fallback = default_line_metrics(base, collection, scale_);
  out.default_ascent = fallback.ascent;
  out.default_descent = fallback.descent;
  out.default_line_height = fallback.line_height;

  // ICU reads a UTF-16 copy that we own and wipe.
  const Utf16Text u16(text);
  byte_levels(text, u16, lists.bidi);
  LayoutStorage* const storage = secret_ ? nullptr : storage_;
  if (storage != nullptr) out.segments_mut() = storage->segments.take(1);
  ShapedBlock& block = out.whole_shaped();
  block.paragraphs = std::move(lists.bidi.paragraphs);
  out.rtl = !block.paragraphs.empty() && (block.paragraphs.front().level & 1) != 0;
  grapheme_bounds(text, u16, lists.bounds);
  script_graphemes(text, lists.bounds, std::nullopt, lists.graphemes);
  const std::vector<Grapheme>& graphemes = lists.graphemes;
  choose_faces(text, graphemes, intervals, collection, {.emoji = emoji_, .families = last_resort_}, secret_, {},
               lists.faces);
  break_opportunities(text, u16, secret_, lists.can_break, lists.line_breaks);
  const BreakRules breaks{.opportunities = lists.can_break, .anywhere = intervals.break_anywhere()};
  out.boxes = sorted_boxes(boxes_);

  // A cluster holds at least one grapheme or is a box; each box comes before the
  // text at its position.
  if (storage != nullptr) block.clusters = storage->clusters.take(graphemes.size() + out.boxes.size());
  block.clusters.reserve(graphemes.size() + out.boxes.size());
  std::uint32_t next_box = 0;
  const auto add_boxes_up_to = [&](std::uint32_t at) {
    for (; next_box < out.boxes.size() && out.boxes[next_box].index <= at; ++next_box) {
      block.clusters.push_back(box_cluster(out.boxes[next_box], next_box, n, lists.can_break));
    }
  };
  ShapeBuffer buffer(secret_, n);
  itemize(text, graphemes, lists.faces, lists.bidi.levels, intervals, out.boxes, lists.items);
  if (storage != nullptr) block.runs = storage->runs.take(lists.items.size());
  block.runs.reserve(lists.items.size());
  for (const Item& item : lists.items) {
    add_boxes_up_to(item.start);
    ShapedItem& shaped = lists.shaped;
    shape_item(text, item, intervals.props[item.piece], scale_, fallback, buffer, shaped, storage);
    ShapedRun& run = shaped.run;
    run.cluster_start = static_cast<std::uint32_t>(block.clusters.size());
    const auto run_index = static_cast<std::uint32_t>(block.runs.size());
    put_in_text_order(shaped.groups, text, item.start);
    append_clusters(text, run, shaped.groups, item.end, run_index, breaks, block.clusters);
    run.cluster_end = static_cast<std::uint32_t>(block.clusters.size());
    block.runs.push_back(std::move(run));
  }
  add_boxes_up_to(n);
  for (const Cluster& c : block.clusters) block.newlines += (c.flags & ClusterFlag::newline) != 0 ? 1 : 0;
  return out;
}

std::optional<ParaLayout> ParaBuilder::rebuild(const FontCollection& collection, ParaReuse& reuse,
                                               const ParagraphEdit& edit, std::vector<ParaReuse::Source>* sources) {
  ParaLayout out;
  out.text = std::move(text_);
  out.scale = scale_;
  const bool built = rebuild_paragraphs(out, paragraph_build(out.text), edit, collection, reuse, sources);
  if (!built) {
    // The text goes back to the builder, for the build of the whole text.
    text_ = std::move(out.text);
    return std::nullopt;
  }
  return out;
}

LineBreaker::LineBreaker(const ShapedBlock& shaped, std::span<const InlineBoxSpec> boxes, std::uint32_t text_size,
                         Defaults defaults, LineBlock& out, LayoutStorage* storage)
    : shaped_(shaped), boxes_(boxes), text_size_(text_size), defaults_(defaults), out_(out), storage_(storage) {
  out_ = LineBlock{};
  if (storage_ != nullptr) out_.lines = storage_->lines.take();
}

std::optional<BreakReason> LineBreaker::break_next(float start_offset, float max_advance, float align_width) {
  const auto& cl = shaped_.clusters;
  const auto n = static_cast<std::uint32_t>(cl.size());
  if (done_) return std::nullopt;
  std::uint32_t start = cursor_;
  if (start >= n) {
    // An empty text, or the empty line after a final line break.
    bool after_newline = !out_.lines.empty() && out_.lines.back().reason == BreakReason::newline;
    if (!out_.lines.empty() && !after_newline) {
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

  BrokenLine line;
  if (storage_ != nullptr) {
    line.runs = storage_->line_runs.take();
    line.items = storage_->line_items.take();
  }
  line.cluster_start = start;
  line.cluster_end = end;
  line.reason = reason;
  line.indent = start_offset;
  line.max_advance = align_width;
  line.text_start = start < n ? cl[start].start : text_size_;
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
  line.level = paragraph_level(shaped_.paragraphs, line.text_start);
  for (std::uint32_t k = start; k < content_end; ++k) {
    if ((cl[k].flags & ClusterFlag::whitespace) && !(cl[k].flags & ClusterFlag::newline)) ++line.whitespace_clusters;
  }
  // The level of every cluster on the line. White space at the end of the line (and the
  // line break itself) takes the paragraph's level, so it sits at the paragraph's end
  // side; a box takes the level of the text it is attached to.
  // A line of left-to-right text only (the common case) keeps its logical order.
  bool mixed = line.level != 0;
  for (std::uint32_t k = start; k < end && !mixed; ++k) {
    if (!(cl[k].flags & ClusterFlag::box) && shaped_.runs[cl[k].run].level != 0) mixed = true;
  }
  std::vector<std::uint8_t> levels(mixed ? end - start : 0, line.level);
  for (std::uint32_t k = start; mixed && k < content_end; ++k) {
    if (!(cl[k].flags & ClusterFlag::box)) levels[k - start] = shaped_.runs[cl[k].run].level;
  }
  for (std::uint32_t k = start; mixed && k < content_end; ++k) {
    if (!(cl[k].flags & ClusterFlag::box)) continue;
    bool leading = boxes_[cl[k].run].edge == BoxEdge::leading;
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
    const ShapedRun& r = shaped_.runs[p.index];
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
    ascent = defaults_.ascent;
    descent = defaults_.descent;
    lh = defaults_.line_height;
  }
  line.ascent = ascent;
  line.descent = descent;
  line.line_height = lh;
  line.top = y_;
  line.baseline = y_ + (lh - (ascent + descent)) / 2 + ascent;
  line.bottom = y_ + lh;
  y_ += lh;
  if (align_width >= unbounded) out_.unbounded = true;
  out_.lines.push_back(std::move(line));
  return reason;
}

void LineBreaker::finish() {
  float width = 0, full = 0, height = 0;
  for (const auto& l : out_.lines) {
    width = std::max(width, l.indent + l.advance);
    full = std::max(full, l.indent + l.full_advance);
    height += l.line_height;
  }
  out_.width = width;
  out_.full_width = full;
  out_.height = height;
}

void finish_lines(ParaLayout& layout) {
  LineTotals totals;
  std::vector<Segment>& segments = layout.segments_mut();
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i + prefetch_ahead < segments.size()) prefetch_value(segments[i + prefetch_ahead].lines);
    totals.add(segments[i]);
  }
  totals.write(layout);
}

LineBlock& fresh_lines(Segment& s, LayoutStorage* storage) {
  if (storage != nullptr) layout_storage::keep(*storage, std::move(s.lines));
  s.lines = base::Rc<LineBlock>::make(LineBlock{});
  return s.lines.make_mut();
}

std::uint32_t segment_text_size(const ParaLayout& layout, std::size_t i) {
  const auto& segments = layout.segments();
  const std::uint32_t end =
      i + 1 < segments.size() ? segments[i + 1].at.text : static_cast<std::uint32_t>(layout.text.size());
  return end - segments[i].at.text;
}

LineBreaker::Defaults line_defaults(const ParaLayout& layout) {
  return {
      .ascent = layout.default_ascent, .descent = layout.default_descent, .line_height = layout.default_line_height};
}

void break_all_lines(ParaLayout& layout, float max_advance, LayoutStorage* storage) {
  if (layout.segments().empty()) layout.whole_shaped();
  Segment& s = layout.segments_mut().front();
  LineBreaker b(*s.shaped, std::span(layout.boxes).subspan(s.at.box), segment_text_size(layout, 0),
                line_defaults(layout), fresh_lines(s, storage), storage);
  while (b.break_next(0, max_advance, max_advance)) {
  }
  b.finish();
  finish_lines(layout);
}

void align(ParaLayout& layout, LineAlign alignment) {
  layout.alignment = alignment;
  std::vector<Segment>& segments = layout.segments_mut();
  for (std::size_t i = 0; i < segments.size(); ++i) {
    Segment& s = segments[i];
    if (i + prefetch_ahead < segments.size()) prefetch_value(segments[i + prefetch_ahead].lines);
    if (!s.lines) continue;
    // Lines broken against no width are placed in the layout's.
    const float resolved = s.lines->unbounded ? layout.width : 0;
    if (s.lines->aligned == alignment && s.lines->aligned_width == resolved) continue;
    LineBlock& block = s.lines.make_mut();
    block.aligned = alignment;
    block.aligned_width = resolved;
    const std::vector<Cluster>& clusters = s.shaped->clusters;
    for (auto& l : block.lines) {
      // The visible part of the line (without its trailing white space) is placed; the
      // trailing white space hangs past the paragraph's end edge: right of a left-to-right
      // line, left of a right-to-left one.
      const float max_advance = l.max_advance >= unbounded ? layout.width : l.max_advance;
      float free = max_advance - l.indent - l.advance;
      float trailing = l.full_advance - l.advance;
      float offset = 0;
      l.justify_extra = 0;
      bool rtl = l.rtl();
      if (free > 0) {
        switch (alignment) {
          case LineAlign::Start:
            offset = rtl ? free : 0;
            break;
          case LineAlign::End:
            offset = rtl ? 0 : free;
            break;
          case LineAlign::Left:
            offset = 0;
            break;
          case LineAlign::Centre:
            offset = free / 2;
            break;
          case LineAlign::Right:
            offset = free;
            break;
          case LineAlign::Justify:
            if (l.reason == BreakReason::wrapped && l.whitespace_clusters > 0) {
              l.justify_extra = free / static_cast<float>(l.whitespace_clusters);
            } else {
              offset = rtl ? free : 0;
            }
            break;
          default:
            break;
        }
      }
      if (rtl) offset -= trailing;
      l.offset = offset;
      // Place the items from where the line breaker put them (its sums again, so that lines
      // aligned before, in a layout they are shared from, come out as freshly broken ones);
      // justification widens white-space clusters in place.
      float at = l.indent;
      float shift = 0;
      for (auto& item : l.items) {
        const float broken_at = at;
        at += item.width;
        item.x = broken_at + (offset + shift);
        if (item.is_box) continue;
        GlyphRun& g = l.runs[item.index];
        g.x = item.x;
        if (l.justify_extra > 0) {
          float extra = 0;
          for (std::uint32_t k = g.cluster_start; k < g.cluster_end; ++k) {
            if (l.justify_gap(k, clusters[k].flags)) extra += l.justify_extra;
          }
          item.width += extra;
          g.advance += extra;
          shift += extra;
        }
      }
    }
  }
}

}  // namespace kelp::text
