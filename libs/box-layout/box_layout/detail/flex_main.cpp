// Flexbox along the main axis: flex base sizes, the container's main size, lines, and
// the flexing of each line's items.

#include <algorithm>
#include <cmath>

#include "box_layout/detail/flex.h"

namespace box_layout::detail::flex {

namespace {

// An item's content size along the main axis under a sizing constraint.
float measure_main(Tree& tree, const Container& c, const Item& it, AvailableSpace main_space, SizingMode mode) {
  const std::optional<float> cross = early_cross(it, c);
  const Size<float> sz = measure_child(tree, it.node, physical<std::optional<float>>(c.row, std::nullopt, cross),
                                       c.basis, physical<AvailableSpace>(c.row, main_space, c.avail_cross),
                                       c.row ? RequestedAxis::Horizontal : RequestedAxis::Vertical, mode);
  return main_of(sz, c.row);
}

// The flex base size (border box) before the padding and border floor, and whether it
// is the content's size for an indefinite percentage basis; nothing when it must be
// measured.
struct BaseSize {
  std::optional<float> size;
  bool content = false;
};

BaseSize flex_base_size(const Container& c, const Item& it) {
  const bool row = c.row;
  const Style& cs = *it.style;
  BaseSize base;
  if (cs.flex_basis.unit == Unit::Points || cs.flex_basis.unit == Unit::Percent) {
    base.size = resolve_size(cs.flex_basis, main_of(c.basis, row));
    if (base.size && cs.box_sizing == BoxSizing::ContentBox) *base.size += it.pb_main;
  }
  // A percentage basis against a column of indefinite height is content: the content's
  // size, whatever size the item itself sets.
  base.content = !base.size && !row && cs.flex_basis.unit == Unit::Percent;
  if (!base.size && !base.content) base.size = main_of(it.b.size, row);
  if (!base.size && !base.content && it.b.aspect) {
    if (auto cross = cross_of(it.b.size, row)) base.size = row ? *cross * *it.b.aspect : *cross / *it.b.aspect;
    else if (auto ec = early_cross(it, c); ec && !c.wraps) base.size = row ? *ec * *it.b.aspect : *ec / *it.b.aspect;
  }
  return base;
}

// The automatic minimum: an item without a min size and not a scroll container does not
// shrink below its min-content size (or its set size, if smaller).
void automatic_minimum(Tree& tree, const Container& c, Item& it, SizingMode content_mode) {
  const bool row = c.row;
  const Style& cs = *it.style;
  if (it.min_main || is_scroll_container(cs) ||
      (row ? cs.min_size.width.unit != Unit::Auto : cs.min_size.height.unit != Unit::Auto)) {
    return;
  }
  const std::optional<float> specified = main_of(it.b.size, row);
  if (specified && *specified > it.pb_main && it.basis >= *specified) {
    // Not above the flex base size, so it only matters when the line shrinks: measured then.
    it.min_pending = true;
    return;
  }
  float content_min;
  if (specified && *specified <= it.pb_main) content_min = *specified;
  else if (specified) content_min = std::min(*specified, measure_main(tree, c, it, AvailableSpace::min_content(), SizingMode::ContentSize));
  else content_min = measure_main(tree, c, it, AvailableSpace::min_content(), content_mode);
  if (it.b.aspect && !specified) {
    if (auto cross = cross_of(it.b.size, row)) content_min = row ? *cross * *it.b.aspect : *cross / *it.b.aspect;
  }
  if (it.max_main) content_min = std::min(content_min, *it.max_main);
  it.min_main = content_min;
}

// The container's min-content or max-content main size from its items' contributions.
float intrinsic_main(Tree& tree, const Container& c, std::vector<Item>& items, float gaps_total, bool min) {
  const bool row = c.row;
  float total = 0, widest = 0;
  for (Item& it : items) {
    float contribution;
    if (auto sz = main_of(it.b.size, row)) contribution = *sz;
    else if (!min && it.max_content) contribution = *it.max_content;  // measured for the flex base size
    else contribution = measure_main(tree, c, it, min ? AvailableSpace::min_content() : AvailableSpace::max_content(),
                                     it.main_limited ? SizingMode::ContentSize : SizingMode::InherentSize);
    // An item that cannot grow contributes at most its flex base size; one that
    // cannot shrink at least that size.
    if (row && it.grow == 0) contribution = std::min(contribution, it.basis);
    // (For min-content, only a basis set by flex-basis itself counts.)
    const bool set_basis = it.style->flex_basis.unit == Unit::Points || it.style->flex_basis.unit == Unit::Percent;
    if ((it.shrink == 0 && (!min || set_basis)) || !row) contribution = std::max(contribution, it.basis);
    contribution = clamp_size(contribution, it.min_main, it.max_main);
    contribution += it.margin_main_start + it.margin_main_end;
    total += contribution;
    widest = std::max(widest, contribution);
  }
  return c.wraps && min ? widest : total + gaps_total;
}

}  // namespace

void flex_base_sizes(Tree& tree, const Container& c, std::vector<Item>& items) {
  for (Item& it : items) {
    const BaseSize base = flex_base_size(c, it);
    std::optional<float> size = base.size;
    // Content measures ignore the item's main-axis limits. Without such limits the
    // inherent mode gives the same size, and one mode per node keeps the node's cache
    // (which holds a single mode) warm across relayouts.
    const SizingMode content_mode = it.main_limited ? SizingMode::ContentSize : SizingMode::InherentSize;
    if (!size) {
      size = measure_main(tree, c, it, AvailableSpace::max_content(), base.content ? SizingMode::ContentSize : content_mode);
      if (!base.content) it.max_content = size;
    }
    it.basis = std::max(*size, it.pb_main);
    automatic_minimum(tree, c, it, content_mode);
    it.hypo_main = std::max(clamp_size(it.basis, it.min_main, it.max_main), it.pb_main);
    it.target_main = it.hypo_main;
  }
}

float container_main_size(Tree& tree, const Container& c, std::vector<Item>& items) {
  const float gaps_total = items.size() > 1 ? c.main_gap * static_cast<float>(items.size() - 1) : 0;
  float sum_hypo = gaps_total;
  for (const Item& it : items) sum_hypo += it.outer_hypo_main();
  float main_size;
  if (c.inner_main) {
    main_size = *c.inner_main;
  } else if (!c.row) {
    main_size = sum_hypo;
  } else if (c.avail_main.kind == AvailableSpace::Kind::MinContent) {
    main_size = intrinsic_main(tree, c, items, gaps_total, true);
  } else if (c.avail_main.kind == AvailableSpace::Kind::MaxContent) {
    main_size = intrinsic_main(tree, c, items, gaps_total, false);
  } else {
    main_size = intrinsic_main(tree, c, items, gaps_total, false);
    if (c.avail_main.value < main_size) main_size = std::max(intrinsic_main(tree, c, items, gaps_total, true), c.avail_main.value);
  }
  if (!c.inner_main && c.inherent) {
    auto mn = opt_sub(main_of(c.b.min, c.row), main_of(c.b.pb, c.row));
    auto mx = opt_sub(main_of(c.b.max, c.row), main_of(c.b.pb, c.row));
    main_size = clamp_size(main_size, mn, mx);
  }
  return max0(main_size);
}

bool has_percent_width(const Item& it, bool count_basis) {
  const Style& s = *it.style;
  return s.size.width.unit == Unit::Percent || (count_basis && s.flex_basis.unit == Unit::Percent) ||
         s.min_size.width.unit == Unit::Percent || s.max_size.width.unit == Unit::Percent;
}

void collect_lines(const Container& c, const std::vector<Item>& items, float main_size, std::vector<Line>& lines) {
  lines.clear();
  const float break_at = main_size;
  std::size_t begin = 0;
  float used = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const float add = items[i].outer_hypo_main() + (i > begin ? c.main_gap : 0);
    if (c.wraps && i > begin && used + add > break_at + 1e-3f) {
      lines.push_back({begin, i});
      begin = i;
      used = items[i].outer_hypo_main();
    } else {
      used += add;
    }
  }
  if (!items.empty() || lines.empty()) lines.push_back({begin, items.size()});
}

