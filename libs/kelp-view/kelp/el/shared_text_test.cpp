// A shared text reads as the string it was made of, however it was made, and its copies
// hold the one text: equal without a look at the bytes, while texts made apart compare
// by their bytes.
#include "kelp/el/shared_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kelp::el {
namespace {

TEST(SharedText, ReadsAsTheStringItWasMadeOf) {
  const std::vector<std::string> texts = {"", "short", "https://example.org/a/path/long/enough/for/the/heap/1"};
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    std::string moved = t;
    const SharedText made[] = {SharedText(std::string_view(t)), SharedText(t), SharedText(t.c_str()),
                               SharedText(std::move(moved))};
    EXPECT_TRUE(moved.empty()) << "the moved string is left empty";
    for (const SharedText& s : made) {
      EXPECT_EQ(s.str(), t);
      EXPECT_EQ(std::string_view(s), t);
      EXPECT_EQ(s.size(), t.size());
      EXPECT_EQ(s.empty(), t.empty());
      EXPECT_EQ(std::string(s.c_str()), t);
      EXPECT_TRUE(s == t);
      EXPECT_TRUE(s == made[0]);
      // Made apart, two texts hold one only when both are empty.
      EXPECT_EQ(s.same(made[0]), t.empty() || &s == &made[0]);
    }
  }
}

TEST(SharedText, CopiesHoldOneTextAndTextsMadeApartCompareByBytes) {
  struct Case {
    const char* name;
    SharedText a, b;
    bool equal;
  };
  const SharedText link = "https://example.org/shared/target/0001";
  const Case cases[] = {
      {"a copy", link, link, true},
      {"the same bytes made apart", link, SharedText(link.str()), true},
      {"other bytes", link, "https://example.org/shared/target/0002", false},
      {"a prefix", link, "https://example.org/", false},
      {"empty and made empty", SharedText(), SharedText(""), true},
      {"empty and not", SharedText(), link, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.a == c.b, c.a.str() == c.b.str()) << "as the strings compare";
    EXPECT_TRUE(!c.a.same(c.b) || c.equal) << "holding one text implies equal";
    const std::optional<SharedText> oa = c.a, ob = c.b;
    EXPECT_EQ(oa == ob, c.equal) << "as mark values compare";
  }
  const SharedText copy = link;
  EXPECT_TRUE(copy.same(link));
  EXPECT_EQ(copy.data(), link.data()) << "a copy reads the one buffer";
}

}  // namespace
}  // namespace kelp::el
