#pragma once
// The shape of a window's accessibility tree, planned from the runtime's flat
// nodes of the last commit: which nodes are exposed, their ids, parents and
// children, the scroll containers, the focus, and one fingerprint per node
// that tells the update whether the node must be sent again.
//
// Ids: 1 the window root, 2 the tooltip, an element's stable node id shifted
// left by 16, its text runs (1 to 0x7fff) and links (0x8000 and above) in the
// low 16 bits.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelp/a11y/node.h"

namespace kelp::a11y::tree {

inline constexpr std::uint64_t kRootId = 1;
inline constexpr std::uint64_t kTooltipId = 2;
inline constexpr std::uint64_t kLinkBit = 0x8000;
inline constexpr std::uint64_t kSubLimit = 0x7fff;

inline std::uint64_t element_id(std::uint64_t stable_id) { return stable_id << 16; }
inline std::uint64_t run_id(std::uint64_t element, std::uint64_t k) { return element | std::min(k, kSubLimit); }
inline std::uint64_t link_id(std::uint64_t element, std::uint64_t k) {
  return element | kLinkBit | std::min(k, kSubLimit);
}

struct A11yItem {
  std::optional<std::uint32_t> flat_index;  // none for the root
  std::optional<std::uint32_t> set_size;
  std::uint32_t parent = 0;
  node::Item place;
  std::uint64_t id = kRootId;
  std::uint64_t fingerprint = 0;
  node::Role role = node::Role::window;
};

struct ScrollContainerEntry {
  std::uint32_t flat_index = 0;
  std::uint32_t parent = 0;
  node::Item place;
};

struct A11yPlan {
  std::vector<A11yItem> items;  // item 0 is the root
  std::vector<std::pair<std::uint32_t, std::uint64_t>> edges;  // parent item, child id
  std::vector<ScrollContainerEntry> scroll_containers;
  std::uint64_t focus = kRootId;
};

struct TreeInfo {
  std::uint64_t root = kRootId;
  std::string toolkit_name = "Kelp";
  std::string toolkit_version = "0.0.1";
  bool operator==(const TreeInfo&) const = default;
};

// What the adapter is handed: nodes by id, the tree information on a full
// update, and the focused node.
struct TreeUpdate {
  std::vector<std::pair<std::uint64_t, node::Node>> nodes;
  std::optional<TreeInfo> tree;
  std::uint64_t focus = kRootId;
};

struct Emitted {
  std::uint64_t id = 0;
  node::Node node;
  std::uint64_t fingerprint = 0;
};

A11yPlan build(const runtime::Runtime& rt);
// The row index of a virtual stack's row; none for other nodes.
std::optional<std::uint32_t> virtual_row_position(const runtime::Runtime& rt, std::uint32_t index);
// The nodes of the items whose flag is set, in item order.
std::vector<Emitted> emit(const runtime::Runtime& rt, const A11yPlan& plan, std::span<const std::uint8_t> changed,
                          std::string_view host_title);
// The whole tree, for the tooling; touches no cache.
TreeUpdate full_update(const runtime::Runtime& rt, std::string_view host_title);
// The id of the focused element (or its focused link) when it is exposed.
std::optional<std::uint64_t> focus_id(const runtime::Runtime& rt);

}  // namespace kelp::a11y::tree
