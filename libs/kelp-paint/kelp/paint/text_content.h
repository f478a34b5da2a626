#pragma once
// The text branch of content painting: an already laid-out text becomes glyph instances
// in their colours, with the pieces of an editable field around them (its selection,
// composition underline, misspelling waves, caret), the looks of its links in their
// states, the fills of its marks and the character-by-character reveal.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/rc.h"
#include "kelp/el/color.h"
#include "kelp/el/edit_state.h"
#include "kelp/el/text_pill.h"
#include "kelp/paint/content.h"
#include "kelp/paint/link_looks.h"
#include "kelp/text/decorations.h"
#include "kelp/text/emit.h"
#include "kelp/text/field_scrolls.h"
#include "kelp/text/line_align.h"
#include "kelp/text/paint/marks.h"
#include "kelp/text/strip.h"
#include "kelp/text/style.h"

namespace kelp::paint {

// Characters that show up one by one: (byte offset, time) marks in increasing offset order.
struct RevealMark {
  std::vector<std::pair<std::uint32_t, double>> marks;
  float duration = 0;  // seconds
  std::optional<double> clock;  // the node's subtree clock, when it runs on one
};

// An editable field as painting sees it: its edit state (text, selection, composition,
// secure and single-line flags) and what the runtime knows around it.
struct EditView {
  const el::EditState* state = nullptr;
  bool focused = false;
  bool hidden_by_flight = false;
  bool spell_check = false;
  std::vector<el::TextRange> misspelt;  // in the field's text; waved unless they hold a collapsed caret
  // The horizontal scroll of a single-line field, layout units: kept by `scrolls` under
  // the field's key path when given (it follows the caret), else `scroll_x`.
  float scroll_x = 0;
  text::FieldScrolls* scrolls = nullptr;
  std::string_view key_path;
  el::Color caret_color{0, 0, 0, 1};
  el::Color selection_color{1, 1, 1, 0.2f};  // the field's own selection while it is focused
  std::string placeholder;
  el::Color placeholder_color{0.5f, 0.5f, 0.5f, 1};
};

// A text flight leaving a field: how much of the old text still shows (above 0 hides
// the field's placeholder, selection and caret).
struct LeavingFlight {
  double start = 0;
  float progress = 0;  // the flight's motion segment sampled at the frame time
  float old_height = 0, destination_height = 0;  // points
};
float leaving_flight_weight(const LeavingFlight& flight, double now, bool reduced_motion);

using el::PillLook;
using el::PillStyle;

struct PillImage {
  std::optional<ContentImage> image;
  float corner_radius = 0;  // points
};

struct ColouredRange {
  std::uint32_t start = 0, end = 0;  // displayed-text offsets
  el::Color color;
};

struct TextContent {
  base::Rc<text::TextLayout> layout;  // laid out at the device scale: its font sizes carry it
  el::Color color{0, 0, 0, 1};
  // A glyph's style number n > 0 takes span n − 1's colour. Read where the text's record
  // keeps them, which outlives the painting.
  std::span<const text::TextSpan> spans;
  // What its painter keeps of the spans from paint to paint (a long field is repainted
  // while its caret blinks): their colours' contrast classes, under the number that names
  // these spans, and the largest size a span sets. Read from the spans when absent.
  text::RunColours* run_colours = nullptr;
  std::uint64_t spans_serial = 0;
  struct TallestSpan {
    std::optional<float> size;  // none: no span sets one
  };
  std::optional<TallestSpan> tallest_span;
  text::TextStyle style;              // font size and line height in points
  std::optional<text::BlockKind> first_block;
  std::array<float, 3> insets{};      // left, top, right; points
  float laid_out_width = 0;           // points
  text::TextAlign alignment = text::TextAlign::start;
  text::LineAlign line_align = text::LineAlign::Start;
  bool direct_glyphs = false;
  // A text that is a piece of a longer one shaped once (a rolling text's cluster): its
  // glyphs are that shaping's, from the segment starting at `entry`, when it is drawn
  // at the scale the shaping was made for.
  struct StripPiece {
    base::Rc<text::ShapedStrip> strip;
    std::uint32_t entry = 0;
    float scale = 1;
  };
  std::optional<StripPiece> strip_piece;
  bool flight_target = false;  // a text flight draws this text's glyphs
  std::optional<EditView> edit;
  std::optional<RevealMark> reveal;
  // Boxes drawn with the text, in displayed-text offsets.
  std::vector<text::RingRange> box_ranges;     // ranges drawn as boxes behind the text
  std::vector<text::MarkBackground> marks;     // the text's decoration records
  std::vector<ColouredRange> record_colours;   // decoration records that colour their glyphs
  std::vector<ColouredRange> mark_fills;       // the fills of the text's marks, under its glyphs
  bool marks_boxed = false;                    // a decoration record asks for box ordering
  std::vector<text::StrikeRange> line_decorations;
  // Blocks of rich text: markers, quote bars and code backgrounds drawn with it.
  std::optional<text::paint::RichText> rich;
  std::span<const el::TextLink> links;  // text offsets
  LinkPaintState link_state;
  // Inline pills: their backgrounds, icons and images.
  std::vector<text::InlineItem> pills;
  PillStyle pill_style;
  el::Color default_pill_tint{0.5f, 0.5f, 0.5f, 1};
  std::vector<PillImage> pill_images;  // the pictures of pills, indexed by their object numbers
  std::optional<Elision> elided;
  // The selected byte range of a selectable text, highlighted behind its glyphs.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> selected;
  el::Color selection_color{1, 1, 1, 0.2f};
};

// The left edge of a text's lines in its box [x0, x1]: aligned only when the layout
// starts its lines at the start, by the layout's width at scale C rounded up to a pixel.
float aligned_x(float x0, float x1, float layout_width, float c, text::TextAlign alignment,
                text::LineAlign line_align);

void paint_text(ContentFrame& frame, const TextContent& text, const el::Color& colour, const ContentParams& params,
                const RasterScale& scales, std::uint32_t& glyph_count);

// How far the character at byte offset i has been revealed (0..1).
float reveal_factor(const RevealMark& reveal, std::uint32_t i, double now);

// The snap offset of a text origin coordinate: its fraction when at least 1/64.
float text_snap_offset(float v);

}  // namespace kelp::paint
