// A text's UTF-16 copy reads the same whether its buffers were fresh or given back by
// the texts before it: longer, shorter, alive at the same time, or too long to keep.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kelp/text/segment.h"

namespace kelp::text {
namespace {

struct Converted {
  std::vector<char16_t> units;
  std::vector<std::uint32_t> bytes;  // byte_at of every unit and of the end
  bool operator==(const Converted&) const = default;
};

Converted read(const Utf16Text& t) {
  Converted out;
  out.units.assign(t.data(), t.data() + t.size());
  for (std::int32_t i = 0; i <= t.size(); ++i) out.bytes.push_back(t.byte_at(i));
  return out;
}

// The copy of n ASCII letters: one unit a byte.
Converted ascii(std::size_t n) {
  Converted out;
  for (std::size_t i = 0; i < n; ++i) {
    out.units.push_back(u'x');
    out.bytes.push_back(static_cast<std::uint32_t>(i));
  }
  out.bytes.push_back(static_cast<std::uint32_t>(n));
  return out;
}

TEST(Utf16Text, ReadsTheSameOnFreshAndGivenBackBuffers) {
  // "a", the euro sign (3 bytes) and a face (4 bytes, a surrogate pair).
  const std::string mixed = "a\u20AC\U0001F600";
  const Converted mixed_read{.units = {u'a', u'\u20AC', 0xD83D, 0xDE00}, .bytes = {0, 1, 4, 4, 8}};
  const std::string kept_long(1000, 'x');  // the longest kept
  const std::string too_long(5000, 'x');   // freed, not kept
  struct Step {
    const char* name;
    const std::string& text;
    Converted expected;
  };
  const std::string empty;
  const std::vector<Step> steps{
      {"first on this thread", mixed, mixed_read},
      {"longer than the buffer given back", kept_long, ascii(1000)},
      {"shorter, on the long one's buffer", mixed, mixed_read},
      {"too long to be kept", too_long, ascii(5000)},
      {"after the one that was not kept", mixed, mixed_read},
      {"empty", empty, Converted{.units = {}, .bytes = {0}}},
  };
  for (int round = 0; round < 2; ++round) {
    for (const Step& s : steps) EXPECT_EQ(read(Utf16Text(s.text)), s.expected) << s.name << ", round " << round;
  }
  // Alive at the same time, more of them than buffers are kept.
  {
    const Utf16Text a(mixed), b(kept_long), c(mixed);
    EXPECT_EQ(read(a), mixed_read);
    EXPECT_EQ(read(b), ascii(1000));
    EXPECT_EQ(read(c), mixed_read);
  }
  EXPECT_EQ(read(Utf16Text(kept_long)), ascii(1000));
  EXPECT_EQ(read(Utf16Text(mixed)), mixed_read);
}

}  // namespace
}  // namespace kelp::text
