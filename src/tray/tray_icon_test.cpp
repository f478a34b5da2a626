#include "tray/tray_icon.h"

#include <gtest/gtest.h>

#include "dbus_layer/tray/status_item.h"

#include <array>

namespace talvo::tray {
namespace {

std::array<int, 4> pixel(const std::vector<std::uint8_t>& rgba, int x, int y) {
  const auto* p = &rgba[static_cast<std::size_t>((y * kIconSize + x) * 4)];
  return {p[0], p[1], p[2], p[3]};
}

TEST(TrayIcon, PixelsFollowTheDesign) {
  const auto rgba = draw_tray_icon();
  ASSERT_EQ(rgba.size(), static_cast<std::size_t>(kIconSize * kIconSize * 4));
  // x, y in pixels (64/18 per unit) and the colour there.
  struct Case {
    int x, y;
    std::array<int, 4> rgba;
  };
  for (const Case& c : std::vector<Case>{
           {0, 0, {90, 62, 200, 0}},         // outside the rounded corner
           {63, 63, {90, 62, 200, 0}},
           {32, 1, {90, 62, 200, 255}},      // top edge, background only
           {17, 32, {255, 255, 255, 255}},   // inside the left bar (x 4-6 units)
           {32, 32, {255, 255, 255, 255}},   // inside the middle bar
           {46, 32, {255, 255, 255, 255}},   // inside the right bar
           {25, 32, {90, 62, 200, 255}},     // between the bars
           {17, 18, {90, 62, 200, 255}},     // above the short left bar
           {32, 13, {255, 255, 255, 255}},   // the tall middle bar reaches up to 3.5 units
       }) {
    EXPECT_EQ(pixel(rgba, c.x, c.y), c.rgba) << c.x << "," << c.y;
  }
  // The bar's left edge at 4 units lies inside pixel 14 (14.22 px): a partial cover blends.
  const auto edge = pixel(rgba, 14, 32);
  EXPECT_GT(edge[0], 90);
  EXPECT_LT(edge[0], 255);
  // The corner arc: partial square coverage gives partial alpha.
  const auto corner = pixel(rgba, 5, 5);
  EXPECT_GT(corner[3], 0);
  EXPECT_LT(corner[3], 255);
}

TEST(TrayIcon, PixmapRotatesEachPixelToArgb) {
  const std::vector<std::uint8_t> rgba{1, 2, 3, 4, 10, 20, 30, 40};
  auto icon = dbus_layer::tray::Icon::from_rgba(2, 1, rgba);
  ASSERT_TRUE(icon) << icon.error().full();
  EXPECT_EQ(icon->argb32(), (std::vector<std::uint8_t>{4, 1, 2, 3, 40, 10, 20, 30}));
}

}  // namespace
}  // namespace talvo::tray
