/*
 * Hashes key strings to 64 bits. `folded` absorbs the bytes into two lanes and multiplies them
 * together, then `fold` steps a running state as (state + word) * kM. A single key ends with a
 * rotation, while a list leaves its state unrotated so that a caller can keep folding into it.
 */
#include "kelp_layout/keys/node_key.h"

#include <bit>
#include <cstring>

namespace kelp_layout {
namespace {

static_assert(std::endian::native == std::endian::little, "key hashing loads little-endian words");

constexpr std::uint64_t kP0 = 0x243f6a8885a308d3;
constexpr std::uint64_t kP1 = 0x13198a2e03707344;
constexpr std::uint64_t kP2 = 0xa4093822299f31d0;
constexpr std::uint64_t kM = 0xf1357aea2e62a9c5;

std::uint64_t mix(std::uint64_t x, std::uint64_t y) {
  __extension__ using u128 = unsigned __int128;
  const u128 p = static_cast<u128>(x) * y;
  return static_cast<std::uint64_t>(p) ^ static_cast<std::uint64_t>(p >> 64);
}

std::uint64_t load8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

std::uint64_t load4(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The hash before its finishing multiply: the two lanes folded with the length.
std::uint64_t folded(std::string_view key) {
  const char* b = key.data();
  const std::size_t n = key.size();
  std::uint64_t s0 = kP0, s1 = kP1;
  if (n <= 16) {
    if (n >= 8) {
      s0 ^= load8(b);
      // The two loads may overlap but together cover the key: with n = 10 they read bytes 0-7 and
      // 2-9.
      s1 ^= load8(b + n - 8);
    } else if (n >= 4) {
      s0 ^= load4(b);
      s1 ^= load4(b + n - 4);
    } else if (n >= 1) {
      const auto byte = [b](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(b[i])); };
      s0 ^= byte(0);
      // For n = 3 this packs bytes 2 and 1; for n = 2 both are byte 1.
      s1 ^= (byte(n - 1) << 8) | byte(n / 2);
    }
  } else {
    // Stops before the last 16 bytes, which the tail loads take: n = 32 runs one block, then reads
    // 16-31.
    for (std::size_t off = 0; off < n - 16; off += 16) {
      const std::uint64_t t = mix(s0 ^ load8(b + off), kP2 ^ load8(b + off + 8));
      s0 = s1;
      s1 = t;
    }
    s0 ^= load8(b + n - 16);
    s1 ^= load8(b + n - 8);
  }
  return mix(s0, s1) ^ n;
}

std::uint64_t fold(std::uint64_t state, std::uint64_t h) { return (state + h) * kM; }

}  // namespace

std::uint64_t NodeKey::hash(std::string_view key) noexcept {
  const std::uint64_t state = fold(folded(key) * kM, 255);
  return std::rotl(state, 26);
}

std::uint64_t NodeKey::hash_list(std::span<const std::string> keys, std::uint64_t state) noexcept {
  state = fold(state, keys.size());
  for (const std::string& key : keys) state = fold(fold(state, folded(key)), 255);
  return state;
}

}  // namespace kelp_layout
