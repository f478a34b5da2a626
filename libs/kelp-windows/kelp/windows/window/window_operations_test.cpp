// A view's window operations on a real X server: a press handler asks for the
// window to be minimised, maximised or restored, or to enter or leave full
// screen, and the window host asks the window manager. The test plays the
// window manager: it reads what arrives at the root window and keeps the
// window's state property as a window manager would.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kelp/platform/testing/fake_input.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/window_state/window_state.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::TestState;
using testing::WindowRun;

// A client message a window manager received: its type and first three words.
struct Received {
  xcb_atom_t type = XCB_NONE;
  std::array<std::uint32_t, 3> data{};
  bool operator==(const Received&) const = default;
};

// The window manager's side: requests sent to the root window, and the
// `_NET_WM_STATE` property kept up to date with them.
class StandInManager {
 public:
  StandInManager() {
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x_.connection(), x_.root(), XCB_CW_EVENT_MASK, &mask);
    x_.sync();
  }

  // Reads what arrived for `window` and answers it.
  void poll(xcb_window_t window) {
    while (xcb_generic_event_t* e = xcb_poll_for_event(x_.connection())) {
      if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
        if (m->window == window) {
          received.push_back({m->type, {m->data.data32[0], m->data.data32[1], m->data.data32[2]}});
          if (m->type == x_.atom("_NET_WM_STATE")) apply_state(window, received.back().data);
        }
      }
      std::free(e);
    }
  }

  xcb_atom_t atom(const std::string& name) { return x_.atom(name); }
  platform::testing::FakeInput& input() { return x_; }

  std::vector<Received> received;

 private:
  void apply_state(xcb_window_t window, const std::array<std::uint32_t, 3>& data) {
    std::vector<std::uint32_t> state = x_.words(window, "_NET_WM_STATE");
    for (const std::uint32_t atom : {data[1], data[2]}) {
      if (atom == XCB_NONE) continue;
      std::erase(state, atom);
      if (data[0] == 1) state.push_back(atom);
    }
    xcb_change_property(x_.connection(), XCB_PROP_MODE_REPLACE, window, x_.atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(state.size()), state.data());
    x_.sync();
  }

  platform::testing::FakeInput x_;
};

// The whole window is one box whose press asks for `ask`.
runtime::RootView pressing(std::function<void(el::Tx&)> ask) {
  return [ask = std::move(ask)](el::StateRef) {
    return el::El().key("ask").size(200, 120).background({1, 1, 1, 1}).on_press([ask](TestState&, el::Tx& tx) {
      ask(tx);
    });
  };
}

WindowSpec operations_spec() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo operations";
  spec.size = Points{200, 120};
  spec.min_size = Points{100, 80};
  return spec;
}

TEST(WindowOperations, APressHandlersRequestReachesTheWindowManager) {
  constexpr std::uint32_t kRemove = 0, kAdd = 1, kIconic = 3;
  struct Case {
    const char* name;
    std::function<void(el::Tx&)> ask;
    std::string type;
    std::vector<std::string> states;  // the state atoms a toggle names
    // What the first and second press send (the first word).
    std::vector<std::uint32_t> first_words;
  } cases[] = {
      {"maximise, then restore", [](el::Tx& tx) { tx.toggle_maximize(); }, "_NET_WM_STATE",
       {"_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_MAXIMIZED_VERT"}, {kAdd, kRemove}},
      {"full screen, then back", [](el::Tx& tx) { tx.toggle_fullscreen(); }, "_NET_WM_STATE",
       {"_NET_WM_STATE_FULLSCREEN"}, {kAdd, kRemove}},
      {"minimise", [](el::Tx& tx) { tx.minimize(); }, "WM_CHANGE_STATE", {}, {kIconic, kIconic}},
  };
  for (const Case& c : cases) {
    // The run starts the X server that the stand-in manager then joins.
    WindowRun run(operations_spec(), pressing(c.ask));
    ASSERT_EQ(run.failure(), "") << c.name;
    StandInManager wm;
    ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); })) << c.name;
    const xcb_window_t window = std::get<platform::XcbWindowHandle>(run.host()->window()->native_handle()).window;
    const platform::PhysicalPosition origin =
        run.host()->window()->inner_position().value_or(platform::PhysicalPosition{});
    std::vector<Received> expected;
    for (const std::uint32_t word : c.first_words) {
      Received r{.type = wm.atom(c.type), .data = {word, 0, 0}};
      for (std::size_t i = 0; i < c.states.size(); ++i) r.data[i + 1] = wm.atom(c.states[i]);
      expected.push_back(r);
      // Each press lands apart from the last, so that none is a double press.
      const auto apart = static_cast<std::int16_t>(40 * expected.size());
      wm.input().move_to(static_cast<std::int16_t>(origin.x + apart), static_cast<std::int16_t>(origin.y + 50));
      wm.input().button(1, true);
      wm.input().button(1, false);
      wm.input().sync();
      ASSERT_TRUE(run.until([&] {
        wm.poll(window);
        return wm.received.size() >= expected.size();
      })) << c.name;
      EXPECT_EQ(wm.received, expected) << c.name;
      // Carried out once: the request is gone from the runtime.
      EXPECT_FALSE(run.state().window_operations.any()) << c.name;
    }
  }
}

}  // namespace
}  // namespace kelp::windows
