#pragma once
// kelp's paragraph engine over HarfBuzz and ICU: a ranged style builder, itemisation by
// bidi level, script and font fallback, shaping, line breaking one line at a time or all at
// once, and alignment. Everything it produces is in physical pixels.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <span>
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

// What a layout was built from besides its text (see layout_basis.h).
struct LayoutBasis;
struct ParagraphEdit;
struct ParagraphBuild;
// Storage kept from dropped layouts (see layout_storage.h).
struct LayoutStorage;

inline constexpr float unbounded = std::numeric_limits<float>::max();

// Properties given to the builder, for the whole text or a byte range; later ones win.
namespace prop {
struct FontStack {
  std::shared_ptr<const Stack> stack;
};
struct Size {
  float points;
};
struct Weight {
  float value;
};
struct Italic {
  bool on;
};
struct Locale {
  std::string tag;
};
struct Features {
  std::vector<Feature> list;
};
struct Variations {
  std::vector<Variation> list;
};
struct LineHeightAbsolute {
  float points;
};
struct LineHeightRelative {
  float factor;
};
struct LetterSpacing {
  float points;
};
struct WordSpacing {
  float points;
};
struct Brush {
  std::uint16_t index;
};
struct BreakAnywhere {
  bool on;
};
}  // namespace prop

using Property = std::variant<prop::FontStack, prop::Size, prop::Weight, prop::Italic, prop::Locale, prop::Features,
                              prop::Variations, prop::LineHeightAbsolute, prop::LineHeightRelative, prop::LetterSpacing,
                              prop::WordSpacing, prop::Brush, prop::BreakAnywhere>;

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
  float line_height = 0;                       // pixels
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

// What a line is, apart from the pieces it holds.
struct LineHead {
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
};

// A line as the line breaker writes it into its block: its bytes, clusters, runs and
// boxes numbered from the block's first, its y from the block's top.
struct BrokenLine : LineHead {
  std::vector<GlyphRun> runs;   // visual order
  std::vector<LineItem> items;  // visual order
};

// Where a block stands in its layout: what its bytes, clusters, runs and boxes are
// numbered from.
struct BlockBase {
  std::uint32_t text = 0, cluster = 0, run = 0, box = 0;
};

inline GlyphRun placed(GlyphRun g, const BlockBase& at) {
  g.run += at.run;
  g.cluster_start += at.cluster;
  g.cluster_end += at.cluster;
  g.text_start += at.text;
  g.text_end += at.text;
  return g;
}
inline LineItem placed(LineItem item, const BlockBase& at) {
  if (item.is_box) item.index += at.box;
  return item;
}

// A line's runs or items as a block holds them, each numbered as the layout reads it.
template <class T>
class PlacedList {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = T;
    Iterator() = default;
    Iterator(const T* at, BlockBase base) : at_(at), base_(base) {}
    T operator*() const { return placed(*at_, base_); }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    const T* at_ = nullptr;
    BlockBase base_;
  };
  PlacedList() = default;
  PlacedList(const std::vector<T>& items, BlockBase base) : data_(items.data()), size_(items.size()), base_(base) {}
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T operator[](std::size_t i) const { return placed(data_[i], base_); }
  T front() const { return (*this)[0]; }
  T back() const { return (*this)[size_ - 1]; }
  Iterator begin() const { return {data_, base_}; }
  Iterator end() const { return {data_ + size_, base_}; }

 private:
  const T* data_ = nullptr;
  std::size_t size_ = 0;
  BlockBase base_;
};

// A line as a layout is read: in the layout's numbering and place.
struct Line : LineHead {
  PlacedList<GlyphRun> runs;   // visual order
  PlacedList<LineItem> items;  // visual order
};

// The shaping of one paragraph (or of a whole text built at once), numbered from its
// own first byte, cluster, run and box. Layouts share blocks: a block never changes once
// a layout holds it.
struct ShapedBlock {
  std::vector<ShapedRun> runs;  // logical order
  std::vector<Cluster> clusters;
  // The paragraphs' directions.
  std::vector<BidiParagraph> paragraphs;
  // The brush its runs' styles were numbered from (a later layout may number them from another).
  std::uint16_t brush_base = 0;
  // Its line-break clusters.
  std::uint32_t newlines = 0;
};

