#include "kelp/text/para_paragraphs.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "kelp/text/hash.h"
#include "kelp/text/para_analysis.h"
#include "kelp/text/para_props.h"
#include "kelp/text/para_shape.h"
#include "kelp/text/prefetch.h"
#include "kelp/text/shaping.h"
#include "kelp/text/span.h"

namespace kelp::text {
namespace {

// The ranged properties that cover some byte of each paragraph, in the builder's order,
// and whether a piece boundary falls on the paragraph's first byte.
struct ParagraphCover {
  std::vector<std::uint32_t> first;  // into `props`, one more entry than paragraphs
  std::vector<std::uint32_t> props;  // indexes into the ranged list
  std::vector<bool> cut_at_start;
};

std::size_t paragraph_holding(std::span<const std::uint32_t> starts, std::uint32_t at) {
  return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
}

// The paragraph holding a byte, found from the one found last: the ranges of a text's
// styles mostly come in text order, so the answer is mostly that paragraph or the next.
class ParagraphFinder {
 public:
  explicit ParagraphFinder(std::span<const std::uint32_t> starts) : starts_(starts) {}
  std::size_t holding(std::uint32_t at) {
    const auto holds = [&](std::size_t k) {
      return k < starts_.size() && starts_[k] <= at && (k + 1 == starts_.size() || at < starts_[k + 1]);
    };
    if (!holds(last_)) last_ = holds(last_ + 1) ? last_ + 1 : paragraph_holding(starts_, at);
    return last_;
  }

 private:
  std::span<const std::uint32_t> starts_;
  std::size_t last_ = 0;
};

ParagraphCover paragraph_cover(std::span<const std::uint32_t> starts, std::span<const RangedProperty> ranged,
                               std::span<const InlineBoxSpec> boxes, std::uint32_t n) {
  ParagraphCover c;
  const std::size_t count = starts.size();
  c.first.assign(count + 1, 0);
  c.cut_at_start.assign(count, false);
  ParagraphFinder finder(starts);
  // The paragraphs may be a window of the text's, from `starts.front()`: a boundary before
  // them is not theirs, and a property begun before them covers them from their start.
  const std::uint32_t first = starts.front();
  const auto mark_cut = [&](std::uint32_t at) {
    if (at < first) return;
    const std::size_t k = finder.holding(at);
    if (starts[k] == at) c.cut_at_start[k] = true;
  };
  const auto span_of = [&](const RangedProperty& r) {
    const std::uint32_t s = std::min(r.start, n), e = std::min(r.end, n);
    return std::pair{s, e};
  };
  for (const RangedProperty& r : ranged) {
    const auto [s, e] = span_of(r);
    if (s >= e) continue;
    mark_cut(s);
    mark_cut(e);
    if (e <= first) continue;
    for (std::size_t k = finder.holding(std::max(s, first)); k < count && starts[k] < e; ++k) ++c.first[k + 1];
  }
  for (const InlineBoxSpec& b : boxes) mark_cut(std::min(b.index, n));
  for (std::size_t k = 0; k < count; ++k) c.first[k + 1] += c.first[k];
  c.props.resize(c.first[count]);
  std::vector<std::uint32_t> fill(c.first.begin(), c.first.end() - 1);
  for (std::uint32_t i = 0; i < ranged.size(); ++i) {
    const auto [s, e] = span_of(ranged[i]);
    if (s >= e || e <= first) continue;
    for (std::size_t k = finder.holding(std::max(s, first)); k < count && starts[k] < e; ++k) c.props[fill[k]++] = i;
  }
  return c;
}

// Whether some piece of the text lets lines break anywhere: only the properties that
// set it decide, so the text's pieces need not be resolved.
bool breaks_anywhere(const ResolvedProps& base, std::span<const RangedProperty> ranged, std::uint32_t n) {
  std::vector<RangedProperty> setting;
  for (const RangedProperty& r : ranged) {
    if (std::holds_alternative<prop::BreakAnywhere>(r.p)) setting.push_back(r);
  }
  if (setting.empty()) return base.break_anywhere;
  return property_intervals(n, base, setting, {}).break_anywhere();
}

void write_property(KeyHasher& h, const Property& p, std::uint16_t brush_base) {
  h.write(p.index());
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, prop::FontStack>) {
          h.write(x.stack ? x.stack->size() + 1 : 0);
          if (x.stack) {
            for (const FamilyId f : *x.stack) h.write(f);
          }
        } else if constexpr (std::is_same_v<T, prop::Size> || std::is_same_v<T, prop::LineHeightAbsolute> ||
                             std::is_same_v<T, prop::LetterSpacing> || std::is_same_v<T, prop::WordSpacing>) {
          h.write_f32(x.points);
        } else if constexpr (std::is_same_v<T, prop::Weight>) {
          h.write_f32(x.value);
        } else if constexpr (std::is_same_v<T, prop::LineHeightRelative>) {
          h.write_f32(x.factor);
        } else if constexpr (std::is_same_v<T, prop::Italic> || std::is_same_v<T, prop::BreakAnywhere>) {
          h.write_bool(x.on);
        } else if constexpr (std::is_same_v<T, prop::Locale>) {
          h.write_str(x.tag);
        } else if constexpr (std::is_same_v<T, prop::Features>) {
          h.write(x.list.size());
          for (const Feature& f : x.list) h.write((std::uint64_t{f.tag} << 16) | f.value);
        } else if constexpr (std::is_same_v<T, prop::Variations>) {
          h.write(x.list.size());
          for (const Variation& v : x.list) {
            h.write(v.tag);
            h.write_f32(v.value);
          }
        } else if constexpr (std::is_same_v<T, prop::Brush>) {
          // Relative to the paragraph's lowest brush, so that styles added earlier in the
          // text, which renumber every later brush, leave the paragraph's key alone.
          h.write(static_cast<std::uint16_t>(x.index - brush_base));
        }
      },
      p);
}

