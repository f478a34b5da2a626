// Selection across the rows of a virtual list in a real window: the list
// builds only the rows near its viewport, yet a selection keeps its ends in
// rows that scroll out, select-all reaches every row and copy yields the text
// of all of them, and reordering the rows keeps the selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/el/visual.h"
#include "kelp/input/view.h"
#include "kelp/keys/dispatch.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/testing/bare_window.h"
#include "kelp/window_state/window_state.h"
#include "kelp/runtime/virtual/row_window.h"
#include "kelp/window/visible_rows.h"
#include "kelp/selection/paint_ranges.h"
#include "kelp/selection/pointer.h"
#include "kelp/selection/rows/frame.h"
#include "kelp/selection/rows/points.h"
#include "kelp/selection/rows/select.h"
#include "kelp/selection/settle.h"
#include "kelp/window_state/selected_text.h"
#include "kelp/text/text_cx.h"

namespace kelp::selection::rows {
namespace {

using el::El;

struct Feed {
  std::vector<int> ids;  // row i shows item ids[i]
  std::vector<std::pair<std::size_t, std::size_t>> told;  // rows told to the list
  mutable int built = 0;  // rows the row builder made
  std::map<int, std::string> edited;  // texts that replace an item's own
  bool hears_rows = true;  // the list is told its visible rows (a handler that changes the state)
  bool watches = false;  // the list watches the selection
  std::vector<std::optional<std::string>> heard;  // the selected texts the list was told of, none: no selection
};

std::string item_text(int id) { return "Item " + std::to_string(id) + " body"; }
std::string text_of(const Feed& f, int id) {
  const auto e = f.edited.find(id);
  return e == f.edited.end() ? item_text(id) : e->second;
}

El selectable(std::string text, std::string key) {
  El e = El::text(std::move(text));
  e.text_mut().selectable = 1;
  return std::move(e).key(std::move(key));
}

El row_of(const Feed& f, std::uint64_t i) {
  ++f.built;
  return El::column().height(20).child(selectable(text_of(f, f.ids[i]), "t"));
}

// A scope holding a header, a viewport 100 points tall with a virtual list of
// rows 20 points tall, and a footer.
El view_of(const Feed& f) {
  El list = El::column()
                .key("list")
                .virtual_rows([](const Feed& f, std::uint64_t i) { return "id" + std::to_string(f.ids[i]); }, row_of,
                              f.ids.size(), 20)
                .growth({});
  if (f.hears_rows) {
    list.handlers_mut().on_visible_rows = el::states::erase<void(std::size_t, std::size_t)>(
        [](Feed& f, std::size_t first, std::size_t end) { f.told.emplace_back(first, end); });
  }
  if (f.watches) {
    list.handlers_mut().on_selection_change = el::states::erase<void(const el::SelectionChange&, el::Tx&)>(
        [](Feed& f, const el::SelectionChange& c, el::Tx&) {
          f.heard.push_back(c.selection ? std::optional(c.selection->text) : std::nullopt);
        });
  }
  return El::column()
      .key("app")
      .selection_scope()
      .child(selectable("Header", "head"))
      .child(El::column().key("vp").scroll(el::ScrollKind::Plain).height(100).child(std::move(list)))
      .child(selectable("Footer", "foot"));
}

class RowsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    Feed feed;
    for (int i = 0; i < kRows; ++i) feed.ids.push_back(i);
    runtime::Services services = runtime::paint::window_services();
    driver = &dynamic_cast<runtime::commit_driver::Driver&>(*services.commit);
    bare = std::make_unique<runtime::testing::BareWindow>(runtime::testing::BareSpec{
        .view = [](el::StateRef s) { return view_of(s.as<Feed>()); },
        .state = runtime::app_state(std::move(feed)),
        .text = true,
        .width = 320.0f,
        .height = 480.0f,
        .services = std::move(services)});
    rt = &bare->state();
    frame();
  }

  Feed& feed() { return rt->state->ref().as<Feed>(); }
  void frame() { bare->frame(0.016, 0.016); }
  void commit_again() {
    rt->needs_commit = true;
    frame();
  }
  void scroll_to(double y) {
    driver->state.scroll_states.at(rt->nodes[*index_of("/vp")].id).y.offset = y;
    commit_again();
  }

