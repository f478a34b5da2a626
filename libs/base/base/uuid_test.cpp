/*
 * Checks UUID parsing by formatting each result back to one canonical text, checks the shape of
 * new ids, and checks SHA-256 against fixed digests.
 */
#include "base/uuid.h"

#include <gtest/gtest.h>

#include "base/sha256.h"

namespace base {
namespace {

TEST(Uuid, ParsesEveryStandardTextForm) {
  const std::string canonical = "67e55044-10b1-426f-9247-bb680e5fe0c8";
  const char* accepted[] = {
      "67e55044-10b1-426f-9247-bb680e5fe0c8", "67E55044-10B1-426F-9247-BB680E5FE0C8",
      "67e5504410b1426f9247bb680e5fe0c8",     "{67e55044-10b1-426f-9247-bb680e5fe0c8}",
      "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8", "URN:UUID:67e55044-10b1-426f-9247-bb680e5fe0c8",
  };
  for (const char* text : accepted) {
    auto uuid = parse_uuid(text);
    ASSERT_TRUE(uuid) << text;
    EXPECT_EQ(format_uuid(*uuid), canonical) << text;
  }
  // Among these are a digit too few or too many, a wrong separator, a missing closing brace, a
  // misspelt prefix and a character that is not hexadecimal.
  const char* refused[] = {"", "67e55044-10b1-426f-9247-bb680e5fe0c", "67e55044_10b1-426f-9247-bb680e5fe0c8",
                           "{67e55044-10b1-426f-9247-bb680e5fe0c8", "urn:uid:67e55044-10b1-426f-9247-bb680e5fe0c8",
                           "g7e55044-10b1-426f-9247-bb680e5fe0c8", "67e5504410b1426f9247bb680e5fe0c8a"};
  for (const char* text : refused) EXPECT_FALSE(parse_uuid(text)) << text;
}

TEST(Uuid, NewIdsAreVersionFourAndDistinct) {
  const std::string a = new_uuid_v4(), b = new_uuid_v4();
  EXPECT_NE(a, b);
  ASSERT_EQ(a.size(), 36u);
  EXPECT_EQ(a[14], '4');
  // Position 19 starts the fourth group, whose top two bits are the variant, 10 in binary, so the
  // digit can only be 8, 9, a or b.
  EXPECT_NE(std::string("89ab").find(a[19]), std::string::npos);
  EXPECT_TRUE(parse_uuid(a));
}

TEST(Sha256, MatchesKnownDigests) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace base