// The script of the first grapheme that has a real one, in the paragraphs from the one
// starting at `at` on (Latin when none has); each paragraph's graphemes are its own.
UScriptCode first_real_script(std::string_view text, std::size_t at) {
  while (at <= text.size()) {
    const std::size_t feed = text.find('\n', at);
    const std::size_t end = feed == std::string_view::npos ? text.size() : feed + 1;
    const std::string_view para = text.substr(at, end - at);
    for (const Grapheme& g : script_graphemes(para, grapheme_bounds(para, Utf16Text(para)))) {
      if (!g.common) return g.script;
    }
    if (feed == std::string_view::npos) break;
    at = end;
  }
  return USCRIPT_LATIN;
}

// What a paragraph takes from the text before it.
struct Inherited {
  UScriptCode lead = USCRIPT_LATIN;  // the script of its leading common graphemes
  const Face* face = nullptr;
  bool continues = false;
};

// A paragraph shaped on its own, with positions from its first byte and box indexes
// from its first box.
struct ShapedParagraph {
  ShapedBlock block;
  std::int32_t script_out = -1;
  const Face* face_out = nullptr;
};

struct ParagraphInput {
  std::string_view text;
  std::vector<RangedProperty> ranged;
  std::vector<InlineBoxSpec> boxes;
};

class ParagraphShaper {
 public:
  ParagraphShaper(const ParagraphBuild& in, const FontCollection& collection, const ResolvedProps& base,
                  const LineMetrics& fallback, bool anywhere, bool whole_ascii)
      : in_(in),
        collection_(collection),
        base_(base),
        fallback_(fallback),
        anywhere_(anywhere),
        whole_ascii_(whole_ascii),
        buffer_(false, in.text.size()) {}

