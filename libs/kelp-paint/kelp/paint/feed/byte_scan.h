#pragma once
// Per-node byte tables (the build's visit fates, the exit mask) mostly hold one value;
// their other positions are found eight bytes at a time.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace kelp::paint::feed {

// Calls `visit(i)`, in order, for every position of `bytes` that holds another value
// than `passed`.
template <class Visit>
void each_other_than(std::span<const std::uint8_t> bytes, std::uint8_t passed, const Visit& visit) {
  const std::uint64_t all_passed = 0x0101010101010101ull * passed;
  const std::uint8_t* b = bytes.data();
  const std::size_t count = bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, b + i, sizeof word);
    if (word == all_passed) continue;
    for (std::size_t k = i; k < i + 8; ++k)
      if (b[k] != passed) visit(k);
  }
  for (; i < count; ++i)
    if (b[i] != passed) visit(i);
}

}  // namespace kelp::paint::feed
