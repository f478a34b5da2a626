/*
 * Checks the stacking rules twice: first as the plain list `raise_order` returns, with made-up
 * window ids and no server, then as the order a real X server reports after `restack` has raised
 * three windows.
 */
#include "kelp/windows/overlay/stacking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "base/testing/xvfb.h"

namespace kelp::windows::overlay {
namespace {

TEST(OverlayStacking, HigherLevelsAboveAndTheLastShownOnTop) {
  using Shows = std::vector<std::pair<xcb_window_t, std::uint8_t>>;
  struct Case {
    const char* name;
    // Pairs of window and level. The shows all run before the removals.
    Shows shows;
    std::vector<xcb_window_t> removed;
    std::vector<xcb_window_t> bottom_to_top;
  };
  // In the first case the second show of 1 leaves the list as 2 then 1, but level 0 is read first,
  // giving 1, 2. Level 9 is stored as 2; kept as 9, it would be passed over by `raise_order`,
  // which stops at level 2.
  const std::vector<Case> cases = {
      {"a level above stays above a later show below", {{1, 0}, {2, 1}, {1, 0}}, {}, {1, 2}},
      {"within a level the last shown is on top", {{1, 0}, {2, 1}, {3, 1}}, {}, {1, 2, 3}},
      {"showing again moves it up its level", {{2, 1}, {3, 1}, {2, 1}}, {}, {3, 2}},
      {"levels above 2 count as 2", {{1, 9}, {2, 2}}, {}, {1, 2}},
      {"a stopped overlay leaves the stack", {{1, 0}, {2, 0}}, {1}, {2}},
  };
  for (const auto& c : cases) {
    OverlayStack stack;
    for (const auto& [window, level] : c.shows) stack.shown(window, level);
    for (const auto window : c.removed) stack.removed(window);
    EXPECT_EQ(stack.raise_order(), c.bottom_to_top) << c.name;
  }
}

// The server's stacking order of the root's children, bottom first.
std::vector<xcb_window_t> server_order(xcb_connection_t* c, xcb_window_t root) {
  // The reply is malloc'd by xcb, hence `free`. `children` points into it, so the ids are copied
  // into the vector before `tree` goes.
  std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
      xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  return {children, children + xcb_query_tree_children_length(tree.get())};
}

TEST(OverlayStacking, TheServerRaisesInThatOrder) {
  talvo::fixtures::Xvfb xvfb;
  ASSERT_EQ(xvfb.start(), "");
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  ASSERT_EQ(xcb_connection_has_error(c), 0);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  std::vector<xcb_window_t> windows;
  for (int i = 0; i < 3; ++i) {
    const xcb_window_t w = xcb_generate_id(c);
    // Override-redirect windows are restacked by the server directly, without a window manager
    // stepping in.
    const std::uint32_t override_redirect = 1;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 50, 50, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_OVERRIDE_REDIRECT, &override_redirect);
    xcb_map_window(c, w);
    windows.push_back(w);
  }
  const xcb_window_t a = windows[0], b = windows[1], cc = windows[2];
  OverlayStack stack;
  const auto show = [&](xcb_window_t w, std::uint8_t level) {
    stack.shown(w, level);
    stack.restack(c);
  };
  // Raising only the window just shown would leave `a` on top. `restack` raises `a` and then `b`,
  // so `b` ends above it.
  show(b, 1);
  show(a, 0);
  const auto above = [&](xcb_window_t upper, xcb_window_t lower) {
    // The server handles a connection's requests in order, so this reply already reflects the
    // raises sent before it.
    const auto order = server_order(c, screen->root);
    return std::find(order.begin(), order.end(), upper) > std::find(order.begin(), order.end(), lower);
  };
  EXPECT_TRUE(above(b, a)) << "a level-1 overlay stays above a level-0 one shown later";
  show(cc, 1);
  EXPECT_TRUE(above(cc, b)) << "the last shown of a level is on top of it";
  EXPECT_TRUE(above(b, a));
  xcb_disconnect(c);
}

}  // namespace
}  // namespace kelp::windows::overlay
