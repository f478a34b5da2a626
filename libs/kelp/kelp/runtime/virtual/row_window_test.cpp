// The visible rows of a virtual list in a real window: worked out from its
// viewport's offset before the commit and again when paint runs, told to the
// list's handler once per change, and whether the built rows still cover the
// viewport, which the frame asks through the scroll service.
#include "kelp/runtime/virtual/row_window.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"
#include "kelp/window/visible_rows.h"

namespace kelp::runtime::virtual_window {
namespace {

using el::El;

struct Feed {
  std::size_t rows = 400;
  std::vector<std::pair<std::size_t, std::size_t>> told;
};

// A viewport 100 points tall holding 300 points of other content, then a list of
// rows 20 points tall.
El view_of(const Feed& f) {
  El list = El::column()
                .key("list")
                .virtual_rows([](const Feed&, std::uint64_t i) { return "r" + std::to_string(i); },
                              [](const Feed&, std::uint64_t) { return El::column().height(20); }, f.rows, 20)
                .growth({});
  list.handlers_mut().on_visible_rows = el::states::erase<void(std::size_t, std::size_t)>(
      [](Feed& f, std::size_t first, std::size_t end) { f.told.emplace_back(first, end); });
  return El::column().key("app").child(
      El::column().key("vp").scroll(el::ScrollKind::Plain).height(100).child(El().height(300)).child(std::move(list)));
}

class RowWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    Services services = runtime::paint::window_services();
    driver = &dynamic_cast<runtime::commit_driver::Driver&>(*services.commit);
    rt = std::make_unique<Runtime>(
        WindowDescription{}, [](el::StateRef s) { return view_of(s.as<Feed>()); }, app_state(Feed{}), true,
        std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 320.0f, 480.0f,
        1.0f, std::move(services));
    frame();
  }

  Feed& feed() { return rt->state->ref().as<Feed>(); }
  void frame() { rt->frame(0.016, 0.016); }
  commit::NodeId id_of(std::string_view suffix) const {
    for (const commit::FlatNode& n : rt->nodes) {
      if (n.key_path.ends_with(suffix)) return n.id;
    }
    ADD_FAILURE() << "no node " << suffix;
    return 0;
  }
  // Moves the viewport without a commit, as a wheel does between frames.
  void set_offset(double y) { driver->state.scroll_states.at(id_of("/vp")).y.offset = y; }
  std::vector<const QueuedEvent*> window_events() const {
    std::vector<const QueuedEvent*> out;
    for (const QueuedEvent& q : rt->events.records()) {
      if (q.event.kind == EventKind::visible_rows) out.push_back(&q);
    }
    return out;
  }
  const Scrolls& scrolls() const { return driver->state.scroll_states; }

  runtime::commit_driver::Driver* driver = nullptr;
  std::unique_ptr<Runtime> rt;
};

