#pragma once
// The complete style record of one node. Defaults: flex display, relative position,
// border-box sizing, CSS's initial values for everything else.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "box_layout/geometry.h"

namespace box_layout {

enum class Unit : std::uint32_t {
  Points = 1,
  Auto = 3,
  Percent = 5,      // value is a fraction: 1.0 is 100 percent
  Fraction = 7,     // grid tracks only: the fr unit
  MinContent = 9,
  MaxContent = 11,
  FitContent = 13,  // grid tracks only: fit-content(value points)
  FitContentPercent = 15,
  // Sizes only: the box takes its max-content size and is never stretched.
  Content = 27,
};

struct Length {
  Unit unit = Unit::Auto;
  float value = 0;

  static constexpr Length points(float v) { return {Unit::Points, v}; }
  static constexpr Length percent(float fraction) { return {Unit::Percent, fraction}; }
  static constexpr Length auto_() { return {Unit::Auto, 0}; }
  static constexpr Length fr(float v) { return {Unit::Fraction, v}; }
  static constexpr Length min_content() { return {Unit::MinContent, 0}; }
  static constexpr Length max_content() { return {Unit::MaxContent, 0}; }
  static constexpr Length content() { return {Unit::Content, 0}; }
  static constexpr Length fit_content(float v) { return {Unit::FitContent, v}; }
  bool is_auto() const { return unit == Unit::Auto; }
  // Bitwise on the value as a number: NaN never equals anything.
  bool operator==(const Length& o) const { return unit == o.unit && value == o.value; }
};

enum class Display : std::uint8_t { Block = 0, FlowRoot = 1, Flex = 2, Grid = 3, None = 4 };
enum class Position : std::uint8_t { Static = 0, Relative = 1, Absolute = 2, Fixed = 3 };
enum class Overflow : std::uint8_t { Visible = 0, Clip = 1, Hidden = 2, Scroll = 3 };
enum class FlexDirection : std::uint8_t { Row = 0, Column = 1, RowReverse = 2, ColumnReverse = 3 };
enum class FlexWrap : std::uint8_t { NoWrap = 0, Wrap = 1, WrapReverse = 2 };
enum class BoxSizing : std::uint8_t { BorderBox = 0, ContentBox = 1 };

// An alignment value: a keyword and an overflow-position modifier (0 none, 1 safe,
// 2 unsafe). Keyword 9 means unset ("normal").
struct Align {
  std::uint8_t keyword = 9;
  std::uint8_t modifier = 0;
  static constexpr Align unset() { return {9, 0}; }
  static constexpr Align of(std::uint8_t k) { return {k, 0}; }
  bool is_set() const { return keyword <= 8; }
  bool operator==(const Align&) const = default;
};

// Keywords of align-items, align-self, justify-items and justify-self.
namespace item_align {
inline constexpr std::uint8_t start = 0, end = 1, flex_start = 2, flex_end = 3, center = 4,
                              baseline = 5, stretch = 6, last_baseline = 7;
}
// Keywords of align-content and justify-content.
namespace content_align {
inline constexpr std::uint8_t start = 0, end = 1, flex_start = 2, flex_end = 3, center = 4,
                              stretch = 5, space_between = 6, space_evenly = 7, space_around = 8;
}

// One grid track's sizing function: minmax(min, max); a plain size has min == max.
struct TrackSize {
  Length min = Length::auto_();
  Length max = Length::auto_();
  static TrackSize of(Length l) {
    if (l.unit == Unit::Fraction) return {Length::auto_(), l};
    if (l.unit == Unit::FitContent || l.unit == Unit::FitContentPercent) return {Length::auto_(), l};
    return {l, l};
  }
  bool operator==(const TrackSize&) const = default;
};

// An entry of a track list: one track, or a repetition of tracks.
struct TrackEntry {
  enum class Repeat : std::uint8_t { None, Count, AutoFill, AutoFit };
  Repeat repeat = Repeat::None;
  std::uint16_t count = 1;
  std::vector<TrackSize> tracks;  // one track when repeat is None
  // Names of the lines of one repetition: index 0 before its first track, index
  // tracks.size() after its last (repeats only).
  std::vector<std::vector<std::string>> names;
  static TrackEntry single(TrackSize t) { return {Repeat::None, 1, {t}, {}}; }
  bool operator==(const TrackEntry&) const = default;
};

struct GridLine {
  enum class Kind : std::uint8_t { Auto, Line, Span, Named };
  Kind kind = Kind::Auto;
  std::int16_t value = 0;  // the line number (may be negative) or the span
  std::string name;        // a named line, or for a span the name of the lines it counts
  static GridLine auto_() { return {}; }
  static GridLine line(std::int16_t v) { return {Kind::Line, v, {}}; }
  static GridLine span(std::int16_t v) { return {Kind::Span, v, {}}; }
  bool operator==(const GridLine&) const = default;
};

struct GridPlacement {
  GridLine start;
  GridLine end;
  bool operator==(const GridPlacement&) const = default;
};

struct GridArea {
  std::string name;
  std::uint16_t row_start = 0, row_end = 0, column_start = 0, column_end = 0;
  bool operator==(const GridArea&) const = default;
};

enum class GridAutoFlow : std::uint8_t { Row = 0, Column = 1, RowDense = 2, ColumnDense = 3 };

struct Style {
  Display display = Display::Flex;
  Position position = Position::Relative;
  BoxSizing box_sizing = BoxSizing::BorderBox;
  Overflow overflow_x = Overflow::Visible;
  Overflow overflow_y = Overflow::Visible;
  float scrollbar_width = 0;  // the gutter a scroll container keeps for its bar
  FlexDirection flex_direction = FlexDirection::Row;
  FlexWrap flex_wrap = FlexWrap::NoWrap;

  Rect<Length> inset{Length::auto_(), Length::auto_(), Length::auto_(), Length::auto_()};
  Size<Length> size{Length::auto_(), Length::auto_()};
  Size<Length> min_size{Length::auto_(), Length::auto_()};
  Size<Length> max_size{Length::auto_(), Length::auto_()};
  Rect<Length> margin{Length::points(0), Length::points(0), Length::points(0), Length::points(0)};
  Rect<Length> padding{Length::points(0), Length::points(0), Length::points(0), Length::points(0)};
  Rect<Length> border{Length::points(0), Length::points(0), Length::points(0), Length::points(0)};
  Size<Length> gap{Length::points(0), Length::points(0)};  // width: column gap, height: row gap

  Align align_items;
  Align align_self;
  Align justify_items;
  Align justify_self;
  Align align_content;
  Align justify_content;

  float flex_grow = 0;
  float flex_shrink = 1;
  Length flex_basis = Length::auto_();
  std::optional<float> aspect_ratio;  // width / height

  std::vector<TrackEntry> grid_template_rows;
  std::vector<TrackEntry> grid_template_columns;
  std::vector<TrackSize> grid_auto_rows;
  std::vector<TrackSize> grid_auto_columns;
  GridAutoFlow grid_auto_flow = GridAutoFlow::Row;
  std::vector<GridArea> grid_template_areas;
  // Line names written between the entries of the track list: index i holds those
  // before entry i (the last index those after the last entry). For a list without
  // repetitions, index i names explicit line i + 1.
  std::vector<std::vector<std::string>> grid_row_names;
  std::vector<std::vector<std::string>> grid_column_names;
  GridPlacement grid_row;
  GridPlacement grid_column;

  bool operator==(const Style&) const = default;
};

inline bool is_scroll_container(const Style& s) {
  return s.overflow_x != Overflow::Visible || s.overflow_y != Overflow::Visible;
}

}  // namespace box_layout
