// Secondary clicks: a text field's menu, an element's own handler, and the
// title-bar request, each only when press and release meet the same target.
#include "kelp/keys/secondary_button.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/input/testing/window.h"
#include "kelp/popup/queue.h"
#include "kelp/text/decorations.h"
#include "kelp/text/layout.h"
#include "kelp/text/text_cx.h"

namespace kelp::secondary {
namespace {

using input::testing::TestWindow;

// app > title (a bare title-bar area, 0..20), field (bound text field,
// 30..60), card (on_secondary_press, 70..100) > field inside it (75..95).
struct Window {
  TestWindow w;
  // Both fields bind to this one state, and each binding holds a shared pointer to it.
  std::shared_ptr<el::EditState> text = std::make_shared<el::EditState>(el::EditState::from_text("hello"));

  Window() {
    el::Handlers card;
    // Logs the first point it is given, with the fractions cut off, so a test can tell element
    // coordinates from window ones.
    card.on_secondary_press = el::PointsTxHandler([log = w.log](const el::HandlerStates&, el::Point p, el::Point, el::Tx&) {
      log->push_back("card " + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)));
    });
    // Each `parent` is an index into this same list: 3 is the card. The order of the entries
    // therefore matters, also for the node indices used below.
    w.install({{.key = "app", .parent = std::nullopt, .rect = {0, 0, 300, 300}, .handlers = {}, .region = false},
               {.key = "app/title", .parent = 0, .rect = {0, 0, 300, 20}, .handlers = {}},
               {.key = "app/field", .parent = 0, .rect = {0, 30, 200, 60}, .handlers = {}},
               {.key = "app/card", .parent = 0, .rect = {0, 70, 200, 100}, .handlers = std::move(card)},
               {.key = "app/card/inner", .parent = 3, .rect = {100, 75, 200, 95}, .handlers = {}}});
    // The title area counts as bare only while it is a pointer target and has no press or drag
    // handlers.
    w.state().nodes[1].pointer_target = true;
    // Nodes 2 and 4 are app/field and app/card/inner. Without a binding they would not count as
    // bound fields, and target_at would pass over them.
    for (const std::uint32_t i : {2u, 4u}) {
      el::EditField f;
      f.field_callbacks.binding =
          el::EditBinding([s = text](const el::HandlerStates&) -> el::EditState& { return *s; });
      w.state().nodes[i].edit = el::Rc<el::EditField>::make(std::move(f));
      // Uneven left and top insets, so that swapping or forgetting one shows in the menu's local
      // point.
      w.state().nodes[i].insets = {.left = 4, .top = 2, .right = 4, .bottom = 2};
    }
  }

  // Runs both halves of a click without draining, so the queued events can still be read
  // afterwards.
  void click(el::Point press, el::Point release) {
    on_secondary_press(w.state(), press.x, press.y);
    on_secondary_release(w.state(), release.x, release.y);
  }
};

// Each row compares the whole list of queued kinds, so an extra event fails as well as a missing
// one. In the second row the press finds app/field and the release at (10, 80) finds app/card; the
// keys differ and nothing is queued. The point (150, 80) lies in both the card and its inner
// field, and the walk up from the inner field stops there before it reaches the card.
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
    for (const runtime::QueuedEvent& q : win.w.state().events.records()) {
      kinds.push_back(q.event.kind);
      // Runs only for queued events, so the empty key in the rows that queue nothing is never
      // compared.
      EXPECT_EQ(q.event.key, c.key) << c.name;
      // The event carries the release point; the first row moves from (10, 40) to (12, 41) to tell
      // the two apart.
      EXPECT_EQ(q.event.point, c.release) << c.name;
    }
    EXPECT_EQ(kinds, c.queued) << c.name;
    // The press target must be gone after every release, whether or not it made a click.
    EXPECT_FALSE(win.w.state().input.pointer.secondary_press.has_value()) << c.name;
  }
}

