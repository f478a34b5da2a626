// A windowed run shows its scroll bars as --scroll-bars asks: with "always"
// the thumb stands on the window while nothing scrolls; unasked, or asked
// to show them while scrolling or automatically, it does not.
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "base/testing/xvfb.h"
#include "kelp/app/app.h"
#include "kelp/el/el.h"
#include "kelp/pixels/image_decode.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp_kit/scroll_bar/scroll_bar.h"
#include "kelp_kit/theme/kit_theme.h"

namespace kelp::app {
namespace {

using tooling::ScrollBars;

struct Rows {};

// The kit's bar over a list of 60 x 80 points holding 400 points of light
// rows; its track lies over the list's right edge (x 46..60).
el::El bar_view(el::StateRef) {
  static const kelp_kit::KitTheme theme = kelp_kit::KitTheme::base(false);
  el::El list = el::El::column().size(60, 80).scroll(el::ScrollKind::Plain).child(
      el::El().key("rows").size(60, 400).background({0.85f, 0.9f, 1, 1}));
  return el::El::column().key("app").child(kelp_kit::ScrollBar::view(theme, "area", "list", std::move(list)));
}

// The one window the run shows on the private X server, as the server has
// it; none while it is not mapped.
std::optional<pixels::RgbaImage> shown_window() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  std::optional<pixels::RgbaImage> out;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
  const int n = tree != nullptr ? xcb_query_tree_children_length(tree) : 0;
  const xcb_window_t* children = tree != nullptr ? xcb_query_tree_children(tree) : nullptr;
  for (int i = 0; i < n && !out; ++i) {
    xcb_get_window_attributes_reply_t* attrs =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
    const bool viewable = attrs != nullptr && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attrs);
    if (!viewable) continue;
    xcb_get_geometry_reply_t* geo = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
    if (geo == nullptr) continue;
    const std::uint16_t w = geo->width, h = geo->height;
    std::free(geo);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, children[i], 0, 0, w, h, ~0u), nullptr);
    if (reply == nullptr) continue;
    pixels::RgbaImage image{.width = w, .height = h};
    const std::uint8_t* bgrx = xcb_get_image_data(reply);
    image.pixels.resize(std::size_t{w} * h * 4);
    for (std::size_t p = 0; p < std::size_t{w} * h; ++p) {
      image.pixels[p * 4 + 0] = bgrx[p * 4 + 2];
      image.pixels[p * 4 + 1] = bgrx[p * 4 + 1];
      image.pixels[p * 4 + 2] = bgrx[p * 4 + 0];
      image.pixels[p * 4 + 3] = 255;
    }
    std::free(reply);
    out = std::move(image);
  }
  std::free(tree);
  xcb_disconnect(c);
  return out;
}

// The rows' light blue fills the list's left part once the first frame is on screen.
bool rows_drawn(const pixels::RgbaImage& image) {
  if (image.width < 60 || image.height < 80) return false;
  const std::array<std::uint8_t, 4> p = pixels::testing::pixel_at(image, 20, 40);
  return p[0] > 200 && p[1] > 215 && p[2] > 245;
}

// Some pixel of the track's top differs from the rows beside the track.
bool thumb_shown(const pixels::RgbaImage& image) {
  for (std::uint32_t y = 4; y < 20; ++y) {
    const std::array<std::uint8_t, 4> row = pixels::testing::pixel_at(image, 20, y);
    for (std::uint32_t x = 46; x < 60; ++x) {
      const std::array<std::uint8_t, 4> p = pixels::testing::pixel_at(image, x, y);
      for (int ch = 0; ch < 3; ++ch) {
        if (std::abs(p[ch] - row[ch]) > 8) return true;
      }
    }
  }
  return false;
}

TEST(WindowedScrollBars, TheThumbStandsOnTheWindowWhileNothingScrollsOnlyWhenTheRunAsksForIt) {
  talvo::fixtures::Xvfb xvfb;
  ASSERT_EQ(xvfb.start(), "");
  const struct {
    const char* name;
    std::optional<ScrollBars> bars;
    bool shown;
  } cases[] = {
      {"unasked", std::nullopt, false},
      {"when-scrolling", ScrollBars::when_scrolling, false},
      {"automatic", ScrollBars::automatic, false},
      {"always", ScrollBars::always, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const windows::AppHandle handle;
    tooling::ToolingArgs options;
    options.native = true;  // the application in its real window
    options.scroll_bars = c.bars;
    std::thread run([&] {
      const auto ran = App::run({.title = "Bars",
                                 .view = bar_view,
                                 .initial_state = [] { return runtime::app_state(Rows{}); },
                                 .geometry = {.width = 60, .height = 80},
                                 .handle = handle},
                                options);
      EXPECT_TRUE(ran) << ran.error().message();
    });
    // The window is on the screen once its rows show there, and at rest once
    // two looks at it a moment apart find the same pixels.
    std::optional<pixels::RgbaImage> seen, before;
    const auto settled = [&] { return seen && before && rows_drawn(*seen) && seen->pixels == before->pixels; };
    for (int tries = 0; tries < 600 && !settled(); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      before = std::exchange(seen, shown_window());
    }
    handle.request_quit();
    run.join();
    ASSERT_TRUE(settled()) << "the window never showed its rows at rest";
    EXPECT_EQ(thumb_shown(*seen), c.shown);
  }
}

}  // namespace
}  // namespace kelp::app
