/*
 * Serves layout reads with the current scroll offsets: the returned scene looks ids up in the
 * caller's map on each call, so it sees later changes.
 */
#include "kelp/commit/driver_reads.h"

namespace kelp::commit::driver {

runtime::ReadScene read_scene(const ScrollStates& scrolls) {
  return {.scroll_offset = [&scrolls](NodeId id) -> std::optional<runtime::ScrollOffset> {
    const auto found = scrolls.find(id);
    if (found == scrolls.end()) return std::nullopt;
    return runtime::ScrollOffset{.x = found->second.x.offset, .y = found->second.y.offset};
  }};
}

}  // namespace kelp::commit::driver
