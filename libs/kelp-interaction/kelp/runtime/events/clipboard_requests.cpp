/*
 * Moves handlers' read callbacks out of a transaction into a waiting list under fresh ids, and
 * hands each one back once when its answer arrives.
 */
#include "kelp/runtime/events/clipboard_requests.h"

#include <algorithm>

namespace kelp::runtime {

void ClipboardRequests::take_reads(Tx& tx) {
  for (ClipboardReadCell& cell : std::exchange(tx.clipboard_reads, {})) {
    std::optional<ClipboardReadCallback> callback = std::exchange(*cell, std::nullopt);
    if (!callback) continue;
    // Incremented first, so from a sequence of 0 the first id is 1.
    const std::uint64_t id = ++read_sequence;
    waiting.emplace_back(id, std::move(*callback));
    reads.push_back(id);
  }
}

std::optional<ClipboardReadCallback> ClipboardRequests::answer(std::uint64_t id) {
  const auto it = std::ranges::find(waiting, id, &std::pair<std::uint64_t, ClipboardReadCallback>::first);
  if (it == waiting.end()) return std::nullopt;
  // Moved out before the erase destroys the entry.
  std::optional<ClipboardReadCallback> callback(std::move(it->second));
  waiting.erase(it);
  return callback;
}

}  // namespace kelp::runtime