  ShapedParagraph shape(const ParagraphInput& p, const Inherited& from) {
    ShapedParagraph out;
    ShapedBlock& l = out.block;
    const auto n = static_cast<std::uint32_t>(p.text.size());
    const Utf16Text u16(p.text);
    // A text with some non-ASCII byte reports the direction of every paragraph.
    BidiLevels bidi;
    if (whole_ascii_ || n == 0) {
      bidi.levels.assign(n, 0);
    } else {
      bidi = resolve_bidi(u16, n);
      if (bidi.levels.size() != n) bidi.levels.assign(n, 0);
    }
    l.paragraphs = std::move(bidi.paragraphs);
    const std::vector<Grapheme> graphemes = script_graphemes(p.text, grapheme_bounds(p.text, u16), from.lead);
    const PropertyIntervals intervals = property_intervals(n, base_, p.ranged, p.boxes);
    const std::vector<const Face*> faces = choose_faces(p.text, graphemes, intervals, collection_, in_.last_resort,
                                                        false, {.previous = from.face, .continues = from.continues});
    const std::vector<bool> can_break = break_opportunities(p.text, u16, false);
    const BreakRules breaks{.opportunities = can_break, .anywhere = anywhere_};
    std::uint32_t next_box = 0;
    const auto add_boxes_up_to = [&](std::uint32_t at) {
      for (; next_box < p.boxes.size() && p.boxes[next_box].index <= at; ++next_box) {
        l.clusters.push_back(box_cluster(p.boxes[next_box], next_box, n, can_break));
      }
    };
    for (const Item& item : itemize(p.text, graphemes, faces, bidi.levels, intervals, p.boxes)) {
      add_boxes_up_to(item.start);
      ShapedItem shaped = shape_item(p.text, item, intervals.props[item.piece], in_.scale, fallback_, buffer_);
      ShapedRun& run = shaped.run;
      run.cluster_start = static_cast<std::uint32_t>(l.clusters.size());
      const auto run_index = static_cast<std::uint32_t>(l.runs.size());
      append_clusters(p.text, run, text_order_groups(std::move(shaped.groups), p.text, item.start), item.end, run_index,
                      breaks, l.clusters);
      run.cluster_end = static_cast<std::uint32_t>(l.clusters.size());
      l.runs.push_back(std::move(run));
    }
    add_boxes_up_to(n);
    for (const Cluster& c : l.clusters) l.newlines += (c.flags & ClusterFlag::newline) != 0 ? 1 : 0;
    for (auto g = graphemes.rbegin(); g != graphemes.rend(); ++g) {
      if (!g->common) {
        out.script_out = g->script;
        break;
      }
    }
    if (!faces.empty()) out.face_out = faces.back();
    return out;
  }

 private:
  const ParagraphBuild& in_;
  const FontCollection& collection_;
  const ResolvedProps& base_;
  const LineMetrics& fallback_;
  bool anywhere_;
  bool whole_ascii_;
  ShapeBuffer buffer_;
};

// The state a paragraph inherits from the pieces [from, i): the last real script and the
// face of the last grapheme (-1 and none where no piece there has them).
std::pair<std::int32_t, const Face*> inherited_at(const ParaLayout& l, std::size_t i, std::size_t from = 0) {
  std::int32_t script = -1;
  const Face* face = nullptr;
  for (std::size_t k = i; k > from && (script < 0 || face == nullptr); --k) {
    const ParaPiece& p = l.pieces[k - 1];
    if (script < 0) script = p.script_out;
    if (face == nullptr) face = p.face_out;
  }
  return {script, face};
}

// The paragraphs of a layout in text order: each shaped (or copied from the layout that
// shaped it under its key) or, for a rebuilt text, copied from the layout before and
// moved to its place.
class ParagraphWalk {
 public:
  ParagraphWalk(ParaLayout& out, const ParagraphBuild& in, const FontCollection& collection, ParaReuse& reuse,
                std::vector<ParaReuse::Source>* sources)
      : out_(out),
        in_(in),
        collection_(collection),
        reuse_(reuse),
        sources_(sources),
        base_(resolve_props(in.defaults)),
        fallback_(default_line_metrics(base_, collection, in.scale)),
        anywhere_(breaks_anywhere(base_, in.ranged, static_cast<std::uint32_t>(in.text.size()))),
        whole_ascii_(in.ascii ? *in.ascii : is_ascii(in.text)),
        shared_key_(shared_key()),
        shaper_(in, collection, base_, fallback_, anywhere_, whole_ascii_) {
    out.default_ascent = fallback_.ascent;
    out.default_descent = fallback_.descent;
    out.default_line_height = fallback_.line_height;
    out.shared_key = shared_key_;
    if (sources_) sources_->clear();
  }

  std::uint64_t key() const { return shared_key_; }
  std::int32_t script() const { return script_; }
  const Face* face() const { return face_; }

