// The remount of virtual stacks: only rows entering a window are built, everything else
// moves over; a give-up leaves or gives back the retained list exactly as it was.
#include "kelp/commit/remount/remount.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/remount/testing/virtual_window.h"
#include "kelp/el/edit_state.h"

namespace kelp::commit::remount {
namespace {

using namespace kelp::commit::remount::testing;
using Remount = VirtualWindow;

TEST_F(Remount, BuildsOnlyTheRowsEnteringTheWindow) {
  const std::uint64_t old_start = list().start, old_end = list().end;
  ASSERT_EQ(old_start, 0u);
  const NodeId header = path_map_.at("app/header");
  const std::uint64_t built_before = feed_.built;
  scroll_to(300);
  Context cx = context();
  RemountResult result = remount(cx);
  ASSERT_TRUE(std::holds_alternative<Done>(result));
  const Outcome& out = std::get<Done>(result).outcome;
  const std::uint64_t start = list().start, end = list().end;
  ASSERT_GT(start, old_start);
  ASSERT_GT(end, old_end);
  // Exactly the rows after the old window were built; the rows that stayed moved over.
  EXPECT_EQ(feed_.built - built_before, end - old_end);
  EXPECT_EQ(out.rows_built, end - old_end);
  std::vector<std::string> want;
  for (std::uint64_t r = start; r < end; ++r) want.push_back(key_of(r));
  EXPECT_EQ(stack_rows(out.nodes), want);
  // Rows that left the window are reported by key path.
  std::set<std::string> left;
  for (std::uint64_t r = old_start; r < start; ++r) left.insert("app/vp/rows/" + key_of(r));
  EXPECT_EQ(left_, left);
  // Every rectangle: row r sits at the header's height plus r rows, whichever window;
  // the scroll content is as wide as its widest row, the 8-point dot.
  for (const FlatNode& n : out.nodes) {
    if (n.parent && out.nodes[*n.parent].key_path == "app/vp/rows") {
      const std::uint64_t r = std::stoull(std::string(n.key->substr(4)));
      EXPECT_EQ(n.rect, (Rect{0, kHeader + kRow * static_cast<float>(r), 8, kHeader + kRow * static_cast<float>(r + 1)}))
          << *n.key;
    }
  }
  // The untouched header kept its id; ids index the new list.
  EXPECT_EQ(out.nodes[out.node_index.at(header)].key_path, "app/header");
  for (std::uint32_t i = 0; i < out.nodes.size(); ++i) EXPECT_EQ(out.node_index.at(out.nodes[i].id), i);
}

TEST_F(Remount, AWindowLeftAsItWasBuildsNoRow) {
  const std::uint64_t built_before = feed_.built;
  const std::vector<std::string> rows_before = stack_rows(previous_);
  const float top = list().top_spacer, bottom = list().bottom_spacer;
  scroll_to(0);
  Context cx = context();
  RemountResult result = remount(cx);
  ASSERT_TRUE(std::holds_alternative<Done>(result));
  EXPECT_EQ(feed_.built, built_before);
  EXPECT_EQ(stack_rows(std::get<Done>(result).outcome.nodes), rows_before);
  EXPECT_EQ(list().top_spacer, top);
  EXPECT_EQ(list().bottom_spacer, bottom);
  EXPECT_TRUE(left_.empty());
}

// The memos of rows that stay in the window outlive the run that does not build
// them; those of rows that left it, or were never in it, are trimmed after it.
TEST_F(Remount, KeptRowsKeepTheirMemos) {
  memo::MemoTable table;
  memo::MemoRuns runs;
  runs.open_run();
  const auto add = [&](std::string key, std::uint64_t scope) {
    runs.record(key, scope, {});
    table.merge_recorded({.key_path = std::move(key), .value = 1});
  };
  add("app/view", 0);
  const std::uint64_t old_end = list().end;
  for (std::uint64_t r = 0; r < old_end; ++r) add(key_of(r), row_scope_id("app/vp/rows", key_of(r)));
  add(key_of(150), row_scope_id("app/vp/rows", key_of(150)));
  scroll_to(300);
  Context cx = context();
  cx.memo = &table;
  cx.memo_runs = &runs;
  RemountResult result = remount(cx);
  ASSERT_TRUE(std::holds_alternative<Done>(result));
  EXPECT_EQ(std::get<Done>(result).outcome.rerun, 0) << "no row asked for a re-run";
  EXPECT_EQ(runs.run, 2u);
  runs.drop_older_than(table, runs.run);
  ASSERT_GT(list().start, 0u);
  std::set<std::string> want{"app/view"};
  for (std::uint64_t r = list().start; r < std::min(list().end, old_end); ++r) want.insert(key_of(r));
  ASSERT_GT(want.size(), 1u);
  std::set<std::string> left;
  for (const auto& [k, e] : table.entries) left.insert(k);
  EXPECT_EQ(left, want);
}

// A row built in the remount can ask, as the view can, for the caret to be
// checked again after the apply.
TEST_F(Remount, ARowsRerunRequestReachesTheOutcome) {
  feed_.ask_rerun = true;
  memo::MemoTable table;
  scroll_to(300);
  Context cx = context();
  cx.memo = &table;
  RemountResult result = remount(cx);
  ASSERT_TRUE(std::holds_alternative<Done>(result));
  EXPECT_GT(std::get<Done>(result).outcome.rows_built, 0u);
  EXPECT_EQ(std::get<Done>(result).outcome.rerun, 1);
  EXPECT_EQ(open_scopes(), 0u);
}

TEST_F(Remount, NestedVirtualStackAbandonsWithNothingTouched) {
  const std::vector<Snapshot> before = snapshot(previous_);
  const std::size_t slots = store_.slot_count();
  feed_.nested = true;
  scroll_to(300);
  Context cx = context();
  EXPECT_TRUE(std::holds_alternative<Abandoned>(remount(cx)));
  EXPECT_EQ(snapshot(previous_), before);
  EXPECT_EQ(store_.slot_count(), slots);
  EXPECT_EQ(store_.live(), before.size());
}

TEST_F(Remount, StaleWindowGivesTheRetainedListBackWhole) {
  const std::vector<Snapshot> before = snapshot(previous_);
  // New rows come out far shorter than estimated: the window no longer reaches the
  // viewport's bottom once laid out.
  feed_.row_height = 1;
  scroll_to(300);
  Context cx = context();
  EXPECT_TRUE(std::holds_alternative<Stale>(remount(cx)));
  EXPECT_EQ(snapshot(previous_), before);
  EXPECT_TRUE(spare_.empty());
  EXPECT_GT(spare_.capacity(), 0u) << "the new list's storage is kept";
  EXPECT_GT(store_.slot_count(), 0u) << "the laid-out store is back in its slot";
}

TEST_F(Remount, FocusedRowOutsideTheWindowKeepsItsEditStatesOnly) {
  // Row 2 holds a live field; it scrolls out of the window while focused.
  VirtualStackState& state = stacks_.at("app/vp/rows");
  el::VirtualRows rows = el::virtual_rows::make(
      [](Feed&, std::uint64_t i) { return key_of(i); },
      [](Feed& f, std::uint64_t i) {
        el::El row = row_of(f, i);
        if (i == 2) {
          el::El field = el::El::text_input(el::EditState::from_text("draft"), el::TextStyle{}).key("field");
          field.edit_mut()->live = true;
          field.edit_mut()->editor = std::make_shared<int>(1);
          row = std::move(row).child(std::move(field));
        }
        return row;
      },
      feed_.count);
  state.builder = el::Rc<el::VirtualRows>::make(std::move(rows));
  state.focused_row_key = key_of(2);
  EditStates kept;
  scroll_to(1000);
  Context cx = context();
  cx.focused_key = "app/vp/rows/row-2/field";
  cx.kept_edit_states = &kept;
  RemountResult result = remount(cx);
  ASSERT_TRUE(std::holds_alternative<Done>(result));
  ASSERT_GT(list().start, 2u);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept.begin()->first, "app/vp/rows/row-2/field");
  EXPECT_EQ(kept.begin()->second->state.text, "draft");
  const std::vector<std::string> mounted = stack_rows(std::get<Done>(result).outcome.nodes);
  EXPECT_EQ(std::count(mounted.begin(), mounted.end(), key_of(2)), 0) << "the focused row is not mounted";
}

struct Rows {
  std::uint64_t seen_scope = 0;
};

TEST(BuildRow, KeyScopeAndRepeatedKeys) {
  Rows state;
  el::VirtualRows rows = el::virtual_rows::make([](Rows&, std::uint64_t i) { return key_of(i); },
                                                [](Rows& s, std::uint64_t) {
                                                  s.seen_scope = current_scope_key();
                                                  return el::El().key("own").child(el::El().key("a")).child(el::El().key("a"));
                                                },
                                                3);
  const el::HandlerStates states{.primary = el::StateRef::of(state), .secondary = std::nullopt};
  memo::MemoTable table;
  MemoScopeGuard guard = open_view_scope(std::move(table), ViewEnv{});
  std::vector<DuplicateKey> problems;
  el::El row = build_row(rows, states, "app/list", "row-1", 1, &problems);
  close_scope(guard);
  EXPECT_EQ(row.key(), "row-1") << "the row key replaces the builder's own";
  EXPECT_EQ(state.seen_scope, row_scope_id("app/list", "row-1")) << "built under the row's scope key";
  ASSERT_EQ(row.children().size(), 2u);
  EXPECT_EQ(row.children()[1].key(), "a#dup1");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].key, "a");
  EXPECT_NE(problems[0].message.find("duplicate sibling key a under app/list/row-1"), std::string::npos)
      << problems[0].message;
  // Without an open scope the builder still runs.
  EXPECT_EQ(build_row(rows, states, "app/list", "row-2", 2, &problems).key(), "row-2");
  EXPECT_EQ(row_scope_id("app/list", "row-1"), row_scope_id("app/list", "row-1"));
  EXPECT_NE(row_scope_id("app/list", "row-1"), row_scope_id("app/list", "row-2"));
  EXPECT_NE(row_scope_id("", ""), 0u);
}

}  // namespace
}  // namespace kelp::commit::remount
