/*
 * Turns CSS property and value strings into fields of a Style, one declaration per call of apply.
 * That function picks the field by property name and hands the value to a small parser for
 * lengths, track lists, grid lines, areas or alignment keywords, most of which build on split_ws
 * and length. The parsers keep no state, so the Style passed in carries everything from one call
 * to the next. Declarations must be applied in source order, since a shorthand such as margin
 * overwrites all the sides that earlier longhands set.
 */
#pragma once
// Reads the CSS declarations of the fixture trees into engine styles (test support).

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "box_layout/style.h"

namespace box_layout::testing {

// Splits at spaces and commas outside parentheses, so "minmax(10px, 1fr) 2px" gives two parts.
// Runs of separators yield no empty parts, and a blank string gives an empty list, on which the
// callers' at(0) throws.
inline std::vector<std::string> split_ws(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;
  for (char c : s) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if ((c == ' ' || c == ',') && depth == 0) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
      continue;
    }
    cur += c;
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

inline std::string trim(std::string s) {
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Keywords are tested before the unit suffixes, and "0" is the one number accepted without a unit.
// Percentages are stored as fractions, so "50%" becomes 0.5, as Unit::Percent expects. Text that
// matches no form throws instead of turning into a default.
inline Length length(const std::string& v) {
  if (v == "auto") return Length::auto_();
  if (v == "min-content") return Length::min_content();
  if (v == "max-content") return Length::max_content();
  if (v == "0") return Length::points(0);
  if (v.size() > 2 && v.ends_with("px")) return Length::points(std::stof(v.substr(0, v.size() - 2)));
  if (v.ends_with("%")) return Length::percent(std::stof(v.substr(0, v.size() - 1)) / 100.0f);
  if (v.ends_with("fr")) return Length::fr(std::stof(v.substr(0, v.size() - 2)));
  throw std::runtime_error("unknown length " + v);
}

inline TrackSize track(const std::string& v) {
  if (v.starts_with("minmax(")) {
    // Offset 7 skips "minmax(" and the length less 8 also drops the closing parenthesis:
    // "minmax(10px, 1fr)" leaves "10px, 1fr". A missing second part throws from at(1).
    auto parts = split_ws(v.substr(7, v.size() - 8));
    return {length(parts.at(0)), length(parts.at(1))};
  }
  if (v.starts_with("fit-content(")) {
    // The prefix has 12 characters, and the closing parenthesis makes 13. A percentage needs its
    // own unit here, because FitContent holds points: "fit-content(50%)" becomes FitContentPercent
    // with 0.5.
    Length l = length(trim(v.substr(12, v.size() - 13)));
    return {Length::auto_(), l.unit == Unit::Percent ? Length{Unit::FitContentPercent, l.value}
                                                     : Length::fit_content(l.value)};
  }
  // Going through TrackSize::of matters for fr: "1fr" gets an auto minimum and a 1fr maximum,
  // while "10px" gets 10 points for both.
  return TrackSize::of(length(v));
}

// Tokens of a track list: "[names]" groups, and tracks with their parentheses kept.
inline std::vector<std::string> track_tokens(const std::string& v) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < v.size()) {
    if (v[i] == ' ' || v[i] == ',') {
      ++i;
      continue;
    }
    std::size_t end = i;
    if (v[i] == '[') {
      // The closing bracket stays in the token, because add_names cuts one character off each end.
      end = v.find(']', i) + 1;
    } else {
      int depth = 0;
      // Separators end a token only at depth 0, which keeps "repeat(2, [d] 10px)" whole for
      // track_list to split again. An opening bracket ends it as well, so "1fr[a]" gives "1fr" and
      // "[a]" even without a space.
      while (end < v.size() && (depth > 0 || (v[end] != ' ' && v[end] != '[' && v[end] != ','))) {
        if (v[end] == '(') ++depth;
        if (v[end] == ')') --depth;
        ++end;
      }
    }
    out.push_back(v.substr(i, end - i));
    i = end;
  }
  return out;
}