namespace {

// A shrinking line measures the automatic minimums it put off.
void measure_pending_minimums(Tree& tree, const Container& c, std::vector<Item>& items, const Line& line) {
  for (std::size_t i = line.begin; i < line.end; ++i) {
    Item& it = items[i];
    if (!it.min_pending) continue;
    it.min_pending = false;
    float content_min = std::min(measure_main(tree, c, it, AvailableSpace::min_content(), SizingMode::ContentSize),
                                 *main_of(it.b.size, c.row));
    if (it.max_main) content_min = std::min(content_min, *it.max_main);
    it.min_main = content_min;
  }
}

// The line's free space: the main size less the frozen items' targets, the others' flex
// base sizes, and margins and gaps.
float free_space(const std::vector<Item>& items, const Line& line, float gaps, float main_size) {
  float used = gaps;
  for (std::size_t i = line.begin; i < line.end; ++i) {
    const Item& it = items[i];
    used += (it.frozen ? it.target_main : it.basis) + it.margin_main_start + it.margin_main_end;
  }
  return main_size - used;
}

// One round of flexing: the unfrozen items share the remaining free space by their
// factors. Gives false when every item is frozen.
bool distribute_free_space(std::vector<Item>& items, const Line& line, bool growing, float initial_free,
                           float remaining) {
  bool any = false;
  float sum_factors = 0, sum_scaled = 0;
  for (std::size_t i = line.begin; i < line.end; ++i) {
    const Item& it = items[i];
    if (it.frozen) continue;
    any = true;
    sum_factors += growing ? it.grow : it.shrink;
    sum_scaled += it.shrink * (it.basis - it.pb_main);
  }
  if (!any) return false;
  if (sum_factors < 1) {
    const float scaled = initial_free * sum_factors;
    if (std::fabs(scaled) < std::fabs(remaining)) remaining = scaled;
  }
  for (std::size_t i = line.begin; i < line.end; ++i) {
    Item& it = items[i];
    if (it.frozen) continue;
    if (growing) {
      it.target_main = sum_factors > 0 ? it.basis + remaining * (it.grow / sum_factors) : it.basis;
    } else {
      const float scaled = it.shrink * (it.basis - it.pb_main);
      it.target_main = sum_scaled > 0 ? it.basis + remaining * (scaled / sum_scaled) : it.basis;
    }
  }
  return true;
}

// Clamps the unfrozen items by their limits and freezes those the total violation says.
void fix_violations(std::vector<Item>& items, const Line& line) {
  float total_violation = 0;
  for (std::size_t i = line.begin; i < line.end; ++i) {
    Item& it = items[i];
    if (it.frozen) continue;
    const float clamped = std::max(clamp_size(it.target_main, it.min_main, it.max_main), it.pb_main);
    it.violation = clamped - it.target_main;
    total_violation += it.violation;
    it.target_main = clamped;
  }
  for (std::size_t i = line.begin; i < line.end; ++i) {
    Item& it = items[i];
    if (it.frozen) continue;
    if (total_violation == 0 || (total_violation > 0 && it.violation > 0) ||
        (total_violation < 0 && it.violation < 0)) {
      it.frozen = true;
    }
  }
}

}  // namespace

