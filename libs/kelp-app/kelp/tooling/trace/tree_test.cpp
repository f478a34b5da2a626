#include "kelp/tooling/trace/tree.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelp::tooling::trace {
namespace {

TEST(TreeColours, LinearChannelsAreWrittenInSrgbAndAlphaAsItIs) {
  const struct {
    el::Color linear;
    const char* text;
  } cases[] = {
      {{0, 0, 0, 0}, "#00000000"},
      {{1, 1, 1, 1}, "#ffffffff"},
      {{0.5f, 0.5f, 0.5f, 0.5f}, "#bcbcbc80"},  // mid grey light is 188 in sRGB
      {{0.002f, 0.0031308f, 0.2f, 1}, "#070a7cff"},
      {{2, -1, std::nanf(""), 1.5f}, "#ff0000ff"},  // clamped; not a number reads as 0
  };
  for (const auto& c : cases) EXPECT_EQ(colour_text(c.linear), c.text) << c.text;
}

}  // namespace
}  // namespace kelp::tooling::trace