// The lines of one shaped block, broken at one set of widths, from y 0; shared as the
// shaped block is.
struct LineBlock {
  std::vector<BrokenLine> lines;
  float width = 0, full_width = 0, height = 0;
  // Whether its lines were broken against no width: they take the layout's width.
  bool unbounded = false;
  // The alignment and the layout width its lines were aligned with.
  std::optional<LineAlign> aligned;
  float aligned_width = 0;
};

// A block of a layout with its place: the numbers its shaping and lines start from.
struct Segment {
  base::Rc<ShapedBlock> shaped;
  base::Rc<LineBlock> lines;
  BlockBase at;
  std::uint32_t paragraph = 0;   // its first bidi paragraph
  std::uint32_t line = 0;        // its first line
  float y = 0;                   // its top
  std::uint16_t brush_base = 0;  // the brush its runs' styles are numbered from here
};

// One paragraph's share of a layout built paragraph by paragraph (its segment has the
// same index): the key it was shaped under, its bytes, and what the paragraph after it
// inherits (the script and face its last grapheme left).
struct ParaPiece {
  std::uint64_t key = 0;
  std::uint32_t text_start = 0, text_end = 0;
  std::uint16_t brush_base = 0;    // the lowest brush of its properties (0: none)
  std::int32_t script_out = -1;    // its last real script, -1 when it has none
  const Face* face_out = nullptr;  // the face of its last grapheme, none without one
  // The start offset, maximum advance and alignment width the layout's last line break
  // broke its lines at; `lines_kept` when another layout may share them (no pill moved a
  // break in it).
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

  // The last text frame in which a node kept this layout without looking it up: the
  // caches' trim counts the layout as used then.
  mutable std::uint32_t kept_frame = 0;

  // How the layout is read: lines, clusters and runs in the layout's numbering, found in
  // the blocks that hold them.
  std::size_t line_count() const;
  Line line(std::size_t i) const;
  // The last line; none without lines.
  std::optional<Line> last_line() const;
  // The first line for which `before` is false, the lines being ordered by it (every line
  // it holds for comes first); the line count when it holds for all.
  template <class Pred>
  std::size_t first_line_not(Pred before) const {
    std::size_t lo = 0, hi = line_count();
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (before(line(mid))) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo;
  }
  // The line under a y: the first whose bottom lies below it, else the last (0 without lines).
  std::uint32_t line_under(float y) const;
  std::size_t cluster_count() const;
  Cluster cluster(std::size_t k) const;
  std::size_t run_count() const;
  ShapedRun run(std::size_t r) const;
  const InlineBoxSpec& box(std::size_t b) const { return boxes[b]; }

  // The blocks, for the builder and the line breaker.
  const std::vector<Segment>& segments() const { return segments_; }
  std::vector<Segment>& segments_mut() { return segments_; }
  // The one block of a layout built whole (made when absent), to be written.
  ShapedBlock& whole_shaped();

  bool secret = false;
  std::string text;
  float scale = 1;
  std::vector<InlineBoxSpec> boxes;
  // `rtl` is the base direction, the first paragraph's.
  bool rtl = false;
  LineAlign alignment = LineAlign::Start;
  float width = 0, full_width = 0, height = 0;
  float default_ascent = 0, default_descent = 0, default_line_height = 0;
  // Filled by a build that went paragraph by paragraph (a text that is not secret and
  // holds a line break), one a segment, for the builds that follow to share.
  std::vector<ParaPiece> pieces;
  // Each piece holds one paragraph of the line breaker (its only line break is the
  // line feed that ends it), so the line breaker can record and share lines by piece.
  bool pieces_are_paragraphs = false;
  // The key every piece's key starts from: what the shaping of any paragraph reads.
  std::uint64_t shared_key = 0;
  // The spans and pills the layout was built from, for the build of an edited text to
  // find the paragraphs they leave alone; none when the layout cannot serve one.
  std::shared_ptr<const LayoutBasis> basis;

