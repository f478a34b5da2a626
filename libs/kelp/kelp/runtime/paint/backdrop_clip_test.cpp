// A backdrop blur is drawn with the clip as its node narrows it: inside a panel
// with rounded corners, a frosted card that stays clear of the corners is clipped
// by the panel's rectangle alone, and one that reaches a corner keeps the panel's
// rounding.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint {
namespace {

struct CardPlace {
  float x = 0;
  float y = 0;
};
CardPlace frosted_card_at;

// app > panel (300 x 180 at 10, 10, corners of 16, clipping) > card (60 x 40) at
// `frosted_card_at` within the panel, blurring what lies behind it.
el::El frosted_panel_view(el::StateRef) {
  el::El card = el::El().key("card").size(60, 40);
  card.decor_mut().backdrop_blur = 8;
  el::El panel = el::El::column()
                     .key("panel")
                     .size(300, 180)
                     .radius(16)
                     .clip(16)
                     .padding_left(frosted_card_at.x)
                     .padding_top(frosted_card_at.y)
                     .child(std::move(card));
  return el::El::column().key("app").size(320, 200).padding(10).child(std::move(panel));
}

TEST(BackdropClip, AFrostedCardIsClippedAsItsPanelNarrowsItsClip) {
  struct Case {
    const char* name;
    CardPlace at;
    bool rounded;
  };
  const std::vector<Case> cases = {
      {"clear of the corners", {120, 70}, false},
      {"in the top-left corner", {0, 0}, true},
  };
  for (const Case& c : cases) {
    frosted_card_at = c.at;
    testing::Window w(frosted_panel_view);
    w.frame(0.25);
    w.frame(0.25);
    const std::vector<draw::Instance> blurs = w.of_kind(draw::InstanceKind::BackdropBlur);
    ASSERT_EQ(blurs.size(), 1u) << c.name;
    const draw::Instance& blur = blurs[0];
    EXPECT_EQ(blur.clip, (draw::Vec4{10, 10, 310, 190})) << c.name << ": the panel's rectangle";
    EXPECT_EQ(blur.fade.w != 0, c.rounded) << c.name << ": the panel's corner radii";
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
