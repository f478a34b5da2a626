/*
 * Checks the block-wise comparisons against plain byte loops that serve as the reference. The
 * table places one edit at, just before and away from the 4096-byte block edge, and at both ends
 * of the text. The suffix is limited to what the prefix leaves, as an edit finder would call it.
 */
#include "base/common_affix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace base {
namespace {

std::size_t byte_prefix(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

// `limit` must not exceed the shorter size, or the index from the end would wrap below zero.
std::size_t byte_suffix(std::string_view a, std::string_view b, std::size_t limit) {
  std::size_t i = 0;
  while (i < limit && a[a.size() - 1 - i] == b[b.size() - 1 - i]) ++i;
  return i;
}

// A long text with one byte changed, inserted or removed at `at`, against the byte loops.
struct Case {
  const char* name;
  std::size_t size;
  std::size_t at;
  int edit;  // 0: replaced, 1: inserted, -1: removed
};

TEST(CommonAffix, AgreesWithAByteLoopAcrossBlocks) {
  const Case cases[] = {
      {"replaced at the start", 10000, 0, 0},
      {"replaced on a block edge", 10000, 4096, 0},
      {"replaced before an edge", 10000, 4095, 0},
      {"inserted in the middle", 10000, 5000, 1},
      {"removed near the end", 10000, 9990, -1},
      {"inserted at the end", 9000, 9000, 1},
      {"short text", 10, 3, 0},
      {"empty against one byte", 0, 0, 1},
  };
  for (const Case& c : cases) {
    std::string a(c.size, 'x');
    // Neighbouring bytes differ, so an insertion or removal shifts the text out of step instead of
    // matching itself.
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<char>('a' + i % 23);
    std::string b = a;
    if (c.edit == 0) b[c.at] = '#';
    if (c.edit == 1) b.insert(c.at, 1, '#');
    if (c.edit == -1) b.erase(c.at, 1);
    const std::size_t prefix = common_prefix(a, b);
    EXPECT_EQ(prefix, byte_prefix(a, b)) << c.name;
    // With a byte inserted at 5000 of 10000, the prefix is 5000 and so is the limit; the suffix
    // then reaches it in one block and 904 single bytes.
    const std::size_t limit = std::min(a.size(), b.size()) - prefix;
    EXPECT_EQ(common_suffix(a, b, limit), byte_suffix(a, b, limit)) << c.name;
  }
}

TEST(CommonAffix, EqualTextsShareEverythingAndTheSuffixKeepsToItsLimit) {
  const std::string a(9000, 'q');
  EXPECT_EQ(common_prefix(a, a), a.size());
  EXPECT_EQ(common_suffix(a, a, 0), 0u);
  // One whole block of 4096 and then four single bytes, stopped by the limit and not by a
  // difference.
  EXPECT_EQ(common_suffix(a, a, 4100), 4100u);
  EXPECT_EQ(common_prefix("abc", "abd"), 2u);
  EXPECT_EQ(common_suffix("xbc", "ybc", 3), 2u);
}

}  // namespace
}  // namespace base