 private:
  // The segment holding item i, `base` reading where each starts and `count` how many it holds.
  template <class Base, class Count>
  std::size_t segment_of(std::size_t i, Base base, Count count) const;

  std::vector<Segment> segments_;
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
  // Where the pieces of a layout built from the layout before an edit came from: its pieces
  // [first, rebuilt_end) are new, those in front are the earlier layout's at the same
  // index, and those after are its pieces from `after` on.
  struct EditedPieces {
    base::Rc<ParaLayout> before;
    std::uint32_t first = 0, rebuilt_end = 0, after = 0;
  };
  // The same for a layout built from `edit.before`: only its new pieces are recorded; the
  // kept ones stay found where they were, and are followed to `layout` once their layout
  // is gone.
  void record_edit(const base::Rc<ParaLayout>& layout, const EditedPieces& edit);
  void clear();
  std::size_t size() const { return entries_.size(); }
  // The living layouts recorded last, the latest first: an edited text is built from one.
  std::vector<base::Rc<ParaLayout>> recent() const;
  // Their spans were resolved against fonts that changed: no edited text is built from them.
  void forget_recent() { recent_.clear(); }
  // Paragraphs shaped because no living layout held them.
  std::uint32_t shaped = 0;

 private:
  // A layout told apart from others while it is gone: the address its record held it at,
  // which no other record takes while an observer keeps the record's node.
  using Identity = const ParaLayout*;
  struct Entry {
    base::Weak<ParaLayout> layout;
    Identity id = nullptr;
    std::uint32_t piece = 0;
  };
  // An edit that built `to` from `from`: the pieces of `from` before `first` stand at the
  // same index in `to`, those from `after` on `shift` further; the ones between are gone.
  struct Forward {
    base::Weak<ParaLayout> from, to;
    Identity from_id = nullptr, to_id = nullptr;
    std::uint32_t first = 0, after = 0;
    std::int64_t shift = 0;
  };
  // The living layout holding an entry's piece, the entry moved along the edits made since
  // its layout went; none when no living layout holds it.
  base::Rc<ParaLayout> resolve(Entry& e) const;
  void make_recent(const base::Rc<ParaLayout>& layout, const base::Weak<ParaLayout>& weak);
  // Drops the entries no living layout holds, the others moved to the layout holding them.
  void purge();
  std::unordered_map<std::uint64_t, Entry> entries_;
  // The edits followed by entries of layouts that are gone, the latest last; emptied by a
  // purge, which moves every entry to its layout.
  std::vector<Forward> forwards_;
  std::size_t purge_at_ = 4096;
  std::vector<base::Weak<ParaLayout>> recent_;
};

struct FallbackSource {
  const FontCollection* collection = nullptr;
  std::optional<std::string> language;
};

class ParaBuilder {
 public:
  // A short text moved out of `text` leaves its bytes in the moved-from object: wiped.
  // The defaults are kept in the thread's list from one builder to the next (one builder
  // at a time; one inside another has its own), so that a builder given the same kinds of
  // default as the one before takes no heap block for them.
  ParaBuilder(std::string text, float scale);
  ~ParaBuilder();
  ParaBuilder(const ParaBuilder&) = delete;
  ParaBuilder& operator=(const ParaBuilder&) = delete;
  void push_default(Property p) {
    if (defaults_used_ < defaults_.size()) {
      defaults_[defaults_used_] = std::move(p);
    } else {
      defaults_.push_back(std::move(p));
    }
    ++defaults_used_;
  }
  // The next default, of kind P, for the caller to set every field of: the kept default
  // in its place when it is of that kind (its old values, and the capacity of its lists),
  // else a new one.
  template <class P>
  P& next_default() {
    if (defaults_used_ == defaults_.size()) defaults_.emplace_back(std::in_place_type<P>);
    Property& slot = defaults_[defaults_used_++];
    if (P* kept = std::get_if<P>(&slot)) return *kept;
    return slot.template emplace<P>();
  }
  void push(Property p, std::uint32_t start, std::uint32_t end) {
    if (start < end) ranged_.push_back({.p = std::move(p), .start = start, .end = end});
  }
  void push_inline_box(InlineBoxSpec box) { boxes_.push_back(box); }
  // Families tried after the script fallbacks: the emoji family first for pictographs.
  // The families are read in place: they must outlive the build.
  void set_last_resort(std::optional<FamilyId> emoji, std::span<const FamilyId> families) {
    emoji_ = emoji;
    last_resort_ = families;
  }
  // A secret text is shaped so that no copy of it outlives the build unwiped.
  void set_secret(bool on) { secret_ = on; }
  // The whole-text build takes its lists from `storage` (a text that is not secret only).
  void set_storage(LayoutStorage* storage) { storage_ = storage; }
  // A text of several paragraphs that is not secret is shaped a paragraph at a time
  // when `reuse` is given, copying the paragraphs it already holds.
  // `sources` receives, for each piece, the layout it was copied from (empty for a
  // paragraph shaped anew), which line breaking may copy lines from.
  ParaLayout build(const FontCollection& collection, ParaReuse* reuse = nullptr,
                   std::vector<ParaReuse::Source>* sources = nullptr);
  // The build of an edited text from the layout of the text before it, the properties and
  // boxes given being those of the paragraphs it rebuilds; none when it must be built whole.
  std::optional<ParaLayout> rebuild(const FontCollection& collection, ParaReuse& reuse, const ParagraphEdit& edit,
                                    std::vector<ParaReuse::Source>* sources);
  // Whether the text is ASCII, known to the caller: spares a pass over it.
  void set_ascii(bool ascii) { ascii_ = ascii; }

