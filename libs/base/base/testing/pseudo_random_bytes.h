#pragma once
// Test helper: bytes that look like nothing in particular (an xorshift run from
// a fixed seed), so that a lost, moved or changed chunk shows wherever it is.

#include <cstddef>
#include <cstdint>
#include <string>

namespace base::testing {

inline std::string pseudo_random_bytes(std::size_t size) {
  std::string out(size, '\0');
  std::uint32_t x = 2463534242u;
  for (char& c : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return out;
}

}  // namespace base::testing
