/*
 * Sends accessibility actions through the general dispatch to a single node and checks what they
 * ask for. The helper act sets up a window, dispatches one action and copies out the result, the
 * pending scroll and page requests and the traces. Nothing is scrolled here: the requests are
 * compared as they were queued.
 */
#include "kelp/dispatch/a11y/actions.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/el/control.h"
#include "kelp/dispatch/dispatch.h"
#include "kelp/input/testing/window.h"

namespace kelp::dispatch::a11y {
namespace {

using input::testing::TestWindow;

struct Asked {
  bool result = false;
  std::vector<runtime::ScrollToKeyRequest> scroll_to;
  std::vector<runtime::PageRequest> pages;
  std::vector<std::string> traces;
};

// The node is 300 by 200 and already scrolled to (10, 100), so a relative scroll shows up as a sum
// with these offsets.
Asked act(Action action, bool with_step = false) {
  TestWindow w;
  el::Handlers h;
  w.install({{.key = "list", .parent = std::nullopt, .rect = {0, 0, 300, 200}, .handlers = std::move(h)}});
  if (with_step) {
    el::ControlRecord c;
    c.on_step = el::StepHandler([log = w.log](const el::HandlerStates&, std::int32_t by, el::Tx&) { log->push_back(std::to_string(by)); });
    // The dispatched Step is accepted because this record exists.
    w.state().nodes[0].interaction = el::Rc<el::ControlRecord>::make(std::move(c));
  }
  auto state = std::make_shared<commit::scroll_requests::ContainerScroll>();
  state->x.offset = 10;
  state->y.offset = 100;
  // The lambda shares ownership of the state and returns it for any node id.
  w.state().key_state.scroll_state = [state](commit::NodeId) { return state.get(); };
  runtime::InputEvent e(runtime::EventKind::a11y_action, "list");
  e.payload = std::make_unique<A11yPayload>(action);
  runtime::Tx pending;
  Asked out;
  out.result = dispatch::dispatch(w.state(), e, pending);
  out.scroll_to = pending.scroll_to_keys;
  out.pages = pending.page_requests;
  out.traces = w.take_traces();
  return out;
}

TEST(A11yActions, ScrollRequests) {
  struct Case {
    const char* name;
    Action action;
    std::optional<std::pair<float, float>> want_to;
    std::optional<std::int32_t> want_pages;
  } cases[] = {
      {"down by an item", ScrollBy{.unit = ScrollUnit::item, .dx = 0, .dy = 1}, std::pair{10.0f, 140.0f}, std::nullopt},
      {"right by a page", ScrollBy{.unit = ScrollUnit::page, .dx = 1, .dy = 0}, std::pair{280.0f, 100.0f}, std::nullopt},
      {"up by a page", ScrollBy{.unit = ScrollUnit::page, .dx = 0, .dy = -1}, std::nullopt, -1},
      {"to an offset", ScrollTo{.x = 0, .y = 55}, std::pair{0.0f, 55.0f}, std::nullopt},
  };
  for (const Case& c : cases) {
    const Asked a = act(c.action);
    EXPECT_TRUE(a.result) << c.name;
    ASSERT_EQ(a.scroll_to.size(), c.want_to ? 1u : 0u) << c.name;
    if (c.want_to) {
      EXPECT_EQ(a.scroll_to[0].x, c.want_to->first) << c.name;
      EXPECT_EQ(a.scroll_to[0].y, c.want_to->second) << c.name;
    }
    ASSERT_EQ(a.pages.size(), c.want_pages ? 1u : 0u) << c.name;
    if (c.want_pages) {
      EXPECT_EQ(a.pages[0].pages, *c.want_pages) << c.name;
    }
  }
}

TEST(A11yActions, StepAndFocus) {
  EXPECT_FALSE(act(Step{.amount = 1}).result);
  EXPECT_TRUE(act(Step{.amount = 1}).traces.empty()) << "no line without a step handler";
  const Asked stepped = act(Step{.amount = -1}, true);
  EXPECT_TRUE(stepped.result);
  EXPECT_EQ(stepped.traces, std::vector<std::string>{"a11y step -1 list"});
  // Focus succeeds without a step handler, and its trace names the node but not the link.
  const Asked focused = act(Focus{.link = 2});
  EXPECT_TRUE(focused.result);
  EXPECT_EQ(focused.traces, std::vector<std::string>{"a11y focus list"});
}

}  // namespace
}  // namespace kelp::dispatch::a11y
