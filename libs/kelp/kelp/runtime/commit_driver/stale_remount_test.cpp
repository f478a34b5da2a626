// A scroll that only moves a list's window remounts it; when the rows it builds measure
// shorter than the window was chosen for, the remount gives way to the full view step,
// which counts its first pass as one that already followed a layout. A list whose rows
// never settle therefore ends after eight runs of the view there, where a full commit of
// its own runs the view nine times before it builds every row.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::commit_driver {
namespace {

using paint::testing::NoState;
using paint::testing::Window;

int shrinking_view_runs = 0;
bool shrinking = false;  // every view run builds the rows half as tall as the last

float shrinking_row_height() { return shrinking ? 10.0f / std::pow(2.0f, static_cast<float>(shrinking_view_runs)) : 20.0f; }

// A viewport 150 points tall over 10,000 rows, 20 points tall until they start shrinking
// (too many for the window to take them all in before the view step's last resort).
el::El shrinking_rows_view(el::StateRef) {
  ++shrinking_view_runs;
  el::El rows = el::El::column()
                    .key("rows")
                    .virtual_rows([](const NoState&, std::uint64_t i) { return "r" + std::to_string(i); },
                                  [](const NoState&, std::uint64_t) { return el::El().height(shrinking_row_height()); }, 10000,
                                  20)
                    .growth({});
  return el::El::column().key("app").size(320, 200).child(
      el::El::column().key("vp").scroll(el::ScrollKind::Plain).height(150).child(std::move(rows)));
}

TEST(StaleRemount, AStaleRemountHandsOverToAViewStepWhoseFirstPassCountsAsRepeated) {
  struct Case {
    const char* name;
    bool state_changed;  // a full commit, else a scroll that remounts the list
    int shrinking_view_runs;
  };
  for (const Case& c : {Case{"a scroll that remounts", false, 8}, Case{"a full commit", true, 9}}) {
    SCOPED_TRACE(c.name);
    shrinking = false;
    Window w(shrinking_rows_view);
    w.frame(0.1);
    w.frame(0.1);
    shrinking = true;
    shrinking_view_runs = 0;
    w.driver.state.scroll_states.at(w.node("vp").id).y.offset = 1000;
    if (c.state_changed) w.commit_next_frame();
    w.frame(0.1);
    EXPECT_EQ(w.driver.last_road, c.state_changed ? commit::Road::Full : commit::Road::Remount);
    EXPECT_EQ(shrinking_view_runs, c.shrinking_view_runs);
    EXPECT_EQ(w.rt.virtual_stacks.at(w.node("rows").key_path).list.end, 10000u) << "every row is built";
  }
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
