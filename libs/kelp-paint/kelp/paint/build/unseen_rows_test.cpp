/*
 * Checks row_visible on single rectangles, then unseen_rows on whole stacks of pending keys. The
 * second test resolves each key in two steps, from name to node id and from id to a position in
 * the drawn rectangles.
 */
#include "kelp/paint/build/unseen_rows.h"

#include <gtest/gtest.h>

namespace kelp::paint::build {
namespace {

TEST(UnseenRows, VisibilityInsideClipAndWindow) {
  const Vec4 none = draw::CLIP_UNBOUNDED;
  // Rectangles and window share one unit while the clip is in scaled pixels: at scale 2 the row at
  // y 150 starts at 300, below the clip's end at 200, yet y 199 still lies inside the window's
  // 200.
  struct Case {
    const char* what;
    DrawnRect r;
    Vec4 clip;
    bool visible;
  } cases[] = {
      {"inside", {10, 10, 50, 20}, none, true},
      {"far below", {10, 900, 50, 20}, none, false},
      {"one pixel row inside", {10, 199, 50, 20}, none, true},
      {"clipped by its viewport", {10, 150, 50, 20}, {0, 0, 400, 200}, false},
      {"zero width", {10, 10, 0, 20}, none, false},
      {"not painted", {}, none, false},
  };
  for (const Case& c : cases) EXPECT_EQ(row_visible(c.r, c.clip, 2, 300, 200), c.visible) << c.what;
}

TEST(UnseenRows, UnseenRowsOfEveryStackAndEmptiedSets) {
  std::unordered_map<std::string, commit::NodeId> keys{{"list/a", 1}, {"list/b", 2}, {"other/c", 3}};
  commit::IdIndex index{{1, 0}, {2, 1}, {3, 2}};
  const std::vector<DrawnRect> drawn{{0, 10, 100, 20}, {0, 500, 100, 20}, {0, 900, 100, 20}};
  runtime::virtual_list::KeySet first{"a", "b", "gone"};
  runtime::virtual_list::KeySet second{"c"};
  std::vector<PendingRows> stacks{{"list", &first}, {"other", &second}};
  // "list/b" at y 500 and "other/c" at 900 lie below the window; "gone" has no node id and adds
  // nothing.
  const auto unseen = unseen_rows(stacks, {.key_index = &keys,
                                           .index_of = &index,
                                           .drawn = drawn,
                                           .window_w = 300,
                                           .window_h = 200,
                                           .scale = 1});
  EXPECT_EQ(unseen, (std::vector<commit::NodeId>{2, 3}));
  EXPECT_TRUE(first.empty());
  EXPECT_TRUE(second.empty());
}

}  // namespace
}  // namespace kelp::paint::build