  // Paragraph [at, end) of the text, with the properties of `in.ranged` listed in `props`,
  // the boxes [box_first, box_end) of the layout's, and whether a piece boundary falls on
  // its first byte.
  void add(std::uint32_t at, std::uint32_t end, std::span<const std::uint32_t> props, std::size_t box_first,
           std::size_t box_end, bool cut_at_start) {
    const std::string_view para = in_.text.substr(at, end - at);
    const bool first = out_.pieces.empty();
    const Inherited from{.lead = script_ >= 0 ? static_cast<UScriptCode>(script_) : first_script(at),
                         .face = face_,
                         .continues = !first && !cut_at_start};
    std::uint16_t brush_base = 0;
    for (const std::uint32_t i : props) {
      if (const auto* b = std::get_if<prop::Brush>(&in_.ranged[i].p)) {
        brush_base = brush_base == 0 ? b->index : std::min(brush_base, b->index);
      }
    }
    KeyHasher h;
    h.write(shared_key_);
    h.write_str(para);
    h.write(static_cast<std::uint64_t>(from.lead));
    h.write(reinterpret_cast<std::uintptr_t>(from.face));
    h.write_bool(from.continues);
    for (const std::uint32_t i : props) {
      const RangedProperty& r = in_.ranged[i];
      write_property(h, r.p, brush_base);
      h.write(std::max(r.start, at) - at);
      h.write(std::min(r.end, end) - at);
    }
    for (std::size_t b = box_first; b < box_end; ++b) {
      h.write(out_.boxes[b].index - at);
      h.write(static_cast<std::uint64_t>(out_.boxes[b].edge));
      h.write_f32(out_.boxes[b].width);
    }
    ParaPiece piece{.key = h.finish(), .text_start = at, .text_end = end, .brush_base = brush_base};
    Segment segment{
        .at = {.text = at, .cluster = next_.cluster, .run = next_.run, .box = static_cast<std::uint32_t>(box_first)},
        .paragraph = next_paragraph_,
        .brush_base = brush_base};
    std::optional<ParaReuse::Source> found = reuse_.find(piece.key, para);
    if (found) {
      // The paragraph's shaping is shared with the layout that made it.
      const ParaPiece& held = found->layout->pieces[found->piece];
      segment.shaped = found->layout->segments()[found->piece].shaped;
      piece.script_out = held.script_out;
      piece.face_out = held.face_out;
    } else {
      ParagraphInput input{.text = para, .ranged = {}, .boxes = {}};
      for (const std::uint32_t i : props) {
        RangedProperty r = in_.ranged[i];
        r.start = std::max(r.start, at) - at;
        r.end = std::min(r.end, end) - at;
        input.ranged.push_back(std::move(r));
      }
      for (std::size_t b = box_first; b < box_end; ++b) {
        InlineBoxSpec spec = out_.boxes[b];
        spec.index -= at;
        input.boxes.push_back(spec);
      }
      ShapedParagraph shaped = shaper_.shape(input, from);
      ++reuse_.shaped;
      shaped.block.brush_base = brush_base;
      piece.script_out = shaped.script_out;
      piece.face_out = shaped.face_out;
      segment.shaped = base::Rc<ShapedBlock>::make(std::move(shaped.block));
    }
    push(std::move(segment), piece, found ? std::move(*found) : ParaReuse::Source{});
  }

