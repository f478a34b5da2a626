/*
 * Turns CSS declaration text into engine styles, one declaration per call. apply matches the
 * property name, hands the value text to a parser for its kind, and writes the result into the
 * Style it was given. The parsers share split_ws, which keeps a parenthesised function whole, so
 * that track_list and track can peel off one level at a time. Nothing is remembered between calls:
 * a later declaration overwrites what an earlier one set, so a shorthand must come before its
 * longhands, but the grid-auto track lists grow with each declaration.
 */
#pragma once
// Reads the CSS declarations of the fixture trees into engine styles (test support).

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "box_layout/style.h"

namespace box_layout::testing {

// Cuts at spaces and commas outside parentheses, so "repeat(2, 1fr) 10px" gives "repeat(2, 1fr)"
// and "10px". The depth count is what keeps nested functions in one piece for the callers that
// unwrap them.
inline std::vector<std::string> split_ws(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;
  for (char c : s) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if ((c == ' ' || c == ',') && depth == 0) {
      // Skipping empty pieces lets ", " count as one separator and drops leading spaces.
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
      continue;
    }
    cur += c;
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Strips plain spaces only; tabs and line breaks stay and would make the keyword comparisons fail.
inline std::string trim(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Keywords are tried first, then the unit suffix decides. A bare number is accepted only as "0";
// "12" throws.
inline Length length(const std::string& v) {
  if (v == "auto") return Length::auto_();
  if (v == "min-content") return Length::min_content();
  if (v == "max-content") return Length::max_content();
  if (v == "0") return Length::points(0);
  if (v.size() > 2 && v.ends_with("px")) return Length::points(std::stof(v.substr(0, v.size() - 2)));
  // Percentages are held as fractions: "50%" becomes 0.5.
  if (v.ends_with("%")) return Length::percent(std::stof(v.substr(0, v.size() - 1)) / 100.0f);
  if (v.ends_with("fr")) return Length::fr(std::stof(v.substr(0, v.size() - 2)));
  throw std::runtime_error("unknown length " + v);
}

// Gives the smallest and largest size of one track. A plain length goes through TrackSize::of,
// while the two functions fill both bounds themselves.
inline TrackSize track(const std::string& v) {
  if (v.starts_with("minmax(")) {
    // Seven characters for "minmax(" and one for the closing parenthesis come off: "minmax(10px,
    // 1fr)" has 17 characters, so 9 remain, "10px, 1fr". With fewer than two parts, at() throws
    // std::out_of_range.
    auto parts = split_ws(v.substr(7, v.size() - 8));
    return {length(parts.at(0)), length(parts.at(1))};
  }
  if (v.starts_with("fit-content(")) {
    // The argument is read as an ordinary length first, then its unit picks the form:
    // "fit-content(50%)" keeps the value 0.5 under FitContentPercent, and "fit-content(80px)"
    // becomes fit_content(80). The lower bound is auto in both.
    Length l = length(trim(v.substr(12, v.size() - 13)));
    return {Length::auto_(), l.unit == Unit::Percent ? Length{Unit::FitContentPercent, l.value}
                                                     : Length::fit_content(l.value)};
  }
  return TrackSize::of(length(v));
}

// Keeps a repeat() as one entry instead of expanding it, since the number of auto-fill and
// auto-fit repetitions is not known from the text.
inline std::vector<TrackEntry> track_list(const std::string& v) {
  std::vector<TrackEntry> out;
  for (const std::string& part : split_ws(v)) {
    if (part.starts_with("repeat(")) {
      // The count and the tracks come out as one flat list: "repeat(2, 1fr 20px)" gives "2", "1fr"
      // and "20px", hence one entry with count 2 and two tracks. A minmax() inside stays whole
      // because it has its own parentheses.
      auto args = split_ws(part.substr(7, part.size() - 8));
      TrackEntry e;
      if (args.at(0) == "auto-fill") e.repeat = TrackEntry::Repeat::AutoFill;
      else if (args.at(0) == "auto-fit") e.repeat = TrackEntry::Repeat::AutoFit;
      else {
        e.repeat = TrackEntry::Repeat::Count;
        e.count = static_cast<std::uint16_t>(std::stoi(args.at(0)));
      }
      for (std::size_t i = 1; i < args.size(); ++i) e.tracks.push_back(track(args[i]));
      out.push_back(e);
    } else {
      out.push_back(TrackEntry::single(track(part)));
    }
  }
  return out;
}

// Reads one end of a placement: "auto", "span 2" or a line number. Negative numbers such as "-1"
// pass through with their sign.
inline GridLine grid_line(const std::string& v) {
  auto parts = split_ws(v);
  if (parts.at(0) == "auto") return GridLine::auto_();
  if (parts.at(0) == "span") return GridLine::span(static_cast<std::int16_t>(std::stoi(parts.at(1))));
  return GridLine::line(static_cast<std::int16_t>(std::stoi(parts.at(0))));
}

inline GridPlacement grid_placement(const std::string& v) {
  auto slash = v.find('/');
  if (slash == std::string::npos) {
    GridLine start = grid_line(trim(v));
    return {start, GridLine::auto_()};
  }
  return {grid_line(trim(v.substr(0, slash))), grid_line(trim(v.substr(slash + 1)))};
}

// The four sides of a shorthand, in our order left, right, top, bottom.
inline Rect<Length> sides(const std::string& v) {
  // CSS lists the sides clockwise from the top, so the indexes are rearranged: "1px 2px 3px 4px"
  // gives left 4, right 2, top 1, bottom 3. With three values, the second serves both left and
  // right.
  auto p = split_ws(v);
  std::vector<Length> l;
  for (auto& x : p) l.push_back(length(x));
  switch (l.size()) {
    case 1: return {l[0], l[0], l[0], l[0]};
    case 2: return {l[1], l[1], l[0], l[0]};
    case 3: return {l[1], l[1], l[0], l[2]};
    default: return {l[3], l[1], l[0], l[2]};
  }
}

// The self- forms share the value of the plain ones, so the difference between them is lost here.
inline std::uint8_t item_keyword(const std::string& v) {
  if (v == "start" || v == "self-start") return item_align::start;
  if (v == "end" || v == "self-end") return item_align::end;
  if (v == "flex-start") return item_align::flex_start;
  if (v == "flex-end") return item_align::flex_end;
  if (v == "center") return item_align::center;
  if (v == "baseline") return item_align::baseline;
  if (v == "stretch") return item_align::stretch;
  if (v == "normal") return 9;
  throw std::runtime_error("unknown alignment " + v);
}

// A separate table from item_keyword: the space- values exist only here, while "baseline" and the
// self- forms throw.
inline std::uint8_t content_keyword(const std::string& v) {
  if (v == "start") return content_align::start;
  if (v == "end") return content_align::end;
  if (v == "flex-start") return content_align::flex_start;
  if (v == "flex-end") return content_align::flex_end;
  if (v == "center") return content_align::center;
  if (v == "stretch") return content_align::stretch;
  if (v == "space-between") return content_align::space_between;
  if (v == "space-evenly") return content_align::space_evenly;
  if (v == "space-around") return content_align::space_around;
  if (v == "normal") return 9;
  throw std::runtime_error("unknown content alignment " + v);
}

// Takes the first token that is a width and ignores style and colour: "1px solid red" gives 1. A
// colour such as rgb(0, 0, 0) stays one token, so its zeros are not mistaken for a width.
inline Length border_width(const std::string& v) {
  for (auto& part : split_ws(v))
    if (part.ends_with("px") || part == "0") return length(part);
  return Length::points(3);  // "medium"
}

// "auto" is treated as scroll. Unlisted values become Visible without an error.
inline Overflow overflow(const std::string& v) {
  if (v == "hidden") return Overflow::Hidden;
  if (v == "scroll" || v == "auto") return Overflow::Scroll;
  if (v == "clip") return Overflow::Clip;
  return Overflow::Visible;
}

// Applies one declaration to the style; throws on anything the fixtures do not use.
inline void apply(Style& s, const std::string& prop, const std::string& v) {
  // "flex" has no test of its own: it arrives at Flex through the final fallback, as does any
  // value not listed.
  if (prop == "display") {
    s.display = v == "block" ? Display::Block : v == "flow-root" ? Display::FlowRoot : v == "grid" ? Display::Grid
              : v == "none" ? Display::None : Display::Flex;
  } else if (prop == "position") {
    // "relative" is reached the same way, as the fallback.
    s.position = v == "absolute" ? Position::Absolute : v == "static" ? Position::Static : Position::Relative;
  } else if (prop == "width") s.size.width = length(v);
  else if (prop == "height") s.size.height = length(v);
  else if (prop == "min-width") s.min_size.width = length(v);
  else if (prop == "min-height") s.min_size.height = length(v);
  else if (prop == "max-width") s.max_size.width = v == "none" ? Length::auto_() : length(v);
  else if (prop == "max-height") s.max_size.height = v == "none" ? Length::auto_() : length(v);
  else if (prop == "margin") s.margin = sides(v);
  else if (prop == "margin-left") s.margin.left = length(v);
  else if (prop == "margin-right") s.margin.right = length(v);
  else if (prop == "margin-top") s.margin.top = length(v);
  else if (prop == "margin-bottom") s.margin.bottom = length(v);
  else if (prop == "padding") s.padding = sides(v);
  else if (prop == "padding-left") s.padding.left = length(v);
  else if (prop == "padding-right") s.padding.right = length(v);
  else if (prop == "padding-top") s.padding.top = length(v);
  else if (prop == "padding-bottom") s.padding.bottom = length(v);
  else if (prop == "border") { Length w = border_width(v); s.border = {w, w, w, w}; }
  else if (prop == "border-width") s.border = sides(v);
  else if (prop == "border-top") s.border.top = border_width(v);
  else if (prop == "border-style") {}
  else if (prop == "box-sizing") s.box_sizing = v == "content-box" ? BoxSizing::ContentBox : BoxSizing::BorderBox;
  else if (prop == "column-gap") s.gap.width = length(v);
  else if (prop == "row-gap") s.gap.height = length(v);
  else if (prop == "left") s.inset.left = length(v);
  else if (prop == "right") s.inset.right = length(v);
  else if (prop == "top") s.inset.top = length(v);
  else if (prop == "bottom") s.inset.bottom = length(v);
  else if (prop == "gap") {
    // CSS puts the row gap first, while Size holds the column gap as width: "10px 20px" gives
    // width 20 and height 10. A single value serves both axes.
    auto p = split_ws(v);
    s.gap = {length(p.size() > 1 ? p[1] : p[0]), length(p[0])};
  } else if (prop == "flex-direction") {
    // The fallback here is Row, and likewise NoWrap for flex-wrap.
    s.flex_direction = v == "column" ? FlexDirection::Column : v == "row-reverse" ? FlexDirection::RowReverse
                     : v == "column-reverse" ? FlexDirection::ColumnReverse : FlexDirection::Row;
  } else if (prop == "flex-wrap") {
    s.flex_wrap = v == "wrap" ? FlexWrap::Wrap : v == "wrap-reverse" ? FlexWrap::WrapReverse : FlexWrap::NoWrap;
  } else if (prop == "flex-grow") s.flex_grow = std::stof(v);
  else if (prop == "flex-shrink") s.flex_shrink = std::stof(v);
  else if (prop == "flex-basis") s.flex_basis = length(v);
  else if (prop == "flex") {
    // Handles the one-number form, which also resets the other two parts: "2" means grow 2, shrink
    // 1, basis 0%. An earlier flex-shrink or flex-basis is therefore overwritten.
    s.flex_grow = std::stof(v);
    s.flex_shrink = 1;
    s.flex_basis = Length::percent(0);
  } else if (prop == "aspect-ratio") s.aspect_ratio = std::stof(v);
  else if (prop == "align-items") s.align_items = Align::of(item_keyword(v));
  else if (prop == "align-self") s.align_self = Align::of(item_keyword(v));
  else if (prop == "justify-items") s.justify_items = Align::of(item_keyword(v));
  else if (prop == "justify-self") s.justify_self = Align::of(item_keyword(v));
  else if (prop == "align-content") s.align_content = Align::of(content_keyword(v));
  else if (prop == "justify-content") s.justify_content = Align::of(content_keyword(v));
  else if (prop == "overflow") s.overflow_x = s.overflow_y = overflow(v);
  else if (prop == "grid-template-columns") s.grid_template_columns = track_list(v);
  else if (prop == "grid-template-rows") s.grid_template_rows = track_list(v);
  else if (prop == "grid-auto-columns") { for (auto& t : split_ws(v)) s.grid_auto_columns.push_back(track(t)); }
  else if (prop == "grid-auto-rows") { for (auto& t : split_ws(v)) s.grid_auto_rows.push_back(track(t)); }
  else if (prop == "grid-auto-flow") {
    // The whole value is compared, and "dense" alone packs by rows, as in CSS.
    s.grid_auto_flow = v == "column" ? GridAutoFlow::Column : v == "row dense" || v == "dense" ? GridAutoFlow::RowDense
                     : v == "column dense" ? GridAutoFlow::ColumnDense : GridAutoFlow::Row;
  } else if (prop == "grid-column") s.grid_column = grid_placement(v);
  else if (prop == "grid-row") s.grid_row = grid_placement(v);
  else if (prop == "grid-column-end") s.grid_column.end = grid_line(v);
  else if (prop == "grid-column-start") s.grid_column.start = grid_line(v);
  else throw std::runtime_error("unknown property " + prop);
}

}  // namespace box_layout::testing
