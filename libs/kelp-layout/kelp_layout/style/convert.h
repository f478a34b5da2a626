#pragma once
// The layout style every element and layout node carries: a compact form for the
// common properties (sizes, paddings, gaps, flex factors, display, position, overflow,
// alignment) and the complete engine record, boxed, only when something else is set.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/bytes.h"
#include "box_layout/style.h"

namespace kelp_layout::style {

using FullStyle = box_layout::Style;
using box_layout::Length;

// Two-bit size kind codes and the length kinds they stand for.
inline constexpr std::uint16_t kPointsCode = 0, kPercentCode = 1, kAutoCode = 2, kContentCode = 3;

class Style {
 public:
  // The element default: sizes auto, paddings zero points, flex row, relative position,
  // alignments unset.
  Style();
  Style(const Style&) = delete;
  Style& operator=(const Style&) = delete;
  Style(Style&&) noexcept = default;
  Style& operator=(Style&&) noexcept = default;

  // Every field zero: display flex, position 0, every size zero points.
  static Style zeroed();
  static Style compact(FullStyle full);
  FullStyle expand() const;
  Style clone() const;
  bool has_full() const { return full != nullptr; }

  // Setters: expand, write, compact again.
  void set_width(Length l);
  void set_height(Length l);
  void set_min_width(Length l);
  void set_min_height(Length l);
  void set_max_width(Length l);
  void set_max_height(Length l);
  void set_padding(Length l);
  void set_padding_left(float v);
  void set_padding_right(float v);
  void set_padding_top(float v);
  void set_padding_bottom(float v);
  void set_margin_x(Length l);
  void set_margin_y(Length l);
  void set_margin_left(float v);
  void set_margin_right(float v);
  void set_margin_top(float v);
  void set_margin_bottom(float v);
  void set_border_widths(float left, float right, float top, float bottom);
  void set_gap_xy(float column, float row);
  void set_flex(float grow);  // grow = argument, shrink 1, basis zero points
  void set_flex_shrink(float shrink);
  void set_aspect_ratio(float ratio);
  void set_absolute(Length left, Length right, Length top, Length bottom);
  void set_grid_columns(std::uint32_t count);
  void set_grid_cell(std::uint32_t index);

  // For the only child of a scroll viewport: content width (at least the viewport's),
  // no shrinking, and, with `align_end`, aligned to the end when unset.
  void fit_scroll_content(bool align_end);

  // Same complete style, whichever form each side is held in.
  bool equals(const Style& other) const;
  // Both compact: the value fields bit for bit, then the bytes.
  bool compact_fields_equal(const Style& other) const;

  // Compact fields.
  float width = 0, height = 0, min_width = 0, min_height = 0, max_width = 0, max_height = 0;
  float padding_left = 0, padding_right = 0, padding_top = 0, padding_bottom = 0;
  std::unique_ptr<FullStyle> full;
  std::uint16_t column_gap = 0, row_gap = 0;
  std::uint16_t flex_grow = 0, flex_shrink = 0;
  std::uint16_t kinds = 0;
  std::uint8_t flow = 0;
  std::uint8_t mode = 0;
  std::uint8_t align_items = 0, align_self = 0, justify_content = 0, align_content = 0;

  // The display code (three bits) and position code, readable in both forms.
  std::uint8_t display_code() const { return mode & 7; }
  std::uint8_t position_code() const { return (mode >> 3) & 3; }

 private:
  template <class F>
  void update(F&& write);
};

// The builders' fast paths: they write the compact fields directly when the style has
// no box and the value has a compact form, and fall back to the setters otherwise. Each
// gives exactly what the setter gives.
void build_width(Style& s, Length l);
void build_height(Style& s, Length l);
void build_padding(Style& s, float all);
void build_gap(Style& s, float gap);
void build_flex(Style& s, float grow);
void build_margin_zero(Style& s);
void build_absolute(Style& s);

// The ten value fields bit for bit and the sixteen bytes after the box, as two runs
// of words: the layout store compares every node's style each commit, and field by
// field that was forty instructions and a call. The record holds a pointer owner,
// which makes it not standard-layout to clang; it has no virtual base, so both
// compilers place the fields as declared, and the assertions check it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
inline bool Style::compact_fields_equal(const Style& o) const {
  constexpr std::size_t kValuesStart = offsetof(Style, width);
  constexpr std::size_t kValuesEnd = offsetof(Style, padding_bottom) + sizeof(float);
  constexpr std::size_t kBytesStart = offsetof(Style, column_gap);
  constexpr std::size_t kBytesEnd = offsetof(Style, align_content) + 1;
  static_assert(kValuesStart == 0 && kValuesEnd == 10 * sizeof(float) && kValuesEnd == offsetof(Style, full),
                "the ten value fields lead the record without a gap");
  static_assert(kBytesStart == offsetof(Style, full) + sizeof(std::unique_ptr<FullStyle>) &&
                    kBytesEnd - kBytesStart == 5 * sizeof(std::uint16_t) + 6 && kBytesEnd == sizeof(Style),
                "the gaps, factors, kinds and codes follow the box without a gap to the record's end");
  const auto* x = reinterpret_cast<const unsigned char*>(this);
  const auto* y = reinterpret_cast<const unsigned char*>(&o);
  return base::same_bytes(x, y, kValuesEnd) &&
         base::same_bytes(x + kBytesStart, y + kBytesStart, kBytesEnd - kBytesStart);
}
#pragma GCC diagnostic pop

// Helpers of the half-float fields.
inline bool half_exact(float v) { return (std::bit_cast<std::uint32_t>(v) & 0xffffu) == 0; }
inline std::uint16_t upper_half(float v) { return static_cast<std::uint16_t>(std::bit_cast<std::uint32_t>(v) >> 16); }
inline float widen_half(std::uint16_t h) { return std::bit_cast<float>(static_cast<std::uint32_t>(h) << 16); }

}  // namespace kelp_layout::style
