// The sync stamp's digest of a text tells apart texts that differ anywhere: a byte
// changed in any part of the vector road's blocks, stripes and zero-filled tail, bytes
// moved between stripes and blocks, zeros added at the end, on both roads a text takes.
#include "kelp/el/stamp_digest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/testing/pseudo_random_bytes.h"

namespace kelp::el {
namespace {

using Digest = std::uint64_t (*)(std::string_view);

std::vector<std::pair<const char*, Digest>> roads() {
  std::vector<std::pair<const char*, Digest>> out = {{"as stamps take it", stamp_text_digest}};
  if (detail::stamp_vectors()) out.emplace_back("the vector road", detail::vector_text_digest);
  return out;
}

TEST(StampDigest, AnyChangeToATextChangesItsDigest) {
  // Two whole blocks of 1024 bytes, stripes of 64 after them and a tail of 37 bytes.
  const std::string base = ::base::testing::pseudo_random_bytes(2048 + 3 * 64 + 37);
  const auto set = [](std::size_t at) { return [at](std::string& t) { t[at] = t[at] == 'Z' ? 'Y' : 'Z'; }; };
  struct Case {
    const char* name;
    std::function<void(std::string&)> change;
  };
  const std::vector<Case> cases = {
      {"the first byte", set(0)},
      {"the last byte of a stripe", set(63)},
      {"the first byte of the next stripe", set(64)},
      {"the last byte of a block", set(1023)},
      {"the first byte of the next block", set(1024)},
      {"a byte in a stripe after the blocks", set(2048 + 70)},
      {"the first byte of the tail", set(2048 + 3 * 64)},
      {"the last byte", set(base.size() - 1)},
      {"a zero byte added", [](std::string& t) { t.push_back('\0'); }},
      {"the last byte removed", [](std::string& t) { t.pop_back(); }},
      {"two neighbouring bytes swapped", [](std::string& t) { std::swap(t[500], t[501]); }},
      {"two stripes of one block swapped",
       [](std::string& t) { std::swap_ranges(t.begin() + 128, t.begin() + 192, t.begin() + 320); }},
      {"the two blocks swapped",
       [](std::string& t) { std::swap_ranges(t.begin(), t.begin() + 1024, t.begin() + 1024); }},
      {"a stripe moved from the blocks to after them",
       [](std::string& t) { std::swap_ranges(t.begin() + 64, t.begin() + 128, t.begin() + 2048); }},
  };
  for (const auto& [road, digest] : roads()) {
    SCOPED_TRACE(road);
    const std::string same = base;
    EXPECT_EQ(digest(base), digest(same));
    std::set<std::uint64_t> seen = {digest(base)};
    for (const Case& c : cases) {
      std::string changed = base;
      c.change(changed);
      ASSERT_NE(changed, base) << c.name;
      EXPECT_TRUE(seen.insert(digest(changed)).second) << c.name << ": a digest met before";
    }
  }
}

// Around the lengths where a text changes road or fills its last stripe or block, the
// last byte and a zero byte more still count.
TEST(StampDigest, TheEndOfATextCountsAtEveryLength) {
  for (const std::size_t size : {1023u, 1024u, 1025u, 1087u, 1088u, 1089u, 2047u, 2048u, 2049u}) {
    SCOPED_TRACE(size);
    const std::string base = ::base::testing::pseudo_random_bytes(size);
    std::string last = base;
    last.back() = last.back() == 'Z' ? 'Y' : 'Z';
    std::string longer = base;
    longer.push_back('\0');
    for (const auto& [road, digest] : roads()) {
      SCOPED_TRACE(road);
      EXPECT_NE(digest(base), digest(last));
      EXPECT_NE(digest(base), digest(longer));
    }
  }
}

}  // namespace
}  // namespace kelp::el
