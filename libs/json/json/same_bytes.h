#pragma once
// Comparing a member name with a known one, a word at a time: names are short,
// and a call to memcmp costs more than the compare.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace json::detail {

// True when the n bytes at `a` and at `b` are the same. The last word may
// overlap the one before it.
[[gnu::always_inline]] inline bool same_bytes(const char* a, const char* b, std::size_t n) {
  auto word_equal = [a, b]<class W>(std::size_t at, W) {
    W x;
    W y;
    std::memcpy(&x, a + at, sizeof(W));
    std::memcpy(&y, b + at, sizeof(W));
    return x == y;
  };
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) {
      if (!word_equal(i, std::uint64_t{})) return false;
    }
    return word_equal(n - 8, std::uint64_t{});
  }
  if (n >= 4) return word_equal(0, std::uint32_t{}) && word_equal(n - 4, std::uint32_t{});
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace json::detail
