/*
 * Checks the cache's limits by filling a local cache through begin and finish pairs. The count
 * tests leave the states empty, so that only the number of entries matters, while the byte test
 * uses clusters large enough to reach the byte limit first.
 */
#include "kelp_kit/rolling_text/rolling_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace kelp_kit {
namespace {

TEST(RollingCacheTest, The513thKeyTrimsTheOldestUsedEntriesTo384) {
  RollingCache cache;
  for (int i = 0; i < 513; ++i) {
    const std::string key = "k" + std::to_string(i);
    cache.begin(key);
    cache.finish(key);
    EXPECT_EQ(cache.size(), i < 512 ? static_cast<std::size_t>(i + 1) : 384u);
  }
  // 129 were removed, oldest use first; the key being built stays.
  EXPECT_FALSE(cache.contains("k0"));
  EXPECT_FALSE(cache.contains("k128"));
  EXPECT_TRUE(cache.contains("k129"));
  EXPECT_TRUE(cache.contains("k512"));
}

TEST(RollingCacheTest, ARecentlyUsedKeyOutlivesNewerOnes) {
  RollingCache cache;
  for (int i = 0; i < 512; ++i) {
    const std::string key = "k" + std::to_string(i);
    cache.begin(key);
    cache.finish(key);
  }
  // This second use makes k0 newer than k511, so when k512 brings the count to 513, the 129
  // entries removed are k1 to k129.
  cache.begin("k0");
  cache.finish("k0");
  cache.begin("k512");
  cache.finish("k512");
  EXPECT_TRUE(cache.contains("k0"));
  EXPECT_FALSE(cache.contains("k1"));
  EXPECT_FALSE(cache.contains("k129"));
  EXPECT_TRUE(cache.contains("k130"));
}

TEST(RollingCacheTest, EntriesAreCountedByKeyAndClusterBytes) {
  const struct {
    const char* key;
    RollingState state;
    std::uint64_t bytes;
  } cases[] = {
      {"price", {}, 5},
      {"price", {.clusters = {{.text = "1", .id = 1}, {.text = "\xC3\xA9", .id = 2}}}, 5 + 17 + 18},
  };
  for (const auto& k : cases) EXPECT_EQ(accounted_bytes(k.key, k.state), k.bytes);
}

TEST(RollingCacheTest, OverTheByteLimitEntriesGoUntil192KiBRemain) {
  RollingCache cache;
  const std::string cluster(1000, 'x');
  bool evicted = false;
  for (int i = 0; i < 300; ++i) {
    const std::string key = "k" + std::to_string(i);
    const std::size_t before = cache.size();
    cache.begin(key).state.clusters.push_back({.text = cluster, .id = 1});
    cache.finish(key);
    EXPECT_LE(cache.bytes(), 262'144u);
    if (cache.size() <= before) {
      // Far under 384 entries: the bytes alone decided.
      evicted = true;
      EXPECT_LE(cache.bytes(), 196'608u) << i;
      // An entry counts at most 1020 bytes: 4 for a key such as k299, 1000 of text and 16 for the
      // cluster. Adding one back must pass the limit, which shows that eviction stopped as soon as
      // it could.
      EXPECT_GT(cache.bytes() + 1020, 196'608u) << i;
      EXPECT_TRUE(cache.contains(key));
    }
  }
  EXPECT_TRUE(evicted);
  EXPECT_FALSE(cache.contains("k0"));
}

}  // namespace
}  // namespace kelp_kit
