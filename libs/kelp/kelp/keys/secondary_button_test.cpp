// Secondary clicks: a text field's menu, an element's own handler, and the
// title-bar request, each only when press and release meet the same target.
#include "kelp/keys/secondary_button.h"

#include <gtest/gtest.h>

#include "kelp/input/testing/window.h"
#include "kelp/runtime/runtime.h"

namespace kelp::secondary {
namespace {

using input::testing::TestWindow;

// app > title (a bare title-bar area, 0..20), field (bound text field,
// 30..60), card (on_secondary_press, 70..100) > field inside it (75..95).
struct Window {
  TestWindow w;
  std::shared_ptr<el::EditState> text = std::make_shared<el::EditState>(el::EditState::from_text("hello"));

  Window() {
    el::Handlers card;
    card.on_secondary_press = el::PointTxHandler([log = w.log](const el::HandlerStates&, el::Point p, el::Tx&) {
      log->push_back("card " + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)));
    });
    w.install({{.key = "app", .parent = std::nullopt, .rect = {0, 0, 300, 300}, .handlers = {}, .region = false},
               {.key = "app/title", .parent = 0, .rect = {0, 0, 300, 20}, .handlers = {}},
               {.key = "app/field", .parent = 0, .rect = {0, 30, 200, 60}, .handlers = {}},
               {.key = "app/card", .parent = 0, .rect = {0, 70, 200, 100}, .handlers = std::move(card)},
               {.key = "app/card/inner", .parent = 3, .rect = {100, 75, 200, 95}, .handlers = {}}});
    w.rt->nodes[1].pointer_target = true;
    for (const std::uint32_t i : {2u, 4u}) {
      el::EditField f;
      f.field_callbacks.binding =
          el::EditBinding([s = text](const el::HandlerStates&) -> el::EditState& { return *s; });
      w.rt->nodes[i].edit = el::Rc<el::EditField>::make(std::move(f));
      w.rt->nodes[i].insets = {.left = 4, .top = 2, .right = 4, .bottom = 2};
    }
  }

  void click(el::Point press, el::Point release) {
    on_secondary_press(*w.rt, press.x, press.y);
    on_secondary_release(*w.rt, release.x, release.y);
  }
};

TEST(SecondaryButton, AClickQueuesWhatItsTargetTakes) {
  struct Case {
    const char* name;
    el::Point press, release;
    std::vector<runtime::EventKind> queued;
    std::string key;
  } cases[] = {
      {"a text field opens its menu", {10, 40}, {12, 41}, {runtime::EventKind::field_menu}, "app/field"},
      {"released over another element: nothing", {10, 40}, {10, 80}, {}, ""},
      {"an element's handler takes the click", {10, 80}, {10, 80}, {runtime::EventKind::secondary_press}, "app/card"},
      {"a field inside it is nearer", {150, 80}, {150, 80}, {runtime::EventKind::field_menu}, "app/card/inner"},
      {"nothing under the pointer", {250, 200}, {250, 200}, {}, ""},
  };
  for (const Case& c : cases) {
    Window win;
    win.click(c.press, c.release);
    std::vector<runtime::EventKind> kinds;
    for (const runtime::QueuedEvent& q : win.w.rt->events.records()) {
      kinds.push_back(q.event.kind);
      EXPECT_EQ(q.event.key, c.key) << c.name;
      EXPECT_EQ(q.event.point, c.release) << c.name;
    }
    EXPECT_EQ(kinds, c.queued) << c.name;
    EXPECT_FALSE(win.w.rt->input.pointer.secondary_press.has_value()) << c.name;
  }
}

TEST(SecondaryButton, TheFieldMenuOpensAtThePointInTheText) {
  Window win;
  win.w.rt->key_state.focus.focus_visible = true;
  win.click({10, 40}, {12, 41});
  EXPECT_FALSE(win.w.rt->key_state.focus.focus_visible);  // a pointer press hides the focus ring
  ASSERT_EQ(win.w.rt->events.records().size(), 1u);
  // The point inside the field's padding box.
  EXPECT_EQ(win.w.rt->events.records()[0].event.local, (el::Point{8, 9}));
  win.w.drain();
  ASSERT_EQ(win.w.rt->popups.queue.size(), 1u);
  EXPECT_EQ(win.w.rt->focused_key, "app/field");

  Window card;
  card.click({10, 80}, {10, 80});
  card.w.drain();
  EXPECT_EQ(card.w.take_log(), std::vector<std::string>{"card 10,10"});  // local to the card
}

TEST(SecondaryButton, ABareTitleBarClickAsksTheHost) {
  struct Case {
    const char* name;
    el::Point press, release;
    input::TitlebarRequest request;
  } cases[] = {
      {"pressed and released on the title bar", {150, 5}, {160, 8}, input::TitlebarRequest::start_move},
      {"released over the field", {150, 5}, {10, 40}, input::TitlebarRequest::none},
      {"pressed on the field", {10, 40}, {150, 5}, input::TitlebarRequest::none},
  };
  for (const Case& c : cases) {
    Window win;
    win.click(c.press, c.release);
    EXPECT_EQ(win.w.rt->input.pointer.titlebar_request, c.request) << c.name;
    EXPECT_TRUE(win.w.rt->events.empty()) << c.name;
  }
}

}  // namespace
}  // namespace kelp::secondary