  std::optional<std::uint32_t> index_of(std::string_view suffix) const {
    for (std::uint32_t i = 0; i < rt->nodes.size(); ++i) {
      if (rt->nodes[i].key_path.ends_with(suffix)) return i;
    }
    return std::nullopt;
  }
  std::string path_of_item(int id) const { return *list_path() + "/id" + std::to_string(id) + "/t"; }
  std::optional<std::string> list_path() const {
    const std::optional<std::uint32_t> l = index_of("/list");
    return l ? std::optional(rt->nodes[*l].key_path) : std::nullopt;
  }

  // The selection as a press on byte `from` of item `a` and a drag to byte
  // `to` of item `b` leave it, the pointer still down (selectable text takes
  // no hit region in the paint yet, so the window's pointer cannot press it).
  void drag_select(int a, std::uint64_t from, int b, std::uint64_t to) {
    window_state::SelectionState& s = rt->selection.state;
    s.anchor_key = path_of_item(a);
    s.anchor_text = item_text(a);
    s.anchor_offset = from;
    s.anchor_range = {from, from};
    s.focus.reset();
    if (a != b) s.focus = window_state::FocusEnd{.key = path_of_item(b), .text = item_text(b)};
    s.focus_offset = to;
    s.dragging = true;
    settle(input::hit_view(*rt), s);
    frame();
  }

  std::optional<std::string> command(char32_t ch) {
    runtime::Tx tx;
    focus::dispatch_key(*rt, el::KeyEvent{.key = el::CommandKey{ch}, .cmd = true}, false, tx);
    if (!tx.clipboard) return std::nullopt;
    return tx.clipboard->text;
  }

  std::optional<Point> end_point(bool anchor) {
    RowsState& state = *rows_of(*rt);
    const input::HitView v = input::hit_view(*rt);
    const RowsCx cx{.v = v, .stacks = rt->virtual_stacks, .states = rt->handler_states(), .kept = state.kept};
    const std::optional<Point> a = anchor_point(cx, rt->selection.state);
    return anchor ? a : focus_point(cx, rt->selection.state, a);
  }

  static constexpr int kRows = 400;
  runtime::commit_driver::Driver* driver = nullptr;
  std::unique_ptr<runtime::testing::BareWindow> bare;
  window_state::WindowState* rt = nullptr;
};

TEST_F(RowsWindow, ADraggedSelectionKeepsItsEndsWhileTheirRowsScrollOut) {
  ASSERT_TRUE(index_of("/id2/t"));
  ASSERT_FALSE(index_of("/id300/t"));  // only rows near the viewport are built
  drag_select(2, 1, 4, 3);
  ASSERT_EQ(rt->selection.state.anchor_key, path_of_item(2));
  const std::string selected = item_text(2).substr(1) + "\n" + item_text(3) + "\n" + item_text(4).substr(0, 3);
  ASSERT_EQ(command(U'c'), selected);

  scroll_to(5000);
  ASSERT_FALSE(index_of("/id2/t"));
  ASSERT_FALSE(index_of("/id4/t"));
  EXPECT_EQ(rt->selection.state.anchor_key, path_of_item(2));
  ASSERT_TRUE(end_point(true));
  EXPECT_TRUE(std::holds_alternative<KeptPoint>(*end_point(true)));
  EXPECT_TRUE(std::holds_alternative<KeptPoint>(*end_point(false)));
  EXPECT_EQ(command(U'c'), selected);
  // The drag going on while the ends are not built keeps them.
  drag(*rt, input::hit_view(*rt), {10.0f, 60.0f});
  EXPECT_EQ(command(U'c'), selected);

  scroll_to(0);
  ASSERT_TRUE(end_point(true));
  EXPECT_TRUE(std::holds_alternative<LivePoint>(*end_point(true)));
  EXPECT_EQ(command(U'c'), selected);
}

