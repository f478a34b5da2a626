#pragma once
// The apply's flags over the installed list.

#include <cstdint>
#include <span>

#include "kelp/commit/flat_list.h"
#include "kelp/runtime/list_summary.h"
#include "kelp/runtime/scroll_requests_pending.h"

namespace kelp::commit::apply {

// `kept_in_place` tells that a request to keep an element in place inside its
// scroll container is pending: sticky placement runs for it too.
runtime::ListSummary summarize(std::span<const FlatNode> nodes, bool kept_in_place);
// The same, with `kept_in_place` read off the pending scroll requests.
runtime::ListSummary summarize(std::span<const FlatNode> nodes, const runtime::scroll_requests::PendingScroll& pending);

// The summary and whether some image's aspect ratio sizes its node (the window then
// watches the images for a changed ratio), gathered in one pass over the list.
struct ListFlags {
  runtime::ListSummary summary;
  bool aspect_watch = false;
};
// With `holdings` (node_holdings.h) only the nodes they mark decorated or with a
// visual record, and those past them, are read.
ListFlags list_flags(std::span<const FlatNode> nodes, bool kept_in_place, std::span<const std::uint8_t> holdings = {});
ListFlags list_flags(std::span<const FlatNode> nodes, const runtime::scroll_requests::PendingScroll& pending,
                     std::span<const std::uint8_t> holdings = {});

}  // namespace kelp::commit::apply
