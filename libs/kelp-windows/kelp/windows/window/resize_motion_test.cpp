// The window's motion toward a size its runtime asked for, on a real X
// server: a handler's request and the fit to the content's height move the
// window on their spring through sizes in between, or at once without one.
// The X server's own geometry of the window, read across frames, is the
// answer.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kelp/platform/testing/fake_input.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/window_resize/window_resize.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::WindowRun;

using ServerSize = std::pair<std::uint32_t, std::uint32_t>;

std::optional<ServerSize> server_size(platform::testing::FakeInput& x, xcb_window_t window) {
  xcb_get_geometry_reply_t* reply =
      xcb_get_geometry_reply(x.connection(), xcb_get_geometry(x.connection(), window), nullptr);
  if (reply == nullptr) return std::nullopt;
  const ServerSize s{reply->width, reply->height};
  std::free(reply);
  return s;
}

// A spring slow enough that frames under any load land on its way.
runtime::MotionOverride slow_spring() { return {.spring = runtime::SpringSpec{1.5f, 0.0f}}; }

// Every size the server gave the window, in order, until it holds `to` and
// the window has drawn a frame of it.
std::vector<ServerSize> sizes_until(WindowRun& run, ServerSize to) {
  WindowHost& host = *run.host();
  const xcb_window_t window = std::get<platform::XcbWindowHandle>(host.window()->native_handle()).window;
  platform::testing::FakeInput x;
  std::vector<ServerSize> seen;
  const bool reached = run.until([&] {
    const std::optional<ServerSize> now = server_size(x, window);
    if (now && (seen.empty() || seen.back() != *now)) seen.push_back(*now);
    return now == to && !host.resizing() && host.runtime().viewport[0] == static_cast<float>(to.first) &&
           host.runtime().viewport[1] == static_cast<float>(to.second) && host.idle();
  });
  EXPECT_TRUE(reached) << "last " << (seen.empty() ? 0 : seen.back().first) << "x"
                       << (seen.empty() ? 0 : seen.back().second);
  return seen;
}

// Sizes on the way, strictly between `from` and `to` on both axes, growing.
std::size_t sizes_between(const std::vector<ServerSize>& seen, ServerSize from, ServerSize to) {
  std::size_t between = 0;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (i > 0) {
      EXPECT_GE(seen[i].first, seen[i - 1].first) << i;
      EXPECT_GE(seen[i].second, seen[i - 1].second) << i;
    }
    between += seen[i].first > from.first && seen[i].first < to.first && seen[i].second > from.second &&
               seen[i].second < to.second;
  }
  return between;
}

WindowSpec plain_window(Points size) {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo resize motion";
  spec.size = size;
  spec.min_size = Points{20, 20};
  spec.decorations = false;
  return spec;
}

TEST(WindowResizeMotion, AHandlersRequestMovesTheWindowOnItsSpringOrAtOnce) {
  const struct Case {
    const char* name;
    bool animate;
  } cases[] = {{"animated", true}, {"at once", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowRun run(plain_window({200, 120}));
    ASSERT_EQ(run.failure(), "");
    ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
    ASSERT_EQ(run.host()->window()->scale_factor(), 1.0f);  // the test server's scale: points are pixels
    run.app().send([animate = c.animate](const el::HandlerStates&, runtime::Tx& tx) {
      tx.resize_window(400, 300, animate);
      tx.motion = slow_spring();
      return false;
    });
    const std::vector<ServerSize> seen = sizes_until(run, {400, 300});
    const std::size_t between = sizes_between(seen, {200, 120}, {400, 300});
    if (c.animate) {
      EXPECT_GE(between, 3u);
    } else {
      EXPECT_EQ(between, 0u);
    }
  }
}

// Rows of 20 points, one more than the lines the application heard.
el::El rows_view(el::StateRef state) {
  el::El column = el::El::column().key("rows");
  for (std::size_t i = 0; i <= state.as<testing::TestState>().heard.size(); ++i)
    column = std::move(column).child(el::El().key("row" + std::to_string(i)).size(200, 20).background({0, 0, 1, 1}));
  return column;
}

TEST(WindowResizeMotion, AWindowThatFitsItsContentFollowsItsHeight) {
  WindowRun run(plain_window({200, 300}), rows_view, testing::Desktop::own_x_server,
                [](runtime::Runtime& rt) { runtime::fit_height_to_content(rt); });
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched(); }));
  // The first commit fits the window at once: one row.
  sizes_until(run, {200, 20});
  run.app().send([](const el::HandlerStates& states, runtime::Tx& tx) {
    std::vector<std::string>& heard = states.get<testing::TestState>().heard;
    heard.insert(heard.end(), {"a", "b", "c", "d"});
    tx.motion = slow_spring();
    return true;
  });
  const std::vector<ServerSize> seen = sizes_until(run, {200, 100});
  std::size_t between = 0;
  for (const ServerSize& s : seen) {
    EXPECT_EQ(s.first, 200u);
    between += s.second > 20 && s.second < 100;
  }
  EXPECT_GE(between, 3u);
}

}  // namespace
}  // namespace kelp::windows
