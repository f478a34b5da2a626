// Flexbox layout: items sized along the main axis by their flex factors, wrapped into
// lines, and aligned on both axes.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "box_layout/detail/absolute.h"
#include "box_layout/detail/align.h"
#include "box_layout/detail/resolve.h"
#include "box_layout/tree.h"

namespace box_layout {

using namespace detail;

namespace {

template <class T>
T& main_of(Size<T>& s, bool row) { return row ? s.width : s.height; }
template <class T>
T& cross_of(Size<T>& s, bool row) { return row ? s.height : s.width; }
template <class T>
const T& main_of(const Size<T>& s, bool row) { return row ? s.width : s.height; }
template <class T>
const T& cross_of(const Size<T>& s, bool row) { return row ? s.height : s.width; }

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

std::uint8_t flip_start_end(std::uint8_t k, bool reversed) {
  // start and end are physical; in a reversed axis they swap in flex-relative terms.
  if (!reversed) return k;
  if (k == content_align::start) return content_align::flex_end;
  if (k == content_align::end) return content_align::flex_start;
  return k;
}

}  // namespace

LayoutOutput compute_flexbox_layout(Tree& tree, NodeId node, const LayoutInput& in) {
  const Style& s = tree.style(node);
  const bool row = s.flex_direction == FlexDirection::Row || s.flex_direction == FlexDirection::RowReverse;
  const bool main_reversed = s.flex_direction == FlexDirection::RowReverse || s.flex_direction == FlexDirection::ColumnReverse;
  const bool wraps = s.flex_wrap != FlexWrap::NoWrap;
  const bool cross_reversed = s.flex_wrap == FlexWrap::WrapReverse;

  BoxModel b = box_model(s, in.parent_size);
  Rect<float> pbr = b.padding_border();
  Size<std::optional<float>> k = own_known_size(in, b);
  if (in.run_mode == RunMode::ComputeSize && k.width && k.height) {
    return LayoutOutput::of_size({*k.width, *k.height});
  }
  const bool inherent = in.sizing_mode == SizingMode::InherentSize;
  Size<std::optional<float>> inner{k.width ? std::optional<float>(max0(*k.width - b.pb.width)) : std::nullopt,
                                   k.height ? std::optional<float>(max0(*k.height - b.pb.height)) : std::nullopt};
  Size<AvailableSpace> avail{in.available_space.width.minus(b.margin_sum().width + b.pb.width),
                             in.available_space.height.minus(b.margin_sum().height + b.pb.height)};
  if (inherent && b.width_is_content) avail.width = AvailableSpace::max_content();
  if (inner.width) avail.width = AvailableSpace::definite(*inner.width);
  if (inner.height) avail.height = AvailableSpace::definite(*inner.height);
  if (inherent) {
    // A max size limits the room the content may take.
    if (b.max.width && !inner.width && avail.width.is_definite())
      avail.width.value = std::min(avail.width.value, max0(*b.max.width - b.pb.width));
    if (b.max.height && !inner.height && avail.height.is_definite())
      avail.height.value = std::min(avail.height.value, max0(*b.max.height - b.pb.height));
  }

  const Size<std::optional<float>> basis = percent_basis(in, inner);
  const Size<std::optional<float>>& basis_size = basis;  // the item loop shadows `basis`
  const float column_gap = resolve_spacing(s.gap.width, basis.width);
  const float row_gap = resolve_spacing(s.gap.height, basis.height);
  const float main_gap = row ? column_gap : row_gap;
  const float cross_gap = row ? row_gap : column_gap;
  const std::optional<float> inner_main = main_of(inner, row);
  const std::optional<float> inner_cross = cross_of(inner, row);
  const AvailableSpace avail_main = main_of(avail, row);
  const AvailableSpace avail_cross = cross_of(avail, row);
  const bool perform = in.run_mode == RunMode::PerformLayout;

  auto to_size = [&](float m, float c) { return row ? Size<float>{m, c} : Size<float>{c, m}; };
  auto to_opt = [&](std::optional<float> m, std::optional<float> c) {
    return row ? Size<std::optional<float>>{m, c} : Size<std::optional<float>>{c, m};
  };
  auto to_avail = [&](AvailableSpace m, AvailableSpace c) {
    return row ? Size<AvailableSpace>{m, c} : Size<AvailableSpace>{c, m};
  };

  std::vector<Item> items;
  std::vector<NodeId> absolutes;
  const std::size_t child_count = tree.child_count(node);
  items.reserve(child_count);
  const std::uint8_t default_align = s.align_items.is_set() ? s.align_items.keyword : item_align::stretch;

  for (std::size_t i = 0; i < child_count; ++i) {
    NodeId c = tree.child(node, i);
    const Style& cs = tree.style(c);
    if (cs.display == Display::None) {
      if (perform) hide_child(tree, c);
      continue;
    }
    if (is_absolute(cs)) {
      absolutes.push_back(c);
      continue;
    }
    Item it{};
    it.node = c;
    it.style = &cs;
    it.b = box_model(cs, basis);
    const BoxModel& cb = it.b;
    // Flex-relative sides: a reversed axis starts at the physical end.
    it.margin_main_start = row ? cb.margin.left : cb.margin.top;
    it.margin_main_end = row ? cb.margin.right : cb.margin.bottom;
    it.margin_cross_start = row ? cb.margin.top : cb.margin.left;
    it.margin_cross_end = row ? cb.margin.bottom : cb.margin.right;
    it.auto_main_start = row ? cb.margin_auto.left : cb.margin_auto.top;
    it.auto_main_end = row ? cb.margin_auto.right : cb.margin_auto.bottom;
    it.auto_cross_start = row ? cb.margin_auto.top : cb.margin_auto.left;
    it.auto_cross_end = row ? cb.margin_auto.bottom : cb.margin_auto.right;
    if (main_reversed) {
      std::swap(it.margin_main_start, it.margin_main_end);
      std::swap(it.auto_main_start, it.auto_main_end);
    }
    if (cross_reversed) {
      std::swap(it.margin_cross_start, it.margin_cross_end);
      std::swap(it.auto_cross_start, it.auto_cross_end);
    }
    if (it.auto_main_start) it.margin_main_start = 0;
    if (it.auto_main_end) it.margin_main_end = 0;
    if (it.auto_cross_start) it.margin_cross_start = 0;
    if (it.auto_cross_end) it.margin_cross_end = 0;
    it.pb_main = main_of(cb.pb, row);
    it.pb_cross = cross_of(cb.pb, row);
    it.grow = sane_factor(cs.flex_grow, 0);
    it.shrink = sane_factor(cs.flex_shrink, 1);
    it.min_main = main_of(cb.min, row);
    it.main_limited = main_of(cb.min, row).has_value() || main_of(cb.max, row).has_value();
    it.max_main = main_of(cb.max, row);
    it.min_cross = cross_of(cb.min, row);
    it.max_cross = cross_of(cb.max, row);
    it.align = cs.align_self.is_set() ? cs.align_self.keyword : default_align;
    items.push_back(std::move(it));
  }

  // Whether an item's cross size is stretched to a known line size.
  auto stretched = [&](const Item& it) {
    // Only an auto cross size stretches; a percentage that cannot resolve does not.
    const Length cross_style = row ? it.style->size.height : it.style->size.width;
    return it.align == item_align::stretch && cross_style.unit == Unit::Auto && !it.auto_cross_start &&
           !it.auto_cross_end && !(row ? it.b.height_is_content : it.b.width_is_content);
  };
  // The cross size known before the lines are built, for measuring the main size.
  auto early_cross = [&](const Item& it) -> std::optional<float> {
    if (auto c = cross_of(it.b.size, row)) return clamp_size(*c, it.min_cross, it.max_cross);
    if (!wraps && inner_cross && stretched(it)) {
      return clamp_size(max0(*inner_cross - it.cross_margins()), it.min_cross, it.max_cross);
    }
    return std::nullopt;
  };
  auto measure_main = [&](const Item& it, AvailableSpace main_space, SizingMode mode) {
    std::optional<float> cross = early_cross(it);
    Size<float> sz = measure_child(tree, it.node, to_opt(std::nullopt, cross), basis, to_avail(main_space, avail_cross),
                                   row ? RequestedAxis::Horizontal : RequestedAxis::Vertical, mode);
    return main_of(sz, row);
  };

  // Flex base sizes and hypothetical main sizes.
  for (Item& it : items) {
    const Style& cs = *it.style;
    std::optional<float> basis;
    if (cs.flex_basis.unit == Unit::Points || cs.flex_basis.unit == Unit::Percent) {
      basis = resolve_size(cs.flex_basis, main_of(basis_size, row));
      if (basis && cs.box_sizing == BoxSizing::ContentBox) *basis += it.pb_main;
    }
    // A percentage basis against a column of indefinite height is content: the content's
    // size, whatever size the item itself sets.
    const bool content_basis = !basis && !row && cs.flex_basis.unit == Unit::Percent;
    if (!basis && !content_basis) basis = main_of(it.b.size, row);
    if (!basis && !content_basis && it.b.aspect) {
      if (auto c = cross_of(it.b.size, row)) basis = row ? *c * *it.b.aspect : *c / *it.b.aspect;
      else if (auto ec = early_cross(it); ec && !wraps) basis = row ? *ec * *it.b.aspect : *ec / *it.b.aspect;
    }
    // Content measures ignore the item's main-axis limits. Without such limits the
    // inherent mode gives the same size, and one mode per node keeps the node's cache
    // (which holds a single mode) warm across relayouts.
    const SizingMode content_mode =
        it.main_limited ? SizingMode::ContentSize : SizingMode::InherentSize;
    if (!basis) {
      basis = measure_main(it, AvailableSpace::max_content(), content_basis ? SizingMode::ContentSize : content_mode);
      if (!content_basis) it.max_content = basis;
    }
    it.basis = std::max(*basis, it.pb_main);
    // The automatic minimum: an item without a min size and not a scroll container
    // does not shrink below its min-content size (or its set size, if smaller).
    if (!it.min_main && !is_scroll_container(cs) &&
        !(row ? cs.min_size.width.unit != Unit::Auto : cs.min_size.height.unit != Unit::Auto)) {
      std::optional<float> specified = main_of(it.b.size, row);
      if (specified && *specified > it.pb_main && it.basis >= *specified) {
        // Not above the flex base size, so it only matters when the line shrinks:
        // measured then.
        it.min_pending = true;
      } else {
        float content_min;
        if (specified && *specified <= it.pb_main) content_min = *specified;
        else if (specified) content_min = std::min(*specified, measure_main(it, AvailableSpace::min_content(), SizingMode::ContentSize));
        else content_min = measure_main(it, AvailableSpace::min_content(), content_mode);
        if (it.b.aspect && !specified) {
          if (auto c = cross_of(it.b.size, row)) content_min = row ? *c * *it.b.aspect : *c / *it.b.aspect;
        }
        if (it.max_main) content_min = std::min(content_min, *it.max_main);
        it.min_main = content_min;
      }
    }
    it.hypo_main = std::max(clamp_size(it.basis, it.min_main, it.max_main), it.pb_main);
    it.target_main = it.hypo_main;
  }

  // The container's main size.
  float gaps_total = items.size() > 1 ? main_gap * static_cast<float>(items.size() - 1) : 0;
  float sum_hypo = gaps_total;
  for (const Item& it : items) sum_hypo += it.outer_hypo_main();
  auto intrinsic_main = [&](bool min) {
    float total = 0, widest = 0;
    for (Item& it : items) {
      float contribution;
      if (auto sz = main_of(it.b.size, row)) contribution = *sz;
      else if (!min && it.max_content) contribution = *it.max_content;  // measured for the flex base size
      else contribution = measure_main(it, min ? AvailableSpace::min_content() : AvailableSpace::max_content(),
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
    return wraps && min ? widest : total + gaps_total;
  };
  auto min_content_main = [&]() { return intrinsic_main(true); };
  float main_size;
  if (inner_main) {
    main_size = *inner_main;
  } else if (!row) {
    main_size = sum_hypo;
  } else if (avail_main.kind == AvailableSpace::Kind::MinContent) {
    main_size = min_content_main();
  } else if (avail_main.kind == AvailableSpace::Kind::MaxContent) {
    main_size = intrinsic_main(false);
  } else {
    main_size = intrinsic_main(false);
    if (avail_main.value < main_size) main_size = std::max(min_content_main(), avail_main.value);
  }
  if (!inner_main && inherent) {
    auto mn = opt_sub(main_of(b.min, row), main_of(b.pb, row));
    auto mx = opt_sub(main_of(b.max, row), main_of(b.pb, row));
    main_size = clamp_size(main_size, mn, mx);
  }
  main_size = max0(main_size);

  // Once a row's width is settled from its content, its items' percentage widths
  // resolve against it: lay the row out again with that width fixed.
  if (row && !inner_main) {
    bool percent_items = false;
    for (const Item& it : items) {
      percent_items |= it.style->size.width.unit == Unit::Percent || it.style->flex_basis.unit == Unit::Percent ||
                       it.style->min_size.width.unit == Unit::Percent || it.style->max_size.width.unit == Unit::Percent;
    }
    if (percent_items) {
      LayoutInput fixed = in;
      fixed.known_dimensions.width = main_size + b.pb.width;
      return compute_flexbox_layout(tree, node, fixed);
    }
  }

  // Lines.
  std::vector<Line> lines;
  {
    const float break_at = main_size;
    std::size_t begin = 0;
    float used = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      float add = items[i].outer_hypo_main() + (i > begin ? main_gap : 0);
      if (wraps && i > begin && used + add > break_at + 1e-3f) {
        lines.push_back({begin, i});
        begin = i;
        used = items[i].outer_hypo_main();
      } else {
        used += add;
      }
    }
    if (!items.empty() || lines.empty()) lines.push_back({begin, items.size()});
  }

  // Resolving flexible lengths, line by line.
  for (Line& line : lines) {
    std::size_t n = line.end - line.begin;
    if (n == 0) continue;
    float gaps = main_gap * static_cast<float>(n - 1);
    float sum = gaps;
    for (std::size_t i = line.begin; i < line.end; ++i) sum += items[i].outer_hypo_main();
    const bool growing = sum < main_size;
    if (!growing) {
      for (std::size_t i = line.begin; i < line.end; ++i) {
        Item& it = items[i];
        if (!it.min_pending) continue;
        it.min_pending = false;
        float content_min = std::min(measure_main(it, AvailableSpace::min_content(), SizingMode::ContentSize),
                                     *main_of(it.b.size, row));
        if (it.max_main) content_min = std::min(content_min, *it.max_main);
        it.min_main = content_min;
      }
    }
    for (std::size_t i = line.begin; i < line.end; ++i) {
      Item& it = items[i];
      it.target_main = it.hypo_main;
      float factor = growing ? it.grow : it.shrink;
      it.frozen = factor == 0 || (growing && it.basis > it.hypo_main) || (!growing && it.basis < it.hypo_main);
    }
    auto free_space = [&]() {
      float used = gaps;
      for (std::size_t i = line.begin; i < line.end; ++i) {
        const Item& it = items[i];
        used += (it.frozen ? it.target_main : it.basis) + it.margin_main_start + it.margin_main_end;
      }
      return main_size - used;
    };
    const float initial_free = free_space();
    for (int round = 0; round < 64; ++round) {
      bool any = false;
      float sum_factors = 0, sum_scaled = 0;
      for (std::size_t i = line.begin; i < line.end; ++i) {
        const Item& it = items[i];
        if (it.frozen) continue;
        any = true;
        sum_factors += growing ? it.grow : it.shrink;
        sum_scaled += it.shrink * (it.basis - it.pb_main);
      }
      if (!any) break;
      float remaining = free_space();
      if (sum_factors < 1) {
        float scaled = initial_free * sum_factors;
        if (std::fabs(scaled) < std::fabs(remaining)) remaining = scaled;
      }
      for (std::size_t i = line.begin; i < line.end; ++i) {
        Item& it = items[i];
        if (it.frozen) continue;
        if (growing) {
          it.target_main = sum_factors > 0 ? it.basis + remaining * (it.grow / sum_factors) : it.basis;
        } else {
          float scaled = it.shrink * (it.basis - it.pb_main);
          it.target_main = sum_scaled > 0 ? it.basis + remaining * (scaled / sum_scaled) : it.basis;
        }
      }
      float total_violation = 0;
      for (std::size_t i = line.begin; i < line.end; ++i) {
        Item& it = items[i];
        if (it.frozen) continue;
        float clamped = std::max(clamp_size(it.target_main, it.min_main, it.max_main), it.pb_main);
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
  }

  // Hypothetical cross sizes.
  for (Item& it : items) {
    std::optional<float> c = cross_of(it.b.size, row);
    if (!c && it.b.aspect) c = row ? it.target_main / *it.b.aspect : it.target_main * *it.b.aspect;
    if (c) {
      it.hypo_cross = std::max(clamp_size(*c, it.min_cross, it.max_cross), it.pb_cross);
    } else {
      std::optional<float> ec = (!wraps && inner_cross && stretched(it)) ? early_cross(it) : std::nullopt;
      if (ec) {
        it.hypo_cross = *ec;
      } else {
        Size<float> sz = measure_child(tree, it.node, to_opt(it.target_main, std::nullopt), basis,
                                       to_avail(AvailableSpace::definite(it.target_main), avail_cross),
                                       row ? RequestedAxis::Vertical : RequestedAxis::Horizontal);
        it.hypo_cross = cross_of(sz, row);
      }
    }
    it.target_cross = it.hypo_cross;
  }

  // Baseline alignment (rows only: a column's cross axis has no baselines to share).
  // An item without a baseline of its own has one made from its border box's bottom.
  if (row) {
    for (Item& it : items) {
      if (it.align != item_align::baseline || it.auto_cross_start || it.auto_cross_end || cross_reversed) continue;
      LayoutOutput probe = perform_child(tree, it.node, to_opt(it.target_main, it.hypo_cross), basis,
                                         to_avail(AvailableSpace::definite(main_size), avail_cross));
      it.baseline_aligned = true;
      it.baseline = probe.first_baselines.y.value_or(it.hypo_cross);
    }
    for (Line& line : lines) {
      for (std::size_t i = line.begin; i < line.end; ++i)
        if (items[i].baseline_aligned) line.baseline = std::max(line.baseline, items[i].margin_cross_start + items[i].baseline);
    }
  }

  // Line cross sizes and the container's cross size.
  if (!wraps && inner_cross) {
    lines[0].cross = *inner_cross;
  } else {
    for (Line& line : lines) {
      float c = 0, descent = 0;
      for (std::size_t i = line.begin; i < line.end; ++i) {
        const Item& it = items[i];
        if (it.baseline_aligned) {
          descent = std::max(descent, it.hypo_cross + it.cross_margins() - it.margin_cross_start - it.baseline);
        } else {
          c = std::max(c, it.hypo_cross + it.cross_margins());
        }
      }
      line.cross = std::max(c, line.baseline + descent);
    }
    if (!wraps && inherent) {
      auto mn = opt_sub(cross_of(b.min, row), cross_of(b.pb, row));
      auto mx = opt_sub(cross_of(b.max, row), cross_of(b.pb, row));
      lines[0].cross = clamp_size(lines[0].cross, mn, mx);
    }
  }
  float cross_gaps = lines.size() > 1 ? cross_gap * static_cast<float>(lines.size() - 1) : 0;
  float sum_lines = cross_gaps;
  for (const Line& l : lines) sum_lines += l.cross;
  float cross_size;
  if (inner_cross) {
    cross_size = *inner_cross;
  } else {
    cross_size = sum_lines;
    if (inherent) {
      auto mn = opt_sub(cross_of(b.min, row), cross_of(b.pb, row));
      auto mx = opt_sub(cross_of(b.max, row), cross_of(b.pb, row));
      cross_size = clamp_size(cross_size, mn, mx);
    }
  }
  cross_size = max0(cross_size);
  const std::uint8_t align_content = s.align_content.is_set() ? s.align_content.keyword : content_align::stretch;
  if (wraps && align_content == content_align::stretch && cross_size > sum_lines) {
    float extra = (cross_size - sum_lines) / static_cast<float>(lines.size());
    for (Line& l : lines) l.cross += extra;
    sum_lines = cross_size;
  }

  // Likewise a column whose width is settled from its content lays its items out again
  // with that width fixed, for their percentage widths.
  if (!row && !inner_cross) {
    bool percent_items = false;
    for (const Item& it : items) {
      percent_items |= it.style->size.width.unit == Unit::Percent || it.style->min_size.width.unit == Unit::Percent ||
                       it.style->max_size.width.unit == Unit::Percent;
    }
    if (percent_items) {
      LayoutInput fixed = in;
      fixed.known_dimensions.width = cross_size + b.pb.width;
      return compute_flexbox_layout(tree, node, fixed);
    }
  }

  Size<float> final_size = to_size(main_size + main_of(b.pb, row), cross_size + cross_of(b.pb, row));
  if (k.width) final_size.width = *k.width;
  if (k.height) final_size.height = *k.height;
  if (in.run_mode == RunMode::ComputeSize) return LayoutOutput::of_size(final_size);

  // Stretching.
  for (const Line& line : lines) {
    for (std::size_t i = line.begin; i < line.end; ++i) {
      Item& it = items[i];
      if (stretched(it)) {
        it.target_cross = std::max(clamp_size(max0(line.cross - it.cross_margins()), it.min_cross, it.max_cross), it.pb_cross);
      }
    }
  }

  // Main axis alignment.
  const std::uint8_t justify = flip_start_end(
      s.justify_content.is_set() ? s.justify_content.keyword : content_align::flex_start, main_reversed);
  for (const Line& line : lines) {
    std::size_t n = line.end - line.begin;
    if (n == 0) continue;
    float used = main_gap * static_cast<float>(n - 1);
    int auto_count = 0;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      used += items[i].outer_main();
      auto_count += items[i].auto_main_start + items[i].auto_main_end;
    }
    float free = main_size - used;
    float pos = 0, between = main_gap;
    if (auto_count > 0 && free > 0) {
      float each = free / static_cast<float>(auto_count);
      for (std::size_t i = line.begin; i < line.end; ++i) {
        if (items[i].auto_main_start) items[i].margin_main_start = each;
        if (items[i].auto_main_end) items[i].margin_main_end = each;
      }
    } else {
      // Auto margins take no negative space: the items are justified instead.
      Distribution d = distribute(justify, free, n);
      pos = d.first;
      between += d.between;
    }
    for (std::size_t i = line.begin; i < line.end; ++i) {
      Item& it = items[i];
      pos += it.margin_main_start;
      it.main_pos = pos;
      pos += it.target_main + it.margin_main_end + between;
    }
  }

  // Lines along the cross axis.
  {
    float free = cross_size - sum_lines;
    Distribution d;
    if (wraps) {
      std::uint8_t ac = flip_start_end(align_content, cross_reversed);
      if (ac == content_align::stretch) ac = content_align::flex_start;
      d = distribute(ac, free, lines.size());
    }
    float pos = d.first;
    for (Line& l : lines) {
      l.offset = pos;
      pos += l.cross + cross_gap + d.between;
    }
  }

  // Cross axis alignment within each line.
  for (const Line& line : lines) {
    for (std::size_t i = line.begin; i < line.end; ++i) {
      Item& it = items[i];
      float free = line.cross - it.target_cross - it.cross_margins();
      float off;
      if (it.baseline_aligned) {
        off = line.baseline - it.margin_cross_start - it.baseline;
      } else if (it.auto_cross_start || it.auto_cross_end) {
        float f = max0(free);
        if (it.auto_cross_start && it.auto_cross_end) off = f / 2;
        else if (it.auto_cross_start) off = f;
        else off = 0;
      } else {
        // Mirrored lines (wrap-reverse) keep flex-relative keywords; the physical
        // start and end swap.
        off = align_offset(flip_start_end(it.align, cross_reversed), free);
      }
      it.cross_pos = line.offset + it.margin_cross_start + off;
    }
  }

  // Final layout of the items, in physical coordinates.
  Size<float> extent{};
  std::vector<EscapedBox> escaped;  // absolutely positioned boxes for us or our ancestors
  std::optional<float> first_baseline;
  bool first_from_group = false;
  const float inner_main_start = row ? pbr.left : pbr.top;
  const float inner_cross_start = row ? pbr.top : pbr.left;
  // A flexed main size is definite for the item's children only when the container's
  // main size is.
  const bool main_indefinite = !main_of(basis, row).has_value();
  for (Item& it : items) {
    // A definite flex basis keeps the flexed size definite, as browsers do.
    const bool definite_basis = resolve_size(it.style->flex_basis, main_of(basis, row)).has_value() ||
                                (it.style->flex_basis.unit == Unit::Auto && main_of(it.b.size, row).has_value());
    const bool indefinite = main_indefinite && !definite_basis;
    // A cross size is definite when set or stretched (as browsers treat stretched
    // items, whatever the container's own cross size).
    const bool cross_definite = cross_of(it.b.size, row).has_value() || stretched(it);
    // Widths are always definite for percentages once laid out; only heights can be
    // indefinite.
    const Size<bool> item_indefinite = row ? Size<bool>{false, !cross_definite} : Size<bool>{false, indefinite};
    LayoutOutput out = perform_child(tree, it.node, to_opt(it.target_main, it.target_cross), basis,
                                     to_avail(AvailableSpace::definite(main_size), AvailableSpace::definite(cross_size)),
                                     false, false, item_indefinite);
    float m = it.main_pos;
    float sz_main = main_of(out.size, row);
    float sz_cross = cross_of(out.size, row);
    if (main_reversed) m = main_size - m - sz_main;
    float c = it.cross_pos;
    if (cross_reversed) c = cross_size - c - sz_cross;
    Point<float> at = row ? Point<float>{inner_main_start + m, inner_cross_start + c}
                          : Point<float>{inner_cross_start + c, inner_main_start + m};
    Point<float> rel = relative_offset(*it.style, basis);
    at.x += rel.x;
    at.y += rel.y;
    set_child_layout(tree, it.node, at, out, it.b);
    adopt_escaped(escaped, out.escaped, at);
    extend_content(extent, at, out, *it.style);
    // The container's first baseline: its first baseline-aligned item's, else its first
    // item's (made from the border box when the item has none).
    const bool first_line = &it - items.data() < static_cast<std::ptrdiff_t>(lines[0].end);
    if (first_line && (!first_baseline || (it.baseline_aligned && !first_from_group))) {
      first_baseline = at.y + out.first_baselines.y.value_or(out.size.height);
      first_from_group = it.baseline_aligned;
    }
    extent.width = std::max(extent.width, at.x + out.size.width + it.b.margin.right);
    extent.height = std::max(extent.height, at.y + out.size.height + it.b.margin.bottom);
  }

  // Absolutely positioned children: their static position is that of a sole item in
  // the content box, held by the edge the alignment puts there.
  for (NodeId c : absolutes) {
    const Style& cs = tree.style(c);
    using Edge = StaticPosition::Edge;
    std::uint8_t j = justify;
    if (j == content_align::space_between || j == content_align::stretch) j = content_align::flex_start;
    if (j == content_align::space_around || j == content_align::space_evenly) j = content_align::center;
    Edge main_edge = j == content_align::center                                   ? Edge::Center
                     : (j == content_align::end || j == content_align::flex_end) ? Edge::End
                                                                                   : Edge::Start;
    if (main_reversed && main_edge != Edge::Center) main_edge = main_edge == Edge::Start ? Edge::End : Edge::Start;
    const std::uint8_t a = flip_start_end(cs.align_self.is_set() ? cs.align_self.keyword : default_align, cross_reversed);
    Edge cross_edge = a == item_align::center                               ? Edge::Center
                      : (a == item_align::end || a == item_align::flex_end) ? Edge::End
                                                                            : Edge::Start;
    if (cross_reversed && cross_edge != Edge::Center) cross_edge = cross_edge == Edge::Start ? Edge::End : Edge::Start;
    auto point = [](Edge e, float start, float size) {
      return e == Edge::Start ? start : e == Edge::End ? start + size : start + size / 2;
    };
    StaticPosition sp;
    const float main_at = point(main_edge, inner_main_start, main_size);
    const float cross_at = point(cross_edge, inner_cross_start, cross_size);
    sp.at = row ? Point<float>{main_at, cross_at} : Point<float>{cross_at, main_at};
    sp.x = row ? main_edge : cross_edge;
    sp.y = row ? cross_edge : main_edge;
    escaped.push_back({c, {}, sp, cs.position == Position::Fixed});
  }

  LayoutOutput out = LayoutOutput::of_size(final_size);
  out.content_size = {std::max(extent.width + pbr.right, final_size.width), std::max(extent.height + pbr.bottom, final_size.height)};
  out.first_baselines.y = first_baseline;
  finish_absolutes(tree, s, padding_box(b, final_size), escaped, out);
  return out;
}

}  // namespace box_layout
