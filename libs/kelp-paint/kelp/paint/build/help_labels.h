#pragma once
// After the walk, in show-all-help mode: every help text of the frame as labels at
// once, one per part of a help region that no later-painted element covers.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/id_index.h"
#include "kelp/paint/build/regions.h"

namespace kelp::paint::build {

// The parts of `rect` outside `cut` (x0, y0, x1, y1): the rect itself when they do not
// overlap, else the non-empty bands top, bottom, left, right.
std::vector<Vec4> rect_subtract(const Vec4& rect, const Vec4& cut);

// The help text of a node (kind element) or of a link span of its text.
std::optional<std::string_view> help_text_of(const commit::FlatNode& node, HelpKind kind, std::uint64_t sub);

struct HelpLabel {
  Vec4 rect;
  std::string text;
  bool operator==(const HelpLabel&) const = default;
};

// What the help steps ask about nodes beyond the flat list.
struct HelpLookup {
  std::span<const commit::FlatNode> nodes;
  const commit::IdIndex* index_of = nullptr;
  std::span<const std::uint8_t> modal_mask;          // empty: none
  std::function<bool(std::size_t)> exiting;          // empty: nothing leaves
  std::function<Vec4(commit::NodeId, const Vec4&)> turned_bounds;  // empty: no turn layers
  std::optional<std::size_t> find(commit::NodeId id) const;
  bool excluded(std::size_t index) const;  // exiting, inert or masked out
  Vec4 bounds(commit::NodeId id, const Vec4& r) const { return turned_bounds ? turned_bounds(id, r) : r; }
};

// Whether `ancestor` is `index` itself or lies on its parent chain.
bool is_self_or_ancestor(std::span<const commit::FlatNode> nodes, std::size_t index, std::size_t ancestor);

std::vector<HelpLabel> help_labels(const Regions& regions, const HelpLookup& lookup);

}  // namespace kelp::paint::build