// Adds the names of a "[a b]" group to a list of name groups at `index`.
inline void add_names(std::vector<std::vector<std::string>>& names, std::size_t index, const std::string& group) {
  // Entries without names before them get empty groups, so that an index in this list still
  // matches its position among the tracks. Two groups at the same index are merged, not replaced.
  if (names.size() <= index) names.resize(index + 1);
  for (auto& n : split_ws(group.substr(1, group.size() - 2))) names[index].push_back(n);
}

// Track lists may name their lines: "[a] 1fr [b c] repeat(2, [d] 10px)". Names between
// entries go to `names` by the entry they precede; names inside a repetition to the entry.
inline std::vector<TrackEntry> track_list(const std::string& v, std::vector<std::vector<std::string>>* names = nullptr) {
  // For "[a] 1fr [b c] repeat(2, [d] 10px)" the result is a single 1fr track and a Count entry of
  // 2 with one 10px track. The outer names become {{a}, {b, c}}, and the repetition's own names
  // {{d}}.
  std::vector<TrackEntry> out;
  for (const std::string& part : track_tokens(v)) {
    if (part.front() == '[') {
      // The number of entries so far is the index of the one to come, and after the last entry it
      // is the index Style reserves for trailing names. Without a list to fill, the names are
      // dropped.
      if (names) add_names(*names, out.size(), part);
      continue;
    }
    if (part.starts_with("repeat(")) {
      // Offset 7 skips "repeat(" and 8 counts the closing parenthesis too. The inside goes through
      // track_tokens, not split_ws, because a group such as "[a b]" must stay one token. Token 0
      // is the count or auto keyword, hence the loop below starts at 1.
      auto inner = track_tokens(part.substr(7, part.size() - 8));
      TrackEntry e;
      if (inner.at(0) == "auto-fill") e.repeat = TrackEntry::Repeat::AutoFill;
      else if (inner.at(0) == "auto-fit") e.repeat = TrackEntry::Repeat::AutoFit;
      else {
        e.repeat = TrackEntry::Repeat::Count;
        e.count = static_cast<std::uint16_t>(std::stoi(inner.at(0)));
      }
      for (std::size_t i = 1; i < inner.size(); ++i) {
        if (inner[i].front() == '[') add_names(e.names, e.tracks.size(), inner[i]);
        else e.tracks.push_back(track(inner[i]));
      }
      out.push_back(e);
    } else {
      out.push_back(TrackEntry::single(track(part)));
    }
  }
  return out;
}

// "a a b" "c d d": each name's rectangle as lines (1-based).
inline std::vector<GridArea> template_areas(const std::string& v) {
  // Each quoted string becomes one row of cell names; text between the quotes only separates rows
  // and is thrown away.
  std::vector<std::vector<std::string>> rows;
  std::string cur;
  bool in = false;
  for (char c : v) {
    if (c == '"') {
      if (in) rows.push_back(split_ws(cur));
      cur.clear();
      in = !in;
      continue;
    }
    if (in) cur += c;
  }
  std::vector<GridArea> out;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const std::string& name = rows[r][c];
      if (name == ".") continue;
      // Looked up afresh for each cell, since push_back may move the areas and leave an older
      // pointer dangling.
      GridArea* area = nullptr;
      for (GridArea& a : out)
        if (a.name == name) area = &a;
      if (!area) {
        // Cell index r lies between lines r + 1 and r + 2. The first cell met in this row by row
        // scan sets the area's start lines, which later cells leave alone.
        out.push_back({name, static_cast<std::uint16_t>(r + 1), static_cast<std::uint16_t>(r + 2),
                       static_cast<std::uint16_t>(c + 1), static_cast<std::uint16_t>(c + 2)});
        continue;
      }
      // The maximum keeps an end from shrinking when a new row starts again at the left. In "a a"
      // "a a" the first row sets column_end to 3, and the second row's first cell would otherwise
      // put it back to 2.
      area->row_end = std::max<std::uint16_t>(area->row_end, static_cast<std::uint16_t>(r + 2));
      area->column_end = std::max<std::uint16_t>(area->column_end, static_cast<std::uint16_t>(c + 2));
    }
  }
  return out;
}