TEST(SecondaryButton, TheFieldMenuOpensAtThePointInTheText) {
  Window win;
  // Set beforehand, as the check below would otherwise pass without the press doing anything.
  win.w.state().key_state.focus.focus_visible = true;
  // The release (12, 41) less the field's corner (0, 30) is (12, 11); less the insets 4 and 2 it
  // is (8, 9).
  win.click({10, 40}, {12, 41});
  EXPECT_FALSE(win.w.state().key_state.focus.focus_visible);  // a pointer press hides the focus ring
  ASSERT_EQ(win.w.state().events.records().size(), 1u);
  // The point inside the field's padding box.
  EXPECT_EQ(win.w.state().events.records()[0].event.local, (el::Point{8, 9}));
  // The release only queues an event; the popup and the focus are looked at after the queue is
  // drained.
  win.w.drain();
  ASSERT_EQ(win.w.state().popups.queue.size(), 1u);
  EXPECT_EQ(win.w.state().focused_key, "app/field");

  // A second window keeps the field's popup and focus out of this part. The card's top is 70, so
  // (10, 80) becomes (10, 10); no insets are taken off for a handler.
  Window card;
  card.click({10, 80}, {10, 80});
  card.w.drain();
  EXPECT_EQ(card.w.take_log(), std::vector<std::string>{"card 10,10"});  // local to the card
}

// Press and release must both meet the bare area, though not at the same point. In the second row
// the press sets the title-bar flag but the area test fails at the release; in the third the press
// finds the field as its target, so the flag is never set.
TEST(SecondaryButton, ABareTitleBarClickAsksTheHost) {
  struct Case {
    const char* name;
    el::Point press, release;
    window_state::TitlebarRequest request;
  } cases[] = {
      {"pressed and released on the title bar", {150, 5}, {160, 8}, window_state::TitlebarRequest::start_move},
      {"released over the field", {150, 5}, {10, 40}, window_state::TitlebarRequest::none},
      {"pressed on the field", {10, 40}, {150, 5}, window_state::TitlebarRequest::none},
  };
  for (const Case& c : cases) {
    Window win;
    win.click(c.press, c.release);
    EXPECT_EQ(win.w.state().input.pointer.titlebar_request, c.request) << c.name;
    // A title-bar click leaves its request in the pointer state and queues no event, and the two
    // mixed clicks queue none either.
    EXPECT_TRUE(win.w.state().events.empty()) << c.name;
  }
}

// A selectable text "Hello world and more" at (0, 150) whose links are
// "world" and "more".
struct TextWindow {
  TestWindow w;

  TextWindow() {
    // Static, so every TextWindow in the test run shares one text context.
    static text::TextCx cx({}, "Inter", "Inter");
    text::TextStyle style;
    style.font_size = 16;
    w.install({{.key = "app", .parent = std::nullopt, .rect = {0, 0, 300, 300}, .handlers = {}, .region = false},
               {.key = "app/text", .parent = 0, .rect = {0, 150, 300, 180}, .handlers = {}}});
    el::TextBody body("Hello world and more");
    body.selectable = 1;
    // Byte ranges with the end excluded: 6 to 11 covers "world" and 16 to 20 covers "more".
    body.links = {{.target = "w", .range = {6, 11}}, {.target = "m", .range = {16, 20}}};
    // Both link handlers do nothing; the tests read the event queue, not any effect of a handler.
    body.on_link = el::LinkHandler([](const el::HandlerStates&, std::string_view, el::Tx&) {});
    body.on_link_secondary = el::LinkSecondaryHandler([](const el::HandlerStates&, std::string_view, el::Tx&, el::Point) {});
    w.state().nodes[1].text = el::Rc<el::TextBody>::make(std::move(body));
    w.state().nodes[1].text_layout =
        text::layout_plain(cx, w.state().nodes[1].text->text, {}, style, 0, 1.0f, text::unbounded);
  }
  // The middle of byte `b` on screen.
  el::Point at(std::uint32_t b) const {
    // Measures the single byte from b to b + 1. The rectangle is relative to the text, so the
    // node's top, 150, is added to y, while its left edge is 0 and x needs no shift.
    const text::RangeRect r = text::range_rects(*w.state().nodes[1].text_layout, b, b + 1).at(0);
    return {.x = (r.x0 + r.x1) / 2, .y = 150 + (r.y0 + r.y1) / 2};
  }
};

