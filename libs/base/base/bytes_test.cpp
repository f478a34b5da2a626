// Equality of short byte runs, at every length around the word size and with the
// one differing byte at every position.
#include "base/bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

TEST(SameBytes, FindsOneDifferingByteAtEveryPositionAndLength) {
  for (std::size_t n = 0; n <= 100; ++n) {
    std::string a(n + 1, 'k');
    for (std::size_t i = 0; i < n; ++i) a[i] = static_cast<char>('a' + i % 26);
    std::string b = a;
    b[n] = 'z';  // past the compared run: never read as a difference
    EXPECT_TRUE(same_bytes(a.data(), b.data(), n)) << "length " << n;
    for (std::size_t at = 0; at < n; ++at) {
      std::string c = a;
      c[at] = static_cast<char>(c[at] ^ 0x80);
      EXPECT_FALSE(same_bytes(a.data(), c.data(), n)) << "length " << n << ", byte " << at;
    }
  }
}

}  // namespace
}  // namespace base
