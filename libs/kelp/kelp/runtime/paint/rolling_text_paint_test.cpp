// The kit's rolling text in a window: each cluster is its own element, and the
// paint draws every cluster's glyphs once, not the whole text at every cluster.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

el::El one_text_view(el::StateRef) {
  static const kelp_kit::KitTheme theme = kelp_kit::KitTheme::base(false);
  return el::El::column().key("app").child(
      el::El::text(rolling_shown).key("whole").text_style(theme.text_styles.body));
}

// Each glyph's rectangle relative to the first one's.
std::vector<draw::Vec4> from_first(const std::vector<draw::Instance>& glyphs) {
  std::vector<draw::Vec4> out;
  for (const draw::Instance& g : glyphs) {
    out.push_back({g.rect.x - glyphs[0].rect.x, g.rect.y - glyphs[0].rect.y, g.rect.z, g.rect.w});
  }
  return out;
}

// Between two ideographs the text may break: each is a cluster and a piece of the text
// shaped as one line, and the clusters' glyphs lie exactly where the text drawn as one
// element puts them.
TEST(RollingTextPaint, ClustersThatArePiecesOfTheWholeShapingDrawOnce) {
  rolling_shown = "\u4E00\u4E8C\u4E09";
  Window rolling(rolling_paint_view);
  rolling.frame(0.02);
  rolling.frame(2.0);
  Window whole(one_text_view);
  whole.frame(0);
  const std::vector<draw::Instance> clusters = rolling.of_kind(draw::InstanceKind::Glyph);
  const std::vector<draw::Instance> one = whole.of_kind(draw::InstanceKind::Glyph);
  ASSERT_EQ(clusters.size(), 3u);
  ASSERT_EQ(one.size(), 3u);
  EXPECT_EQ(from_first(clusters), from_first(one));
}

}  // namespace
}  // namespace kelp::runtime::paint
