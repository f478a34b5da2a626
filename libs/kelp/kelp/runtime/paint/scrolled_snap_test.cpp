// A box that paints hands its pixel-snapping reference to its children, so that
// a child centred in it stays centred on whole pixels; a scrolled container does
// not, since the scroll moves its children away from the box the reference was
// taken from.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "kelp/el/el.h"
#include "kelp/keys/gesture_entry.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint {
namespace {

// A 300 x 100 list with a background, holding ten 300 x 40 rows.
el::El snapped_list_view(el::StateRef) {
  el::El list = el::El::column().key("list").size(300, 100).background({1, 1, 1, 1}).scroll(el::ScrollKind::Plain);
  for (int i = 0; i < 10; ++i) {
    list = std::move(list).child(el::El().key("row" + std::to_string(i)).size(300, 40).background({0, 0, 0, 1}));
  }
  return el::El::column().key("app").size(320, 200).child(std::move(list));
}

TEST(ScrolledSnap, AScrolledContainerHandsItsChildrenNoSnapReference) {
  testing::Window w(snapped_list_view);
  w.frame(0.25);
  w.frame(0.25);
  const auto reference = [&] { return w.road.tables().states[w.index("list")].snap_reference; };
  ASSERT_DOUBLE_EQ(w.offset("list"), 0);
  EXPECT_TRUE(reference().present) << "at rest at the top the box's reference reaches its rows";

  gesture::queue_wheel(w.rt, {.dy = -30.5f, .x = 100, .y = 50, .precise = true});
  for (int i = 0; i < 20; ++i) w.frame(0.1);
  ASSERT_NEAR(w.offset("list"), 30.5, 0.01);
  EXPECT_FALSE(reference().present) << "the scroll moves the rows off the box's reference";
}

}  // namespace
}  // namespace kelp::runtime::paint
