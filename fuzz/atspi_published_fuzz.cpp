// Builds a small published accessibility tree of arbitrary boxes, transforms
// and text runs, whose children lists may also name nodes that are not their
// children (an ancestor, the node itself, no node), places its window anywhere
// on the screen, and asks it what a screen reader's calls ask with arbitrary
// arguments, as the bus objects turn them into lookups: the node at a point in
// any coordinates, a node's extents and whether they hold a point, a
// character's box, a range's box, a character and a stretch of the text.
// Nothing may crash or overflow, the node found at a point lies below the node
// asked, and the text calls answer with pieces of the node's text.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "kelp/a11y/atspi/calls.h"
#include "kelp/a11y/atspi/published.h"

namespace {

using namespace kelp::a11y;

constexpr std::size_t kMostNodes = 12;

double pick_coordinate(FuzzedDataProvider& in) {
  static const double values[] = {0, 1, -1, 10, 100, 0.5, -250, 1e9, -1e9, 3e38, 1e300,
                                  std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
  if (in.ConsumeBool()) return values[in.ConsumeIntegralInRange<std::size_t>(0, std::size(values) - 1)];
  return static_cast<double>(in.ConsumeIntegralInRange<std::int32_t>(-5000, 5000));
}

// What a client sends: often small, sometimes the range's ends.
std::int32_t pick_argument(FuzzedDataProvider& in) {
  constexpr std::int32_t kLow = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kHigh = std::numeric_limits<std::int32_t>::max();
  static const std::int32_t values[] = {0, 1, -1, 5, 20, kLow, kHigh, kLow + 1, kHigh - 1};
  if (in.ConsumeBool()) return values[in.ConsumeIntegralInRange<std::size_t>(0, std::size(values) - 1)];
  return in.ConsumeIntegral<std::int32_t>();
}

// Node `id` of ids 1 (the window root) to `count`, with the children whose
// parent it is.
node::Node pick_node(FuzzedDataProvider& in, std::uint64_t id, const std::vector<std::uint64_t>& parents) {
  node::Node n{.role = id == 1 ? node::Role::window : in.ConsumeBool() ? node::Role::text_run : node::Role::group};
  for (std::uint64_t child = id + 1; child < parents.size(); ++child) {
    if (parents[child] == id) n.children.push_back(child);
  }
  if (in.ConsumeBool() && in.ConsumeBool()) {
    n.children.push_back(in.ConsumeIntegralInRange<std::uint64_t>(0, parents.size()));
  }
  if (in.ConsumeBool()) {
    n.bounds = node::Bounds{pick_coordinate(in), pick_coordinate(in), pick_coordinate(in), pick_coordinate(in)};
  }
  if (in.ConsumeBool()) {
    std::array<double, 6> t{};
    for (double& v : t) v = pick_coordinate(in);
    n.transform = t;
  }
  if (n.role == node::Role::text_run) {
    n.value = in.ConsumeRandomLengthString(16);
    const std::size_t characters = in.ConsumeIntegralInRange<std::size_t>(0, 8);
    for (std::size_t i = 0; i < characters; ++i) {
      n.character_lengths.push_back(in.ConsumeIntegral<std::uint8_t>());
      n.character_positions.push_back(static_cast<float>(pick_coordinate(in)));
      n.character_widths.push_back(static_cast<float>(pick_coordinate(in)));
    }
    if (!n.character_widths.empty() && in.ConsumeBool()) n.character_widths.pop_back();
  }
  return n;
}

bool below(const atspi::PublishedTree& tree, std::uint64_t node, std::uint64_t ancestor) {
  for (std::optional<std::uint64_t> at = node; at; at = tree.parent(*at)) {
    if (*at == ancestor) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const auto count = in.ConsumeIntegralInRange<std::uint64_t>(1, kMostNodes);
  tree::TreeUpdate update{.nodes = {}, .tree = tree::TreeInfo{}, .focus = 1};
  // Every node but the root hangs below an earlier one: a tree of any shape.
  std::vector<std::uint64_t> parents(count + 1, 0);
  for (std::uint64_t id = 2; id <= count; ++id) parents[id] = in.ConsumeIntegralInRange<std::uint64_t>(1, id - 1);
  for (std::uint64_t id = 1; id <= count; ++id) update.nodes.emplace_back(id, pick_node(in, id, parents));
  atspi::PublishedTree tree;
  tree.apply(update);
  atspi::Frame frame;
  if (in.ConsumeBool()) frame.origin = std::array{pick_argument(in), pick_argument(in)};
  while (in.remaining_bytes() > 0) {
    // Ids a client sends may name no node at all.
    const auto id = in.ConsumeIntegralInRange<std::uint64_t>(0, count + 1);
    const std::int32_t x = pick_argument(in), y = pick_argument(in);
    const std::int32_t offset = pick_argument(in), end = pick_argument(in);
    const auto coordinates = in.ConsumeIntegralInRange<std::uint32_t>(0, 3);
    const auto [wx, wy] = atspi::in_window(tree, frame, id, x, y, coordinates);
    if (const std::optional<std::uint64_t> found = tree.at_point(id, wx, wy); found && !below(tree, *found, id)) {
      std::abort();
    }
    const atspi::Extents box = atspi::on_screen(frame, tree.extents(id).value_or(atspi::Extents{}), coordinates);
    static_cast<void>(atspi::box_holds(box, x, y));
    if (const std::optional<atspi::Extents> e = tree.character_extents(id, offset)) {
      static_cast<void>(atspi::on_screen(frame, *e, coordinates));
    }
    const std::optional<atspi::Extents> range = atspi::range_extents(tree, id, offset, end);
    if (range && offset >= end) std::abort();
    if (range) static_cast<void>(atspi::on_screen(frame, *range, coordinates));
    static_cast<void>(tree.position_at(id, offset));
    const std::string text = tree.text(id).value_or("");
    if (text.find(atspi::text_between(text, offset, end)) == std::string::npos) std::abort();
    if (atspi::text_between(text, 0, -1) != text) std::abort();
    const std::int32_t c = atspi::character_at(text, offset);
    if (c < 0 || c > 0x10ffff) std::abort();
  }
  return 0;
}