// The rows give byte offsets: 7 and 9 fall in "world", 17 in "more", 1 in "Hello" and 13 in "and".
TEST(SecondaryButton, ALinkClickCountsOnlyOnTheLinkItBeganOn) {
  struct Case {
    const char* name;
    std::uint32_t press, release;
    // Position in body.links of the link expected in the event's `word`, or none where no event is
    // expected.
    std::optional<std::uint64_t> link;
  } cases[] = {
      {"same link", 7, 9, 0},
      {"another link", 7, 17, std::nullopt},
      {"began beside the links", 1, 7, std::nullopt},
      {"began on a link, ended beside it", 7, 13, std::nullopt},
  };
  for (const Case& c : cases) {
    TextWindow win;
    const el::Point down = win.at(c.press), up = win.at(c.release);
    on_secondary_press(win.w.state(), down.x, down.y);
    on_secondary_release(win.w.state(), up.x, up.y);
    const auto& queued = win.w.state().events.records();
    EXPECT_TRUE(win.w.state().popups.queue.empty()) << c.name;
    if (!c.link) {
      EXPECT_TRUE(queued.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(queued.size(), 1u) << c.name;
    EXPECT_EQ(queued[0].event.kind, runtime::EventKind::link_secondary) << c.name;
    EXPECT_EQ(queued[0].event.key, "app/text") << c.name;
    EXPECT_EQ(queued[0].event.word, *c.link) << c.name;
    EXPECT_EQ(queued[0].event.point, up) << c.name;
  }
}

// A click on selectable text beside its links selects the word under the
// pointer and offers Copy, which copies exactly that word.
TEST(SecondaryButton, SelectableTextOffersToCopyTheWord) {
  TextWindow win;
  window_state::WindowState& rt = win.w.state();
  // Byte 1 is the "e" of "Hello", a word from offset 0 to 5 with the end excluded, which is where
  // the expected anchor and focus come from.
  const el::Point p = win.at(1);
  on_secondary_press(rt, p.x, p.y);
  on_secondary_release(rt, p.x, p.y);
  EXPECT_TRUE(rt.events.empty());
  EXPECT_EQ(rt.selection.state.anchor_key, "app/text");
  EXPECT_EQ(rt.selection.state.anchor_offset, 0u);
  EXPECT_EQ(rt.selection.state.focus_offset, 5u);
  ASSERT_EQ(rt.popups.queue.size(), 1u);
  // The pointer is null if the first entry is of another kind, so it is asserted before the item
  // is read.
  const auto* item = std::get_if<window_state::MenuItem>(&rt.popups.queue.front()->menu.items.at(0));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->id, "copy");
  EXPECT_EQ(item->title, "Copy");
  EXPECT_TRUE(item->enabled);
  EXPECT_EQ(win.w.take_traces(), std::vector<std::string>{"selection menu app/text"});
  popup::pump(rt);
  ASSERT_TRUE(popup::apply_result(rt, "copy").has_value());
  // The pick's write is the window's pending clipboard write at once.
  ASSERT_TRUE(rt.clipboard.write.has_value());
  EXPECT_EQ(rt.clipboard.write->text, "Hello");
}

TEST(SecondaryButton, CopyPickNeedsTheCopyItemAndAText) {
  struct Case {
    std::optional<std::string> text;
    // Absent when no item was picked, which is a different case from picking another item.
    std::optional<std::string_view> id;
    bool copied;
  } cases[] = {{"a", "copy", true}, {"a", "other", false}, {"a", std::nullopt, false}, {std::nullopt, "copy", false}};
  for (const Case& c : cases) {
    runtime::Tx tx;
    copy_menu_pick(c.text, c.id, tx);
    EXPECT_EQ(tx.clipboard.has_value(), c.copied);
  }
}

}  // namespace
}  // namespace kelp::secondary
