#pragma once
// The summary of a finished slow interaction that the telemetry exporter
// sends as a "ui.interaction" span: how many nodes the window had
// ("kelp.nodes"), how many the last commit reused ("kelp.reused_nodes") and
// which keyed subtrees rebuilt most ("kelp.rebuilt.0" to "kelp.rebuilt.2").
// Interactions that are not slow are not summarised.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/runtime/interaction/names.h"
#include "kelp/runtime/interaction/rebuilt.h"
#include "kelp/runtime/interaction/slow_cause.h"

namespace kelp::runtime::interaction {

struct InteractionSummary {
  SlowCause cause = SlowCause::queued;
  std::uint64_t nodes = 0;
  std::uint64_t reused_nodes = 0;
  std::vector<std::pair<names::Name, std::uint64_t>> rebuilt;  // largest first
};

// The summary of an interaction in a window whose nodes are `nodes`, or none
// when it was not slow; one without a cause counts as queued. Empties
// `reused` either way: the ranges belong to the interaction now closed.
std::optional<InteractionSummary> close_frame(bool slow, std::optional<SlowCause> cause, const commit::FlatList& nodes,
                                              std::vector<ReusedRange>& reused, names::NameInterner& names);

}  // namespace kelp::runtime::interaction
