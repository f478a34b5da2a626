#pragma once
// One byte per node of the new list telling which of the records the apply's
// scans look for the node holds. A FlatNode is several cache lines long and
// most nodes hold none of these records, so a scan that reads the bytes and
// visits only the nodes that hold its record reads 10,000 bytes instead of
// 10,000 cache lines. The bytes are filled in one pass when the apply takes the
// new list and live only for that apply, so they cannot go stale between
// commits; a reader says why they are still right where it reads them.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <vector>

#include "kelp/commit/flat_list.h"

namespace kelp::commit::apply {

enum class Holding : std::uint8_t {
  decoration = 1,  // paint properties with a decoration
  visual = 2,      // a visual record
  quiet = 4,       // marked to enter quietly
  loop_rate = 8,   // a loop rate other than 1
};

// The bytes of `nodes`, written into `bytes` (its storage is kept).
void note_holdings(std::span<const FlatNode> nodes, std::vector<std::uint8_t>& bytes);

// Calls `visit(i)` for each index below `count` whose byte holds one of `what`, in
// order, and for every index from `bytes.size()` up to `count`: nodes appended
// after the bytes were filled (exit ghosts), or every node when there are no
// bytes, are visited unconditionally. Stops at the first `visit` that returns
// true, and tells whether one did.
template <class Visit>
bool visit_holding(std::span<const std::uint8_t> bytes, std::size_t count, std::initializer_list<Holding> what,
                   Visit&& visit) {
  const std::size_t known = bytes.size() < count ? bytes.size() : count;
  std::uint8_t bit = 0;
  for (const Holding h : what) bit |= static_cast<std::uint8_t>(h);
  const std::uint64_t lanes = 0x0101010101010101ull * bit;
  std::size_t i = 0;
  for (; i + 8 <= known; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    if ((word & lanes) == 0) continue;  // the common case: none of the eight holds it
    for (std::size_t k = i; k < i + 8; ++k)
      if ((bytes[k] & bit) != 0 && visit(k)) return true;
  }
  for (; i < known; ++i)
    if ((bytes[i] & bit) != 0 && visit(i)) return true;
  for (i = known; i < count; ++i)
    if (visit(i)) return true;
  return false;
}

}  // namespace kelp::commit::apply
