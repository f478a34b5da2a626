#pragma once
// The text record of a text element: the text, its style and spans, and the
// records that links, text inputs and live texts attach to it. Shared between
// elements and retained nodes, copied on write; a secure record never lets
// its text be copied out and zero-fills it when released.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelp/el/color.h"
#include "kelp/el/field_change.h"
#include "kelp/el/handlers.h"
#include "kelp/el/link_details.h"
#include "kelp/el/mark_kind.h"
#include "kelp/el/shared_text.h"
#include "kelp/el/text_pill.h"
#include "kelp/el/text_style.h"
#include "kelp/runtime/live/live_cell.h"

namespace kelp::el {

// Byte offsets into the record's text; start <= end.
struct TextRange {
  std::uint32_t start = 0, end = 0;
  bool operator==(const TextRange&) const = default;
};

// A link over a range of the text. Its title, tooltip and state looks sit in its
// shared details: most links have none, and a field writes thousands of records.
struct TextLink {
  SharedText target;
  std::optional<Color> color;  // paint data
  SharedLinkDetails details;
  std::uint64_t hit = 0;  // hit data of the link code
  TextRange range;
};

// Records of seven words; a split record's fifth and sixth words are its range,
// an edit record's first two.
using WordRecord = std::array<std::uint32_t, 7>;
inline TextRange split_range_of(const WordRecord& r) { return {r[4], r[5]}; }
inline TextRange edit_range_of(const WordRecord& r) { return {r[0], r[1]}; }

struct RangeNote {
  std::optional<std::string> text;
  TextRange range;
};

// How a decoration run of a text input is drawn: the mark kind that made it.
struct RunStyle {
  MarkKind mark_kind = MarkKind::Bold;
  bool operator==(const RunStyle&) const = default;
};

struct DecorationRun {
  std::optional<RunStyle> style;
  std::optional<Color> color;
  TextRange range;
  bool operator==(const DecorationRun&) const = default;
};

// Mark colours of a text input: the text colour of code marks (absent: the
// text colour), a second option, then the colours: the code marks' background,
// the band behind code lines, the link colour and the bar beside quote lines.
struct FieldPaint {
  std::optional<Color> code_text;
  std::optional<Color> second;
  std::array<Color, 4> colors{
      Color{0.146532834f, 0.16828993f, 0.207154155f, 0.16f}, Color{0.108639397f, 0.126546204f, 0.158860907f, 0.12f},
      Color{0.0441228598f, 0.334699184f, 0.922464371f, 1.0f}, Color{0.163340271f, 0.222418696f, 0.315232754f, 0.45f}};
  bool operator==(const FieldPaint&) const = default;
};

struct LayoutKey {
  float width = 0;
  std::uint64_t key = 0;
  std::optional<text::TextChange> change;  // the edit that made the text, from a layout's key
};

// The text as the view wrote it, with one (written offset, shown offset) pair
// per written character and a final (written length, shown length) pair.
struct AsWritten {
  std::string text;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> map;
};

struct RollingBinding {
  std::shared_ptr<const void> state;
  std::array<std::uint32_t, 2> words{};
  std::uint64_t value = 0;
};

struct MarkPaint {
  std::array<std::uint8_t, 16> value{};
  std::optional<Color> color;
};

// A byte range [start, end) of a text with its own fill and, optionally, text
// colour. A named mark is also an anchor: other code finds the place by name.
struct TextMark {
  std::optional<std::string> name;
  Color fill;
  std::optional<Color> color;
  std::uint32_t start = 0, end = 0;
};

enum class TextCase : std::uint8_t { Upper = 0, Lower = 1, AsWritten = 2 };

// How `El::truncate` cuts a text that does not fit its one line: at the end,
// with an ellipsis, the only way the system cuts.
enum class TruncateMode : std::uint8_t { EndEllipsis = 0 };

// A link of the text activated: its target (the held modifiers ride on the Tx).
using LinkHandler = SharedFn<void(HS, std::string_view target, Tx&)>;
// A link's context menu asked for, at a window point.
using LinkSecondaryHandler = SharedFn<void(HS, std::string_view target, Tx&, Point)>;

// A piece of a text shaped once for several nodes (one long text cut into pieces): the
// whole text, shared by the pieces, and the byte offset where this node's piece starts.
struct SharedRuns {
  std::shared_ptr<const std::string> text;
  std::uint32_t entry = 0;
};

// The record's fields, copied and moved member by member; `TextBody` adds the
// zero-fill around those operations.
struct TextFields {
  // The text's layout-cache key at one scale, worked out once at commit so that laying
  // the same record out again hashes nothing. It is derived from the record's own text,
  // spans, style and options, so it is written into a record that others share (they
  // hold the same text); every change of the record goes through a copy or `text_mut`,
  // which drop it.
  mutable std::optional<LayoutKey> layout_key;
  // A digest of all that a text input's build made the text, spans and pills from (the
  // synced content of its edit state and the look of its marks): the commit makes the
  // layout key from it and the style instead of hashing the text and spans again, and the
  // key of the text before the field's last edit, with the edit, when the build knew it.
  // Set by that build only; dropped with `layout_key` by every change of the record, and by
  // the commit once it has made the key.
  mutable std::optional<BuiltFrom> built_from;
  TextStyle style;
  std::string text;
  std::vector<TextSpan> spans;  // sorted by start, not overlapping
  std::vector<TextLink> links;
  std::vector<TextRange> copy_skips;
  std::vector<WordRecord> split_ranges;
  std::vector<WordRecord> edit_ranges;
  std::vector<RangeNote> range_notes;
  std::vector<std::uint16_t> line_kinds;
  std::vector<std::uint32_t> line_values;
  // Lines that continue the list item of the line before them: no marker of their own.
  std::vector<std::uint32_t> soft_breaks;
  std::vector<DecorationRun> decoration_runs;
  FieldPaint field_paint;
  Color color{1, 1, 1, 1};
  std::uint64_t line_limit = 0;
  std::optional<SharedRuns> shared_runs;
  // A live text: the node shows the cell's value, kept current by the runtime.
  std::shared_ptr<const runtime::live::Live<std::string>> live_source;
  TxHandler callback;
  LinkHandler on_link;
  LinkSecondaryHandler on_link_secondary;
  std::optional<RollingBinding> rolling;
  std::optional<AsWritten> as_written;
  Color selection_color{1, 1, 1, 0.2f};
  std::optional<MarkPaint> mark_paint;
  std::vector<TextMark> marks;  // in declaration order; the index is a mark's identity
  std::vector<TextPill> pills;  // inline tokens in its lines
  PillStyle pill_style;
  Color default_pill_tint{0.5f, 0.5f, 0.5f, 1};
  float fade_limit = -1.0f;    // negative: unset
  float fade_length = 1.5f;    // in multiples of the font size
  // Appended words fade in one after another, each over this many seconds;
  // negative: the text appears as it comes.
  float word_duration = -1.0f;
  std::uint8_t color_set = 0;  // the inherited colour no longer replaces `color`
  std::uint8_t wrap = 0;
  std::uint8_t truncate = 0;
  std::uint8_t fade = 0;
  std::uint8_t justify = 0;
  std::uint8_t selectable = 0;
  std::uint8_t click_select_off = 0;  // selectable, but a press does not start a selection
  bool secure = false;
  bool revealed = false;
  std::uint8_t break_anywhere = 0;
  std::uint8_t option = 1;
  TextAlign align = TextAlign::start;
  TruncateMode truncate_mode = TruncateMode::EndEllipsis;
  TextCase text_case = TextCase::AsWritten;
};

struct TextBody : TextFields {
  // The text is moved in; what the move leaves in `t` is zero-filled.
  explicit TextBody(std::string t = {});
  // Defined in text_body.cpp: the member-wise copy of every field is large,
  // and each file that copies a record on write would instantiate it.
  TextBody(const TextBody&);
  // A short text moved out stays in the moved-from record's string: the
  // moved-from record is zero-filled whether or not it is secure yet, since
  // a record may be made secure after it was built (and a moved-from
  // temporary's frame is reused by later records).
  TextBody(TextBody&& other) noexcept;
  // Not assignable: an assignment would release the old text without the
  // zero-fill that a secure record owes it.
  TextBody& operator=(const TextBody&) = delete;
  TextBody& operator=(TextBody&&) = delete;
  // A secure record zero-fills its text and its written copy first.
  ~TextBody();

  // The written text behind a shown range, without the `copy_skips` ranges;
  // nothing for a secure record or a range off character boundaries.
  std::optional<std::string> copy_text(std::uint32_t start, std::uint32_t end) const;
  // The slice of written text behind a shown range; a range that covers part
  // of a character's transformed form widens to the whole written character.
  std::optional<std::string_view> written_slice(std::uint32_t start, std::uint32_t end) const;
  // Replaces the text, zero-filling the old bytes, and clears `layout_key` and `built_from`.
  void replace_text(std::string next);
  // Reduces a hidden secure record to its mask: twelve bullets, or nothing
  // for an empty text.
  void mask_secure();
};

// Twelve U+2022 BULLET characters: how a hidden secure text of a multi-line
// field or a plain record is shown, whatever its length.
inline constexpr std::string_view kSecureMask =
    "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";

}  // namespace kelp::el
