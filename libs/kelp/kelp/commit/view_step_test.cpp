/*
 * Runs the whole view step on commit state that lasts between commits, and checks the nodes, row
 * windows and pass counts it leaves. A test makes a Window, describes a view as a lambda and calls
 * commit, which runs rebuild_view and installs the result as the previous state of the next
 * commit. Scroll offsets are keyed by node id, so a test that scrolls commits once to learn the
 * viewport's id, sets the offset and commits again. How far the rows' real heights lie from the
 * stack's estimate decides whether a step settles in one pass or repeats.
 */
#include "kelp/commit/view_step.h"

#include <gtest/gtest.h>

#include <set>

#include "kelp/commit/measure.h"
#include "kelp/commit/node_paint.h"
#include "kelp/commit/testing/box_phase.h"
#include "kelp/runtime/commit_driver/selection_rows.h"

namespace kelp::commit {
namespace {

using el::El;

// The state handed to the row builders. A test or its view may change it between passes, and the
// rows built next take the new height.
struct Feed {
  std::uint64_t rows = 0;
  float row_height = 40;
};

// One window: its retained commit state and a view step over `view`.
struct Window {
  // The same object serves all commits of a test, so the second commit compares its view with what
  // the first one installed.
  Retained retained;
  VirtualStacks stacks;
  ScrollStates scroll;
  Feed feed;
  // Refers to the feed above, so feed has to be declared first; the row builders then see later
  // changes to w.feed.
  el::HandlerStates states{el::StateRef::of(feed), std::nullopt};
  std::vector<DuplicateKey> duplicates;
  float width = 300, height = 200;

  std::optional<std::string> focused;
  // Holds the edit states kept by the latest commit alone, since commit replaces the whole set.
  EditStates kept;
  runtime::Cx* context = nullptr;
  bool handlers_ran = false;
  KeptRowsPort* selection_rows = nullptr;

