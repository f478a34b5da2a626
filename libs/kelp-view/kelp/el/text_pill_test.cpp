// The room a text's layout keeps for each pill: a picture's side, else the room of a pill
// (with its icon when it has one, and no picture), over the pill's bytes, in pill order.
#include "kelp/el/text_pill.h"

#include <gtest/gtest.h>

#include <vector>

#include "kelp/text/icon.h"

namespace kelp::el {
namespace {

const text::IconSource kIcon{.markup = "<svg/>"};

TEST(PillObjects, EachPillKeepsItsRoom) {
  const std::vector<TextPill> pills = {
      {.start = 0, .end = 3},
      {.start = 4, .end = 9, .icon = &kIcon},
      {.start = 10, .end = 12, .picture = PillPicture{.size = 18}},
      {.start = 12, .end = 20, .icon = &kIcon, .picture = PillPicture{.size = 24}},
  };
  const std::vector<text::InlineObject> want = {
      {.leading_icon = false, .label = std::nullopt, .start = 0, .end = 3},
      {.leading_icon = true, .label = std::nullopt, .start = 4, .end = 9},
      {.leading_icon = false, .label = text::MeasuredLabel{.width = 18, .extra = 0}, .start = 10, .end = 12},
      {.leading_icon = false, .label = text::MeasuredLabel{.width = 24, .extra = 0}, .start = 12, .end = 20},
  };
  EXPECT_EQ(pill_objects(pills), want);
  EXPECT_TRUE(pill_objects({}).empty());
}

}  // namespace
}  // namespace kelp::el