// Paint highlights the built rows between a live end and one whose row is not built, and
// every built row between two ends that are not built; rows outside the ends none.
TEST_F(RowsWindow, BuiltRowsBetweenTheEndsAreHighlightedWhetherTheEndsAreBuiltOrNot) {
  for (const double scroll : {0.0, 1500.0, 5000.0}) {
    SetUp();
    drag_select(2, 1, 155, 3);
    rt->selection.state.dragging = false;
    scroll_to(scroll);
    ASSERT_TRUE(rt->selection.state.anchor_key) << scroll;
    std::map<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>> got;
    for (const paint::SelectedRange& r : frame_ranges(*rt)) got[r.node] = {r.start, r.end};
    std::map<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>> want;
    for (int id = 0; id < kRows; ++id) {
      const std::optional<std::uint32_t> i = index_of("/id" + std::to_string(id) + "/t");
      if (!i || id < 2 || id > 155) continue;
      const std::uint64_t n = item_text(id).size();
      want[*i] = {id == 2 ? 1 : 0, id == 155 ? 3 : n};
    }
    EXPECT_EQ(got, want) << scroll;
    if (scroll == 1500.0) {
      EXPECT_FALSE(want.empty());  // rows between the ends are built there
    }
  }
}

// Text that changes in a built row between the ends ends the selection, also
// while an end lies in a row that is not built; a selection made again
// records the rows as they are then.
TEST_F(RowsWindow, TextChangedInARowBetweenTheEndsEndsTheSelection) {
  struct Case {
    const char* name;
    int changed;   // the item whose text changes
    bool reselect;  // the same selection is made again after the change
    bool kept;
  };
  for (const Case& c : {Case{"a row between the ends", 150, false, false},
                        Case{"a row after the ends", 157, false, true},
                        Case{"a row changed before the selection was made again", 150, true, true}}) {
    SetUp();
    drag_select(2, 1, 155, 3);
    rt->selection.state.dragging = false;
    scroll_to(3000);
    ASSERT_FALSE(index_of("/id2/t")) << c.name;
    ASSERT_TRUE(index_of("/id" + std::to_string(c.changed) + "/t")) << c.name;
    ASSERT_TRUE(rt->selection.state.anchor_key) << c.name;
    feed().edited[c.changed] = "Changed";
    if (c.reselect) {
      drag_select(2, 1, 155, 3);
      rt->selection.state.dragging = false;
    }
    commit_again();
    EXPECT_EQ(rt->selection.state.anchor_key.has_value(), c.kept) << c.name;
  }
}

// The same holds for the rows a selection covers from a text before the list or
// to a text after it: a changed built row under the selection ends it, rows
// outside it and scrolling alone do not.
TEST_F(RowsWindow, TextChangedInARowUnderASelectionFromOutsideTheListEndsIt) {
  struct End {
    std::string suffix;  // "/head", "/foot", or an item's text
    std::string text;
  };
  const auto item = [](int id) { return End{"/id" + std::to_string(id) + "/t", item_text(id)}; };
  const End head{"/head", "Header"}, foot{"/foot", "Footer"};
  struct Case {
    const char* name;
    End anchor, focus;
    std::optional<int> changed;  // none: the list only scrolls
    bool kept;
  };
  for (const Case& c : std::vector<Case>{{"header to footer, a row changed", head, foot, 150, false},
                                         {"header to footer, scrolled only", head, foot, std::nullopt, true},
                                         {"footer back to the header, a row changed", foot, head, 152, false},
                                         {"header to a row, a row before it changed", head, item(155), 151, false},
                                         {"header to a row, a row after it changed", head, item(152), 154, true},
                                         {"a row to the footer, a row after it changed", item(152), foot, 154, false},
                                         {"a row to the footer, a row before it changed", item(152), foot, 150, true}}) {
    SetUp();
    window_state::SelectionState& s = rt->selection.state;
    const auto path = [&](const End& e) { return e.suffix.starts_with("/id") ? *list_path() + e.suffix : rt->nodes[*index_of(e.suffix)].key_path; };
    s.anchor_key = path(c.anchor);
    s.anchor_text = c.anchor.text;
    s.anchor_offset = 1;
    s.focus = window_state::FocusEnd{.key = path(c.focus), .text = c.focus.text};
    s.focus_offset = 2;
    settle(input::hit_view(*rt), s);
    frame();
    scroll_to(3000);
    ASSERT_TRUE(index_of("/id150/t") && index_of("/id154/t")) << c.name;
    ASSERT_TRUE(s.anchor_key) << c.name;
    if (c.changed) feed().edited[*c.changed] = "Changed";
    commit_again();
    EXPECT_EQ(s.anchor_key.has_value(), c.kept) << c.name;
  }
}