  // Runs one step from pass 0 with a new ViewCx over the window's lasting state. The step leaves
  // its row windows in stacks and any moved offset in scroll, which is where the tests read them
  // afterwards.
  PreparedCommit commit(std::function<El()> view) {
    ViewCx cx{.retained = retained,
              .stacks = stacks,
              .scroll_states = scroll,
              .states = &states,
              .window_width = width,
              .window_height = height,
              .focused_path = focused,
              .duplicates = &duplicates,
              .selection_rows = selection_rows};
    const ViewStep step{.view = std::move(view),
                        .layout = [&](kelp_layout::store::LayoutStore& store,
                                      FlatList& list) { testing::layout_boxes(store, list, width, height); },
                        .handlers_ran = handlers_ran,
                        .context = context};
    PreparedCommit prepared = rebuild_view(cx, step, 0);
    kept = std::move(cx.kept_edits);
    // Install is given copies, so that prepared goes back to the caller with its flat result
    // whole.
    install(retained, Flattened{.list = prepared.flat.list,
                                .placements = prepared.flat.placements,
                                .runs = prepared.flat.runs,
                                .pairs = prepared.flat.pairs});
    return prepared;
  }
  // Searches the installed list by key path. The reference points into that list, so it must not
  // be held over another commit; the tests copy the node's id instead.
  const FlatNode& at(std::string_view path) const {
    for (const FlatNode& n : retained.list) {
      if (n.key_path == path) return n;
    }
    // A missing path fails the test but lets it run on, and the static empty node gives the caller
    // a reference that stays valid.
    ADD_FAILURE() << "no node " << path;
    static const FlatNode none;
    return none;
  }
  // Counts the direct children of the stack, so fields or texts inside a row add nothing. A node's
  // parent is an index into the list, and the root has none, which is why it is tested before it
  // is followed.
  std::size_t rows_built(std::string_view stack_path) const {
    const FlatNode& stack = at(stack_path);
    std::size_t n = 0;
    for (const FlatNode& node : retained.list) n += node.parent && retained.list[*node.parent].id == stack.id;
    return n;
  }
};

// Takes its height from the feed and ignores the index, so one change to row_height resizes all
// rows built after it.
El row_of(const Feed& f, std::uint64_t) { return El::group().height(f.row_height); }

// A scroll viewport 200 points tall holding a virtual stack of the feed's rows.
El feed_view_of(const Feed& feed, float estimate) {
  return El::column().key("scroller").scroll(el::ScrollKind::Plain).height(200).child(
      El::column()
          .key("rows")
          .virtual_rows([](const Feed&, std::uint64_t i) { return "r" + std::to_string(i); }, row_of, feed.rows,
                        estimate)
          .growth({}));
}

TEST(ViewStep, AHeaderAListAndAFieldAreLaidOutInOnePass) {
  Window w;
  const auto view = [] {
    El list = El::column().key("list");
    for (int i = 0; i < 50; ++i) list = std::move(list).child(El::group().key("row" + std::to_string(i)).height(3));
    return El::column()
        .padding(10)
        .child(El::group().key("header").height(30))
        .child(std::move(list))
        .child(El::group().key("input").height(20).width(100));
  };
  const PreparedCommit p = w.commit(view);
  EXPECT_EQ(p.passes, 1u);
  // The frame root, the view's column, the header, the list, its 50 rows and the input: 55 nodes.
  ASSERT_EQ(w.retained.list.size(), 1u + 1 + 1 + 1 + 50 + 1);
  EXPECT_EQ(w.at("kelp-frame").rect, (Rect{0, 0, 300, 200}));
  EXPECT_EQ(w.at("kelp-frame/#0").rect, (Rect{0, 0, 300, 200}));
  EXPECT_EQ(w.at("kelp-frame/#0/header").rect, (Rect{10, 10, 290, 40}));
  // The 50 rows of 3 points make the list 150 tall, from 40 to 190. The input then ends at 210,
  // below the window's 200, so nothing was shrunk to fit.
  EXPECT_EQ(w.at("kelp-frame/#0/list").rect, (Rect{10, 40, 290, 190}));
  for (int i = 0; i < 50; ++i) {
    const float top = 40 + 3.0f * static_cast<float>(i);
    EXPECT_EQ(w.at("kelp-frame/#0/list/row" + std::to_string(i)).rect, (Rect{10, top, 290, top + 3})) << i;
  }
  EXPECT_EQ(w.at("kelp-frame/#0/input").rect, (Rect{10, 190, 110, 210}));
  // A frame is relative to the parent while a rect is in window coordinates: row 7 starts 7 * 3 =
  // 21 below the list's top and is 300 - 2 * 10 = 280 wide.
  EXPECT_EQ(w.at("kelp-frame/#0/list/row7").frame, (Frame{0, 21, 280, 3}));
}

TEST(ViewStep, AStackWhoseRowsMeasureAsEstimatedRunsOnePass) {
  Window w;
  w.feed = {.rows = 1000, .row_height = 40};
  const PreparedCommit p = w.commit([&] { return feed_view_of(w.feed, 40); });
  EXPECT_EQ(p.passes, 1u);
  // The five visible rows and half a viewport's worth more below.
  EXPECT_EQ(w.rows_built("kelp-frame/scroller/rows"), 8u);
  const VirtualStackState& state = w.stacks.at("kelp-frame/scroller/rows");
  EXPECT_EQ(state.list.start, 0u);
  EXPECT_EQ(state.list.end, 8u);
  // The 992 rows not built are stood for by a spacer, so the stack keeps its full height of 40000
  // points and the scroll range is right from the first commit.
  EXPECT_FLOAT_EQ(state.list.bottom_spacer, 992 * 40.0f);
  EXPECT_FLOAT_EQ(w.at("kelp-frame/scroller/rows").height(), 1000 * 40.0f);
}

// What memoised builders record during a run, in the view or in the rows
// measure builds, is in the window's table after the step; a second run
// that records the same memos adds nothing.
TEST(ViewStep, MemosRecordedByTheViewAndItsRowsJoinTheTable) {
  Window w;
  w.feed = {.rows = 1000, .row_height = 40};
  // The id and the value both come from the number passed in, so a row records the same memo in
  // both runs.
  const auto recorded = [](std::string key, std::uint64_t value) {
    record_memo({.key_path = std::move(key), .source = {.id = memo::U128{value}}, .value = value});
  };
  const auto view = [&] {
    recorded("view", 100);
    return El::column().key("scroller").scroll(el::ScrollKind::Plain).height(200).child(
        El::column()
            .key("rows")
            .virtual_rows([](const Feed&, std::uint64_t i) { return "r" + std::to_string(i); },
                          [&](const Feed& f, std::uint64_t i) {
                            recorded("row" + std::to_string(i), i);
                            return row_of(f, i);
                          },
                          w.feed.rows, 40)
            .growth({}));
  };
  // The second run starts with the first run's table, which shows whether equal memos are joined
  // or added again.
  for (int run = 0; run < 2; ++run) {
    w.commit(view);
    std::set<std::string> keys;
    for (const auto& [k, e] : w.retained.memo_table->entries) keys.insert(k);
    std::set<std::string> expected{"view"};
    for (int i = 0; i < 8; ++i) expected.insert("row" + std::to_string(i));
    EXPECT_EQ(keys, expected) << run;
    // The set above would hide an entry stored twice under one key, so the number of entries is
    // compared as well.
    EXPECT_EQ(w.retained.memo_table->entries.size(), expected.size()) << run;
    // A scope left open by the step would go on collecting memos recorded after it.
    EXPECT_EQ(open_scopes(), 0u);
  }
}

TEST(ViewStep, RowsShorterThanEstimatedAreBuiltAgainWithTheirSizesWithinNinePasses) {
  Window w;
  // Real rows are a tenth of the estimate: eight of them, enough for the viewport at 40 points
  // each, cover just 32 of its 200 points.
  w.feed = {.rows = 1000, .row_height = 4};
  const auto view = [&] { return feed_view_of(w.feed, 40); };
  w.commit(view);
  // Scrolled down: the window chosen by the estimate ends above the viewport's bottom.
  const NodeId viewport = w.at("kelp-frame/scroller").id;
  // By the estimate, offset 2000 is at row 50; at the real 4 points a row it is at row 500.
  w.scroll[viewport] = ScrollState{.y = {.offset = 2000}};
  const PreparedCommit p = w.commit(view);
  EXPECT_GT(p.passes, 1u);
  // Fewer passes than kAllRowsPass means that the step settled on measured sizes and did not fall
  // back to building all rows.
  EXPECT_LT(p.passes, kAllRowsPass);
  const VirtualStackState& state = w.stacks.at("kelp-frame/scroller/rows");
  // The rows the viewport shows are built.
  const auto visible = state.list.visible_rows(false, static_cast<float>(w.scroll[viewport].y.offset) - state.list.origin);
  // An empty visible range could satisfy the two bounds below without a single row being shown.
  EXPECT_LT(visible.first, visible.last);
  EXPECT_LE(state.list.start, visible.first);
  EXPECT_GE(state.list.end, visible.last);
  EXPECT_FLOAT_EQ(w.at("kelp-frame/scroller/rows/r" + std::to_string(visible.first)).height(), 4.0f);
}

// Only the last pass's view reaches the apply: outputs, layout reads and the
// re-run request of a discarded pass are dropped with it.
TEST(ViewStep, TheOutputsOfTheLastPassAreHandedOn) {
  struct Case {
    const char* name;
    bool rerun_every_pass;
  };
  for (const Case c : {Case{"asked on the first pass only", false}, Case{"asked on every pass", true}}) {
    Window w;
    w.feed = {.rows = 1000, .row_height = 4};
    runtime::Cx context;
    w.context = &context;
    // Counts runs of the view. Each run stamps its number into the outputs, so the values handed
    // on tell which pass they came from.
    std::uint8_t pass = 0;
    const auto view = [&] {
      ++pass;
      runtime::Cx& vc = *runtime::Cx::current();
      // Set on the first pass alone and expected to be false at the end, so what a discarded pass
      // wrote must be cleared before the next one runs.
      if (pass == 1) vc.sticky = true;
      vc.result_byte = pass;
      vc.result_float = 0.5f * pass;
      vc.output.keys.push_back("pass" + std::to_string(pass));
      vc.read_rect("read" + std::to_string(pass));
      if (pass == 1 || c.rerun_every_pass) request_rerun();
      return feed_view_of(w.feed, 40);
    };
    // Makes context the one that Cx::current() returns. The view dereferences that pointer, so
    // this has to be in place before the first commit and last through both.
    const runtime::Cx::Publish published(context);
    w.commit(view);
    w.scroll[w.at("kelp-frame/scroller").id] = ScrollState{.y = {.offset = 2000}};
    // The first commit has already run the view, so counting starts over to match the passes of
    // the second commit.
    pass = 0;
    const PreparedCommit p = w.commit(view);
    // With a single pass nothing would have been discarded and the checks below would prove
    // nothing.
    ASSERT_GT(p.passes, 1u) << c.name;
    EXPECT_EQ(p.passes, pass) << c.name;
    EXPECT_FALSE(p.outputs.sticky) << c.name;
    // If the step took three passes, for example, the byte is 3, the float 1.5 and the keys hold
    // just "pass3".
    EXPECT_EQ(p.outputs.reduced_motion, pass) << c.name;
    EXPECT_FLOAT_EQ(p.outputs.time_scale, 0.5f * pass) << c.name;
    EXPECT_EQ(p.outputs.output.keys, std::vector<std::string>{"pass" + std::to_string(pass)}) << c.name;
    const std::vector<runtime::LayoutRead> reads = context.reads->copy();
    // One read is left although the earlier commit and the discarded passes each made their own.
    ASSERT_EQ(reads.size(), 1u) << c.name;
    EXPECT_EQ(reads[0].key, "read" + std::to_string(pass)) << c.name;
    EXPECT_EQ(p.outputs.rerun, c.rerun_every_pass) << c.name;
  }
}

// When a stack's keys change, the row at the top of the viewport stays where
// it was shown (the scroll offset follows it) unless the list only changed
// order without a handler asking for it, or one of its rows was drawn
// shifted (dragged) when the change came.
TEST(ViewStep, ChangedKeysKeepTheVisibleRowInPlaceUnlessOnlyTheirOrderChanged) {
  struct Case {
    const char* name;
    bool insert_first;  // else rows 9 and 10 swap places
    bool handlers_ran;
    bool row_dragged;
    bool keeps_row;
  };
  // In the cases without an insertion, handlers_ran is what separates a reorder that is followed
  // from one that is not, and a dragged row overrides it.
  const Case cases[] = {
      {"a row inserted above", true, false, false, true},
      {"a reorder nobody asked for", false, false, false, false},
      {"a reorder a handler made", false, true, false, true},
      {"a reorder while a row is dragged", false, true, true, false},
  };
  for (const Case& c : cases) {
    Window w;
    std::vector<std::string> keys;
    for (int i = 0; i < 100; ++i) keys.push_back("r" + std::to_string(i));
    const auto view = [&] {
      return El::column().key("scroller").scroll(el::ScrollKind::Plain).height(200).child(
          El::column()
              .key("rows")
              .virtual_rows([&](const Feed&, std::uint64_t i) { return keys[i]; },
                            [](const Feed&, std::uint64_t) { return El::group().height(40); }, keys.size(), 40)
              .growth({}));
    };
    w.commit(view);
    const NodeId viewport = w.at("kelp-frame/scroller").id;
    // At 40 points a row, r10 starts at 400 and so sits exactly at the top of the viewport. The
    // commit that follows builds the rows around it, r12 included.
    w.scroll[viewport] = ScrollState{.y = {.offset = 400}};
    w.commit(view);
    const std::string anchor = "kelp-frame/scroller/rows/r10";
    // Rects do not include the scroll offset, so it is subtracted to get the place on screen,
    // which is 0 here.
    const float shown_before = w.at(anchor).rect.y0 - w.at("kelp-frame/scroller").rect.y0 - 400.0f;
    if (c.row_dragged) {
      for (FlatNode& n : w.retained.list) {
        // The shift is written into the installed list, which the next commit takes as the
        // previous frame, so r12 counts as dragged when the keys change.
        if (n.key_path == "kelp-frame/scroller/rows/r12") paint_mut(n).offset = {0, 6};
      }
    }
    if (c.insert_first) {
      // This moves r10 from 400 to 440, so the offset must become 440 for it to stay put. Swapping
      // rows 9 and 10 moves it to 360 instead.
      keys.insert(keys.begin(), "new");
    } else {
      std::swap(keys[9], keys[10]);
    }
    w.handlers_ran = c.handlers_ran;
    w.commit(view);
    const double offset = w.scroll[viewport].y.offset;
    if (c.keeps_row) {
      const float shown = w.at(anchor).rect.y0 - w.at("kelp-frame/scroller").rect.y0 - static_cast<float>(offset);
      EXPECT_FLOAT_EQ(shown, shown_before) << c.name;
      // Rules out a pass by accident: the row must have stayed because the offset moved, not
      // because nothing changed.
      EXPECT_NE(offset, 400.0) << c.name;
    } else {
      EXPECT_EQ(offset, 400.0) << c.name;
    }
  }
}

TEST(ViewStep, AStackThatNeverSettlesEndsAtTheNinthPassWithEveryRow) {
  Window w;
  w.feed = {.rows = 2000, .row_height = 40};
  bool shrinking = false;
  const auto view = [&] {
    // Every run the rows lay out at half the size the last layout saw.
    if (shrinking) w.feed.row_height /= 2;
    return feed_view_of(w.feed, 40);
  };
  w.commit(view);
  const NodeId viewport = w.at("kelp-frame/scroller").id;
  w.scroll[viewport] = ScrollState{.y = {.offset = 3000}};
  shrinking = true;
  const PreparedCommit p = w.commit(view);
  EXPECT_EQ(p.passes, kAllRowsPass);
  // The last pass has no window to get wrong, since all rows are built, and that is what ends the
  // loop.
  EXPECT_EQ(w.rows_built("kelp-frame/scroller/rows"), 2000u);
}

TEST(ViewStep, RepeatedRowKeysAreRenamedAndReported) {
  Window w;
  w.commit([] {
    return El::column().key("scroller").scroll(el::ScrollKind::Plain).height(200).child(
        El::column()
            .key("rows")
            .child(El::group().key("a").height(10))
            .child(El::group().key("b").height(10))
            .child(El::group().key("a").height(10))
            .child(El::group().key("a#dup1").height(10))
            .virtualize(10)
            .growth({}));
  });
  // The third row cannot become "a#dup1" because the fourth row already has that key, so the next
  // free number is used and the unique key stays as it was given.
  EXPECT_EQ(w.stacks.at("kelp-frame/scroller/rows").list.row_keys,
            (std::vector<std::string>{"a", "b", "a#dup2", "a#dup1"}));
  ASSERT_EQ(w.duplicates.size(), 1u);
  EXPECT_EQ(w.duplicates[0].message, "duplicate virtual row key a under kelp-frame/scroller/rows; give rows unique keys");
  // A parent is a list index while id_map goes from node id to index, so this checks that the
  // renamed row still hangs under the stack.
  EXPECT_EQ(w.at("kelp-frame/scroller/rows/a#dup2").parent, w.retained.id_map.at(w.at("kelp-frame/scroller/rows").id));
}

// A key repeated several times is reported once, in the order the keys first
// repeat; every later copy is renamed.
TEST(ViewStep, RowKeysRepeatedSeveralTimesAreReportedOncePerKey) {
  Window w;
  w.commit([] {
    El rows = El::column().key("rows");
    for (const char* key : {"a", "b", "a", "c", "b", "a"}) rows = std::move(rows).child(El::group().key(key).height(10));
    return El::column().key("list").scroll(el::ScrollKind::Plain).height(200).child(
        std::move(rows).virtualize(10).growth({}));
  });
  EXPECT_EQ(w.stacks.at("kelp-frame/list/rows").list.row_keys,
            (std::vector<std::string>{"a", "b", "a#dup1", "c", "b#dup1", "a#dup2"}));
  // Three rows were renamed but there are two reports: a first repeats at the third row and b at
  // the fifth, so a comes first.
  ASSERT_EQ(w.duplicates.size(), 2u);
  EXPECT_EQ(w.duplicates[0].key, "a");
  EXPECT_EQ(w.duplicates[0].message, "duplicate virtual row key a under kelp-frame/list/rows; give rows unique keys");
  EXPECT_EQ(w.duplicates[1].key, "b");
  EXPECT_EQ(w.duplicates[1].message, "duplicate virtual row key b under kelp-frame/list/rows; give rows unique keys");
}

// A text field whose edit state is marked live and has an editor. The key is fixed, so two of them
// under one parent collide, which a later test relies on.
El live_field() {
  El e = El::text_input(el::EditState{}, el::TextStyle{}).key("field").height(20);
  e.edit_mut()->live = true;
  e.edit_mut()->editor = std::make_shared<int>(0);
  return e;
}

TEST(ViewStep, LiveEditStatesOfRowsOutsideTheWindowAreKept) {
  Window w;
  w.feed = {.rows = 100, .row_height = 40};
  // The focused field sits in row 60, far below the window.
  w.focused = "kelp-frame/scroller/rows/r60/field";
  w.commit([&] {
    return El::column().key("scroller").scroll(el::ScrollKind::Plain).height(200).child(
        El::column()
            .key("rows")
            .virtual_rows([](const Feed&, std::uint64_t i) { return "r" + std::to_string(i); },
                          [](const Feed&, std::uint64_t) { return El::group().height(40).child(live_field()); },
                          w.feed.rows, 40)
            .growth({}));
  });
  // The focused row's edit state is kept without the row joining the list: still the eight rows of
  // the window.
  EXPECT_EQ(w.rows_built("kelp-frame/scroller/rows"), 8u);
  EXPECT_EQ(w.stacks.at("kelp-frame/scroller/rows").focused_row_key, "r60");
  // Fields in the window's own rows live on in the node list, so r60's is the one state that has
  // to be kept apart.
  ASSERT_EQ(w.kept.size(), 1u);
  EXPECT_TRUE(w.kept.contains("kelp-frame/scroller/rows/r60/field"));

  // Rows given as children: those outside the window are parked with their
  // states kept, and the focused row is read from them.
  w.focused = "kelp-frame/scroller/rows/c30/field";
  w.commit([] {
    El rows = El::column().key("rows");
    for (int i = 0; i < 40; ++i) {
      rows = std::move(rows).child(El::group().key("c" + std::to_string(i)).height(40).child(live_field()));
    }
    return El::column().key("scroller").scroll(el::ScrollKind::Plain).height(200).child(
        std::move(rows).virtualize(40).growth({}));
  });
  const VirtualStackState& state = w.stacks.at("kelp-frame/scroller/rows");
  // The 40 children split into window and parked rows. Each parked row holds one live field, so
  // with 8 rows in the window there would be 32 parked rows and 32 kept states.
  EXPECT_EQ(state.parked.size(), 40u - (state.list.end - state.list.start));
  EXPECT_EQ(w.kept.size(), state.parked.size());
  EXPECT_TRUE(w.kept.contains("kelp-frame/scroller/rows/c39/field"));
  EXPECT_EQ(state.focused_row_key, "c30");
}

// The focused row outside the window is built like the window's rows: keys
// repeated inside it are renamed and reported, so no live edit state of it
// hides another under the same key path.
TEST(ViewStep, AFocusedRowOutsideTheWindowHasItsRepeatedKeysRenamed) {
  Window w;
  w.feed = {.rows = 100, .row_height = 40};
  w.focused = "kelp-frame/scroller/rows/r60/field";
  w.commit([&] {
    return El::column().key("scroller").scroll(el::ScrollKind::Plain).height(200).child(
        El::column()
            .key("rows")
            .virtual_rows([](const Feed&, std::uint64_t i) { return "r" + std::to_string(i); },
                          [](const Feed&, std::uint64_t i) {
                            El row = El::group().height(40).child(live_field());
                            // Row 60 alone gets a second field with the same key; the others have
                            // nothing to rename, so one report is expected.
                            return i == 60 ? std::move(row).child(live_field()) : row;
                          },
                          w.feed.rows, 40)
            .growth({}));
  });
  EXPECT_EQ(w.stacks.at("kelp-frame/scroller/rows").focused_row_key, "r60");
  std::vector<std::string> kept;
  for (const auto& [path, edit] : w.kept) kept.push_back(path);
  EXPECT_EQ(kept, (std::vector<std::string>{"kelp-frame/scroller/rows/r60/field",
                                            "kelp-frame/scroller/rows/r60/field#dup1"}));
  ASSERT_EQ(w.duplicates.size(), 1u);
  EXPECT_EQ(w.duplicates[0].key, "field");
  // The report has to name the row, because the key "field" occurs in all rows of the stack.
  EXPECT_NE(w.duplicates[0].message.find("kelp-frame/scroller/rows/r60"), std::string::npos)
      << w.duplicates[0].message;
}

El selectable_text(std::string text) {
  El e = El::text(std::move(text)).key("t");
  e.text_mut().selectable = 1;
  return e;
}

// Fills in just the text and the row key. Key path, scope and row index stay at their defaults, so
// the values checked after the commit must come from the step.
selection::rows::RowText kept_text(std::string_view row_key, std::string text) {
  return {.text = selectable_text(std::move(text)).text_record(), .row_key = std::string(row_key)};
}

// Rows the selection keeps outside the window are built again by every view
// step and their texts recorded as they are now, under the scope that holds
// the stack, each row's records where they were; a kept row inside the window
// is read from its nodes and keeps its records.
TEST(ViewStep, RowsTheSelectionKeepsOutsideTheWindowAreRecordedAfresh) {
  struct Case {
    const char* name;
    bool builder;  // else the rows are the stack's children
  };
  for (const Case c : {Case{"rows built by a row builder", true}, Case{"rows given as children", false}}) {
    SCOPED_TRACE(c.name);
    Window w;
    w.feed = {.rows = 100, .row_height = 40};
    const std::string list = "kelp-frame/scroller/rows";
    selection::rows::KeptStore kept;
    // The keys are not in row order, so the test can tell whether the records keep their places or
    // are sorted. The "was" texts mark records that have not been rewritten.
    kept[list] = {.keys = {"r80", "r60", "r3"},
                  .texts = {kept_text("r80", "was 80"), kept_text("r60", "was 60"), kept_text("r3", "was 3")}};
    // Works on the local store through a pointer, so kept has to outlive the commit.
    runtime::commit_driver::SelectionRows kept_rows(&kept);
    w.selection_rows = &kept_rows;
    const auto row = [](std::uint64_t i) {
      return El::column().height(40).child(selectable_text("now " + std::to_string(i)));
    };
    w.commit([&] {
      El stack = El::column().key("rows");
      if (c.builder) {
        stack = std::move(stack).virtual_rows([](const Feed&, std::uint64_t i) { return "r" + std::to_string(i); },
                                              [&](const Feed&, std::uint64_t i) { return row(i); }, w.feed.rows, 40);
      } else {
        // Children carry their own keys, here the same ones the builder's key function returns, so
        // both cases share the expected paths.
        for (std::uint64_t i = 0; i < w.feed.rows; ++i) stack = std::move(stack).child(row(i).key("r" + std::to_string(i)));
        stack = std::move(stack).virtualize(40);
      }
      return El::column().key("scroller").selection_scope().scroll(el::ScrollKind::Plain).height(200).child(
          std::move(stack).growth({}));
    });
    const VirtualStackState& state = w.stacks.at(list);
    // Row r60 starts at 60 * 40 = 2400 points, far below the viewport. Were it in the window, its
    // record would rightly still say "was 60" and the check below would mislead.
    ASSERT_LE(state.list.end, 60u);
    const std::vector<selection::rows::RowText>& texts = kept.at(list).texts;
    ASSERT_EQ(texts.size(), 3u);
    // Rows r80 and r60 are rebuilt and read anew, while r3 lies in the window and keeps the old
    // record.
    const std::pair<const char*, const char*> expected[] = {{"r80", "now 80"}, {"r60", "now 60"}, {"r3", "was 3"}};
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(texts[i].row_key, expected[i].first);
      EXPECT_EQ(texts[i].text->text, expected[i].second);
    }
    EXPECT_EQ(texts[1].key_path, list + "/r60/t");
    // The scope is the scroller, since that is the element marked with selection_scope(), not the
    // stack itself.
    EXPECT_EQ(texts[1].scope, "kelp-frame/scroller");
    EXPECT_EQ(texts[1].row, 60u);
  }
}

// Each statement breaks one precondition of a virtual stack: a scroll viewport around it, a growth
// spec, and padding given in points. Death tests run the statement in a child process, so w is
// unchanged between them.
TEST(ViewStepDeathTest, VirtualStacksOutsideAViewportOrWithPercentPaddingStop) {
  Window w;
  EXPECT_DEATH(w.commit([] { return El::column().virtualize(10).growth({}); }), measure::kNotInViewport);
  EXPECT_DEATH(w.commit([] {
    return El::column().scroll(el::ScrollKind::Plain).child(El::column().virtualize(10));
  }),
               "needs `.growth\\(GrowthSpec\\)` on the same element");
  EXPECT_DEATH(w.commit([] {
    El stack = El::column().virtualize(10).growth({});
    stack.style_mut().set_padding(box_layout::Length::percent(0.1f));
    return El::column().scroll(el::ScrollKind::Plain).child(std::move(stack));
  }),
               measure::kPaddingNotPoints);
}

// At scale 1.5 a width of 301.5 is 452.25 pixels, cut to 452 and turned back into points; 46
// points are already 69 whole pixels. At scale 0.01 the height is still one full pixel, which is
// 100 points.
TEST(WrapRoot, CaptionSizesAreWholeDevicePixels) {
  const CaptionSize a = caption_size(301.5f, 1.5f);
  EXPECT_FLOAT_EQ(a.width, 452 / 1.5f);
  EXPECT_FLOAT_EQ(a.height, 46.0f);
  EXPECT_FLOAT_EQ(caption_size(100, 0.01f).height, 1 / 0.01f);
}

}  // namespace
}  // namespace kelp::commit
