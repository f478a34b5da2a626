// Random trees with random (also non-finite and negative) style values: the engine must
// neither crash nor hang, and every laid-out size must be finite and not negative.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "box_layout/node_tree.h"

namespace {

using namespace box_layout;

// Draws from a short table, not from raw float bits, so the awkward values come up often: three of
// the eleven entries are NaN or an infinity.
float pick_value(FuzzedDataProvider& in) {
  static const float values[] = {0,    1,    7.5f, 40,   150, -20, 0.5f,
                                 1e30f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity()};
  return values[in.ConsumeIntegralInRange<std::size_t>(0, std::size(values) - 1)];
}

// The range is inclusive, so 3 and 4 both reach the default and points come up in two of five
// draws. Percentages are passed as fractions: 40 becomes 0.4 and 150 becomes 1.5, while NaN and
// the infinities survive the division.
Length pick_length(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0: return Length::auto_();
    case 1: return Length::percent(pick_value(in) / 100);
    case 2: return Length::content();
    default: return Length::points(pick_value(in));
  }
}

TrackSize pick_track(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0: return TrackSize::of(Length::fr(pick_value(in)));
    case 1: return TrackSize::of(Length::min_content());
    case 2: return {pick_length(in), Length::max_content()};
    case 3: return TrackSize::of(Length::fit_content(pick_value(in)));
    default: return TrackSize::of(pick_length(in));
  }
}

// The casts check nothing, so each upper bound has to be kept in step with its enum by hand: too
// low and some enumerators are never tried, too high and the value names none. Braced lists
// evaluate left to right, so the same bytes always give the same style; adding or moving a draw
// changes what saved inputs mean.
Style pick_style(FuzzedDataProvider& in) {
  Style s;
  s.display = static_cast<Display>(in.ConsumeIntegralInRange(0, 4));
  s.position = static_cast<Position>(in.ConsumeIntegralInRange(0, 3));
  s.flex_direction = static_cast<FlexDirection>(in.ConsumeIntegralInRange(0, 3));
  s.flex_wrap = static_cast<FlexWrap>(in.ConsumeIntegralInRange(0, 2));
  s.overflow_x = static_cast<Overflow>(in.ConsumeIntegralInRange(0, 3));
  s.scrollbar_width = pick_value(in);
  s.size = {pick_length(in), pick_length(in)};
  s.min_size = {pick_length(in), pick_length(in)};
  s.max_size = {pick_length(in), pick_length(in)};
  s.margin = {pick_length(in), pick_length(in), pick_length(in), pick_length(in)};
  s.padding = {pick_length(in), pick_length(in), pick_length(in), pick_length(in)};
  s.border.left = pick_length(in);
  s.inset = {pick_length(in), pick_length(in), pick_length(in), pick_length(in)};
  s.gap = {pick_length(in), pick_length(in)};
  s.flex_grow = pick_value(in);
  s.flex_shrink = pick_value(in);
  s.flex_basis = pick_length(in);
  if (in.ConsumeBool()) s.aspect_ratio = pick_value(in);
  s.align_items = Align::of(in.ConsumeIntegralInRange<std::uint8_t>(0, 9));
  s.align_self = Align::of(in.ConsumeIntegralInRange<std::uint8_t>(0, 9));
  s.justify_content = Align::of(in.ConsumeIntegralInRange<std::uint8_t>(0, 9));
  s.align_content = Align::of(in.ConsumeIntegralInRange<std::uint8_t>(0, 9));
  for (int i = in.ConsumeIntegralInRange(0, 3); i > 0; --i) {
    TrackEntry e = TrackEntry::single(pick_track(in));
    if (in.ConsumeBool()) {
      e.repeat = static_cast<TrackEntry::Repeat>(in.ConsumeIntegralInRange(1, 3));
      // Zero is drawn too, so an entry may ask for no repetitions.
      e.count = in.ConsumeIntegralInRange<std::uint16_t>(0, 5);
    }
    s.grid_template_columns.push_back(e);
  }
  s.grid_auto_flow = static_cast<GridAutoFlow>(in.ConsumeIntegralInRange(0, 3));
  // Both ends are drawn independently, so the numbers may be zero, negative, equal or in reverse
  // order.
  s.grid_column = {GridLine{static_cast<GridLine::Kind>(in.ConsumeIntegralInRange(0, 2)),
                            in.ConsumeIntegralInRange<std::int16_t>(-6, 6), {}},
                   GridLine{static_cast<GridLine::Kind>(in.ConsumeIntegralInRange(0, 2)),
                            in.ConsumeIntegralInRange<std::int16_t>(-6, 6), {}}};
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  NodeTree tree;
  // Built bottom-up: each new node takes some of the earlier parentless nodes as children.
  std::vector<NodeId> roots;
  const int count = in.ConsumeIntegralInRange(1, 24);
  // Once the bytes run out every draw gives its lowest value, so going on would only add identical
  // plain nodes.
  for (int i = 0; i < count && in.remaining_bytes() > 0; ++i) {
    std::vector<NodeId> children;
    // Taking a node off the list gives it at most one parent and rules out cycles. With roots 0,
    // 1, 2 and c = 2, the new node 3 gets children 2, 1 and the list becomes 0, 3.
    for (int c = in.ConsumeIntegralInRange(0, 3); c > 0 && !roots.empty(); --c) {
      children.push_back(roots.back());
      roots.pop_back();
    }
    MeasureFn measure;
    if (in.ConsumeBool()) {
      float w = pick_value(in), h = pick_value(in);
      // Captured by value, since w and h are gone by the time layout runs.
      measure = [w, h](Size<std::optional<float>>, Size<AvailableSpace>) { return Size<float>{w, h}; };
    }
    roots.push_back(tree.add(pick_style(in), children, measure));
  }
  // Reached when drawing the count used up the input.
  if (roots.empty()) return 0;
  std::vector<NodeId> top(roots.begin(), roots.end());
  // Joins the leftover trees under one parent, so a single layout call covers all nodes.
  NodeId root = tree.add(Style{}, top);
  compute_root_layout(tree, root, {AvailableSpace::definite(pick_value(in)), AvailableSpace::definite(pick_value(in))});
  for (NodeId n = 0; n < tree.size(); ++n) {
    const Layout& l = tree.layout(n);
    // NaN needs its own test because NaN < 0 is false.
    if (std::isnan(l.size.width) || std::isnan(l.size.height) || l.size.width < 0 || l.size.height < 0) {
      std::fprintf(stderr, "node %u of %zu: size %g x %g, display %d\n", n, tree.size(), l.size.width, l.size.height,
                   static_cast<int>(tree.style(n).display));
      std::abort();
    }
  }
  return 0;
}