  // The pieces [first, end) of `before`, which the edit left as they were but for where
  // they stand: `bytes` more bytes before them, their brushes numbered by `brush`. Their
  // shaped blocks are not read but for the last one's size. Each keeps its lines and the
  // widths they were broken at, for the line breaker to keep while the widths stay; no
  // source is named for them, so the line breaker reads nothing of `before`.
  template <class Brush>
  void copy(const base::Rc<ParaLayout>& before, std::uint32_t first, std::uint32_t end, std::int64_t bytes,
            Brush brush) {
    if (first >= end) return;
    const std::vector<Segment>& held = before->segments();
    const std::int64_t clusters = static_cast<std::int64_t>(next_.cluster) - held[first].at.cluster;
    const std::int64_t runs = static_cast<std::int64_t>(next_.run) - held[first].at.run;
    const std::int64_t paragraphs = static_cast<std::int64_t>(next_paragraph_) - held[first].paragraph;
    if (out_.pieces.empty()) out_.rtl = before->rtl;
    std::vector<Segment>& segments = out_.segments_mut();
    // Lines are kept by paragraph only where each piece is one.
    const bool lines = before->pieces_are_paragraphs;
    // Each piece and segment is written once, in its new place: a second pass over the
    // copies would read thousands of them back from beyond the first-level cache.
    // Read through pointers held here: the counts each copy writes could otherwise be
    // taken for the vectors' own fields, read again at every paragraph.
    const Segment* const held_at = held.data();
    const ParaPiece* const pieces_at = before->pieces.data();
    std::vector<ParaPiece>& pieces = out_.pieces;
    for (std::uint32_t i = first; i < end; ++i) {
      // Each copy counts one more holder of the segment's two records.
      if (i + prefetch_ahead < end) {
        prefetch_count(held_at[i + prefetch_ahead].shaped);
        prefetch_count(held_at[i + prefetch_ahead].lines);
      }
      // Copied in place and moved while the copy is at hand.
      ParaPiece& piece = pieces.emplace_back(pieces_at[i]);
      piece.text_start = static_cast<std::uint32_t>(piece.text_start + bytes);
      piece.text_end = static_cast<std::uint32_t>(piece.text_end + bytes);
      piece.brush_base = brush(piece.brush_base);
      piece.lines_kept = piece.lines_kept && lines;
      Segment& segment = segments.emplace_back(held_at[i]);
      if (!piece.lines_kept) segment.lines = {};
      segment.at = {.text = piece.text_start,
                    .cluster = static_cast<std::uint32_t>(segment.at.cluster + clusters),
                    .run = static_cast<std::uint32_t>(segment.at.run + runs),
                    .box = static_cast<std::uint32_t>(segment.at.box + box_shift_)};
      segment.paragraph = static_cast<std::uint32_t>(segment.paragraph + paragraphs);
      // A segment's brush is its piece's.
      segment.brush_base = piece.brush_base;
    }
    if (sources_) sources_->resize(out_.pieces.size());
    // What follows them: the numbering after the last, its line breaks and what it leaves.
    const Segment& last = segments.back();
    next_.cluster = last.at.cluster + static_cast<std::uint32_t>(last.shaped->clusters.size());
    next_.run = last.at.run + static_cast<std::uint32_t>(last.shaped->runs.size());
    next_paragraph_ = last.paragraph + static_cast<std::uint32_t>(last.shaped->paragraphs.size());
    if (before->pieces_are_paragraphs) {
      // One line break a piece, none in the last.
      breaks_ += (end - first) - (end == before->pieces.size() ? 1 : 0);
    } else {
      for (std::uint32_t i = first; i < end; ++i) breaks_ += held[i].shaped->newlines;
    }
    const auto [script, face] = inherited_at(*before, end, first);
    if (script >= 0) script_ = script;
    if (face != nullptr) face_ = face;
  }
  // The boxes before the next copied piece: how far its box numbering moves.
  void set_box_shift(std::int64_t shift) { box_shift_ = shift; }

  void finish() { out_.pieces_are_paragraphs = breaks_ + 1 == out_.pieces.size(); }

 private:
  std::uint64_t shared_key() const {
    // What every paragraph's key shares: the whole-text properties and everything else
    // the shaping of any paragraph reads.
    KeyHasher shared;
    for (const Property& d : in_.defaults) write_property(shared, d, 0);
    shared.write_f32(in_.scale);
    shared.write(reinterpret_cast<std::uintptr_t>(&collection_));
    shared.write(collection_.family_count());
    shared.write(in_.last_resort.emoji ? *in_.last_resort.emoji + 1ull : 0);
    for (const FamilyId f : in_.last_resort.families) shared.write(f);
    shared.write_bool(anywhere_);
    shared.write_bool(whole_ascii_);
    return shared.finish();
  }

  // The script of the common graphemes before the text's first real one, found when a
  // paragraph without an inherited script asks for it; every such paragraph comes before
  // any real script, so the answer is the same for them all.
  UScriptCode first_script(std::uint32_t at) {
    if (!first_script_) first_script_ = first_real_script(in_.text, at);
    return *first_script_;
  }

