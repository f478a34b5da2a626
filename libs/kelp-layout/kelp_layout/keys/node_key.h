#pragma once
// The 64-bit hash of element keys and key paths, used by every map keyed by a key
// string in the runtime, so that a key hashes the same wherever it is looked up.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kelp_layout {

struct NodeKey {
  // The finished hash of one key.
  static std::uint64_t hash(std::string_view key) noexcept;
  // Folds a run of keys into a running state; the user of the final state rotates
  // it left by 26 bits.
  static std::uint64_t hash_list(std::span<const std::string> keys, std::uint64_t state) noexcept;
};

// A transparent hasher for maps keyed by key strings: lookups by `std::string_view`
// build no string.
struct NodeKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const noexcept { return NodeKey::hash(key); }
};

// For maps whose keys are already key hashes.
struct HashedKey {
  std::size_t operator()(std::uint64_t h) const noexcept { return h; }
};

}  // namespace kelp_layout
