#pragma once
// The retained nodes of a window's last commit as the static export reads
// them, so that a running window can be written as a page without laying its
// view out again.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/export/static_element.h"
#include "kelp_layout/store.h"

namespace kelp::runtime {
class Runtime;
}

namespace kelp::export_ {

struct FlatInputs {
  std::span<const commit::FlatNode> nodes;
  const kelp_layout::store::LayoutStore& store;  // holds each node's style at its layout slot
  std::optional<std::vector<std::uint8_t>> mask;  // only nodes marked 1 count
  std::function<bool(std::uint32_t)> is_exiting;  // empty: nothing leaves
};

Source from_flat(const FlatInputs& in);

// The runtime's retained nodes, after at least one commit. While a modal layer
// is up only what the window's modal mask keeps counts, as for the pointer and
// the keys.
Source runtime_source(const runtime::Runtime& rt);

}  // namespace kelp::export_