  void push(Segment segment, const ParaPiece& piece, ParaReuse::Source source) {
    const ShapedBlock& block = *segment.shaped;
    // The line breaker ends a paragraph at every line-break cluster: one a piece, at its end.
    breaks_ += block.newlines;
    next_.cluster += static_cast<std::uint32_t>(block.clusters.size());
    next_.run += static_cast<std::uint32_t>(block.runs.size());
    // The base direction is the first paragraph's.
    if (next_paragraph_ == 0 && !block.paragraphs.empty()) out_.rtl = (block.paragraphs.front().level & 1) != 0;
    next_paragraph_ += static_cast<std::uint32_t>(block.paragraphs.size());
    if (piece.script_out >= 0) script_ = piece.script_out;
    if (piece.face_out != nullptr) face_ = piece.face_out;
    out_.segments_mut().push_back(std::move(segment));
    out_.pieces.push_back(piece);
    if (sources_) sources_->push_back(std::move(source));
  }

  ParaLayout& out_;
  const ParagraphBuild& in_;
  const FontCollection& collection_;
  ParaReuse& reuse_;
  std::vector<ParaReuse::Source>* sources_;
  const ResolvedProps base_;
  const LineMetrics fallback_;
  const bool anywhere_;
  const bool whole_ascii_;
  const std::uint64_t shared_key_;
  ParagraphShaper shaper_;
  std::optional<UScriptCode> first_script_;
  std::int32_t script_ = -1;
  const Face* face_ = nullptr;
  BlockBase next_{};
  std::uint32_t next_paragraph_ = 0;
  std::size_t breaks_ = 0;
  std::int64_t box_shift_ = 0;
};

// The paragraph starts of the text's bytes [from, to), `from` the first.
std::vector<std::uint32_t> paragraph_starts(std::string_view text, std::uint32_t from, std::uint32_t to) {
  std::vector<std::uint32_t> starts{from};
  for (std::size_t at = text.find('\n', from); at != std::string_view::npos && at + 1 < to;
       at = text.find('\n', at + 1)) {
    starts.push_back(static_cast<std::uint32_t>(at + 1));
  }
  return starts;
}

// Adds the paragraphs starting at `starts` (the last ending at `end`), whose boxes begin
// at box `box` of the layout's.
void add_paragraphs(ParagraphWalk& walk, const ParaLayout& out, const ParagraphBuild& in,
                    std::span<const std::uint32_t> starts, std::uint32_t end, bool text_end, std::size_t box,
                    std::span<const InlineBoxSpec> cover_boxes) {
  const auto n = static_cast<std::uint32_t>(in.text.size());
  const ParagraphCover cover = paragraph_cover(starts, in.ranged, cover_boxes, n);
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::uint32_t at = starts[k];
    const bool last = k + 1 == starts.size();
    const std::uint32_t to = last ? end : starts[k + 1];
    const std::size_t box_first = box;
    while (box < out.boxes.size() && (last && text_end ? out.boxes[box].index <= n : out.boxes[box].index < to)) ++box;
    walk.add(at, to, {cover.props.data() + cover.first[k], cover.first[k + 1] - cover.first[k]}, box_first, box,
             cover.cut_at_start[k]);
  }
}

// The piece of `l` starting at byte `at`; none when no piece does.
std::optional<std::uint32_t> piece_at(const ParaLayout& l, std::uint32_t at) {
  const auto it = std::lower_bound(l.pieces.begin(), l.pieces.end(), at,
                                   [](const ParaPiece& p, std::uint32_t v) { return p.text_start < v; });
  if (it == l.pieces.end() || it->text_start != at) return std::nullopt;
  return static_cast<std::uint32_t>(it - l.pieces.begin());
}

}  // namespace

void build_paragraphs(ParaLayout& out, const ParagraphBuild& in, const FontCollection& collection, ParaReuse& reuse,
                      std::vector<ParaReuse::Source>* sources) {
  const auto n = static_cast<std::uint32_t>(in.text.size());
  out.boxes = sorted_boxes({in.boxes.begin(), in.boxes.end()});
  const std::vector<std::uint32_t> starts = paragraph_starts(in.text, 0, n + 1);
  ParagraphWalk walk(out, in, collection, reuse, sources);
  out.pieces.reserve(starts.size());
  out.segments_mut().reserve(starts.size());
  if (sources) sources->reserve(starts.size());
  add_paragraphs(walk, out, in, starts, n, true, 0, out.boxes);
  walk.finish();
}

