#pragma once
// kelp's paragraph engine over HarfBuzz and ICU: a ranged style builder, itemisation by
// bidi level, script and font fallback, shaping, line breaking one line at a time or all at
// once, and alignment. Everything it produces is in physical pixels.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/rc.h"
#include "kelp/text/bidi.h"
#include "kelp/text/collection.h"
#include "kelp/text/line_align.h"
#include "kelp/text/shared_list.h"
#include "kelp/text/style.h"
#include "kelp/text/wipe.h"

namespace kelp::text {

using Stack = std::vector<FamilyId>;

inline constexpr float unbounded = std::numeric_limits<float>::max();

// Properties given to the builder, for the whole text or a byte range; later ones win.
namespace prop {
struct FontStack { std::shared_ptr<const Stack> stack; };
struct Size { float points; };
struct Weight { float value; };
struct Italic { bool on; };
struct Locale { std::string tag; };
struct Features { std::vector<Feature> list; };
struct Variations { std::vector<Variation> list; };
struct LineHeightAbsolute { float points; };
struct LineHeightRelative { float factor; };
struct LetterSpacing { float points; };
struct WordSpacing { float points; };
struct Brush { std::uint16_t index; };
struct BreakAnywhere { bool on; };
}  // namespace prop

using Property = std::variant<prop::FontStack, prop::Size, prop::Weight, prop::Italic, prop::Locale,
                              prop::Features, prop::Variations, prop::LineHeightAbsolute,
                              prop::LineHeightRelative, prop::LetterSpacing, prop::WordSpacing,
                              prop::Brush, prop::BreakAnywhere>;

// A property over the bytes [start, end).
struct RangedProperty {
  Property p;
  std::uint32_t start = 0, end = 0;
};

// The two boxes of an inline object: the leading one stands at its start and
// takes a line break, the trailing one stands at its end and stays with the
// text before it.
enum class BoxEdge : std::uint8_t { leading, trailing };

struct InlineBoxSpec {
  std::uint32_t object = 0;  // the inline object the box belongs to
  BoxEdge edge = BoxEdge::leading;
  std::uint32_t index = 0;  // byte offset it stands at
  float width = 0;          // physical pixels
};

struct RunFont {
  FontBlob blob;
  std::uint32_t index = 0;
  std::uint64_t instance_key = 0;
  float size = 0;  // pixels per em
  std::uint16_t style = 0;
  std::uint8_t oblique = 0;
  SharedList<std::int16_t> coords;
  const Face* face = nullptr;
};

struct ShapedGlyph {
  std::uint32_t id = 0;  // no_glyph: nothing to draw (line breaks)
  float x_offset = 0, y_offset = 0, advance = 0;
};
inline constexpr std::uint32_t no_glyph = 0xFFFFFFFFu;

enum ClusterFlag : std::uint8_t { whitespace = 1, newline = 2, box = 4 };

struct Cluster {
  std::uint32_t start = 0, end = 0;
  float advance = 0;
  std::uint8_t flags = 0;
  std::uint32_t run = 0;  // shaped run, or the box index for boxes
  std::uint32_t glyph_start = 0, glyph_end = 0;
  bool break_before = false;
};

struct ShapedRun {
  RunFont font;
  float ascent = 0, descent = 0;  // pixels, descent positive
  float underline_offset = 0, underline_size = 0, strike_offset = 0, strike_size = 0;
  std::optional<float> cap_height;
  float line_height = 0;  // pixels
  float letter_spacing = 0, word_spacing = 0;  // pixels, already in the advances
  std::uint8_t level = 0;
  std::uint32_t cluster_start = 0, cluster_end = 0;
  SharedList<ShapedGlyph> glyphs;  // visual order
};

enum class BreakReason : std::uint8_t { wrapped, newline, end };

// A piece of a shaped run placed on a line.
struct GlyphRun {
  std::uint32_t run = 0;
  std::uint32_t cluster_start = 0, cluster_end = 0;
  std::uint32_t glyph_start = 0, glyph_end = 0;
  std::uint32_t text_start = 0, text_end = 0;
  float x = 0;  // from the layout's left edge
  float advance = 0;
};

struct LineItem {
  bool is_box = false;
  std::uint32_t index = 0;  // glyph run of the line, or the box
  float x = 0, width = 0;
};

struct Line {
  std::uint32_t text_start = 0, text_end = 0;
  std::uint32_t cluster_start = 0, cluster_end = 0;
  BreakReason reason = BreakReason::end;
  float ascent = 0, descent = 0, line_height = 0, baseline = 0, top = 0, bottom = 0;
  float advance = 0, full_advance = 0, max_advance = 0, offset = 0, indent = 0;
  float justify_extra = 0;
  // White-space clusters before the trailing white space: the gaps justification widens.
  std::uint32_t whitespace_clusters = 0;
  // The first cluster of the trailing white space (cluster_end when there is none).
  std::uint32_t content_end = 0;
  // The paragraph's embedding level: odd for a right-to-left paragraph.
  std::uint8_t level = 0;
  bool rtl() const { return (level & 1) != 0; }
  // Whether justification widens cluster k of this line.
  bool justify_gap(std::uint32_t k, std::uint8_t flags) const {
    return (flags & ClusterFlag::whitespace) != 0 && k < content_end;
  }
  std::vector<GlyphRun> runs;    // visual order
  std::vector<LineItem> items;   // visual order
};

// One paragraph's share of a layout built paragraph by paragraph: the key it was
// shaped under, its bytes, runs, clusters, boxes and bidi paragraphs, and what the
// paragraph after it inherits (the script and face its last grapheme left).
struct ParaPiece {
  std::uint64_t key = 0;
  std::uint32_t text_start = 0, text_end = 0;
  std::uint32_t run_start = 0, run_end = 0;
  std::uint32_t cluster_start = 0, cluster_end = 0;
  std::uint32_t box_start = 0;
  std::uint32_t paragraph_start = 0, paragraph_end = 0;
  std::uint16_t brush_base = 0;  // the lowest brush of its properties (0: none)
  std::int32_t script_out = -1;     // its last real script, -1 when it has none
  const Face* face_out = nullptr;  // the face of its last grapheme, none without one
  // The lines the layout's last line break gave it, with the start offset, maximum
  // advance and alignment width they were broken at; `lines_kept` when another layout
  // may copy them (no pill moved a break in it).
  std::uint32_t line_start = 0, line_end = 0;
  float break_indent = 0, break_width = 0, break_align = 0;
  bool lines_kept = false;
};

struct ParaLayout {
  ParaLayout() = default;
  ParaLayout(const ParaLayout&) = default;
  ParaLayout(ParaLayout&&) noexcept = default;
  ParaLayout& operator=(const ParaLayout&) = default;
  ParaLayout& operator=(ParaLayout&&) noexcept = default;
  // A secret text is overwritten with zeros before its memory is released.
  ~ParaLayout() {
    if (secret) wipe(text);
  }