// Looks at the first character alone, which is enough to tell "-1" or "2" from a name. The cast is
// needed because isdigit is undefined for negative char values.
inline bool is_number(const std::string& t) { return !t.empty() && (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '-'); }

inline GridLine grid_line(const std::string& v) {
  auto parts = split_ws(v);
  if (parts.at(0) == "auto") return GridLine::auto_();
  if (parts.at(0) == "span") {
    // "span 2", "span name", "span 2 name" or "span name 2".
    GridLine l = GridLine::span(1);
    for (std::size_t i = 1; i < parts.size(); ++i) {
      if (is_number(parts[i])) l.value = static_cast<std::int16_t>(std::stoi(parts[i]));
      else l.name = parts[i];
    }
    return l;
  }
  if (!is_number(parts.at(0))) {
    // A name, maybe with the n-th line of that name: "a" or "a 2".
    std::int16_t nth = parts.size() > 1 ? static_cast<std::int16_t>(std::stoi(parts[1])) : 0;
    return GridLine{GridLine::Kind::Named, nth, parts[0]};
  }
  if (parts.size() > 1) return GridLine{GridLine::Kind::Named, static_cast<std::int16_t>(std::stoi(parts[0])), parts[1]};
  return GridLine::line(static_cast<std::int16_t>(std::stoi(parts.at(0))));
}

// "1 / 3" sets both edges. Without a slash the end is auto, as for "2" or "span 2", except that
// "a" is used for both edges.
inline GridPlacement grid_placement(const std::string& v) {
  auto slash = v.find('/');
  if (slash == std::string::npos) {
    GridLine start = grid_line(trim(v));
    // A lone name (without a count) stands for both edges.
    return {start, start.kind == GridLine::Kind::Named && start.value == 0 ? start : GridLine::auto_()};
  }
  return {grid_line(trim(v.substr(0, slash))), grid_line(trim(v.substr(slash + 1)))};
}

// The four sides of a shorthand, in our order left, right, top, bottom.
inline Rect<Length> sides(const std::string& v) {
  auto p = split_ws(v);
  std::vector<Length> l;
  for (auto& x : p) l.push_back(length(x));
  // CSS lists the sides clockwise from the top, so four values are top, right, bottom, left, and
  // "1px 2px 3px 4px" becomes {4, 2, 1, 3}. With three, the middle one serves left and right; with
  // two, the first is vertical and the second horizontal.
  switch (l.size()) {
    case 1: return {l[0], l[0], l[0], l[0]};
    case 2: return {l[1], l[1], l[0], l[0]};
    case 3: return {l[1], l[1], l[0], l[2]};
    default: return {l[3], l[1], l[0], l[2]};
  }
}

// Compares the whole value, as "last baseline" contains a space. The numbers belong to item_align
// and must not be mixed with those of content_align, where 6 is space_between and not stretch.
inline std::uint8_t item_keyword(const std::string& v) {
  if (v == "start" || v == "self-start") return item_align::start;
  if (v == "end" || v == "self-end") return item_align::end;
  if (v == "flex-start") return item_align::flex_start;
  if (v == "flex-end") return item_align::flex_end;
  if (v == "center") return item_align::center;
  if (v == "baseline" || v == "first baseline") return item_align::baseline;
  if (v == "last baseline") return item_align::last_baseline;
  if (v == "stretch") return item_align::stretch;
  // Keyword 9 is the unset value of Align, so is_set() returns false for "normal", just as for a
  // property never given.
  if (v == "normal") return 9;
  throw std::runtime_error("unknown alignment " + v);
}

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

// Takes the first part that looks like a width, wherever it stands: "solid 2px" and "2px solid"
// both give 2. Style and colour words are skipped, and a border without a width gets 3 points.
inline Length border_width(const std::string& v) {
  for (auto& part : split_ws(v))
    if (part.ends_with("px") || part == "0") return length(part);
  return Length::points(3);  // "medium"
}

