/*
 * Translates a box layout style into CSS declarations, writing a property only where it differs
 * from what the page's reset rules already give. The layout function runs the helpers in a fixed
 * order, each adding to the same list, and returns that list for the paint step to extend. Most
 * helpers go through add_length or align_text, which settle what happens to values without a CSS
 * form.
 */
#include "kelp/export/css_layout.h"

#include <array>
#include <string>

namespace kelp::export_::css {

namespace {

using box_layout::Align;
using box_layout::Length;

// Names of the item alignment keywords, by keyword.
constexpr std::array<std::string_view, 8> kItemNames = {"start",  "end",      "flex-start", "flex-end",
                                                         "center", "baseline", "stretch",    "last baseline"};
// Names of the content distribution keywords, by keyword.
constexpr std::array<std::string_view, 9> kContentNames = {"start",   "end",           "flex-start",
                                                            "flex-end", "center",       "stretch",
                                                            "space-between", "space-evenly", "space-around"};

// The keyword is an index into `names`, so each table must keep the order of the keyword values.
// An index past the end gives "normal". Modifier 1 adds the "safe " prefix if the caller allows
// it: keyword 4 of kItemNames gives "center", or "safe center" with the modifier.
template <std::size_t N>
std::string align_text(const Align& a, const std::array<std::string_view, N>& names, bool with_safety) {
  const std::string name(a.keyword < N ? names[a.keyword] : std::string_view("normal"));
  return with_safety && a.modifier == 1 ? "safe " + name : name;
}

// Flex would fall into the default and come out as "block"; add_flex therefore calls this only for
// other displays.
std::string_view display_text(box_layout::Display d) {
  switch (d) {
    case box_layout::Display::Grid:
      return "grid";
    case box_layout::Display::None:
      return "none";
    default:
      return "block";
  }
}

// Visible has no case and would read as "auto", so layout tests for it before calling.
std::string_view overflow_text(box_layout::Overflow o) {
  switch (o) {
    case box_layout::Overflow::Clip:
      return "clip";
    case box_layout::Overflow::Hidden:
      return "hidden";
    default:
      return "auto";
  }
}

// Skips lengths without a CSS form and those whose text equals `unless`, the value that needs no
// declaration. The comparison is on text, so with "0" a zero in points is dropped while zero
// percent, "0%", is written. The declaration keeps only a view of `name`, which must outlive the
// list; the callers here pass literals.
void add_length(Declarations& out, std::string_view name, const Length& l, std::string_view unless) {
  const auto text = length(l);
  if (text && *text != unless) out.push_back({name, *text});
}

void add_flex(const box_layout::Style& s, Declarations& out) {
  if (s.display != box_layout::Display::Flex) out.push_back({"display", std::string(display_text(s.display))});
  // In the order of the FlexDirection values, which index it; the mask with 3 keeps the index
  // inside the four entries.
  static constexpr std::array<std::string_view, 4> kDirections = {"row", "column", "row-reverse", "column-reverse"};
  if (s.flex_direction != box_layout::FlexDirection::Row)
    out.push_back({"flex-direction", std::string(kDirections[static_cast<std::size_t>(s.flex_direction) & 3])});
  if (s.flex_wrap != box_layout::FlexWrap::NoWrap)
    out.push_back({"flex-wrap", s.flex_wrap == box_layout::FlexWrap::Wrap ? "wrap" : "wrap-reverse"});
  if (s.align_items.is_set()) out.push_back({"align-items", align_text(s.align_items, kItemNames, true)});
  if (s.align_self.is_set()) out.push_back({"align-self", align_text(s.align_self, kItemNames, true)});
  if (s.justify_content.is_set())
    out.push_back({"justify-content", align_text(s.justify_content, kContentNames, true)});
  // Unlike the three alignments above, this one is written without its safety modifier.
  if (s.align_content.is_set()) out.push_back({"align-content", align_text(s.align_content, kContentNames, false)});
  add_length(out, "row-gap", s.gap.height, "0");
  add_length(out, "column-gap", s.gap.width, "0");
  if (s.flex_grow != 0.0f) out.push_back({"flex-grow", number(s.flex_grow)});
  if (s.flex_shrink != 1.0f) out.push_back({"flex-shrink", number(s.flex_shrink)});
  add_length(out, "flex-basis", s.flex_basis, "auto");
}

void add_position(const box_layout::Style& s, Declarations& out) {
  // Any other position keeps the reset's relative one, and its insets are not written.
  if (s.position != box_layout::Position::Absolute) return;
  out.push_back({"position", "absolute"});
  add_length(out, "left", s.inset.left, "auto");
  add_length(out, "right", s.inset.right, "auto");
  add_length(out, "top", s.inset.top, "auto");
  add_length(out, "bottom", s.inset.bottom, "auto");
}

void add_sizes(const box_layout::Style& s, bool is_root, Declarations& out) {
  if (is_root) {
    out.push_back({"width", "100%"});
    return;
  }
  add_length(out, "width", s.size.width, "auto");
  add_length(out, "height", s.size.height, "auto");
  add_length(out, "min-width", s.min_size.width, "auto");
  add_length(out, "min-height", s.min_size.height, "auto");
  add_length(out, "max-width", s.max_size.width, "auto");
  add_length(out, "max-height", s.max_size.height, "auto");
}

// Writes nothing when edge_shorthand finds all four sides "0", which is what the reset rules give.
void add_edges(std::string_view name, const box_layout::Rect<Length>& r, Declarations& out) {
  if (auto v = edge_shorthand(r.top, r.right, r.bottom, r.left)) out.push_back({name, std::move(*v)});
}

}  // namespace

Declarations layout(const box_layout::Style& s, bool is_root) {
  Declarations out;
  add_flex(s, out);
  add_position(s, out);
  add_sizes(s, is_root, out);
  if (s.aspect_ratio) out.push_back({"aspect-ratio", number(*s.aspect_ratio)});
  add_edges("margin", s.margin, out);
  add_edges("padding", s.padding, out);
  // The paint step searches the list for this exact name to choose between a CSS border and inset
  // shadows, so a change of name must be made in both places.
  add_edges("border-width", s.border, out);
  if (s.overflow_x != box_layout::Overflow::Visible) out.push_back({"overflow-x", std::string(overflow_text(s.overflow_x))});
  if (s.overflow_y != box_layout::Overflow::Visible) out.push_back({"overflow-y", std::string(overflow_text(s.overflow_y))});
  return out;
}

}  // namespace kelp::export_::css
