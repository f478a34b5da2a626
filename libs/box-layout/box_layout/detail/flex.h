#pragma once
// The steps of flexbox layout and the records they share: the container as its items see
// it, the items with their flex-relative margins and sizes, and the lines.

#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include "box_layout/detail/container.h"
#include "box_layout/detail/resolve.h"
#include "box_layout/tree.h"

namespace box_layout::detail::flex {

template <class T>
T& main_of(Size<T>& s, bool row) { return row ? s.width : s.height; }
template <class T>
T& cross_of(Size<T>& s, bool row) { return row ? s.height : s.width; }
template <class T>
const T& main_of(const Size<T>& s, bool row) { return row ? s.width : s.height; }
template <class T>
const T& cross_of(const Size<T>& s, bool row) { return row ? s.height : s.width; }

// A physical size from its main and cross parts.
template <class T>
Size<T> physical(bool row, std::type_identity_t<T> main, std::type_identity_t<T> cross) {
  return row ? Size<T>{main, cross} : Size<T>{cross, main};
}

// start and end are physical; in a reversed axis they swap in flex-relative terms.
std::uint8_t flip_start_end(std::uint8_t keyword, bool reversed);

// The container as its items see it: its box, and its axes.
struct Container : ContainerBox {
  const Style* style = nullptr;
  bool row = true;
  bool main_reversed = false;
  bool wraps = false;
  bool cross_reversed = false;
  float main_gap = 0, cross_gap = 0;
  std::optional<float> inner_main, inner_cross;
  AvailableSpace avail_main, avail_cross;
  std::uint8_t default_align = item_align::stretch;
};

struct Item {
  NodeId node;
  const Style* style;
  BoxModel b;
  float margin_main_start, margin_main_end, margin_cross_start, margin_cross_end;
  bool auto_main_start, auto_main_end, auto_cross_start, auto_cross_end;
  float pb_main, pb_cross;
  float grow, shrink;
  float basis;  // border box
  std::optional<float> min_main, max_main, min_cross, max_cross;
  float hypo_main;
  float target_main;
  bool frozen = false;
  float violation = 0;
  bool main_limited = false;  // a min or max size on the main axis
  bool min_pending = false;   // the automatic minimum is measured only if the line shrinks
  std::optional<float> max_content;  // the max-content main size, when measured
  bool baseline_aligned = false;
  float baseline = 0;  // from the border box's top edge
  float hypo_cross = 0;
  float target_cross = 0;
  std::uint8_t align = item_align::stretch;
  float main_pos = 0, cross_pos = 0;
  float outer_main() const { return target_main + margin_main_start + margin_main_end; }
  float outer_hypo_main() const { return hypo_main + margin_main_start + margin_main_end; }
  float cross_margins() const { return margin_cross_start + margin_cross_end; }
};

struct Line {
  std::size_t begin, end;
  float cross = 0;
  float offset = 0;
  float baseline = 0;  // the largest margin-top-plus-baseline of its baseline items
};

// The lists one flex run works on: the container's children (in-flow items, and the
// absolutely positioned ones set aside) and the lines the items make.
struct Children {
  ChildPartition partition;
  std::vector<Item> items;
  std::vector<Line> lines;
  const std::vector<NodeId>& absolutes() const { return partition.absolutes; }
};

// The justify-content keyword in flex-relative terms.
std::uint8_t justify_keyword(const Container& c);
// The align-content keyword, stretch when unset.
std::uint8_t align_content_keyword(const Container& c);

// The container's box, own size and the room it gives its items.
Container container_of(const Style& style, const LayoutInput& in);

// Sorts the children into items and absolutely positioned boxes (hiding display: none
// ones in a final run), into `out`'s lists.
void collect_children(Tree& tree, NodeId node, const Container& c, Children& out);

// Whether an item's cross size is stretched to a known line size.
bool stretched(const Item& it, const Container& c);

// The cross size known before the lines are built, for measuring the main size.
std::optional<float> early_cross(const Item& it, const Container& c);

// ---- Main axis (flex_main.cpp) ----

// Flex base sizes, automatic minimums and hypothetical main sizes of every item.
void flex_base_sizes(Tree& tree, const Container& c, std::vector<Item>& items);

// The container's inner main size.
float container_main_size(Tree& tree, const Container& c, std::vector<Item>& items);

// Whether an item's width is a percentage (through its size, basis or limits).
bool has_percent_width(const Item& it, bool count_basis);

// Items into `lines`: one line, or as many as wrapping at `main_size` makes.
void collect_lines(const Container& c, const std::vector<Item>& items, float main_size, std::vector<Line>& lines);

// The items' target main sizes in one line, by their flex factors.
void resolve_flexible_lengths(Tree& tree, const Container& c, std::vector<Item>& items, const Line& line,
                              float main_size);

// ---- Cross axis (flex_cross.cpp) ----

// Every item's hypothetical cross size, from its target main size.
void hypothetical_cross_sizes(Tree& tree, const Container& c, std::vector<Item>& items);

// Baselines of the baseline-aligned items of a row (a column's cross axis has no
// baselines to share), and each line's shared baseline.
void baseline_alignment(Tree& tree, const Container& c, std::vector<Item>& items, std::vector<Line>& lines,
                        float main_size);

// The container's inner cross size and the sum of its lines' cross sizes and gaps.
struct CrossSize {
  float size = 0;
  float lines = 0;
};

// Line cross sizes (stretched into a larger container where align-content says so) and
// the container's cross size.
CrossSize line_cross_sizes(const Container& c, const std::vector<Item>& items, std::vector<Line>& lines);

// Stretched items take their line's cross size.
void stretch_items(const Container& c, std::vector<Item>& items, const std::vector<Line>& lines);

// ---- Alignment and placement (flex_place.cpp) ----

// Main positions of the items in each line.
void align_main_axis(const Container& c, std::vector<Item>& items, const std::vector<Line>& lines,
                     float main_size);

// Cross offsets of the lines.
void position_lines(const Container& c, std::vector<Line>& lines, CrossSize cross);

// Cross positions of the items within their lines.
void align_cross_axis(const Container& c, std::vector<Item>& items, const std::vector<Line>& lines);

// Lays out every item at its place, in physical coordinates.
Placed place_items(Tree& tree, const Container& c, std::vector<Item>& items, const std::vector<Line>& lines,
                   float main_size, float cross_size);

// The static position of an absolutely positioned child: that of a sole item in the
// content box, held by the edge the alignment puts there.
StaticPosition absolute_static_position(const Container& c, const Style& child, float main_size, float cross_size);

}  // namespace box_layout::detail::flex
