/*
 * Builds small caches by hand, sweeps them and checks which entries survive, what the byte count
 * becomes and that the usage marks are cleared.
 */
#include "kelp/text/raster_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "kelp/pixels/pixels.h"
#include "kelp/text/icon.h"

namespace kelp::text::raster_cache {
namespace {

std::shared_ptr<const pixels::Pixels> image(std::uint32_t side) {
  auto p = std::make_shared<pixels::Pixels>();
  p->set(side, side, std::vector<std::uint8_t>(std::size_t{side} * side * 4));
  return p;
}

struct Entry {
  std::uint32_t side;  // 0: no image
  bool used;
};

// The loop index serves as the key's size, so equal entries stay distinct. The byte count is
// stored as given, so a case can exceed the budget whatever its images really take.
ColorIconCache cache_of(const std::vector<Entry>& entries, std::uint64_t accounted) {
  ColorIconCache c;
  for (std::uint32_t i = 0; i < entries.size(); ++i)
    c.images[{.icon = nullptr, .size = i, .color = ""}] = {.image = entries[i].side ? image(entries[i].side) : nullptr,
                                                           .used = entries[i].used};
  c.bytes = accounted;
  return c;
}

TEST(RasterCacheSweep, EvictsUnusedEntriesOnlyPastTheBudget) {
  // A 512-pixel square takes 1,048,576 bytes, so four of them fill the budget exactly and nothing
  // goes. In the second case 1,048,576 + 262,144 leaves 1,310,720. The last case starts from a
  // count far above its two images and must come down to their real 2,097,152.
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    std::uint64_t accounted;
    std::size_t kept;
    std::uint64_t bytes_after;
  } cases[] = {
      {"exactly at the budget", {{512, true}, {512, false}, {512, false}, {512, false}}, kBudget, 4, kBudget},
      {"over: the unused third goes", {{512, true}, {256, true}, {1024, false}}, 5'505'024, 2, 1'310'720},
      {"over: a used entry without an image stays and counts nothing", {{0, true}, {1100, false}}, 4'840'000, 1, 0},
      {"over with everything in use: recounted only", {{512, true}, {512, true}}, 9'000'000, 2, 2'097'152},
  };
  for (const Case& c : cases) {
    ColorIconCache cache = cache_of(c.entries, c.accounted);
    sweep(cache);
    EXPECT_EQ(cache.images.size(), c.kept) << c.name;
    EXPECT_EQ(cache.bytes, c.bytes_after) << c.name;
    for (const auto& [key, entry] : cache.images) EXPECT_FALSE(entry.used) << c.name << ": unmarked after the sweep";
  }
}

TEST(RasterCacheSweep, AnEntryUnusedForAPeriodSurvivesWhileWithinBudget) {
  ColorIconCache cache = cache_of({{256, false}}, 256 * 256 * 4);
  for (int period = 0; period < 3; ++period) sweep(cache);
  EXPECT_EQ(cache.images.size(), 1u);
}

}  // namespace
}  // namespace kelp::text::raster_cache
