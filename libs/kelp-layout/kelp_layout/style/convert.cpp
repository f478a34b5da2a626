/*
 * Packs a layout style into small fields and unpacks it again, and edits it in either form.
 * compact writes the packed fields in both forms and adds the boxed complete record when some
 * value would not come back unchanged; expand reverses this and returns the box's content when
 * there is one. The setters go through update, which compacts again after the write, so a box can
 * appear or vanish on a set. The build functions write packed fields in place, which works only
 * without a box, since a box overrides those fields. The bit layout of kinds and mode is shared by
 * all of these and must change together.
 */
#include "kelp_layout/style/convert.h"

#include <bit>
#include <utility>

namespace kelp_layout::style {

using box_layout::Align;
using box_layout::Display;
using box_layout::FlexDirection;
using box_layout::FlexWrap;
using box_layout::Overflow;
using box_layout::Position;
using box_layout::Unit;

namespace {

// Indexed by the two-bit size codes, so the order must match kPointsCode to kContentCode; it is
// the inverse of size_code.
constexpr Unit kCodeUnit[4] = {Unit::Points, Unit::Percent, Unit::Auto, Unit::Content};
// Display value (block, flow root, flex, grid, none) to code, and code to value.
constexpr std::uint8_t kDisplayToCode[5] = {1, 3, 0, 2, 4};
// compact writes codes 0 to 4. The remaining three entries keep a lookup with any three-bit value
// inside the array and decode it as none.
constexpr Display kCodeToDisplay[8] = {Display::Flex, Display::Block, Display::Grid, Display::FlowRoot,
                                       Display::None, Display::None, Display::None, Display::None};

// Returns false for a unit without a two-bit code, such as fr. The code is still set, to 0, so the
// caller can pack it without a check while the false result forces the box.
bool size_code(Length l, std::uint16_t& code) {
  switch (l.unit) {
    case Unit::Points: code = kPointsCode; return true;
    case Unit::Percent: code = kPercentCode; return true;
    case Unit::Auto: code = kAutoCode; return true;
    case Unit::Content: code = kContentCode; return true;
    default: code = 0; return false;
  }
}

// Compares bits, not numbers: -0.0f equals 0 as a number but has the sign bit set, and a style
// packed without it would expand to +0.
bool is_plus_zero_points(Length l) { return l.unit == Unit::Points && std::bit_cast<std::uint32_t>(l.value) == 0; }

// Keyword in the low four bits, modifier in the next two: keyword 4 with modifier 1 gives 0x14.
// The result is at most 0x3f, so it can't collide with the 255 that marks an unset align_self.
std::uint8_t align_byte(Align a) { return static_cast<std::uint8_t>((a.keyword & 0x0f) | ((a.modifier & 3) << 4)); }

// Clamps instead of failing, because the stored bytes are public fields and can hold any value:
// 0x3c holds keyword 12 and modifier 3 and reads back as 9 and 2.
Align align_from_byte(std::uint8_t b) {
  std::uint8_t k = b & 0x0f;
  std::uint8_t m = (b >> 4) & 3;
  return {static_cast<std::uint8_t>(k > 8 ? 9 : k), static_cast<std::uint8_t>(m > 2 ? 2 : m)};
}

// Whether an alignment survives the byte unchanged.
bool align_fits(Align a) { return a.keyword <= 9 && a.modifier <= 2 && (a.keyword <= 8 || a.modifier == 0); }

}  // namespace

Style::Style() {
  // Sizes auto (code 2 each), paddings in points.
  kinds = 0x0aaa;
  // Position code 1 (relative) in bits 3 and 4; the display code in the low three bits stays 0,
  // which is flex.
  mode = static_cast<std::uint8_t>(1 << 3);
  align_items = justify_content = align_content = 9;
  align_self = 255;
}

// Clears what the constructor sets to nonzero; the other fields are already zero from their
// initializers. Here align_self becomes 0, a stored alignment, and not the unset mark 255.
Style Style::zeroed() {
  Style s;
  s.kinds = 0;
  s.mode = 0;
  s.align_items = s.align_self = s.justify_content = s.align_content = 0;
  return s;
}

// Packs what it can and collects in fits whether expand would give the same record back. The
// packed fields are filled even when the answer is no, so display_code and position_code can be
// read without looking into the box. A field added to the record needs a check here, or its value
// is lost when no box is made.
Style Style::compact(FullStyle f) {
  Style s = zeroed();
  bool fits = true;
  const FullStyle defaults{};

  const Length sizes[6] = {f.size.width, f.size.height, f.min_size.width, f.min_size.height, f.max_size.width, f.max_size.height};
  float* values[6] = {&s.width, &s.height, &s.min_width, &s.min_height, &s.max_width, &s.max_height};
  for (int i = 0; i < 6; ++i) {
    std::uint16_t code;
    fits &= size_code(sizes[i], code);
    *values[i] = sizes[i].value;
    // Two bits for each size, width lowest: width in points and height in percent give 0 | (1 <<
    // 2) = 4. This order must match the arrays in expand and the index passed to set_size_code.
    s.kinds |= static_cast<std::uint16_t>(code << (2 * i));
  }
  const Length pads[4] = {f.padding.left, f.padding.right, f.padding.top, f.padding.bottom};
  float* pvalues[4] = {&s.padding_left, &s.padding_right, &s.padding_top, &s.padding_bottom};
  for (int i = 0; i < 4; ++i) {
    fits &= pads[i].unit == Unit::Points || pads[i].unit == Unit::Percent;
    *pvalues[i] = pads[i].value;
    // Paddings have a single bit, 12 for left up to 15 for bottom, so any unit other than points
    // and percent was refused above.
    if (pads[i].unit == Unit::Percent) s.kinds |= static_cast<std::uint16_t>(1u << (12 + i));
  }
  // Keeps the upper 16 bits of the float and accepts it only if the lower 16 are zero. 8.5 is
  // 0x41080000 and is stored as 0x4108; 0.1 has low bits set, so 0 is stored and the style gets a
  // box.
  auto half = [&](float v, std::uint16_t& out) {
    if (half_exact(v)) {
      out = upper_half(v);
    } else {
      out = 0;
      fits = false;
    }
  };
  half(f.gap.width.value, s.column_gap);
  half(f.gap.height.value, s.row_gap);
  half(f.flex_grow, s.flex_grow);
  half(f.flex_shrink, s.flex_shrink);
  fits &= f.gap.width.unit == Unit::Points || f.gap.width.unit == Unit::Percent;
  fits &= f.gap.height.unit == Unit::Points || f.gap.height.unit == Unit::Percent;

  // Two bits each from the bottom: direction, wrap, overflow x, overflow y.
  s.flow = static_cast<std::uint8_t>((static_cast<std::uint8_t>(f.flex_direction) & 3) |
                                     ((static_cast<std::uint8_t>(f.flex_wrap) & 3) << 2) |
                                     ((static_cast<std::uint8_t>(f.overflow_x) & 3) << 4) |
                                     ((static_cast<std::uint8_t>(f.overflow_y) & 3) << 6));
  auto display = static_cast<std::uint8_t>(f.display);
  std::uint8_t display_code = display < 5 ? kDisplayToCode[display] : 4;
  auto position = static_cast<std::uint8_t>(f.position);
  // Code 3 stands for any position value above 2, so the exact one is known from the box alone.
  if (position > 2) {
    position = 3;
    fits = false;
  }
  s.mode = static_cast<std::uint8_t>(display_code | (position << 3));
  if (f.gap.width.unit == Unit::Percent) s.mode |= 1 << 5;
  if (f.gap.height.unit == Unit::Percent) s.mode |= 1 << 6;
  // The basis has one bit: set for +0 points, clear for the default auto. Any other basis needs
  // the box.
  if (is_plus_zero_points(f.flex_basis)) s.mode |= 1 << 7;
  else fits &= f.flex_basis.unit == Unit::Auto && f.flex_basis.value == defaults.flex_basis.value;

  s.align_items = align_byte(f.align_items);
  s.align_self = f.align_self.is_set() ? align_byte(f.align_self) : 255;
  s.justify_content = align_byte(f.justify_content);
  s.align_content = align_byte(f.align_content);
  fits &= align_fits(f.align_items) && align_fits(f.align_self) && align_fits(f.justify_content) &&
          align_fits(f.align_content);
  // The byte 255 has no room for a modifier, so an unset align_self that carries one can't be
  // packed.
  fits &= !f.align_self.is_set() ? f.align_self.modifier == 0 : true;

  // Grid has a display code, yet it takes the box even with empty templates.
  fits &= f.display != Display::Grid;
  fits &= !f.aspect_ratio.has_value();
  // From here on the checks cover properties with no packed field. They must hold the value that a
  // default record has, because expand starts from one and leaves them alone.
  for (Length l : {f.inset.left, f.inset.right, f.inset.top, f.inset.bottom}) fits &= l.unit == Unit::Auto && l.value == 0;
  for (Length l : {f.margin.left, f.margin.right, f.margin.top, f.margin.bottom, f.border.left, f.border.right,
                   f.border.top, f.border.bottom})
    fits &= is_plus_zero_points(l);
  fits &= std::bit_cast<std::uint32_t>(f.scrollbar_width) == 0;
  fits &= f.grid_template_rows.empty() && f.grid_template_columns.empty() && f.grid_auto_rows.empty() &&
          f.grid_auto_columns.empty() && f.grid_template_areas.empty() && f.grid_row_names.empty() &&
          f.grid_column_names.empty();
  fits &= f.grid_row == defaults.grid_row && f.grid_column == defaults.grid_column;
  fits &= f.grid_auto_flow == defaults.grid_auto_flow && f.box_sizing == defaults.box_sizing;
  fits &= f.justify_items == defaults.justify_items && f.justify_self == defaults.justify_self;

  // The move comes last, since everything above still reads f.
  if (!fits) s.full = std::make_unique<FullStyle>(std::move(f));
  return s;
}

// The box wins over the packed fields when present, so a packed field written directly on a boxed
// style has no effect here. Returns a copy in both cases.
FullStyle Style::expand() const {
  if (full) return *full;
  FullStyle f;
  Length* sizes[6] = {&f.size.width, &f.size.height, &f.min_size.width, &f.min_size.height, &f.max_size.width, &f.max_size.height};
  const float values[6] = {width, height, min_width, min_height, max_width, max_height};
  for (int i = 0; i < 6; ++i) *sizes[i] = Length{kCodeUnit[(kinds >> (2 * i)) & 3], values[i]};
  Length* pads[4] = {&f.padding.left, &f.padding.right, &f.padding.top, &f.padding.bottom};
  const float pvalues[4] = {padding_left, padding_right, padding_top, padding_bottom};
  for (int i = 0; i < 4; ++i) *pads[i] = Length{(kinds >> (12 + i)) & 1 ? Unit::Percent : Unit::Points, pvalues[i]};
  f.gap.width = Length{mode & (1 << 5) ? Unit::Percent : Unit::Points, widen_half(column_gap)};
  f.gap.height = Length{mode & (1 << 6) ? Unit::Percent : Unit::Points, widen_half(row_gap)};
  f.flex_grow = widen_half(flex_grow);
  f.flex_shrink = widen_half(flex_shrink);
  f.flex_basis = mode & (1 << 7) ? Length::points(0) : Length::auto_();
  f.flex_direction = static_cast<FlexDirection>(flow & 3);
  std::uint8_t wrap = (flow >> 2) & 3;
  // Two bits can hold 3, which is above the highest wrap value accepted here, so it is lowered to
  // 2.
  f.flex_wrap = static_cast<FlexWrap>(wrap > 2 ? 2 : wrap);
  f.overflow_x = static_cast<Overflow>((flow >> 4) & 3);
  f.overflow_y = static_cast<Overflow>((flow >> 6) & 3);
  f.display = kCodeToDisplay[mode & 7];
  f.position = static_cast<Position>((mode >> 3) & 3);
  f.align_items = align_from_byte(align_items);
  f.align_self = align_self == 255 ? Align::unset() : align_from_byte(align_self);
  f.justify_content = align_from_byte(justify_content);
  f.align_content = align_from_byte(align_content);
  return f;
}

// Copying is deleted because of the owned box, so this copies by hand and gives the clone its own
// record. A new field must be added here too, or clones will have it zero.
Style Style::clone() const {
  Style s = zeroed();
  s.width = width;
  s.height = height;
  s.min_width = min_width;
  s.min_height = min_height;
  s.max_width = max_width;
  s.max_height = max_height;
  s.padding_left = padding_left;
  s.padding_right = padding_right;
  s.padding_top = padding_top;
  s.padding_bottom = padding_bottom;
  if (full) s.full = std::make_unique<FullStyle>(*full);
  s.column_gap = column_gap;
  s.row_gap = row_gap;
  s.flex_grow = flex_grow;
  s.flex_shrink = flex_shrink;
  s.kinds = kinds;
  s.flow = flow;
  s.mode = mode;
  s.align_items = align_items;
  s.align_self = align_self;
  s.justify_content = justify_content;
  s.align_content = align_content;
  return s;
}

// The form decides how floats compare. Two packed styles compare by bits, so identical NaN widths
// are equal; once a box is involved, the record's own comparison decides and a NaN makes them
// differ.
bool Style::equals(const Style& o) const {
  if (!full && !o.full) return compact_fields_equal(o);
  // At least one complete record: compare as complete styles, floats as numbers.
  if (full && o.full) return *full == *o.full;
  const FullStyle& boxed = full ? *full : *o.full;
  // Exactly one side has a box at this point, so the other one is the packed side to expand.
  const Style& packed = full ? o : *this;
  return packed.expand() == boxed;
}

// Takes the record out of the box, or expands one, lets write change it and compacts the result
// over this object. Since the whole record is judged again, undoing the last unpackable value
// drops the box: a left margin of 4 creates one, and setting it back to 0 removes it.
template <class F>
void Style::update(F&& write) {
  // Moving out of the box avoids copying the grid vectors; the emptied box is released right
  // after.
  FullStyle f = full ? std::move(*full) : expand();
  full.reset();
  write(f);
  *this = compact(std::move(f));
}

void Style::set_width(Length l) { update([&](FullStyle& f) { f.size.width = l; }); }
void Style::set_height(Length l) { update([&](FullStyle& f) { f.size.height = l; }); }
void Style::set_min_width(Length l) { update([&](FullStyle& f) { f.min_size.width = l; }); }
void Style::set_min_height(Length l) { update([&](FullStyle& f) { f.min_size.height = l; }); }
void Style::set_max_width(Length l) { update([&](FullStyle& f) { f.max_size.width = l; }); }
void Style::set_max_height(Length l) { update([&](FullStyle& f) { f.max_size.height = l; }); }
void Style::set_padding(Length l) { update([&](FullStyle& f) { f.padding = {l, l, l, l}; }); }
void Style::set_padding_left(float v) { update([&](FullStyle& f) { f.padding.left = Length::points(v); }); }
void Style::set_padding_right(float v) { update([&](FullStyle& f) { f.padding.right = Length::points(v); }); }
void Style::set_padding_top(float v) { update([&](FullStyle& f) { f.padding.top = Length::points(v); }); }
void Style::set_padding_bottom(float v) { update([&](FullStyle& f) { f.padding.bottom = Length::points(v); }); }
void Style::set_margin_x(Length l) { update([&](FullStyle& f) { f.margin.left = f.margin.right = l; }); }
void Style::set_margin_y(Length l) { update([&](FullStyle& f) { f.margin.top = f.margin.bottom = l; }); }
void Style::set_margin_left(float v) { update([&](FullStyle& f) { f.margin.left = Length::points(v); }); }
void Style::set_margin_right(float v) { update([&](FullStyle& f) { f.margin.right = Length::points(v); }); }
void Style::set_margin_top(float v) { update([&](FullStyle& f) { f.margin.top = Length::points(v); }); }
void Style::set_margin_bottom(float v) { update([&](FullStyle& f) { f.margin.bottom = Length::points(v); }); }
void Style::set_border_widths(float left, float right, float top, float bottom) {
  update([&](FullStyle& f) {
    f.border = {Length::points(left), Length::points(right), Length::points(top), Length::points(bottom)};
  });
}
void Style::set_gap_xy(float column, float row) {
  update([&](FullStyle& f) { f.gap = {Length::points(column), Length::points(row)}; });
}
void Style::set_flex(float grow) {
  // A basis of zero points has its own mode bit and 1 packs exactly, so whether this call brings
  // in a box depends on grow.
  update([&](FullStyle& f) {
    f.flex_grow = grow;
    f.flex_shrink = 1;
    f.flex_basis = Length::points(0);
  });
}
void Style::set_flex_shrink(float shrink) { update([&](FullStyle& f) { f.flex_shrink = shrink; }); }
void Style::set_aspect_ratio(float ratio) { update([&](FullStyle& f) { f.aspect_ratio = ratio; }); }
void Style::set_absolute(Length left, Length right, Length top, Length bottom) {
  update([&](FullStyle& f) {
    f.position = Position::Absolute;
    f.inset = {left, right, top, bottom};
  });
}
void Style::set_grid_columns(std::uint32_t count) {
  update([&](FullStyle& f) {
    f.display = Display::Grid;
    box_layout::TrackEntry e;
    e.repeat = box_layout::TrackEntry::Repeat::Count;
    // Clamped before narrowing to 16 bits: 0 becomes 1, and 65536 becomes 65535 instead of
    // wrapping to 0.
    e.count = static_cast<std::uint16_t>(count == 0 ? 1 : (count > 0xffff ? 0xffff : count));
    e.tracks = {box_layout::TrackSize::of(Length::fr(1))};
    f.grid_template_columns = {std::move(e)};
  });
}
void Style::set_grid_cell(std::uint32_t index) {
  update([&](FullStyle& f) {
    auto line = static_cast<std::int16_t>(index >= 0x7ffe ? 0x7fff : index + 1);
    f.grid_column = {box_layout::GridLine::line(line), box_layout::GridLine::span(1)};
    f.grid_row = {box_layout::GridLine::line(1), box_layout::GridLine::span(1)};
  });
}

void Style::fit_scroll_content(bool align_end) {
  update([&](FullStyle& f) {
    Length w = f.size.width;
    // Percent values are fractions, so 1.0f is the full width. A width in points or another
    // percentage is kept, and its minimum is then left alone as well.
    if (w.unit == Unit::Auto || (w.unit == Unit::Percent && w.value == 1.0f)) {
      f.size.width = Length::content();
      if (f.min_size.width.unit == Unit::Auto) f.min_size.width = Length::percent(1.0f);
    }
    f.flex_shrink = 0;
    if (align_end && !f.align_self.is_set()) f.align_self = Align{3, 0};
  });
}

// Fast paths.

namespace {

// Clears the old two bits before setting the new ones; with OR alone, content (3) could never
// become points (0). Index 0 and code 0 turn 0x0aaa into 0x0aa8.
void set_size_code(Style& s, int index, std::uint16_t code) {
  s.kinds = static_cast<std::uint16_t>((s.kinds & ~(3u << (2 * index))) | (code << (2 * index)));
}

}  // namespace

void build_width(Style& s, Length l) {
  if (!s.full && (l.unit == Unit::Points || l.unit == Unit::Percent)) {
    s.width = l.value;
    set_size_code(s, 0, l.unit == Unit::Points ? kPointsCode : kPercentCode);
    return;
  }
  s.set_width(l);
}

// Takes the direct path for points alone; a percent height goes through the setter.
void build_height(Style& s, Length l) {
  if (!s.full && l.unit == Unit::Points) {
    s.height = l.value;
    set_size_code(s, 1, kPointsCode);
    return;
  }
  s.set_height(l);
}

void build_padding(Style& s, float all) {
  if (!s.full) {
    s.padding_left = s.padding_right = s.padding_top = s.padding_bottom = all;
    // Drops the four padding percent bits and keeps the size codes, so an earlier percent padding
    // is not read with the new value.
    s.kinds &= 0x0fff;
    return;
  }
  s.set_padding(Length::points(all));
}

void build_gap(Style& s, float gap) {
  if (!s.full && half_exact(gap)) {
    s.column_gap = s.row_gap = upper_half(gap);
    // Clears both gap percent bits, so the new gaps read as points.
    s.mode &= static_cast<std::uint8_t>(~((1 << 5) | (1 << 6)));
    return;
  }
  s.set_gap_xy(gap, gap);
}

void build_flex(Style& s, float grow) {
  if (!s.full && half_exact(grow)) {
    s.flex_grow = upper_half(grow);
    s.flex_shrink = upper_half(1.0f);
    // Marks the basis as zero points, as set_flex does.
    s.mode |= 1 << 7;
    return;
  }
  s.set_flex(grow);
}

void build_margin_zero(Style& s) {
  if (!s.full) return;  // a compact style has zero margins already
  // The box may already be gone after this call; the next setter works with either form.
  s.set_margin_x(Length::points(0));
  s.set_margin_y(Length::points(0));
}

void build_absolute(Style& s) {
  if (!s.full) {
    // Replaces the position code with 2 (absolute) and keeps the display and flag bits. The insets
    // need no write, since a style without a box has them all auto.
    s.mode = static_cast<std::uint8_t>((s.mode & ~(3 << 3)) | (2 << 3));
    return;
  }
  // set_absolute overwrites all four insets, so the current ones are read first and passed back
  // unchanged.
  FullStyle f = s.expand();
  s.set_absolute(f.inset.left, f.inset.right, f.inset.top, f.inset.bottom);
}

}  // namespace kelp_layout::style