// Auto is treated as scroll. Any value not listed, "visible" included, gives Visible and does not
// throw.
inline Overflow overflow(const std::string& v) {
  if (v == "hidden") return Overflow::Hidden;
  if (v == "scroll" || v == "auto") return Overflow::Scroll;
  if (v == "clip") return Overflow::Clip;
  return Overflow::Visible;
}

// Applies one declaration to the style; throws on anything the fixtures do not use.
inline void apply(Style& s, const std::string& prop, const std::string& v) {
  // Display and position values not listed take Style's defaults, flex and relative, whereas an
  // unknown property name throws at the end of the chain. For width and height, "max-content"
  // becomes Length::content(), a size that is never stretched; the minimum and maximum sizes keep
  // the MaxContent unit. A maximum of "none" is stored as auto.
  if (prop == "display") {
    s.display = v == "block" ? Display::Block : v == "flow-root" ? Display::FlowRoot : v == "grid" ? Display::Grid
              : v == "none" ? Display::None : Display::Flex;
  } else if (prop == "position") {
    s.position = v == "absolute" ? Position::Absolute : v == "static" ? Position::Static : Position::Relative;
  } else if (prop == "width") s.size.width = v == "max-content" ? Length::content() : length(v);
  else if (prop == "height") s.size.height = v == "max-content" ? Length::content() : length(v);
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
    auto p = split_ws(v);
    // CSS writes the row gap first, but Size holds the column gap as its width: "10px 20px" gives
    // width 20 and height 10. A single value serves both.
    s.gap = {length(p.size() > 1 ? p[1] : p[0]), length(p[0])};
  } else if (prop == "flex-direction") {
    s.flex_direction = v == "column" ? FlexDirection::Column : v == "row-reverse" ? FlexDirection::RowReverse
                     : v == "column-reverse" ? FlexDirection::ColumnReverse : FlexDirection::Row;
  } else if (prop == "flex-wrap") {
    s.flex_wrap = v == "wrap" ? FlexWrap::Wrap : v == "wrap-reverse" ? FlexWrap::WrapReverse : FlexWrap::NoWrap;
  } else if (prop == "flex-grow") s.flex_grow = std::stof(v);
  else if (prop == "flex-shrink") s.flex_shrink = std::stof(v);
  else if (prop == "flex-basis") s.flex_basis = length(v);
  else if (prop == "flex") {
    // Handles the form with one number: "flex: 2" means grow 2, shrink 1 and a basis of 0 percent,
    // as in CSS. The basis must be set too, since Style's default is auto.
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
  else if (prop == "grid-template-columns") s.grid_template_columns = track_list(v, &s.grid_column_names);
  else if (prop == "grid-template-rows") s.grid_template_rows = track_list(v, &s.grid_row_names);
  else if (prop == "grid-template-areas") s.grid_template_areas = template_areas(v);
  else if (prop == "grid-area") {
    // One name fills all four edges, as CSS does for a lone area name. Value 0 marks a name
    // without a count, the same form grid_line produces.
    GridLine name{GridLine::Kind::Named, 0, trim(v)};
    s.grid_row = {name, name};
    s.grid_column = {name, name};
  }
  else if (prop == "grid-auto-columns") { for (auto& t : split_ws(v)) s.grid_auto_columns.push_back(track(t)); }
  else if (prop == "grid-auto-rows") { for (auto& t : split_ws(v)) s.grid_auto_rows.push_back(track(t)); }
  else if (prop == "grid-auto-flow") {
    // In CSS "dense" alone implies row flow, so it maps to RowDense like "row dense".
    s.grid_auto_flow = v == "column" ? GridAutoFlow::Column : v == "row dense" || v == "dense" ? GridAutoFlow::RowDense
                     : v == "column dense" ? GridAutoFlow::ColumnDense : GridAutoFlow::Row;
  } else if (prop == "grid-column") s.grid_column = grid_placement(v);
  else if (prop == "grid-row") s.grid_row = grid_placement(v);
  else if (prop == "grid-column-end") s.grid_column.end = grid_line(v);
  else if (prop == "grid-column-start") s.grid_column.start = grid_line(v);
  else throw std::runtime_error("unknown property " + prop);
}

}  // namespace box_layout::testing
