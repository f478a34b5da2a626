#pragma once
// The selection as (key path, start, end) triples: what a commit carries from
// the tree the selection was made on to the tree it builds, where node
// positions mean nothing.

#include <span>
#include <vector>

#include "kelp/runtime/reads/read_scene.h"
#include "kelp/selection/selectable.h"

namespace kelp::selection {

std::vector<runtime::SelectedRange> keyed_ranges(const input::HitView& v, std::span<const SelectedRange> ranges);

}  // namespace kelp::selection
