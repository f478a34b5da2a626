#pragma once
// The bytes of a plain record or array, for uploads and copies that take bytes,
// and the equality of short byte runs.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace base {

inline std::span<const std::byte> bytes_of(const void* data, std::size_t n) {
  return {static_cast<const std::byte*>(data), n};
}

// Whether the first `n` bytes at `a` and at `b` are the same, read eight or sixteen at a
// time (the last load overlapping the one before it): for the short runs of a record's
// fields or a key path, a call of memcmp costs more than the loads themselves. With a
// constant `n` the loop unrolls into a few loads.
inline bool same_bytes(const void* a, const void* b, std::size_t n) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  const auto word = [](const unsigned char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  };
  if (n < 8) {
    for (std::size_t i = 0; i < n; ++i) {
      if (x[i] != y[i]) return false;
    }
    return true;
  }
  if (n < 16) {
    return ((word(x) ^ word(y)) | (word(x + n - 8) ^ word(y + n - 8))) == 0;
  }
  // Sixteen bytes a load from there on: a record's runs of fields (a paint record's 84
  // bytes of colours and radii, a style's 40 of sizes) took twice the loads a word at a time.
  using Pair = std::uint64_t __attribute__((vector_size(16)));
  const auto pair = [](const unsigned char* p) {
    Pair v;
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  Pair diff = pair(x + n - 16) ^ pair(y + n - 16);
  for (std::size_t i = 0; i + 16 <= n; i += 16) diff |= pair(x + i) ^ pair(y + i);
  return (diff[0] | diff[1]) == 0;
}

}  // namespace base
