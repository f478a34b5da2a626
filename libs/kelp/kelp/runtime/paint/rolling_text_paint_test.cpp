// The kit's rolling text in a window: each cluster is its own element, and the
// paint draws every cluster's glyphs once, not the whole text at every cluster.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp_kit/rolling_text/rolling_text.h"
#include "kelp_kit/theme/kit_theme.h"

namespace kelp::runtime::paint {
namespace {

using testing::Window;

std::string rolling_shown;

el::El rolling_paint_view(el::StateRef) {
  static const kelp_kit::KitTheme theme = kelp_kit::KitTheme::base(false);
  return el::El::column().key("app").child(
      kelp_kit::RollingText::view({.key = "rolling-paint", .text = rolling_shown}, theme));
}

TEST(RollingTextPaint, DrawsEachClusterOnceAsTheTextChanges) {
  // Words and letters, cut where the text may break and where it may not.
  const struct {
    const char* text;
    std::size_t glyphs;  // without spaces
  } steps[] = {{"Listening", 9}, {"1,234 words", 10}, {"Saved", 5}};
  rolling_shown = steps[0].text;
  Window w(rolling_paint_view);
  for (const auto& s : steps) {
    rolling_shown = s.text;
    w.commit_next_frame();
    w.frame(0.02);
    w.frame(2.0);  // every cluster has rolled in, every old one out
    EXPECT_EQ(w.of_kind(draw::InstanceKind::Glyph).size(), s.glyphs) << s.text;
  }
  // The space between two words keeps its advance although it stands alone.
  const auto width_showing = [&w](const char* text) {
    rolling_shown = text;
    w.commit_next_frame();
    w.frame(0.02);
    w.frame(2.0);
    // From the first cluster's left edge to the last one's right edge.
    float left = 1e9f, right = -1e9f;
    for (const commit::FlatNode& n : w.rt.nodes) {
      if (!n.key || !n.key->starts_with("rolling-paint.")) continue;
      left = std::min(left, n.rect.x0);
      right = std::max(right, n.rect.x1);
    }
    return right - left;
  };
  const float spaced = width_showing("1,234 words");
  const float joined = width_showing("1,234words");
  EXPECT_GT(spaced - joined, 2.0f) << "the space is as wide as a space";
}

}  // namespace
}  // namespace kelp::runtime::paint