bool rebuild_paragraphs(ParaLayout& out, const ParagraphBuild& in, const ParagraphEdit& edit,
                        const FontCollection& collection, ParaReuse& reuse, std::vector<ParaReuse::Source>* sources) {
  const ParaLayout& before = *edit.before;
  const auto n = static_cast<std::uint32_t>(in.text.size());
  const std::optional<std::uint32_t> first = piece_at(before, edit.from);
  const std::uint32_t old_to = static_cast<std::uint32_t>(edit.to - edit.shift);
  const std::optional<std::uint32_t> after =
      edit.to_end ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(before.pieces.size()))
                  : piece_at(before, old_to);
  if (!first || !after || *first > *after || before.pieces.size() != before.segments().size()) return false;
  // A span or pill the edit changed covers none of the pieces kept: each kept piece's
  // brushes and boxes are numbered as before or moved with the spans and pills after the
  // edit. A number that is neither means the edit reached the piece.
  bool numbered = true;
  const auto brush = [&](std::uint16_t b) -> std::uint16_t {
    if (b == 0 || b - 1u < edit.spans_front) return b;
    if (b - 1u >= edit.spans_back) return static_cast<std::uint16_t>(b + edit.span_shift);
    numbered = false;
    return b;
  };
  const auto object = [&](std::uint32_t o) -> std::uint32_t {
    if (o < edit.objects_front) return o;
    if (o >= edit.objects_back) return static_cast<std::uint32_t>(o + edit.object_shift);
    numbered = false;
    return o;
  };
  // The boxes: the kept ones before and after the rebuilt paragraphs, and theirs between.
  const std::uint32_t box_from = *first < before.segments().size() ? before.segments()[*first].at.box
                                                                   : static_cast<std::uint32_t>(before.boxes.size());
  const std::uint32_t box_to = *after < before.segments().size() ? before.segments()[*after].at.box
                                                                 : static_cast<std::uint32_t>(before.boxes.size());
  const std::vector<InlineBoxSpec> rebuilt = sorted_boxes({in.boxes.begin(), in.boxes.end()});
  out.boxes.reserve(box_from + rebuilt.size() + (before.boxes.size() - box_to));
  // Copied as blocks, then renumbered in place.
  out.boxes.insert(out.boxes.end(), before.boxes.begin(), before.boxes.begin() + box_from);
  for (InlineBoxSpec& box : out.boxes) box.object = object(box.object);
  out.boxes.insert(out.boxes.end(), rebuilt.begin(), rebuilt.end());
  const std::size_t moved = out.boxes.size();
  out.boxes.insert(out.boxes.end(), before.boxes.begin() + box_to, before.boxes.end());
  for (std::size_t b = moved; b < out.boxes.size(); ++b) {
    InlineBoxSpec& box = out.boxes[b];
    box.index = static_cast<std::uint32_t>(box.index + edit.shift);
    box.object = object(box.object);
  }
  ParagraphWalk walk(out, in, collection, reuse, sources);
  // Kept pieces were keyed under the same whole-text properties.
  if (walk.key() != before.shared_key || !numbered) return false;
  const std::size_t count = *first + (before.pieces.size() - *after) + 8;
  out.pieces.reserve(count);
  out.segments_mut().reserve(count);
  if (sources) sources->reserve(count);
  walk.copy(edit.before, 0, *first, 0, brush);
  // A paragraph before the first real script took its script from the text after it.
  if (*first > 0 && walk.script() < 0) return false;
  const std::vector<std::uint32_t> starts = paragraph_starts(in.text, edit.from, edit.to_end ? n + 1 : edit.to);
  add_paragraphs(walk, out, in, starts, edit.to_end ? n : edit.to, edit.to_end, box_from, rebuilt);
  if (!edit.to_end) {
    // The pieces after inherit what they did before.
    if (inherited_at(before, *after) != std::pair{walk.script(), walk.face()}) return false;
    walk.set_box_shift(static_cast<std::int64_t>(box_from + rebuilt.size()) - box_to);
    walk.copy(edit.before, *after, static_cast<std::uint32_t>(before.pieces.size()), edit.shift, brush);
  }
  walk.finish();
  return numbered;
}

}  // namespace kelp::text
