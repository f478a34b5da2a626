// A kit menu longer than the window: the layout limits its panel to the
// roomier side of its trigger, its rows scroll, and the kit scroll bar over
// them follows the wheel.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "kelp/el/el.h"
#include "kelp/keys/gesture_entry.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp_kit/menus/menu_button.h"
#include "kelp_kit/scroll_bar/scroll_bar_state.h"

namespace kelp::runtime::paint {
namespace {

// Twenty 28-point items (568 points with the padding) under a trigger at the
// top of a 200-point window.
el::El long_menu_road_view(el::StateRef) {
  static const kelp_kit::KitTheme theme = kelp_kit::KitTheme::base(false);
  kelp_kit::Menu menu{.trigger = el::El().size(80, 20), .key = "long", .gap = 4, .open = true};
  for (int i = 0; i < 20; ++i) {
    menu = kelp_kit::Menu::push_item(std::move(menu), {.label = "Item " + std::to_string(i)});
  }
  kelp_kit::Layers layers;
  el::El trigger = kelp_kit::MenuButton::view(std::move(menu), theme, layers);
  return el::El::column().key("app").size(320, 200).child(std::move(trigger)).children(std::move(layers));
}

TEST(MenuScrollRoad, ALongMenuScrollsItsRowsUnderTheKitScrollBar) {
  testing::Window w(long_menu_road_view);
  w.frame(0.25);
  w.frame(0.25);
  // Room below the 20-point trigger: 200 - 8 - 24 = 168, less 0.5, taken down.
  const commit::FlatNode& panel = w.node("long-menu");
  EXPECT_EQ(panel.rect.y1 - panel.rect.y0, 167);
  const auto bar = kelp_kit::scroll_bar_state(w.rt.serial, "long-scroll-area");
  const float viewport = w.node("scroll").rect.y1 - w.node("scroll").rect.y0;
  EXPECT_GT(bar->slot->read().first[3], 0.0f);
  EXPECT_EQ(bar->track->read().first[3], viewport - 4);

  gesture::queue_wheel(w.rt, {.dy = -100, .x = 40, .y = 100, .precise = true});
  for (int i = 0; i < 20; ++i) w.frame(0.1);
  EXPECT_NEAR(w.offset("scroll"), 100, 0.01);
  EXPECT_GT(bar->slot->read().first[1], 0.0f);
  EXPECT_EQ(bar->opacity->pulse_first()[0], 1.0f);
}

}  // namespace
}  // namespace kelp::runtime::paint
