/*
 * Checks the ratio function by itself, then the size table through its public calls: lookup, the
 * change flag and forgetting by frame. Each table test builds its own ImageSizes, so no state
 * passes between tests. Within a test the order of calls matters, because take_changed clears the
 * flag and find counts as a use.
 */
#include "kelp/pixels/image_sizes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelp::pixels {
namespace {

TEST(ImageSizes, AspectRatioIsWidthOverHeightAndZeroForAnEmptySide) {
  struct Case {
    PictureSize size;
    float ratio;
  };
  for (const Case& c : {Case{{200, 100}, 2.0f}, Case{{100, 400}, 0.25f}, Case{{1, 3}, 1.0f / 3.0f},
                        Case{{0, 100}, 0.0f}, Case{{100, 0}, 0.0f}, Case{{0, 0}, 0.0f}}) {
    EXPECT_FLOAT_EQ(aspect_ratio(c.size), c.ratio) << c.size.first << " x " << c.size.second;
  }
}

TEST(ImageSizes, ARecordedSizeIsFoundAndAnUnknownSourceHasRatioZero) {
  ImageSizes sizes;
  EXPECT_FALSE(sizes.find("/a.png"));
  EXPECT_EQ(sizes.aspect_of("/a.png"), 0.0f);
  sizes.record("/a.png", {200, 100});
  // The parentheses keep the macro from splitting its argument at the comma inside the braces.
  EXPECT_EQ(sizes.find("/a.png"), (PictureSize{200, 100}));
  EXPECT_FLOAT_EQ(sizes.aspect_of("/a.png"), 2.0f);
  EXPECT_FALSE(sizes.find("/b.png"));
}

TEST(ImageSizes, OnlyANewOrDifferentSizeCountsAsLearnt) {
  ImageSizes sizes;
  EXPECT_FALSE(sizes.take_changed());
  sizes.record("/a.png", {200, 100});
  EXPECT_TRUE(sizes.take_changed());
  EXPECT_FALSE(sizes.take_changed());  // taken
  sizes.record("/a.png", {200, 100});
  EXPECT_FALSE(sizes.take_changed());  // the same size again
  sizes.record("/a.png", {100, 100});
  EXPECT_TRUE(sizes.take_changed());
  EXPECT_EQ(sizes.find("/a.png"), (PictureSize{100, 100}));
}

TEST(ImageSizes, ASizeNeitherRecordedNorReadForAWholeFrameIsForgotten) {
  ImageSizes sizes;
  sizes.record("/drawn.png", {4, 2});
  sizes.record("/read.png", {4, 2});
  sizes.record("/idle.png", {4, 2});
  // A new entry starts marked as used, so this call only clears the marks.
  sizes.end_frame();  // all three were used in this frame
  EXPECT_EQ(sizes.size(), 3u);

  // One entry is marked by recording, one by reading; the third stays unmarked and goes at the
  // next end_frame.
  sizes.record("/drawn.png", {4, 2});
  EXPECT_TRUE(sizes.find("/read.png"));
  sizes.end_frame();
  EXPECT_TRUE(sizes.find("/drawn.png"));
  EXPECT_TRUE(sizes.find("/read.png"));
  EXPECT_FALSE(sizes.find("/idle.png"));
}

}  // namespace
}  // namespace kelp::pixels
