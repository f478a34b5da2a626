// Links in a real window on a private X server (Xvfb), clicked through XTest:
// a primary click on a link runs the text's link handler with its target, a
// secondary click on it asks for the link's secondary action, a secondary
// click on the words beside it selects a word and offers Copy, and a text
// that takes input only on its links is painted with one hit region per link
// line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/input/view.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/popup/host.h"
#include "kelp/popup/queue.h"
#include "kelp/input/links/links.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/window_state/window_state.h"
#include "kelp/windows/window/host.h"

namespace kelp::input::links {
namespace {

using windows::testing::WindowRun;

std::vector<std::string>& heard() {
  static std::vector<std::string> lines;
  return lines;
}

el::El linked_text(std::string_view text, std::string key, std::uint32_t start, std::uint32_t end, bool selectable) {
  el::El e = el::El::text(text).key(std::move(key)).size(200, 24);
  e.text_mut().selectable = selectable ? 1 : 0;
  return std::move(e)
      .link(start, end, "https://example.org/guide")
      .on_link([](windows::testing::TestState&, std::string_view target, el::Tx&) { heard().push_back("open " + std::string(target)); })
      .on_link_secondary([](windows::testing::TestState&, std::string_view target, el::Tx&, el::Point) {
        heard().push_back("secondary " + std::string(target));
      });
}

// app: "Read the guide now" (selectable, "guide" a link) above "Visit us"
// ("us" a link, the text not selectable).
el::El links_view(el::StateRef) {
  return el::El::column()
      .key("app")
      .padding(8)
      .gap(8)
      .background({1, 1, 1, 1})
      .child(linked_text("Read the guide now", "guide", 9, 14, true))
      .child(linked_text("Visit us", "visit", 6, 8, false));
}

// The menus the window was asked to show.
std::vector<window_state::OpenPopup>& shown_menus() {
  static std::vector<window_state::OpenPopup> menus;
  return menus;
}

windows::WindowSpec spec_of() {
  windows::WindowSpec spec;
  shown_menus().clear();
  spec.popups = [](const window_state::OpenPopup& menu, std::shared_ptr<popup::PopupAnswer>) {
    shown_menus().push_back(menu);
    return false;  // declined: the menu closes at once
  };
  spec.key = "main";
  spec.title = "Talvo links";
  spec.size = windows::Points{220, 90};
  spec.min_size = windows::Points{100, 60};
  return spec;
}

struct Fixture {
  WindowRun run{spec_of(), links_view};
  platform::testing::FakeInput input;

  Fixture() { heard().clear(); }
  bool ready() {
    return run.failure().empty() && run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); });
  }
  window_state::WindowState& rt() { return run.state(); }
  std::uint32_t node(std::string_view key) {
    for (std::uint32_t i = 0; i < rt().nodes.size(); ++i) {
      if (rt().nodes[i].key_path.ends_with(key)) return i;
    }
    ADD_FAILURE() << "no node " << key;
    return 0;
  }
  std::vector<LinkRect> lines(std::uint32_t n) {
    const input::HitView v = input::hit_view(rt());
    return link_rects(v, n, node_rect(v, n));
  }
  // Clicks `button` at a window point (the window is at scale 1).
  void click_at(el::Point p, std::uint8_t button) {
    const platform::PhysicalPosition origin =
        run.host()->window()->inner_position().value_or(platform::PhysicalPosition{});
    input.move_to(static_cast<std::int16_t>(origin.x + static_cast<int>(p.x)),
                  static_cast<std::int16_t>(origin.y + static_cast<int>(p.y)));
    input.sync();
    ASSERT_TRUE(run.until([&] { return rt().input.pointer.pos.x == std::floor(p.x); }));
    input.button(button, true);
    input.button(button, false);
    input.sync();
  }
};

el::Point middle(const commit::Rect& r) { return {.x = std::floor((r.x0 + r.x1) / 2), .y = std::floor((r.y0 + r.y1) / 2)}; }

TEST(WindowLinks, ClicksOnALinkRunItsHandler) {
  Fixture f;
  ASSERT_TRUE(f.ready()) << f.run.failure();
  const std::vector<LinkRect> guide = f.lines(f.node("guide"));
  ASSERT_EQ(guide.size(), 1u);
  f.click_at(middle(guide[0].rect), 1);
  ASSERT_TRUE(f.run.until([&] { return heard().size() >= 1; }));
  f.click_at(middle(guide[0].rect), 3);
  ASSERT_TRUE(f.run.until([&] { return heard().size() >= 2; }));
  EXPECT_EQ(heard(), (std::vector<std::string>{"open https://example.org/guide", "secondary https://example.org/guide"}));
  EXPECT_TRUE(f.rt().popups.queue.empty());
}

TEST(WindowLinks, ASecondaryClickBesideTheLinkOffersCopy) {
  Fixture f;
  ASSERT_TRUE(f.ready()) << f.run.failure();
  const std::uint32_t text = f.node("guide");
  const commit::Rect box = node_rect(input::hit_view(f.rt()), text);
  const commit::Rect link = f.lines(text).at(0).rect;
  // Inside "Read", left of the link.
  f.click_at({.x = std::floor(box.x0 + 6), .y = std::floor((link.y0 + link.y1) / 2)}, 3);
  ASSERT_TRUE(f.run.until([&] { return !shown_menus().empty(); }));
  const auto* item = std::get_if<window_state::MenuItem>(&shown_menus().front().menu.items.at(0));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->id, "copy");
  EXPECT_TRUE(item->enabled);
  EXPECT_EQ(f.rt().selection.state.anchor_offset, 0u);
  EXPECT_EQ(f.rt().selection.state.focus_offset, 4u);  // "Read"
  EXPECT_TRUE(heard().empty());
}

TEST(WindowLinks, ATextWithOnlyLinksTakesInputOnThem) {
  Fixture f;
  ASSERT_TRUE(f.ready()) << f.run.failure();
  const std::uint32_t visit = f.node("visit");
  const commit::NodeId id = f.rt().nodes[visit].id;
  std::vector<commit::Rect> regions;
  for (const window_state::HitRegion& r : f.rt().input.painted.hit_regions) {
    if (r.id == id) regions.push_back(r.rect);
  }
  const std::vector<LinkRect> lines = f.lines(visit);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_FLOAT_EQ(regions[0].x0, lines[0].rect.x0);
  EXPECT_FLOAT_EQ(regions[0].x1, lines[0].rect.x1);
  f.click_at(middle(lines[0].rect), 1);
  ASSERT_TRUE(f.run.until([&] { return !heard().empty(); }));
  EXPECT_EQ(heard(), std::vector<std::string>{"open https://example.org/guide"});
}

}  // namespace
}  // namespace kelp::input::links
