/*
 * Runs finish_content on a list of one box and one glyph, and compares their clip and fade words
 * with directly packed ones. The pair shows which steps touch glyphs alone and which reach the
 * other instance as well.
 */
#include "kelp/paint/build/content.h"

#include <gtest/gtest.h>

namespace kelp::paint::build {
namespace {

// `params.y` holds the instance kind, and 2 makes a glyph. The box comes first, so the tests find
// the glyph at index 1.
std::vector<draw::Instance> glyph_and_box() {
  draw::Instance glyph{}, box{};
  glyph.params.y = 2;
  glyph.clip = draw::CLIP_UNBOUNDED;
  box.clip = draw::CLIP_UNBOUNDED;
  return {box, glyph};
}

// The paddings leave 80 points for the text, so 120 overflows and 80.4 falls within the tolerance.
TextOverflow line(float layout_width) {
  // A 100-point box with 10-point paddings at device scale 1.
  return {.box = {0, 0, 100, 20},
          .device_box = {0, 0, 100, 20},
          .paddings = {10, 0, 10, 0},
          .layout_width = layout_width,
          .node_width = 100,
          .font_size = 10,
          .fade_factor = 1.5f,
          .fade = true};
}

TEST(TextOverflow, CutTextFadesAtItsEndAndIsClippedToThePaddingBox) {
  draw::DisplayList list;
  list.instances = glyph_and_box();
  std::vector<std::uint32_t> springs;
  finish_content(list, springs, {.text = line(120)});
  const draw::Instance& glyph = list.instances[1];
  EXPECT_EQ(glyph.clip, (Vec4{10, 0, 90, 20}));
  // The fade length is 10 x 1.5 = 15, ending at the cut edge 90; the other three edges keep the
  // default clip's far origin.
  EXPECT_EQ(glyph.fade, draw::pack_clip_fade({0, 0, 15, 0}, {-1e6f, -1e6f, 90, 1e6f}, {10, 0, 90, 20}));
  EXPECT_EQ(list.instances[0].clip, draw::CLIP_UNBOUNDED);  // the box keeps the node's words
}

TEST(TextOverflow, EndAlignedTextFadesOnTheLeft) {
  draw::DisplayList list;
  list.instances = glyph_and_box();
  std::vector<std::uint32_t> springs;
  TextOverflow t = line(120);
  t.end_aligned = true;
  finish_content(list, springs, {.text = t});
  // The same length of 15 moves to the left slot, starting at the padding edge 10.
  EXPECT_EQ(list.instances[1].fade, draw::pack_clip_fade({15, 0, 0, 0}, {10, -1e6f, 1e6f, 1e6f}, {10, 0, 90, 20}));
}

TEST(TextOverflow, TextWithinHalfAPixelIsNotFadedAndKeepsItsWidth) {
  draw::DisplayList list;
  list.instances = glyph_and_box();
  std::vector<std::uint32_t> springs;
  finish_content(list, springs, {.text = line(80.4f)});
  // The right edge is 10 + 80.4 = 90.4 rather than the padding edge at 90.
  EXPECT_EQ(list.instances[1].clip, (Vec4{10, 0, 90.4f, 20}));
  EXPECT_EQ(list.instances[1].fade.x | list.instances[1].fade.y, 0u);
}

TEST(Finishing, RoundedClipPackedAgainstEachInstancesClipAndSpringsFollow) {
  draw::DisplayList list;
  list.instances = glyph_and_box();
  list.instances[0].clip = {0, 0, 10, 10};
  // The 7 stands for an id already in the list. It must survive, and only the second instance
  // receives the node's 3.
  std::vector<std::uint32_t> springs{7};
  finish_content(list, springs,
                 {.first_instance = 0,
                  .pending_rounded_clip = RoundedClip{{0, 0, 100, 100}, {8, 8, 8, 8}},
                  .spring_node = 3,
                  .gpu_springs = true});
  EXPECT_EQ(list.instances[0].fade.w, draw::pack_clip_radii({0, 0, 10, 10}, {8, 8, 8, 8}));  // limited to 5
  EXPECT_EQ(springs, (std::vector<std::uint32_t>{7, 3}));
}

}  // namespace
}  // namespace kelp::paint::build