  // How the layout is read. Readers go through these rather than the arrays below, so
  // that what stands behind them (one array for the whole text today) can change.
  std::size_t line_count() const { return lines.size(); }
  const Line& line(std::size_t i) const { return lines[i]; }
  // The last line; none without lines.
  const Line* last_line() const { return lines.empty() ? nullptr : &lines.back(); }
  // The first line for which `before` is false, the lines being ordered by it (every line
  // it holds for comes first); the line count when it holds for all.
  template <class Pred>
  std::size_t first_line_not(Pred before) const {
    return static_cast<std::size_t>(std::partition_point(lines.begin(), lines.end(), before) - lines.begin());
  }
  // The line under a y: the first whose bottom lies below it, else the last (0 without lines).
  std::uint32_t line_under(float y) const;
  std::size_t cluster_count() const { return clusters.size(); }
  const Cluster& cluster(std::size_t k) const { return clusters[k]; }
  std::size_t run_count() const { return runs.size(); }
  const ShapedRun& run(std::size_t r) const { return runs[r]; }
  const InlineBoxSpec& box(std::size_t b) const { return boxes[b]; }

  bool secret = false;
  std::string text;
  float scale = 1;
  std::vector<ShapedRun> runs;  // logical order
  std::vector<Cluster> clusters;
  std::vector<InlineBoxSpec> boxes;
  std::vector<Line> lines;
  // The paragraphs' directions; `rtl` is the base direction, the first paragraph's.
  std::vector<BidiParagraph> paragraphs;
  bool rtl = false;
  LineAlign alignment = LineAlign::Start;
  float width = 0, full_width = 0, height = 0;
  float default_ascent = 0, default_descent = 0, default_line_height = 0;
  // Filled by a build that went paragraph by paragraph (a text that is not secret and
  // holds a line break), for the builds that follow to copy from.
  std::vector<ParaPiece> pieces;
  // Each piece holds one paragraph of the line breaker (its only line break is the
  // line feed that ends it), so the line breaker can record and copy lines by piece.
  bool pieces_are_paragraphs = false;
};

// The shaped paragraphs later builds may copy: each key found in the living layout that
// last recorded it. Layouts are observed, never kept alive.
class ParaReuse {
 public:
  struct Source {
    base::Rc<ParaLayout> layout;
    std::uint32_t piece = 0;
  };
  // The living layout that shaped a paragraph of this key and text.
  std::optional<Source> find(std::uint64_t key, std::string_view text);
  // The pieces of `layout` become the ones found under their keys.
  void record(const base::Rc<ParaLayout>& layout);
  void clear();
  std::size_t size() const { return entries_.size(); }
  // Paragraphs shaped because no living layout held them.
  std::uint32_t shaped = 0;

