// An overlay's pop-up menus on a headless sway, read back from its output: a
// secondary press on the overlay's box shows the menu its handler asks for at
// the pointer, drawn on the overlay; a press on an item answers the menu with
// that item and takes it off the screen, a press elsewhere closes it unanswered.
#include "kelp/windows/overlay/menus.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/platform/wayland/testing/headless_sway.h"
#include "kelp/platform/wayland/testing/virtual_pointer.h"
#include "kelp/runtime/runtime.h"
#include "kelp/window_state/popup_state.h"
#include "kelp/windows/overlay/testing/overlay_run.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp_kit/menus/menu_look.h"
#include "kelp_motion/color.h"

namespace kelp::windows::overlay {
namespace {

using platform::wayland::testing::Rgb;
using platform::wayland::testing::Screenshot;
using platform::wayland::testing::VirtualPointer;

// The overlay, 300 x 160 points, sits centred 28 points above the bottom of
// sway's 800 x 600 output.
constexpr int kLeft = 250, kTop = 600 - 28 - 160;

// A box at (20, 20) to (180, 60) whose secondary press asks for a menu of two
// items at the pointer; the menu's answer is noted, "cancel" for none.
el::El menu_view(el::StateRef) {
  el::El box = el::El::column().key("box").size(160, 40).background({0.9f, 0.2f, 0.1f, 1});
  box.handlers_mut().on_secondary_press =
      el::PointsTxHandler([](const el::HandlerStates&, el::Point, el::Point at, el::Tx& tx) {
        tx.menus.push_back(std::make_shared<window_state::PopupRequest>(
            window_state::PopupMenu{}
                .push(window_state::MenuItem{.id = "keep", .title = "Keep"})
                .push(window_state::MenuItem{.id = "drop", .title = "Drop"}),
            window_state::PointAnchor{at.x, at.y},
            [](const el::HandlerStates& states, std::optional<std::string_view> id, runtime::Tx&) {
              states.get<windows::testing::TestState>().heard.emplace_back(id ? *id : "cancel");
            }));
      });
  return el::El::column().key("root").size(300, 160).padding(20).align_items(el::item_align::start).child(std::move(box));
}

OverlaySpec menu_spec() {
  OverlaySpec spec = testing::pill_spec();
  spec.declared.width = 300;
  spec.declared.height = 160;
  spec.make_runtime = [](Size size, float scale) {
    return windows::testing::recording_runtime({size.width, size.height}, scale,
                                               std::make_shared<std::vector<runtime::EventKind>>(), menu_view);
  };
  return spec;
}

Rgb srgb(const el::Color& c) {
  const auto byte = [](float v) {
    return static_cast<std::uint8_t>(std::lround(kelp_motion::color::encode_srgb(v) * 255.0f));
  };
  return {byte(c.r), byte(c.g), byte(c.b)};
}

bool near(const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3; }

// The laid-out rectangle of the node keyed `key`, when the overlay's view holds one.
std::optional<commit::Rect> node_rect(const runtime::Runtime& rt, std::string_view key) {
  for (const commit::FlatNode& n : rt.nodes) {
    if (n.key == key) return n.rect;
  }
  return std::nullopt;
}

// How many of the output's pixels in `r` (overlay points) are `colour`.
int pixels_of(const platform::wayland::testing::HeadlessSway& sway, const commit::Rect& r, const Rgb& colour) {
  const int x = kLeft + static_cast<int>(r.x0), y = kTop + static_cast<int>(r.y0);
  const std::optional<Screenshot> shot =
      sway.capture(x, y, static_cast<int>(r.x1 - r.x0), static_cast<int>(r.y1 - r.y0));
  if (!shot) return -1;
  int n = 0;
  for (const Rgb& p : shot->pixels) n += near(p, colour) ? 1 : 0;
  return n;
}

class OverlayMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(run_.failure(), "");
    run_.handle().show();
    ASSERT_TRUE(run_.until([&] { return host().shown() && host().presented_frames() >= 1 && host().idle(); }));
    panel_ = srgb(kelp_kit::menu_look(kelp_kit::KitTheme::base(host().runtime().dark), true).panel_fill);
    park_pointer();
    before_ = overlay_shot();
    ASSERT_TRUE(before_.has_value());
  }