void resolve_flexible_lengths(Tree& tree, const Container& c, std::vector<Item>& items, const Line& line,
                              float main_size) {
  const std::size_t n = line.end - line.begin;
  if (n == 0) return;
  const float gaps = c.main_gap * static_cast<float>(n - 1);
  float sum = gaps;
  for (std::size_t i = line.begin; i < line.end; ++i) sum += items[i].outer_hypo_main();
  const bool growing = sum < main_size;
  for (std::size_t i = line.begin; i < line.end; ++i) {
    Item& it = items[i];
    it.target_main = it.hypo_main;
    const float factor = growing ? it.grow : it.shrink;
    it.frozen = factor == 0 || (growing && it.basis > it.hypo_main) || (!growing && it.basis < it.hypo_main);
  }
  const float initial_free = free_space(items, line, gaps, main_size);
  // Only negative free space takes an item below its flex base size, which no put-off
  // minimum exceeds: a line that fits exactly (an item as wide as its container) does
  // not measure them, each a min-content layout of the item's whole subtree.
  if (!growing && initial_free < 0) measure_pending_minimums(tree, c, items, line);
  for (int round = 0; round < 64; ++round) {
    if (!distribute_free_space(items, line, growing, initial_free, free_space(items, line, gaps, main_size))) break;
    fix_violations(items, line);
  }
}

}  // namespace box_layout::detail::flex