 private:
  struct Entry {
    base::Weak<ParaLayout> layout;
    std::uint32_t piece = 0;
  };
  std::unordered_map<std::uint64_t, Entry> entries_;
  std::size_t purge_at_ = 4096;
};

struct FallbackSource {
  const FontCollection* collection = nullptr;
  std::optional<std::string> language;
};

class ParaBuilder {
 public:
  // A short text moved out of `text` leaves its bytes in the moved-from object: wiped.
  ParaBuilder(std::string text, float scale) : text_(std::move(text)), scale_(scale) {
    wipe(text);
    defaults_.reserve(std::variant_size_v<Property>);  // one default of each kind at most
  }
  ~ParaBuilder() { wipe(text_); }
  ParaBuilder(const ParaBuilder&) = delete;
  ParaBuilder& operator=(const ParaBuilder&) = delete;
  void push_default(Property p) { defaults_.push_back(std::move(p)); }
  void push(Property p, std::uint32_t start, std::uint32_t end) {
    if (start < end) ranged_.push_back({.p = std::move(p), .start = start, .end = end});
  }
  void push_inline_box(InlineBoxSpec box) { boxes_.push_back(box); }
  // Families tried after the script fallbacks: the emoji family first for pictographs.
  void set_last_resort(std::optional<FamilyId> emoji, std::vector<FamilyId> families) {
    emoji_ = emoji;
    last_resort_ = std::move(families);
  }
  // A secret text is shaped so that no copy of it outlives the build unwiped.
  void set_secret(bool on) { secret_ = on; }
  // A text of several paragraphs that is not secret is shaped a paragraph at a time
  // when `reuse` is given, copying the paragraphs it already holds.
  // `sources` receives, for each piece, the layout it was copied from (empty for a
  // paragraph shaped anew), which line breaking may copy lines from.
  ParaLayout build(const FontCollection& collection, ParaReuse* reuse = nullptr,
                   std::vector<ParaReuse::Source>* sources = nullptr);

 private:
  std::string text_;
  float scale_;
  std::vector<Property> defaults_;
  std::vector<RangedProperty> ranged_;
  std::vector<InlineBoxSpec> boxes_;
  std::optional<FamilyId> emoji_;
  std::vector<FamilyId> last_resort_;
  bool secret_ = false;
};

class LineBreaker {
 public:
  explicit LineBreaker(ParaLayout& layout);
  // Breaks the next line; nothing once the text is used up.
  std::optional<BreakReason> break_next(float start_offset, float max_advance, float align_width);
  // Appends the lines of `src`'s piece `from` as the lines of this layout's piece `to`
  // (the same paragraph, shaped alike): moved down to the next line's top, with their
  // bytes, clusters, runs and boxes renumbered.
  void take_lines(const ParaLayout& src, const ParaPiece& from, const ParaPiece& to);
  void finish();

 private:
  ParaLayout& layout_;
  std::uint32_t cursor_ = 0;
  bool done_ = false;
  float y_ = 0;
};

void break_all_lines(ParaLayout& layout, float max_advance);
void align(ParaLayout& layout, LineAlign alignment);

}  // namespace kelp::text
