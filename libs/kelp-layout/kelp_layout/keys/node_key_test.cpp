#include "kelp_layout/keys/node_key.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace kelp_layout {
namespace {

TEST(NodeKey, WorkedValues) {
  EXPECT_EQ(NodeKey::hash("abc"), 0x46984880e1507cc2u);
  EXPECT_EQ(NodeKey::hash(std::string_view("\x01selection", 10)), 0xae44089fadbb77abu);
}

TEST(NodeKey, EveryLengthClassHashesItsBytes) {
  // Keys of each length class (0, 1-3, 4-7, 8-16, longer with overlapping tails) differ
  // from the same key with one byte changed, and hash the same every time.
  for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 7u, 8u, 15u, 16u, 17u, 31u, 32u, 33u, 100u}) {
    std::string key(n, 'k');
    for (std::size_t i = 0; i < n; ++i) key[i] = static_cast<char>('a' + i % 26);
    EXPECT_EQ(NodeKey::hash(key), NodeKey::hash(std::string(key))) << n;
    EXPECT_NE(NodeKey::hash(key), NodeKey::hash(key + "x")) << n;
    for (std::size_t i = 0; i < n; ++i) {
      std::string other = key;
      other[i] ^= 1;
      EXPECT_NE(NodeKey::hash(key), NodeKey::hash(other)) << n << " byte " << i;
    }
  }
}

TEST(NodeKey, ListHashFoldsCountAndKeysInOrder) {
  const std::vector<std::string> ab{"a", "b"}, ba{"b", "a"}, a{"a"};
  const std::uint64_t seed = 7;
  EXPECT_EQ(NodeKey::hash_list(ab, seed), NodeKey::hash_list(ab, seed));
  EXPECT_NE(NodeKey::hash_list(ab, seed), NodeKey::hash_list(ba, seed));
  EXPECT_NE(NodeKey::hash_list(a, seed), NodeKey::hash_list(ab, seed));
  // One key from a zero state: ((M + h') * M + 255) * M, where h' is the key's hash
  // before finishing; the finished hash is (h' * M + 255) * M rotated left by 26. The
  // two differ by M^3 whatever the key.
  const std::uint64_t m = 0xf1357aea2e62a9c5;
  const std::uint64_t one = NodeKey::hash_list(a, 0);
  EXPECT_EQ(one - std::rotr(NodeKey::hash("a"), 26), m * m * m);
}

}  // namespace
}  // namespace kelp_layout
