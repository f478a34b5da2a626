#include "kelp/text/atlas.h"

#include <gtest/gtest.h>

namespace kelp::text {
namespace {

std::vector<std::uint8_t> mask(std::uint32_t w, std::uint32_t h) {
  return std::vector<std::uint8_t>(std::size_t(w) * h, 200);
}

std::optional<AtlasSlot> put(GlyphAtlas& a, std::uint32_t w, std::uint32_t h) {
  auto m = mask(w, h);
  return atlas::allocate(a, w, h, m, 0, 0);
}

TEST(GlyphAtlas, ShelfPackingAndGap) {
  GlyphAtlas a;
  auto s1 = put(a, 10, 12);
  ASSERT_TRUE(s1);
  EXPECT_EQ(std::pair(s1->x, s1->y), std::pair(1u, 1u));
  EXPECT_EQ(a.page(0).dirty_rows, (RowRange{0, 14}));
  auto s2 = put(a, 5, 5);
  EXPECT_EQ(std::pair(s2->x, s2->y), std::pair(12u, 1u));
  const auto& px = a.page(0).pixels;
  EXPECT_EQ(px[1 * page_side + 1], 200);
  EXPECT_EQ(px[1 * page_side + 11], 0);  // gap column between the two
  EXPECT_EQ(px[13 * page_side + 1], 0);  // gap row below the first
  EXPECT_FALSE(put(a, 2047, 1));
  EXPECT_FALSE(put(a, 0, 3));
  GlyphAtlas b;
  auto wide = put(b, 2046, 4);
  ASSERT_TRUE(wide);
  auto next = put(b, 3, 3);
  EXPECT_EQ(std::pair(next->x, next->y), std::pair(1u, 6u));
}

TEST(GlyphAtlas, APageTakesItsMemoryWithItsFirstMask) {
  GlyphAtlas a;
  EXPECT_TRUE(a.page(0).pixels.empty());
  EXPECT_EQ(a.page(0).written_end, 0u);
  const auto rows = [&] { return a.page(0).pixels.size() / page_side; };
  ASSERT_TRUE(put(a, 10, 12));
  EXPECT_EQ(rows(), 64u);
  EXPECT_EQ(a.page(0).written_end, 14u);
  // The next shelf starts at row 14: the mask and its gap rows reach row 45.
  ASSERT_TRUE(put(a, 2040, 30));
  EXPECT_EQ(a.page(0).written_end, 45u);
  EXPECT_EQ(rows(), 64u);
  // A shelf at row 45 reaching row 146: more than twice the rows held.
  ASSERT_TRUE(put(a, 6, 100));
  EXPECT_EQ(a.page(0).written_end, 146u);
  EXPECT_EQ(rows(), 146u);
  // Then twice the rows held, or the rows reached when more, at most the page.
  const struct {
    std::uint32_t height;
    std::size_t rows;
  } shelves[] = {{10, 292}, {700, 858}, {300, 1716}, {500, 1716}, {300, page_side}};
  for (const auto& shelf : shelves) {
    ASSERT_TRUE(put(a, 2046, shelf.height)) << shelf.height;
    EXPECT_EQ(rows(), shelf.rows) << shelf.height;
    EXPECT_EQ(a.page_count(), 1u);
  }
  // What grew keeps what the masks wrote.
  EXPECT_EQ(a.page(0).pixels[1 * page_side + 1], 200);
  EXPECT_EQ(a.page(0).pixels[45 * page_side + 1], 200);
}

TEST(GlyphAtlas, ShelfAdvancesAndSecondPassUsesFullPage) {
  GlyphAtlas a;
  ASSERT_TRUE(put(a, 2000, 2000));
  // Does not fit the shelf's remaining width; the shelf advances, then fails vertically.
  auto big = put(a, 100, 100);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->page, 1);  // a new page was created
  EXPECT_TRUE(a.page(0).full);
  EXPECT_EQ(a.page(0).shelf_y, 2002u);
  // Page 1 is full too after this one; a small rectangle then fits page 0 in the second pass.
  ASSERT_TRUE(put(a, 2046, 1940));
  EXPECT_TRUE(a.page(1).full == false);
  auto small = put(a, 40, 40);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->page, 0);
  EXPECT_EQ(small->y, 2002u);
}

TEST(GlyphAtlas, FullAtlasRefusesAndResetsOnlyItsPage) {
  GlyphAtlas a;
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(put(a, 2046, 2046)) << i;
  EXPECT_EQ(a.page_count(), 8u);
  auto before = a.page(3).pixels;
  EXPECT_FALSE(put(a, 2046, 2046));  // every page used this frame
  EXPECT_EQ(a.page(3).pixels, before);
  // Slots on page 2 vanish when it is reset; other slots and no-image entries survive.
  GlyphKey on2{.glyph_id = 2}, on5{.glyph_id = 5}, blank{.glyph_id = 9};
  a.glyph_slots[on2] = AtlasSlot{1, 1, 2046, 2046, 0, 0, 2};
  a.glyph_slots[on5] = AtlasSlot{1, 1, 2046, 2046, 0, 0, 5};
  a.glyph_slots[blank] = NoImage{};
  a.icon_slots[IconKey{&a, 16}] = AtlasSlot{1, 1, 2046, 2046, 0, 0, 2};
  atlas::trim(a, 0xFF);  // everything retained: nothing reset, flags rotate
  for (std::size_t i = 0; i < 8; ++i) a.page(i).used_this_frame = i != 2;
  for (std::size_t i = 0; i < 8; ++i) a.page(i).used_last_frame = i != 2;
  auto s = put(a, 2046, 2046);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->page, 2);
  EXPECT_FALSE(a.glyph_slots.contains(on2));
  EXPECT_TRUE(a.glyph_slots.contains(on5));
  EXPECT_TRUE(a.glyph_slots.contains(blank));
  EXPECT_TRUE(a.icon_slots.empty());
  EXPECT_EQ(a.resets, 1u);
}

TEST(GlyphAtlas, TrimKeepsBudgetAndRetainedPages) {
  GlyphAtlas a;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(put(a, 2046, 2046));
  atlas::trim(a, 0);  // large frame area: budget 8, nothing to do but rotate flags
  EXPECT_EQ(a.page_count(), 5u);
  atlas::trim(a, 0);  // quiet frame: budget 2, pages 2.. reset and removed
  EXPECT_EQ(a.page_count(), 2u);
  GlyphAtlas b;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(put(b, 2046, 2046));
  atlas::trim(b, 0);
  atlas::trim(b, 1u << 3);  // page 3 retained: it and the pages before it stay
  EXPECT_EQ(b.page_count(), 4u);
  EXPECT_FALSE(b.page(3).empty());
  EXPECT_TRUE(b.page(3).used_this_frame);
}

}  // namespace
}  // namespace kelp::text
