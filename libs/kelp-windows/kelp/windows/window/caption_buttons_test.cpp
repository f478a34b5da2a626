// The caption buttons of a window that draws its own decorations, clicked on
// a real X server: minimize and maximize reach the window manager (the test
// plays it, keeping the window's state property), the maximize button turns
// into Restore once the window is maximized, hovering the close button
// lights it red, and pressing it closes the window through its close handler.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/windows/testing/screenshot.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/window_state/window_state.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::WindowRun;

constexpr float kWidth = 300, kHeight = 140;

// The client messages that reach the root window, as a window manager sees
// them; `_NET_WM_STATE` requests are kept in the window's state property.
class CaptionManager {
 public:
  CaptionManager() {
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x_.connection(), x_.root(), XCB_CW_EVENT_MASK, &mask);
    x_.sync();
  }

  void poll(xcb_window_t window) {
    while (xcb_generic_event_t* e = xcb_poll_for_event(x_.connection())) {
      if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
        if (m->window == window) {
          types.push_back(m->type);
          if (m->type == x_.atom("_NET_WM_STATE") && m->data.data32[0] == 1)
            add_state(window, m->data.data32[1], m->data.data32[2]);
        }
      }
      std::free(e);
    }
  }

  platform::testing::FakeInput& x() { return x_; }
  std::vector<xcb_atom_t> types;

 private:
  void add_state(xcb_window_t window, std::uint32_t a, std::uint32_t b) {
    std::vector<std::uint32_t> state = x_.words(window, "_NET_WM_STATE");
    for (const std::uint32_t atom : {a, b})
      if (atom != XCB_NONE && std::ranges::find(state, atom) == state.end()) state.push_back(atom);
    xcb_change_property(x_.connection(), XCB_PROP_MODE_REPLACE, window, x_.atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(state.size()), state.data());
    x_.sync();
  }

  platform::testing::FakeInput x_;
};

WindowSpec undecorated_spec() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo caption";
  spec.size = Points{kWidth, kHeight};
  spec.min_size = Points{100, 80};
  spec.decorations = false;
  return spec;
}

el::El caption_body(el::StateRef) { return el::El().key("body").background({0.5f, 0.5f, 0.5f, 1}); }

bool launched(WindowRun& run) {
  return run.failure().empty() && run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); });
}

xcb_window_t window_id(WindowHost& host) {
  return std::get<platform::XcbWindowHandle>(host.window()->native_handle()).window;
}

const commit::FlatNode* node_keyed(WindowRun& run, std::string_view key) {
  for (const commit::FlatNode& n : run.state().nodes)
    if (n.key == key) return &n;
  return nullptr;
}

// The centre of the button `key` on the screen.
std::array<std::int16_t, 2> centre_of(WindowRun& run, std::string_view key) {
  const commit::FlatNode* n = node_keyed(run, key);
  EXPECT_NE(n, nullptr) << key;
  const platform::PhysicalPosition origin =
      run.host()->window()->inner_position().value_or(platform::PhysicalPosition{});
  if (!n) return {0, 0};
  return {static_cast<std::int16_t>(origin.x + (n->rect.x0 + n->rect.x1) / 2),
          static_cast<std::int16_t>(origin.y + (n->rect.y0 + n->rect.y1) / 2)};
}

void click(platform::testing::FakeInput& x, std::array<std::int16_t, 2> at) {
  x.move_to(at[0], at[1]);
  x.button(1, true);
  x.button(1, false);
  x.sync();
}

std::optional<std::string> label_of(WindowRun& run, std::string_view key) {
  const commit::FlatNode* n = node_keyed(run, key);
  if (!n || !n->visual_record()) return std::nullopt;
  return n->visual_record()->label;
}

TEST(CaptionButtons, MinimizeAndMaximizeClickedReachTheWindowManager) {
  struct Case {
    const char* key;
    const char* message;
  } cases[] = {{"kelp-caption-maximize", "_NET_WM_STATE"}, {"kelp-caption-minimize", "WM_CHANGE_STATE"}};
  for (const Case& c : cases) {
    WindowRun run(undecorated_spec(), caption_body);
    ASSERT_TRUE(launched(run)) << run.failure();
    CaptionManager wm;
    const xcb_window_t window = window_id(*run.host());
    ASSERT_TRUE(run.until([&] { return node_keyed(run, c.key) != nullptr; })) << c.key;
    // The buttons sit at the right end of the caption, 46 points each.
    const commit::FlatNode& close = *node_keyed(run, "kelp-caption-close");
    EXPECT_EQ(close.rect.x1, kWidth);
    EXPECT_EQ(close.rect.x1 - close.rect.x0, 46.0f);
    EXPECT_EQ(label_of(run, "kelp-caption-maximize"), "Maximize");
    click(wm.x(), centre_of(run, c.key));
    ASSERT_TRUE(run.until([&] {
      wm.poll(window);
      return !wm.types.empty();
    })) << c.key;
    EXPECT_EQ(wm.types.front(), wm.x().atom(c.message)) << c.key;
    if (std::string_view(c.key) == "kelp-caption-maximize") {
      // The window manager maximized the window: the button now restores.
      ASSERT_TRUE(run.until([&] { return label_of(run, c.key) == "Restore"; }));
      EXPECT_TRUE(run.state().caption && run.state().caption->maximized);
    }
  }
}

TEST(CaptionButtons, HoveredCloseLightsRedAndAClickClosesTheWindow) {
  auto closes = std::make_shared<int>(0);
  WindowSpec spec = undecorated_spec();
  spec.on_close = el::TxHandler([closes](const el::HandlerStates&, el::Tx&) { ++*closes; });
  WindowRun run(std::move(spec), caption_body);
  ASSERT_TRUE(launched(run)) << run.failure();
  platform::testing::FakeInput x;
  ASSERT_TRUE(run.until([&] { return node_keyed(run, "kelp-caption-close") != nullptr; }));
  const std::array<std::int16_t, 2> at = centre_of(run, "kelp-caption-close");
  // A point of the button off its icon: 4 points in from its top left corner.
  const commit::FlatNode& close = *node_keyed(run, "kelp-caption-close");
  const auto px = static_cast<std::uint32_t>(close.rect.x0 + 4), py = static_cast<std::uint32_t>(close.rect.y0 + 4);
  const auto red_at = [&] {
    const pixels::RgbaImage shot = testing::screenshot(*run.host()->window());
    const std::size_t i = (std::size_t{py} * shot.width + px) * 4;
    return shot.pixels[i] > 150 && shot.pixels[i + 1] < 60 && shot.pixels[i + 2] < 60;
  };
  EXPECT_FALSE(red_at()) << "not lit before the pointer comes";
  x.move_to(at[0], at[1]);
  x.sync();
  ASSERT_TRUE(run.until([&] {
    const auto& caption = run.state().caption;
    return caption && caption->pointer == runtime::CaptionPointer::hovered &&
           caption->target == runtime::CaptionButton::close && run.host()->idle() && red_at();
  }));
  x.button(1, true);
  x.button(1, false);
  x.sync();
  ASSERT_TRUE(run.until([&] { return *closes > 0; }));
  EXPECT_EQ(*closes, 1);
  const WindowHost* after = run.host();
  EXPECT_TRUE(after == nullptr || after->is_closed());
}

}  // namespace
}  // namespace kelp::windows
