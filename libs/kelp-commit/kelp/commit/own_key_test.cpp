#include "kelp/commit/own_key.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace kelp::commit {
namespace {

// Every way of making a key reads back as the optional string it was made from, up to
// keys longer than the block pool keeps.
TEST(OwnKey, ReadsBackAsTheOptionalStringItWasMadeFrom) {
  const std::optional<std::string> cases[] = {
      std::nullopt, std::string(), "r12", std::string(200, 'k'), std::string(3000, 'z') + "/end",
  };
  for (const std::optional<std::string>& c : cases) {
    const std::string name = c ? "\"" + c->substr(0, 8) + "\" of " + std::to_string(c->size()) : "none";
    const OwnKey key(c);
    EXPECT_EQ(key.has_value(), c.has_value()) << name;
    EXPECT_EQ(static_cast<bool>(key), c.has_value()) << name;
    EXPECT_EQ(key.copy(), c) << name;
    EXPECT_EQ(std::optional<std::string_view>(key), c ? std::optional<std::string_view>(*c) : std::nullopt) << name;
    EXPECT_EQ(key.value_or("fallback"), c ? std::string_view(*c) : std::string_view("fallback")) << name;
    if (c) {
      EXPECT_EQ(*key, *c) << name;
      EXPECT_EQ(key->size(), c->size()) << name;
      EXPECT_EQ(key.value(), *c) << name;
      EXPECT_EQ(key->data()[c->size()], '\0') << name;
      EXPECT_EQ(OwnKey(std::string_view(*c)), key) << name;
    } else {
      EXPECT_THROW(static_cast<void>(key.value()), std::bad_optional_access) << name;
      EXPECT_EQ(key, std::nullopt) << name;
    }
  }
}

// Compared as optional strings compare: none equals only none, and a key its own text.
TEST(OwnKey, ComparesAsAnOptionalString) {
  struct Case {
    OwnKey key;
    std::optional<std::string> other;
    bool equal;
  };
  const Case cases[] = {
      {OwnKey(), std::nullopt, true},      {OwnKey(), "", false},         {OwnKey(""), std::nullopt, false},
      {OwnKey(""), "", true},              {OwnKey("row"), "row", true},  {OwnKey("row"), "rows", false},
      {OwnKey("row"), "rox", false},       {OwnKey("row"), std::nullopt, false},
  };
  for (const Case& c : cases) {
    const std::string name = (c.key ? std::string(*c.key) : "none") + " / " + c.other.value_or("none");
    EXPECT_EQ(c.key == c.other, c.equal) << name;
    EXPECT_EQ(c.key == OwnKey(c.other), c.equal) << name;
    if (c.other) {
      EXPECT_EQ(c.key == *c.other, c.equal) << name;
      EXPECT_EQ(c.key == std::string_view(*c.other), c.equal) << name;
      EXPECT_EQ(c.key == c.other->c_str(), c.equal) << name;
    }
  }
}

// A copy shares the block and keeps the key after the original goes; a move leaves
// the source without a key; a reset drops it.
TEST(OwnKey, CopiesShareTheBlockAndOutliveTheOriginal) {
  std::optional<OwnKey> original(OwnKey(std::string(40, 'q')));
  const OwnKey copy = *original;
  EXPECT_EQ(copy.block_address(), original->block_address());
  const OwnKey same_text(std::string(40, 'q'));
  EXPECT_NE(copy.block_address(), same_text.block_address());
  original.reset();
  EXPECT_EQ(copy, std::string(40, 'q'));

  OwnKey source("moved");
  OwnKey target(std::move(source));
  EXPECT_FALSE(source.has_value());  // a moved key is empty
  EXPECT_EQ(target, "moved");
  OwnKey assigned("other");
  assigned = target;
  EXPECT_EQ(assigned.block_address(), target.block_address());
  assigned.reset();
  EXPECT_FALSE(assigned.has_value());
  EXPECT_EQ(assigned.block_address(), nullptr);
  EXPECT_EQ(target, "moved");
}

// A key's count stops the program at its limit instead of wrapping round to
// nothing, which would free the block under its other holders. The count (the
// block's first four bytes) is set near its limit: four billion copies would
// take minutes.
TEST(OwnKeyDeathTest, ACountAtItsLimitStopsTheProgram) {
  EXPECT_DEATH(
      {
        const OwnKey key("row");
        const std::uint32_t near_limit = UINT32_MAX - 1;
        std::memcpy(const_cast<void*>(key.block_address()), &near_limit, sizeof near_limit);
        const OwnKey last(key);  // the count's largest value
        EXPECT_EQ(last, "row");
        const OwnKey over(key);
      },
      "element key reference count overflow");
}

}  // namespace
}  // namespace kelp::commit
