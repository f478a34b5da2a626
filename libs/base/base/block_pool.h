#pragma once
// Small heap blocks kept on the thread that released them, for the next block of the
// same size taken there. The shared records (`Rc`) of a view are made and released by
// the thousand at every rebuild, most of them in a few sizes; a kept block comes back
// in a handful of instructions, where the allocator's free of it took a hundred or more
// once its own per-thread cache was full.
//
// Sizes up to `kFine` are rounded up to a multiple of `kGrain`, larger ones to a multiple
// of `kCoarseGrain` (the few large records, a text's among them, in a few sizes); blocks
// larger than `kLargest` are not kept. Each size keeps at most `kKeptBytes` bytes of
// blocks, so a large view that goes
// leaves no more than that behind; the rest go back to the allocator. A block holds
// what its last value left in it until it is taken again: a value that held a secret
// wipes it in its own destructor, before its block is given back, as it does before
// the allocator would take it. The blocks of a thread that ends go back to the
// allocator, and a block given back after that goes there directly.
//
// A block may be given back on another thread than the one it was taken on: it joins
// that thread's blocks.

#include <cstddef>

namespace base::block_pool {

inline constexpr std::size_t kGrain = 16;
inline constexpr std::size_t kFine = 256;
inline constexpr std::size_t kCoarseGrain = 256;
inline constexpr std::size_t kLargest = 1024;
inline constexpr std::size_t kKeptBytes = std::size_t{1} << 20;

// A block of at least `size` bytes, aligned as `operator new` aligns.
void* take(std::size_t size);
// Gives back a block that `take(size)` gave, with the same size.
void give(void* block, std::size_t size) noexcept;

}  // namespace base::block_pool
