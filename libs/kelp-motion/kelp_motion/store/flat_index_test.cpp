#include "kelp_motion/store/flat_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>

namespace kelp_motion {
namespace {

// Every key in one probe run: each erase moves the keys behind it back.
struct OneHome {
  std::size_t operator()(std::uint64_t) const { return 0; }
};
// Keys whose homes are spread by their low bits only, as node ids are.
struct Identity {
  std::size_t operator()(std::uint64_t k) const { return static_cast<std::size_t>(k); }
};

// Applies a seeded sequence of puts and erases to the index and to a std::unordered_map,
// then compares every key of the range after each step.
template <typename Hash>
void matches_map(std::uint32_t seed, std::uint64_t key_range, int steps) {
  FlatIndex<std::uint64_t, Hash> index;
  std::unordered_map<std::uint64_t, std::uint32_t> map;
  std::mt19937 rng(seed);
  for (int step = 0; step < steps; ++step) {
    const std::uint64_t key = rng() % key_range;
    if (rng() % 3 == 0) {
      EXPECT_EQ(index.erase(key), map.erase(key) == 1) << step;
    } else {
      const std::uint32_t value = rng();
      index.put(key, value);
      map[key] = value;
    }
    ASSERT_EQ(index.size(), map.size()) << step;
    for (std::uint64_t k = 0; k < key_range; ++k) {
      const auto found = map.find(k);
      const std::uint32_t* got = index.find(k);
      ASSERT_EQ(got != nullptr, found != map.end()) << "step " << step << " key " << k;
      if (got) {
        EXPECT_EQ(*got, found->second) << "step " << step << " key " << k;
      }
    }
  }
}

TEST(FlatIndex, AnswersAsAnUnorderedMap) {
  struct Case {
    const char* name;
    std::uint32_t seed;
    std::uint64_t key_range;
  };
  for (const Case& c : {Case{"few keys, many erases", 1, 12}, Case{"grows past several doublings", 2, 300}}) {
    SCOPED_TRACE(c.name);
    matches_map<std::hash<std::uint64_t>>(c.seed, c.key_range, 2000);
    matches_map<Identity>(c.seed, c.key_range, 2000);
  }
}

TEST(FlatIndex, ErasesInsideOneLongRun) { matches_map<OneHome>(3, 7, 500); }

TEST(FlatIndex, EmptyIndexFindsNothing) {
  FlatIndex<std::uint64_t, std::hash<std::uint64_t>> index;
  EXPECT_EQ(index.find(5), nullptr);
  EXPECT_FALSE(index.erase(5));
  index.put(5, 9);
  EXPECT_TRUE(index.erase(5));
  EXPECT_FALSE(index.contains(5));
  EXPECT_EQ(index.size(), 0u);
}

}  // namespace
}  // namespace kelp_motion