TEST_F(RowWindow, TheOffsetCountsFromTheListsOwnTop) {
  struct Case {
    double offset;
    std::pair<std::size_t, std::size_t> rows;
  };
  // Above the list the window starts at row 0; 350 is 50 points into the list.
  const Case cases[] = {{0, {0, 5}}, {250, {0, 5}}, {350, {2, 8}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    set_offset(c.offset);
    const auto& [path, state] = *rt->virtual_stacks.begin();
    const StackOffset at = stack_offset(rt->nodes, scrolls(), state);
    EXPECT_EQ(at.offset, std::max(static_cast<float>(c.offset) - 300.0f, 0.0f));
    const virtual_list::RowRange rows = state.list.visible_rows(at.pinned, at.offset);
    EXPECT_EQ(std::pair(rows.first, rows.last), c.rows);
  }
}

TEST_F(RowWindow, PaintTellsTheRowsThatAScrollBroughtIntoView) {
  feed().told.clear();
  set_offset(350);
  // Paint alone, after the frame's commit: the event waits for the next input pass.
  rt->services.paint->paint(*rt, false, 0.0);
  ASSERT_EQ(window_events().size(), 1u);
  EXPECT_EQ(window_events()[0]->event.word, rows_word({2, 8}));
  frame();
  ASSERT_FALSE(feed().told.empty());
  EXPECT_EQ(feed().told.front(), (std::pair<std::size_t, std::size_t>{2, 8}));
  // A scroll inside the same rows tells nothing more.
  const std::size_t told = feed().told.size();
  set_offset(351);
  rt->services.paint->paint(*rt, false, 0.0);
  EXPECT_TRUE(window_events().empty());
  frame();
  EXPECT_EQ(feed().told.size(), told);
}

// A scroll request of the frame's own moves the viewport after the frame's input
// pass worked its rows out: the paint finds the new rows and the frame asks for the
// next one, whose input pass tells the list.
TEST_F(RowWindow, RowsAFramesScrollRequestMovedAskForTheFrameThatTellsThem) {
  frame();
  frame();
  feed().told.clear();
  ASSERT_FALSE(rt->frame(0.016, 0.016)) << "a still window asks for no frame";
  bool asked = false;
  rt->tick = [&asked](el::StateRef, Tx& tx, double) {
    if (!std::exchange(asked, true)) tx.scroll_to_key({.key = "vp", .y = 350});
    return false;
  };
  EXPECT_TRUE(rt->frame(0.016, 0.016));
  EXPECT_EQ(driver->state.scroll_states.at(id_of("/vp")).y.offset, 350.0);
  EXPECT_TRUE(feed().told.empty()) << "told in the next frame's input pass";
  frame();
  EXPECT_EQ(feed().told, (std::vector<std::pair<std::size_t, std::size_t>>{{2, 8}}));
}

TEST_F(RowWindow, ANewerWindowReplacesThePendingEventAndCarriesTheInputStamp) {
  Requested requested;
  window::refresh_visible_rows(*rt, scrolls(), requested);
  const InputStamp first{.seconds = 7, .nanos = 1};
  const InputStamp second{.seconds = 9, .nanos = 2};
  set_offset(350);
  {
    const StampScope stamp(first);
    EXPECT_TRUE(window::refresh_visible_rows(*rt, scrolls(), requested));
  }
  set_offset(700);
  {
    const StampScope stamp(second);
    EXPECT_TRUE(window::refresh_visible_rows(*rt, scrolls(), requested));
  }
  const std::vector<const QueuedEvent*> events = window_events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->stamp, second);
  EXPECT_EQ(events[0]->event.word, rows_word({20, 25}));
  EXPECT_FALSE(window::refresh_visible_rows(*rt, scrolls(), requested));  // unchanged: no event
  EXPECT_EQ(window_events().size(), 1u);
}

TEST_F(RowWindow, TheFrameAsksTheCoverageTestThroughTheScrollService) {
  ScrollService& scroll = *rt->services.scroll;
  EXPECT_FALSE(scroll.virtual_needs_rewindow(*rt, false));
  // Far past the built rows without a commit: the rows no longer cover the viewport,
  // for builder lists too.
  set_offset(4000);
  EXPECT_TRUE(scroll.virtual_needs_rewindow(*rt, false));
  EXPECT_TRUE(scroll.virtual_needs_rewindow(*rt, true));
  // The frame commits for it and the rows follow.
  const std::uint64_t commits = rt->commit_count;
  frame();
  EXPECT_GT(rt->commit_count, commits);
  EXPECT_FALSE(scroll.virtual_needs_rewindow(*rt, false));
}

TEST_F(RowWindow, AStackWithoutItsViewportCountsAsCovered) {
  set_offset(4000);
  auto& [path, state] = *rt->virtual_stacks.begin();
  virtual_list::VirtualStackState moved = state;
  moved.list.viewport_key = "nowhere";
  EXPECT_FALSE(window::virtual_row_for_key(*rt, scrolls(), path, moved));
  EXPECT_FALSE(window::virtual_row_for_key(*rt, scrolls(), "no/such/stack", state));
  EXPECT_TRUE(window::virtual_row_for_key(*rt, scrolls(), path, state));
  const StackOffset none = stack_offset(rt->nodes, scrolls(), moved);
  EXPECT_EQ(none.offset, 0.0f);
  EXPECT_FALSE(none.pinned);
}

}  // namespace
}  // namespace kelp::runtime::virtual_window
