// Shared pixel buffers and the image atlas: shelf packing, copies and dirty
// rows, eviction of images not drawn, page recycling and trimming.
#include "kelp/pixels/image_atlas.h"

#include <gtest/gtest.h>

namespace kelp::pixels {
namespace {

// An image of one colour, `shade` in every channel.
Pixels image(std::uint32_t w, std::uint32_t h, std::uint8_t shade = 7) {
  Pixels p;
  p.set(w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, shade));
  return p;
}

// Reads only the first channel, which is enough because image() writes the same shade to all four.
std::uint8_t at(const AtlasPage& page, std::uint32_t x, std::uint32_t y) {
  return page.rgba[(std::size_t{y} * page.width + x) * 4];
}

TEST(Pixels, IdsAreUniqueAndVersionsGrow) {
  Pixels a;
  Pixels b;
  EXPECT_NE(a.id(), b.id());
  EXPECT_NE(a.signal().id(), b.signal().id());
  EXPECT_EQ(a.key(), std::pair(a.id(), std::uint64_t{0}));
  EXPECT_EQ(a.size(), std::pair(0u, 0u));
  // The copy shares its buffer with the original: the set through a shows in the copy's version
  // and size.
  Pixels copy = a;
  a.set(2, 1, std::vector<std::uint8_t>(8, 1));
  EXPECT_EQ(copy.key(), std::pair(a.id(), std::uint64_t{1}));
  EXPECT_EQ(copy.size(), std::pair(2u, 1u));
}

TEST(Pixels, SettingWakesTheFirstLiveSubscriber) {
  Pixels p;
  int first = 0;
  int second = 0;
  auto gone = std::make_shared<ChangeSignal::Waker>([] {});
  auto a = std::make_shared<ChangeSignal::Waker>([&] { ++first; });
  auto b = std::make_shared<ChangeSignal::Waker>([&] { ++second; });
  p.signal().subscribe(gone);
  p.signal().subscribe(a);
  p.signal().subscribe(b);
  // Dropping the only shared pointer held here ends this subscriber, so the signal has to pass
  // over it and wake the next one. One set wakes a alone and leaves b waiting.
  gone.reset();
  p.set(1, 1, {1, 2, 3, 4});
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

TEST(PixelsDeathTest, MismatchedBytesStopTheProgram) {
  // A 2 by 2 image needs 16 bytes, one more than given.
  EXPECT_DEATH(Pixels().set(2, 2, std::vector<std::uint8_t>(15)), "rgba must hold width \\* height pixels");
  // Four times the square of this side does not fit in 64 bits, so the size check has to hold even
  // where the product overflows.
  EXPECT_DEATH(Pixels().set(0xffffffffu, 0xffffffffu, {}), "rgba must hold width \\* height pixels");
}

TEST(ImageAtlas, EmptyAndOversizeImagesAreNotPlaced) {
  ImageAtlas atlas;
  EXPECT_EQ(atlas.place(Pixels()), std::nullopt);
  EXPECT_EQ(atlas.place(image(9000, 10)), std::nullopt);
  // The refusal comes before a page is made.
  EXPECT_TRUE(atlas.pages.empty());
}

TEST(ImageAtlas, ShelvesFillAPageThenANewPageStarts) {
  ImageAtlas atlas;
  const Pixels a = image(600, 400, 1), b = image(600, 400, 2), c = image(600, 400, 3);
  // Two images of width 600 exceed the page's 1024, so each takes a shelf of its own. A third
  // shelf would end at row 1200, also past 1024, which sends c to a new page.
  EXPECT_EQ(atlas.place(a), (AtlasPlacement{.x = 0, .y = 0, .width = 600, .height = 400, .page = 0}));
  EXPECT_EQ(atlas.place(b), (AtlasPlacement{.x = 0, .y = 400, .width = 600, .height = 400, .page = 0}));
  EXPECT_EQ(atlas.place(c), (AtlasPlacement{.x = 0, .y = 0, .width = 600, .height = 400, .page = 1}));
  ASSERT_EQ(atlas.pages.size(), 2u);
  EXPECT_EQ(atlas.pages[0].shelf_y, 800u);  // the shelf that did not fit is kept
  EXPECT_EQ(atlas.pages[0].width, 1024u);
  // The last pixel of b, then the one just right of its first row, which the row copy must not
  // touch.
  EXPECT_EQ(at(atlas.pages[0], 599, 799), 2);
  EXPECT_EQ(at(atlas.pages[0], 600, 400), 0);
  EXPECT_EQ(atlas.pages[0].dirty_rows, std::pair(0u, 800u));
  EXPECT_EQ(atlas.pages[1].dirty_rows, std::pair(0u, 400u));
}

TEST(ImageAtlas, AChangedPictureIsCopiedAgainAndANewSizeMovesIt) {
  ImageAtlas atlas;
  const Pixels first = image(100, 50, 1);
  Pixels changing = image(30, 20, 2);
  atlas.place(first);
  const auto before = atlas.place(changing);
  atlas.pages[0].dirty = false;  // uploaded

  atlas.begin_frame();
  // Drawn again so that the page counts as used in this frame.
  atlas.place(first);
  EXPECT_EQ(atlas.place(changing), before);
  EXPECT_FALSE(atlas.pages[0].dirty);  // unchanged: nothing to upload

  changing.set(30, 20, std::vector<std::uint8_t>(30 * 20 * 4, 9));
  EXPECT_EQ(atlas.place(changing), before);
  EXPECT_TRUE(atlas.pages[0].dirty);
  // Only the changed picture's 20 rows are marked, not the 50 rows of its neighbour.
  EXPECT_EQ(atlas.pages[0].dirty_rows, std::pair(0u, 20u));
  EXPECT_EQ(at(atlas.pages[0], before->x, 0), 9);

  changing.set(40, 20, std::vector<std::uint8_t>(40 * 20 * 4, 5));
  const auto moved = atlas.place(changing);
  // The first image ends at x 100 and the old 30-wide place at 130. That place is not reused: the
  // new size goes after it on the same shelf.
  EXPECT_EQ(moved, (AtlasPlacement{.x = 130, .y = 0, .width = 40, .height = 20, .page = 0}));
}

TEST(ImageAtlas, ImagesNotDrawnLoseTheirPlaceExceptOnAStandardFirstPage) {
  ImageAtlas atlas;
  // Each image fills a standard page, so the two land on pages 0 and 1.
  const Pixels on_first = image(1024, 1024), on_second = image(1024, 1024);
  atlas.place(on_first);
  atlas.place(on_second);
  atlas.begin_frame();  // both were drawn
  EXPECT_EQ(atlas.entries.size(), 2u);
  atlas.begin_frame();  // a frame that drew nothing
  EXPECT_EQ(atlas.entries.count(on_first.id()), 1u);
  EXPECT_EQ(atlas.entries.count(on_second.id()), 0u);
  // Page 1 lost its only entry and was last, so it is cut off; page 0 keeps its entry although it
  // was not drawn.
  EXPECT_EQ(atlas.pages.size(), 1u);
}

TEST(ImageAtlas, AFullAtlasRecyclesAPageNotUsedInTwoFrames) {
  ImageAtlas atlas;
  const Pixels a = image(1024, 1024, 1), b = image(1024, 1024, 2), c = image(512, 512, 3);
  atlas.place(a);
  atlas.place(b);
  atlas.begin_frame();
  atlas.place(b);  // a, on page 0, is kept but not drawn
  atlas.begin_frame();
  // Both pages are full. Page 1 was used in the last frame and is spared, while page 0 was not, so
  // it is recycled instead of a third page being added.
  EXPECT_EQ(atlas.place(c), (AtlasPlacement{.x = 0, .y = 0, .width = 512, .height = 512, .page = 0}));
  EXPECT_EQ(atlas.entries.count(a.id()), 0u);
  // The shelf restarts right after c, at 512, not where a had left it.
  EXPECT_EQ(atlas.pages[0].shelf_x, 512u);
  EXPECT_EQ(atlas.pages.size(), 2u);
  EXPECT_EQ(at(atlas.pages[0], 0, 0), 3);
}

TEST(ImageAtlas, AnOversizePageFitsItsImageAndIsReleasedWhenUnused) {
  ImageAtlas atlas;
  const Pixels small = image(10, 10), wide = image(2000, 100), wider = image(3000, 50);
  atlas.place(small);
  // A side over 1024 gives the image a page of exactly its own size, even though page 0 still has
  // room.
  EXPECT_EQ(atlas.place(wide), (AtlasPlacement{.x = 0, .y = 0, .width = 2000, .height = 100, .page = 1}));
  EXPECT_EQ(atlas.pages[1].width, 2000u);
  EXPECT_EQ(atlas.pages[1].height, 100u);
  // At 3000 wide it fits neither page 0 nor the 2000-wide page 1.
  EXPECT_EQ(atlas.place(wider)->page, 2u);
  atlas.begin_frame();
  atlas.place(small);
  atlas.place(wider);
  atlas.begin_frame();  // `wide` was not drawn: its page is emptied and released
  EXPECT_EQ(atlas.entries.count(wide.id()), 0u);
  // Page 1 stays as an empty slot because the entry on page 2 depends on its index.
  ASSERT_EQ(atlas.pages.size(), 3u);
  EXPECT_TRUE(atlas.pages[1].rgba.empty());
  EXPECT_EQ(atlas.pages[1].shelf_y + atlas.pages[1].shelf_height, 0u);

  // A released page takes new memory sized for the next image that reaches it.
  atlas.place(small);
  atlas.place(wider);
  const Pixels big = image(1500, 1500);
  // Page 0 is too narrow at 1024, so the search reaches the released page 1 and stops there.
  EXPECT_EQ(atlas.place(big)->page, 1u);
  EXPECT_EQ(atlas.pages[1].width, 1500u);
  EXPECT_EQ(atlas.pages[1].rgba.size(), 1500u * 1500u * 4u);
}

}  // namespace
}  // namespace kelp::pixels