  OverlayHost& host() { return run_.host(); }
  const std::vector<std::string>& heard() { return host().runtime().state_ref().as<windows::testing::TestState>().heard; }
  std::optional<Screenshot> overlay_shot() const { return run_.sway().capture(kLeft, kTop, 300, 160); }
  void click(int x, int y, std::uint32_t button) {
    pointer_.move_to(static_cast<std::uint32_t>(kLeft + x), static_cast<std::uint32_t>(kTop + y), 800, 600);
    pointer_.button(button, true);
    pointer_.button(button, false);
  }
  // Off the overlay, so that the compositor's cursor is not in its screenshots.
  void park_pointer() { pointer_.move_to(5, 5, 800, 600); }
  // Right-clicks the box at (100, 40) and waits for the menu's panel to show on the output.
  commit::Rect open_menu() {
    click(100, 40, BTN_RIGHT);
    std::optional<commit::Rect> rect;
    EXPECT_TRUE(run_.until([&] {
      rect = node_rect(host().runtime(), "popup-menu-menu");
      return rect && pixels_of(run_.sway(), *rect, panel_) > 100;
    }));
    return rect.value_or(commit::Rect{});
  }
  // Whether the overlay shows again exactly what it showed before the menu opened.
  bool menu_gone() {
    park_pointer();
    return run_.until([&] {
      const std::optional<Screenshot> now = overlay_shot();
      return now && now->pixels == before_->pixels;
    });
  }

  windows::overlay::testing::OverlayRun run_{menu_spec(), windows::overlay::testing::Desktop::Sway};
  VirtualPointer pointer_{run_.sway().display()};
  Rgb panel_;
  std::optional<Screenshot> before_;
};

TEST_F(OverlayMenus, ASecondaryPressShowsTheMenuAtThePointerAndAnItemsPressAnswersWithIt) {
  const commit::Rect panel = open_menu();
  // Below and to the right of the pointer, inside the overlay.
  EXPECT_NEAR(panel.x0, 100, 1);
  EXPECT_NEAR(panel.y0, 40, 1);
  EXPECT_LE(panel.x1, 300);
  EXPECT_LE(panel.y1, 160);
  EXPECT_TRUE(heard().empty()) << "nothing is answered while the menu shows";
  const std::optional<commit::Rect> drop = node_rect(host().runtime(), "popup-menu-item1");
  ASSERT_TRUE(drop.has_value());
  // The item's title is drawn in it once the items have faded in over the panel,
  // which shows at once: pixels of another colour than the panel's.
  const int area = static_cast<int>((drop->x1 - drop->x0) * (drop->y1 - drop->y0));
  EXPECT_TRUE(run_.until([&] { return pixels_of(run_.sway(), *drop, panel_) < area; }));
  click(static_cast<int>((drop->x0 + drop->x1) / 2), static_cast<int>((drop->y0 + drop->y1) / 2), BTN_LEFT);
  ASSERT_TRUE(run_.until([&] { return !heard().empty(); }));
  EXPECT_EQ(heard(), std::vector<std::string>{"drop"});
  EXPECT_TRUE(menu_gone());
}

TEST_F(OverlayMenus, APressElsewhereOnTheOverlayClosesTheMenuUnanswered) {
  open_menu();
  click(40, 120, BTN_LEFT);
  ASSERT_TRUE(run_.until([&] { return !heard().empty(); }));
  EXPECT_EQ(heard(), std::vector<std::string>{"cancel"});
  EXPECT_TRUE(menu_gone());
  // Only the box takes input again: the next secondary press there opens a new menu.
  open_menu();
}

TEST_F(OverlayMenus, HidingTheOverlayClosesItsMenuUnansweredAndTheNextShowDrawsNone) {
  open_menu();
  run_.handle().hide();
  ASSERT_TRUE(run_.until([&] { return !heard().empty(); }));
  EXPECT_EQ(heard(), std::vector<std::string>{"cancel"});
  run_.handle().show();
  ASSERT_TRUE(run_.until([&] { return host().shown() && host().idle(); }));
  EXPECT_TRUE(menu_gone());
  EXPECT_FALSE(node_rect(host().runtime(), "popup-menu-menu").has_value());
}

}  // namespace
}  // namespace kelp::windows::overlay