 private:
  // What the paragraph builder reads of this builder, over the text moved into a layout.
  ParagraphBuild paragraph_build(std::string_view text) const;
  std::span<const Property> defaults() const { return std::span(defaults_).first(defaults_used_); }

  std::string text_;
  float scale_;
  // The defaults given are the first `defaults_used_`; those after are kept for later builders.
  std::vector<Property> defaults_;
  std::size_t defaults_used_ = 0;
  bool kept_defaults_ = false;  // `defaults_` is the thread's list, given back when done
  std::vector<RangedProperty> ranged_;
  std::vector<InlineBoxSpec> boxes_;
  std::optional<FamilyId> emoji_;
  std::span<const FamilyId> last_resort_;
  bool secret_ = false;
  LayoutStorage* storage_ = nullptr;
  std::optional<bool> ascii_;
};

// Breaks the lines of one shaped block into its line block.
class LineBreaker {
 public:
  struct Defaults {
    float ascent = 0, descent = 0, line_height = 0;
  };
  // `boxes` from the block's first box; `text_size` its bytes. The lines' lists come from
  // `storage` when given.
  LineBreaker(const ShapedBlock& shaped, std::span<const InlineBoxSpec> boxes, std::uint32_t text_size,
              Defaults defaults, LineBlock& out, LayoutStorage* storage = nullptr);
  // Breaks the next line; nothing once the text is used up.
  std::optional<BreakReason> break_next(float start_offset, float max_advance, float align_width);
  // Whether every cluster is on a line.
  bool used_up() const { return cursor_ >= shaped_.clusters.size(); }
  // The block's width, full width and height.
  void finish();

 private:
  const ShapedBlock& shaped_;
  std::span<const InlineBoxSpec> boxes_;
  std::uint32_t text_size_;
  Defaults defaults_;
  LineBlock& out_;
  LayoutStorage* storage_;
  std::uint32_t cursor_ = 0;
  bool done_ = false;
  float y_ = 0;
};

// Places the segments' lines one under the other and sets the layout's width, full
// width and height.
void finish_lines(ParaLayout& layout);
// A new line block for the segment, to break its lines into; the storage of the one it held
// goes to `storage` when given.
LineBlock& fresh_lines(Segment& s, LayoutStorage* storage = nullptr);
// The bytes of segment i.
std::uint32_t segment_text_size(const ParaLayout& layout, std::size_t i);
// The metrics of a line that holds no run.
LineBreaker::Defaults line_defaults(const ParaLayout& layout);
void break_all_lines(ParaLayout& layout, float max_advance, LayoutStorage* storage = nullptr);
void align(ParaLayout& layout, LineAlign alignment);

}  // namespace kelp::text