// A scroll that only moves the list's window takes the remount, which builds no view: the
// rows the selection keeps outside the window are built all the same and their texts
// recorded afresh, as a full commit records them; an end whose row now holds another
// text ends the selection on either road.
TEST_F(RowsWindow, ARemountRecordsTheRowsTheSelectionKeepsAsAFullCommitDoes) {
  struct Case {
    const char* name;
    bool full;  // a full commit, else a scroll that remounts the list
    commit::Road road;
  };
  for (const Case& c : {Case{"a scroll that remounts", false, commit::Road::Remount},
                        Case{"a full commit", true, commit::Road::Full}}) {
    SetUp();
    // A list that hears nothing of its rows: scrolling it changes no state.
    feed().hears_rows = false;
    drag_select(2, 1, 4, 3);
    rt->selection.state.dragging = false;
    scroll_to(3000);
    ASSERT_FALSE(index_of("/id3/t")) << c.name;
    ASSERT_TRUE(rt->selection.state.anchor_key) << c.name;
    // The row that holds the selection's end, kept but not built, now holds another text.
    feed().edited[4] = "Changed";
    if (c.full) {
      commit_again();
    } else {
      // A scroll far enough that the list needs other rows, and nothing else.
      driver->state.scroll_states.at(rt->nodes[*index_of("/vp")].id).y.offset = 3600;
      frame();
    }
    EXPECT_EQ(driver->last_road, c.road) << c.name;
    // The end's text is not what the selection was made on: the selection ends, and
    // copying yields nothing.
    EXPECT_FALSE(rt->selection.state.anchor_key.has_value()) << c.name;
    EXPECT_EQ(command(U'c'), std::nullopt) << c.name;
  }
}

// A row added or removed among the rows a selection passes ends it, whether
// its ends are built or scrolled out; one added outside them keeps it.
TEST_F(RowsWindow, ARowAddedOrTakenAmongTheSelectedRowsEndsTheSelection) {
  struct Case {
    const char* name;
    double scroll;
    int from, to;  // the items holding the ends
    std::ptrdiff_t at;  // where item 1000 goes in; -1: item 3 goes instead
    bool kept;
  };
  for (const Case& c : {Case{"built ends, a row added between them", 0, 2, 4, 3, false},
                        Case{"built ends, a row added after them", 0, 2, 4, 6, true},
                        Case{"built ends, a row between them taken", 0, 2, 4, -1, false},
                        Case{"ends scrolled out, a row added between them", 3000, 2, 4, 3, false},
                        Case{"ends scrolled out, a row added far after them", 3000, 2, 4, 300, true},
                        Case{"ends scrolled out, a row between them taken", 3000, 2, 4, -1, false},
                        Case{"ends scrolled out, the end rows' neighbours only", 3000, 2, 4, 1, true}}) {
    SetUp();
    drag_select(c.from, 1, c.to, 3);
    rt->selection.state.dragging = false;
    scroll_to(c.scroll);
    ASSERT_TRUE(rt->selection.state.anchor_key) << c.name;
    std::vector<int>& ids = feed().ids;
    if (c.at < 0) {
      ids.erase(ids.begin() + 3);
    } else {
      ids.insert(ids.begin() + c.at, 1000);
    }
    commit_again();
    EXPECT_EQ(rt->selection.state.anchor_key.has_value(), c.kept) << c.name;
    if (c.kept) {
      scroll_to(0);
      const std::string selected = item_text(2).substr(1) + "\n" + item_text(3) + "\n" + item_text(4).substr(0, 3);
      EXPECT_EQ(command(U'c'), selected) << c.name;
    }
  }
}

