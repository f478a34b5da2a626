// The raster cache's budget, kept by the window's own frames: a colour icon
// drawn large fills the cache past its budget; once it is no longer drawn, the
// next frames' sweep evicts it and keeps what is still shown.
#include <gtest/gtest.h>

#include <cstdint>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/text/emit.h"
#include "kelp/text/icon.h"
#include "kelp/text/raster_cache.h"

namespace kelp::runtime::paint {
namespace {

using testing::Window;

const text::IconSource kBigIcon{"<rect width=\"16\" height=\"16\" fill=\"#ff0000\"/>", 16};
const text::IconSource kSmallIcon{"<rect width=\"16\" height=\"16\" fill=\"#00ff00\"/>", 16};

bool big_icon_shown = true;

el::El icons_view(el::StateRef) {
  el::El column = el::El::column().key("app").child(el::El::icon(kSmallIcon, 20).key("small"));
  // 1050 pixels a side: 4.4 MB, past the 4 MiB budget on its own.
  if (big_icon_shown) column = std::move(column).child(el::El::icon(kBigIcon, 1050).key("big"));
  return column;
}

TEST(RasterCacheFrames, AnIconNoLongerDrawnIsEvictedOncePastTheBudget) {
  big_icon_shown = true;
  Window w(icons_view);
  w.frame(0);
  w.frame(0.1);
  const text::ColorIconCache& cache = w.rt.text_cx->paint->color_icons;
  ASSERT_EQ(cache.images.size(), 2u);
  EXPECT_GT(cache.bytes, text::raster_cache::kBudget) << "the big icon is drawn and kept while it is used";
  big_icon_shown = false;
  w.commit_next_frame();
  // Its exit fades it out over a few frames; the frame after the last one
  // that drew it still finds its mark, the one after that evicts it.
  for (int i = 0; i < 12; ++i) w.frame(0.1);
  ASSERT_EQ(cache.images.size(), 1u);
  EXPECT_EQ(cache.bytes, 20u * 20 * 4) << "the count is exact again";
}

}  // namespace
}  // namespace kelp::runtime::paint
