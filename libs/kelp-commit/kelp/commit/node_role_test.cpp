#include "kelp/commit/node_role.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kelp::commit {
namespace {

// A role reads back as the very text it was made from, the same bytes at the same place.
TEST(NodeRole, ReadsBackTheTextItWasMadeFrom) {
  static const std::string long_role(65535, 'r');
  const std::string_view cases[] = {"", "text", "button", "group", long_role};
  for (const std::string_view c : cases) {
    const NodeRole role(c);
    EXPECT_EQ(role.view().data(), c.data()) << c.size();
    EXPECT_EQ(role.size(), c.size());
    EXPECT_EQ(role.empty(), c.empty());
    EXPECT_EQ(std::string_view(role), c);
    EXPECT_TRUE(role == c);
    EXPECT_TRUE(role == std::string(c));
    EXPECT_FALSE(role == "tex");
  }
  EXPECT_EQ(NodeRole().view(), "group");
  EXPECT_TRUE(NodeRole() == NodeRole("group"));
  EXPECT_FALSE(NodeRole("text") == NodeRole("textbox"));
}

// A text that the eight bytes cannot hold stops with a message rather than reading back
// as another.
TEST(NodeRoleDeathTest, ATextItCannotHoldStops) {
  static const std::string too_long(65536, 'r');
  EXPECT_DEATH(NodeRole{std::string_view(too_long)}, "node role outside what a role holds");
  const std::string_view high(reinterpret_cast<const char*>(std::uintptr_t{1} << 50), 4);
  EXPECT_DEATH(NodeRole{high}, "node role outside what a role holds");
}

}  // namespace
}  // namespace kelp::commit