// The element holding a virtual stack hears of a selection whose ends lie in
// its rows while they are not built, and is not told the selection left when
// they scroll out.
TEST_F(RowsWindow, TheStackWatchingTheSelectionHoldsItWhileItsEndsAreNotBuilt) {
  feed().watches = true;
  commit_again();
  drag_select(2, 1, 4, 3);
  rt->selection.state.dragging = false;
  frame();
  const std::string selected = item_text(2).substr(1) + "\n" + item_text(3) + "\n" + item_text(4).substr(0, 3);
  ASSERT_FALSE(feed().heard.empty());
  EXPECT_EQ(feed().heard.back(), selected);
  scroll_to(3000);
  ASSERT_FALSE(index_of("/id2/t"));
  frame();
  EXPECT_EQ(feed().heard.back(), selected);
  // A selection made in a row that was never built is heard as well.
  {
    const input::HitView v = input::hit_view(*rt);
    const RowsCx cx{.v = v, .stacks = rt->virtual_stacks, .states = rt->handler_states(), .kept = rows_of(*rt)->kept};
    ASSERT_TRUE(select_range_in_rows(cx, rt->selection.state, "id350/t", 2, 5));
  }
  frame();
  EXPECT_EQ(feed().heard.back(), item_text(350).substr(2, 3));
  rt->selection.state.clear();
  frame();
  EXPECT_EQ(feed().heard.back(), std::nullopt);
}

TEST_F(RowsWindow, SelectAllThenCopyYieldsTheTextOfEveryRowBuiltOrNot) {
  drag_select(1, 2, 1, 4);
  rt->selection.state.dragging = false;
  EXPECT_FALSE(command(U'a'));  // select-all puts nothing on the clipboard
  ASSERT_TRUE(rt->selection.state.anchor_key->ends_with("/head"));
  ASSERT_TRUE(rt->selection.state.focus);
  EXPECT_TRUE(rt->selection.state.focus->key.ends_with("/foot"));
  std::string all = "Header";
  for (int i = 0; i < kRows; ++i) all += "\n" + item_text(i);
  all += "\nFooter";
  EXPECT_EQ(command(U'c'), all);
  // Scrolled to the far end, the ends and the copied text stay.
  scroll_to(1e6);
  EXPECT_EQ(command(U'c'), all);
}

TEST_F(RowsWindow, ReorderingTheRowsKeepsTheSelection) {
  drag_select(3, 1, 3, 4);
  rt->selection.state.dragging = false;
  const std::string selected = item_text(3).substr(1, 3);
  ASSERT_EQ(command(U'c'), selected);
  // Item 3 moves to the end, far outside the built rows, and back.
  std::vector<int>& ids = feed().ids;
  std::rotate(ids.begin() + 3, ids.begin() + 4, ids.end());
  commit_again();
  ASSERT_FALSE(index_of("/id3/t"));
  EXPECT_EQ(command(U'c'), selected);
  std::rotate(ids.begin(), ids.end() - 1, ids.end());
  commit_again();
  ASSERT_TRUE(index_of("/id3/t"));
  EXPECT_EQ(command(U'c'), selected);
}

TEST_F(RowsWindow, RequestsNameTextsInRowsThatAreNotBuilt) {
  struct Case {
    std::string key;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> range;  // none: select all
    std::string copied;
  };
  for (const Case& c : std::vector<Case>{{"id300", std::nullopt, item_text(300)},
                                         {"id350/t", std::pair{2, 5}, item_text(350).substr(2, 3)},
                                         {"id360/t", std::pair{5, 2}, ""}}) {
    ASSERT_FALSE(index_of("/" + c.key.substr(0, 5) + "/t"));
    {
      const input::HitView v = input::hit_view(*rt);
      const RowsCx cx{.v = v, .stacks = rt->virtual_stacks, .states = rt->handler_states(), .kept = rows_of(*rt)->kept};
      window_state::SelectionState& s = rt->selection.state;
      EXPECT_TRUE(c.range ? select_range_in_rows(cx, s, c.key, c.range->first, c.range->second)
                          : select_all_in_rows(cx, s, c.key))
          << c.key;
      EXPECT_FALSE(rows_of(*rt)->kept.empty());
    }
    commit_again();  // the kept row holds the selection across commits
    EXPECT_EQ(command(U'c').value_or(""), c.copied) << c.key;
  }
}

