// A label whose text changes every frame builds its layout into the storage of the ones
// the caches dropped: once the caches are full, its frames take no heap block.
#include "kelp/text/layout_storage.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/testing/counting_new.h"
#include "kelp/text/layout.h"
#include "kelp/text/text_cx.h"

namespace kelp::text {
namespace {

// A window of labels holding their layouts as its nodes do; every frame one of them
// shows a text never laid out before, and the one it showed is released.
struct ChangingLabels {
  TextCx& cx;
  TextStyle style;
  std::vector<base::Rc<TextLayout>> shown = std::vector<base::Rc<TextLayout>>(49);
  int stamp = 0;

  void frame() {
    ++stamp;
    const std::size_t row = static_cast<std::size_t>(stamp) * 11 % shown.size();
    const std::string text = "row " + std::to_string(row) + " #" + std::to_string(stamp);
    shown[row] = layout(cx, {.text = text, .scale = 1.25f, .style = &style});
    end_frame(cx);
  }
};

TEST(LayoutStorage, ALabelChangedEveryFrameTakesNoHeapBlockOnceTheCachesAreFull) {
  TextCx cx({}, "Inter", "Inter");
  ChangingLabels labels{.cx = cx};
  // The caches keep the older layouts up to their budget, then drop as many as a frame
  // makes; a turn of the cache after that, every list in use has been through the storage.
  std::size_t held = 0;
  while (cx.layouts.size() > held || labels.stamp < 100) {
    ASSERT_LT(labels.stamp, 20000) << "the layout cache never filled";
    held = cx.layouts.size();
    labels.frame();
  }
  for (std::size_t i = 0; i < 2 * held; ++i) labels.frame();
  const std::uint32_t built = cx.full_layouts;
  const std::size_t before = bench_support::heap_blocks();
  for (int i = 0; i < 100; ++i) labels.frame();
  EXPECT_EQ(bench_support::heap_blocks() - before, 0u);
  EXPECT_EQ(cx.full_layouts - built, 100u);  // every frame built a layout
  EXPECT_GT(cx.layout_storage.clusters.size() + cx.layout_storage.glyphs.size(), 0u);
}

}  // namespace
}  // namespace kelp::text
