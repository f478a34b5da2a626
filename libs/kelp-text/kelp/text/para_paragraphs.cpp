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
  const auto mark_cut = [&](std::uint32_t at) {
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
    for (std::size_t k = finder.holding(s); k < count && starts[k] < e; ++k) ++c.first[k + 1];
  }
  for (const InlineBoxSpec& b : boxes) mark_cut(std::min(b.index, n));
  for (std::size_t k = 0; k < count; ++k) c.first[k + 1] += c.first[k];
  c.props.resize(c.first[count]);
  std::vector<std::uint32_t> fill(c.first.begin(), c.first.end() - 1);
  for (std::uint32_t i = 0; i < ranged.size(); ++i) {
    const auto [s, e] = span_of(ranged[i]);
    if (s >= e) continue;
    for (std::size_t k = finder.holding(s); k < count && starts[k] < e; ++k) c.props[fill[k]++] = i;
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

// The script of the first grapheme that has a real one, in the paragraphs from
// `starts.front()` on (Latin when none has); each paragraph's graphemes are its own.
UScriptCode first_real_script(std::string_view text, std::span<const std::uint32_t> starts) {
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : text.size();
    const std::string_view para = text.substr(starts[k], end - starts[k]);
    for (const Grapheme& g : script_graphemes(para, grapheme_bounds(para, Utf16Text(para)))) {
      if (!g.common) return g.script;
    }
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

}  // namespace

void build_paragraphs(ParaLayout& out, const ParagraphBuild& in, const FontCollection& collection, ParaReuse& reuse,
                      std::vector<ParaReuse::Source>* sources) {
  const std::string_view text = in.text;
  const auto n = static_cast<std::uint32_t>(text.size());
  std::vector<std::uint32_t> starts{0};
  for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
    starts.push_back(static_cast<std::uint32_t>(at + 1));
  }
  const ResolvedProps base = resolve_props(in.defaults);
  const LineMetrics fallback = default_line_metrics(base, collection, in.scale);
  out.default_ascent = fallback.ascent;
  out.default_descent = fallback.descent;
  out.default_line_height = fallback.line_height;
  out.boxes = sorted_boxes({in.boxes.begin(), in.boxes.end()});
  const bool anywhere = breaks_anywhere(base, in.ranged, n);
  const bool whole_ascii = is_ascii(text);
  const ParagraphCover cover = paragraph_cover(starts, in.ranged, out.boxes, n);

  // What every paragraph's key shares: the whole-text properties and everything else
  // the shaping of any paragraph reads.
  KeyHasher shared;
  for (const Property& d : in.defaults) write_property(shared, d, 0);
  shared.write_f32(in.scale);
  shared.write(reinterpret_cast<std::uintptr_t>(&collection));
  shared.write(collection.family_count());
  shared.write(in.last_resort.emoji ? *in.last_resort.emoji + 1ull : 0);
  for (const FamilyId f : in.last_resort.families) shared.write(f);
  shared.write_bool(anywhere);
  shared.write_bool(whole_ascii);
  const std::uint64_t shared_key = shared.finish();

  // The script of the common graphemes before the text's first real one, found when a
  // paragraph without an inherited script asks for it.
  std::optional<UScriptCode> first_script;
  const auto text_first_script = [&](std::size_t from) {
    if (!first_script) first_script = first_real_script(text, std::span(starts).subspan(from));
    return *first_script;
  };

  ParagraphShaper shaper(in, collection, base, fallback, anywhere, whole_ascii);
  std::int32_t script = -1;
  const Face* face = nullptr;
  std::size_t box = 0;
  out.pieces.reserve(starts.size());
  std::vector<Segment>& segments = out.segments_mut();
  segments.reserve(starts.size());
  BlockBase next{};
  std::uint32_t next_paragraph = 0;
  if (sources) sources->clear();
  // The line breaker ends a paragraph at every line-break cluster: one a piece, at its end.
  std::size_t breaks = 0;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::uint32_t at = starts[k];
    const std::uint32_t end = k + 1 < starts.size() ? starts[k + 1] : n;
    const std::string_view para = text.substr(at, end - at);
    const bool last = k + 1 == starts.size();
    const std::size_t box_first = box;
    while (box < out.boxes.size() && (last ? out.boxes[box].index <= n : out.boxes[box].index < end)) ++box;
    const Inherited from{.lead = script >= 0 ? static_cast<UScriptCode>(script) : text_first_script(k),
                         .face = face,
                         .continues = k > 0 && !cover.cut_at_start[k]};
    const std::span<const std::uint32_t> props{cover.props.data() + cover.first[k],
                                               cover.first[k + 1] - cover.first[k]};
    std::uint16_t brush_base = 0;
    for (const std::uint32_t i : props) {
      if (const auto* b = std::get_if<prop::Brush>(&in.ranged[i].p)) {
        brush_base = brush_base == 0 ? b->index : std::min(brush_base, b->index);
      }
    }
    KeyHasher h;
    h.write(shared_key);
    h.write_str(para);
    h.write(static_cast<std::uint64_t>(from.lead));
    h.write(reinterpret_cast<std::uintptr_t>(from.face));
    h.write_bool(from.continues);
    for (const std::uint32_t i : props) {
      const RangedProperty& r = in.ranged[i];
      write_property(h, r.p, brush_base);
      h.write(std::max(r.start, at) - at);
      h.write(std::min(r.end, end) - at);
    }
    for (std::size_t b = box_first; b < box; ++b) {
      h.write(out.boxes[b].index - at);
      h.write(static_cast<std::uint64_t>(out.boxes[b].edge));
      h.write_f32(out.boxes[b].width);
    }
    ParaPiece piece{.key = h.finish(), .text_start = at, .text_end = end, .brush_base = brush_base};
    Segment segment{
        .at = {.text = at, .cluster = next.cluster, .run = next.run, .box = static_cast<std::uint32_t>(box_first)},
        .paragraph = next_paragraph,
        .brush_base = brush_base};
    std::optional<ParaReuse::Source> found = reuse.find(piece.key, para);
    if (found) {
      // The paragraph's shaping is shared with the layout that made it.
      const ParaPiece& held = found->layout->pieces[found->piece];
      segment.shaped = found->layout->segments()[found->piece].shaped;
      piece.script_out = held.script_out;
      piece.face_out = held.face_out;
    } else {
      ParagraphInput input{.text = para, .ranged = {}, .boxes = {}};
      for (const std::uint32_t i : props) {
        RangedProperty r = in.ranged[i];
        r.start = std::max(r.start, at) - at;
        r.end = std::min(r.end, end) - at;
        input.ranged.push_back(std::move(r));
      }
      for (std::size_t b = box_first; b < box; ++b) {
        InlineBoxSpec spec = out.boxes[b];
        spec.index -= at;
        input.boxes.push_back(spec);
      }
      ShapedParagraph shaped = shaper.shape(input, from);
      ++reuse.shaped;
      shaped.block.brush_base = brush_base;
      piece.script_out = shaped.script_out;
      piece.face_out = shaped.face_out;
      segment.shaped = base::Rc<ShapedBlock>::make(std::move(shaped.block));
    }
    const ShapedBlock& block = *segment.shaped;
    breaks += block.newlines;
    next.cluster += static_cast<std::uint32_t>(block.clusters.size());
    next.run += static_cast<std::uint32_t>(block.runs.size());
    // The base direction is the first paragraph's.
    if (next_paragraph == 0 && !block.paragraphs.empty()) out.rtl = (block.paragraphs.front().level & 1) != 0;
    next_paragraph += static_cast<std::uint32_t>(block.paragraphs.size());
    if (piece.script_out >= 0) script = piece.script_out;
    if (piece.face_out != nullptr) face = piece.face_out;
    segments.push_back(std::move(segment));
    out.pieces.push_back(piece);
    if (sources) sources->push_back(found ? std::move(*found) : ParaReuse::Source{});
  }
  out.pieces_are_paragraphs = breaks + 1 == out.pieces.size();
}

}  // namespace kelp::text