TEST_F(RowsWindow, ARowIsKeptOnceAndOnlyOutsideTheWindowAndClearingEmptiesTheStore) {
  const std::string list = *list_path();
  RowsState& state = *rows_of(*rt);
  const int before = feed().built;
  {
    const input::HitView v = input::hit_view(*rt);
    const RowsCx cx{.v = v, .stacks = rt->virtual_stacks, .states = rt->handler_states(), .kept = state.kept};
    keep_row(cx, list, 2);  // built: its nodes hold its texts
    keep_row(cx, list, kRows);  // past the end
    EXPECT_TRUE(state.kept.empty());
    keep_row(cx, list, 300);
    keep_row(cx, list, 300);
  }
  EXPECT_EQ(feed().built - before, 1);
  ASSERT_EQ(state.kept.at(list).keys, std::vector<std::string>{"id300"});
  ASSERT_EQ(state.kept.at(list).texts.size(), 1u);
  EXPECT_EQ(state.kept.at(list).texts[0].text->text, item_text(300));
  // With no selection the next upkeep empties every store.
  rt->selection.state.clear();
  frame();
  EXPECT_TRUE(state.kept.empty());
}

TEST_F(RowsWindow, TheListHearsItsVisibleRowsOncePerChange) {
  frame();  // the first frame had no nodes yet to take the rows from
  const std::uint32_t vp = *index_of("/vp");
  const runtime::virtual_list::VirtualStackState& state = rt->virtual_stacks.at(*list_path());
  ASSERT_FALSE(feed().told.empty());  // the first frames told it its first rows
  EXPECT_EQ(feed().told.back(), (std::pair<std::size_t, std::size_t>{0, state.list.visible_rows(false, 0).last}));
  runtime::virtual_window::Requested& requested = rows_of(*rt)->windows;
  const auto pending = [&] {
    std::vector<std::uint64_t> words;
    for (const runtime::QueuedEvent& q : rt->events.records()) {
      if (q.event.kind == runtime::EventKind::visible_rows) words.push_back(q.event.word);
    }
    return words;
  };
  const auto at_offset = [&](double y, bool pinned) {
    const runtime::virtual_window::Scrolls scrolls{
        {rt->nodes[vp].id, commit::scroll_requests::ContainerScroll{.y = {.offset = y}, .pinned = pinned}}};
    return window::refresh_visible_rows(*rt, scrolls, requested);
  };
  EXPECT_FALSE(at_offset(0, false));
  EXPECT_TRUE(at_offset(45, false));
  EXPECT_FALSE(at_offset(50, false));  // rows 20 tall: the same rows as at 45
  EXPECT_TRUE(at_offset(90, false));
  // Only the newest window of the list waits in the queue.
  EXPECT_EQ(pending(), (std::vector<std::uint64_t>{runtime::virtual_window::rows_word(state.list.visible_rows(false, 90))}));
  EXPECT_TRUE(at_offset(0, true));  // a viewport kept at its end shows the last rows
  EXPECT_EQ(requested.at(*list_path()).last, state.list.row_count());
}

TEST_F(RowsWindow, BuiltRowsStopCoveringAViewportScrolledFar) {
  const std::string list = *list_path();
  runtime::virtual_window::Scrolls& scrolls = driver->state.scroll_states;
  EXPECT_FALSE(window::virtual_row_for_key(*rt, scrolls, list, rt->virtual_stacks.at(list)));
  scrolls.at(rt->nodes[*index_of("/vp")].id).y.offset = 3000;
  EXPECT_TRUE(window::virtual_row_for_key(*rt, scrolls, list, rt->virtual_stacks.at(list)));
  commit_again();
  EXPECT_FALSE(window::virtual_row_for_key(*rt, scrolls, list, rt->virtual_stacks.at(list)));
  EXPECT_FALSE(window::virtual_row_for_key(*rt, scrolls, "nowhere", rt->virtual_stacks.at(list)));
}

}  // namespace
}  // namespace kelp::selection::rows
