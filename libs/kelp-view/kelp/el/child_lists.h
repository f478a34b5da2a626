#pragma once
// Emptied child lists kept on the thread that emptied them, for the elements built there
// next. The commit consumes the elements a view built every frame and empties a child
// list for every element with children, thousands a frame; the next build of the view
// appends children to about as many lists of the same sizes. A kept list comes back in a
// few instructions, where the allocator's free and its new of the block took a hundred
// or more each.
//
// A list is kept by its capacity's class (from a power of two up to the next) and handed
// out for any request that fits the class's least capacity. The kept lists hold at most
// `kKeptBytes` bytes of element room together (room for some 35,000 elements, more than
// the lists of a view of 10,000 take), so a large view that goes leaves no more than that
// behind; lists beyond it, and lists given back after the thread's kept lists went, are
// freed as usual.

#include <cstddef>
#include <vector>

#include "kelp/el/el_fwd.h"

namespace kelp::el::child_lists {

inline constexpr std::size_t kKeptBytes = std::size_t{1} << 23;

// An empty list with room for at least `count` elements: a kept one when its class has
// one, else a new one with room for exactly `count`.
std::vector<El> take(std::size_t count);
// Empties `list` (its elements are destroyed) and keeps its storage for a later `take`;
// `list` is left without storage either way.
void give(std::vector<El>& list) noexcept;

}  // namespace kelp::el::child_lists
