// What painting a text drew from the frame caches, recorded and marked again in a later
// frame: marked again it keeps the atlas pages and the layout glyph entry just as drawing
// the text afresh does; once what it drew from no longer holds, nothing is marked.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kelp/text/emit.h"
#include "kelp/text/layout.h"
#include "kelp/text/testing/shared_cx.h"
#include "kelp/text/text_cx.h"

namespace kelp::text {
namespace {

class TextUseTest : public testing::SharedTextCx<TextUseTest> {
 public:
  // The atlas marks of a frame: each page's use flag and drawn area.
  struct Marks {
    std::vector<bool> used;
    std::vector<std::uint32_t> area;
    bool operator==(const Marks&) const = default;
  };
  Marks marks() const {
    Marks m;
    for (std::size_t i = 0; i < cx_->atlas.page_count(); ++i) {
      m.used.push_back(cx_->atlas.page(i).used_this_frame);
      m.area.push_back(cx_->atlas.page(i).frame_area);
    }
    return m;
  }
  // Draws `layout` as painting does, recording what it uses.
  TextUse recorded(const base::Rc<TextLayout>& layout, float scale = 1) {
    TextUse use;
    std::vector<GlyphQuad> quads;
    begin_use(*cx_, use);
    draw_layout_glyphs(*cx_, layout, 2, 12, quads, scale, -INFINITY, INFINITY);
    end_use(*cx_);
    EXPECT_FALSE(quads.empty());
    return use;
  }
  void draw(const base::Rc<TextLayout>& layout, float scale = 1) {
    std::vector<GlyphQuad> quads;
    draw_layout_glyphs(*cx_, layout, 2, 12, quads, scale, -INFINITY, INFINITY);
  }
  base::Rc<TextLayout> plain(const std::string& s) { return layout_plain(*cx_, s, {}, TextStyle{}, 0, 1, unbounded); }
};

TEST_F(TextUseTest, MarkedAgainItMarksWhatAFreshDrawMarks) {
  const auto layout = plain("Kept label");
  begin_paint(*cx_, 0);
  TextUse use = recorded(layout);
  ASSERT_TRUE(use.reusable);
  ASSERT_NE(use.atlas.pages, 0u);
  ASSERT_EQ(use.layout_count, 1u);
  begin_paint(*cx_, 1);
  const Marks before = marks();
  ASSERT_TRUE(use_again(*cx_, use));
  const Marks again = marks();
  EXPECT_NE(again, before);
  begin_paint(*cx_, 2);
  draw(layout);
  EXPECT_EQ(marks(), again);
}

// Each change of what the recorded drawing drew from: whether marking it again still
// holds, and that a use that no longer holds marks nothing.
TEST_F(TextUseTest, AChangedSourceIsSeen) {
  struct Case {
    const char* what;
    std::function<void(TextUseTest&, const base::Rc<TextLayout>&)> change;
    bool holds;
  };
  const std::vector<Case> cases{
      {"nothing", [](TextUseTest&, const base::Rc<TextLayout>&) {}, true},
      {"another entry erased",
       [](TextUseTest& t, const base::Rc<TextLayout>&) {
         {
           const auto other = t.plain("gone soon");
           t.draw(other);
         }
         clear_caches(*cx_);  // the layout caches held it too
         const std::size_t entries = layout_glyph_cache_size(*cx_);
         begin_paint(*cx_, 0);
         EXPECT_LT(layout_glyph_cache_size(*cx_), entries);
       },
       true},
      {"the entry made anew at another scale",
       [](TextUseTest& t, const base::Rc<TextLayout>& layout) {
         begin_paint(*cx_, 0);
         t.draw(layout, 2);
       },
       false},
      {"the atlas made anew", [](TextUseTest&, const base::Rc<TextLayout>&) { cx_->atlas = GlyphAtlas{}; }, false},
      {"the rendering mode",
       [](TextUseTest&, const base::Rc<TextLayout>&) { set_render_mode(*cx_, cx_->render_mode == 0 ? 1 : 0); }, false},
      {"the entry trimmed",
       [](TextUseTest& t, const base::Rc<TextLayout>&) {
         std::vector<base::Rc<TextLayout>> held;
         for (int i = 0; i < 4200; ++i) {
           held.push_back(t.plain(std::to_string(i)));
           t.draw(held.back());
         }
         begin_paint(*cx_, 0);
       },
       false},
  };
  for (const Case& c : cases) {
    const auto layout = plain(std::string("Label of ") + c.what);
    begin_paint(*cx_, 0);
    TextUse use = recorded(layout);
    ASSERT_TRUE(use.reusable) << c.what;
    begin_paint(*cx_, 0);
    c.change(*this, layout);
    const Marks before = marks();
    EXPECT_EQ(use_again(*cx_, use), c.holds) << c.what;
    if (!c.holds) {
      EXPECT_EQ(marks(), before) << c.what;
    }
  }
}

// A text whose entry is marked again in every frame outlives a trim just as one drawn
// afresh does, while entries of texts not drawn since go.
TEST_F(TextUseTest, AMarkedEntrySurvivesTheTrim) {
  const auto layout = plain("Marked every frame");
  begin_paint(*cx_, 0);
  TextUse use = recorded(layout);
  std::vector<base::Rc<TextLayout>> held;
  // The trim takes the least recently drawn entries first, and among entries of one
  // frame in no set order: every entry of the first frame goes, and none of the last.
  const int drawn_per_frame[] = {1000, 1000, 2100};
  for (int frame = 0; frame < 3; ++frame) {
    begin_paint(*cx_, 0);
    ASSERT_TRUE(use_again(*cx_, use)) << frame;
    for (int i = 0; i < drawn_per_frame[frame]; ++i) {
      held.push_back(plain(std::to_string(frame) + "/" + std::to_string(i)));
      draw(held.back());
    }
  }
  begin_paint(*cx_, 0);  // trims the oldest entries
  ASSERT_LE(layout_glyph_cache_size(*cx_), 3072u);
  EXPECT_TRUE(use_again(*cx_, use));
  const std::size_t entries = layout_glyph_cache_size(*cx_);
  draw(layout);
  EXPECT_EQ(layout_glyph_cache_size(*cx_), entries);  // drawn from the entry it kept
  // The first layout drawn after it, not drawn since, went.
  draw(held.front());
  EXPECT_EQ(layout_glyph_cache_size(*cx_), entries + 1);
}

// Drawing what is placed afresh in every frame leaves a use that is not marked again.
TEST_F(TextUseTest, ColourGlyphsAreNotReusable) {
  const auto layout = plain("\U0001F600");
  begin_paint(*cx_, 0);
  TextUse use;
  std::vector<GlyphQuad> quads;
  begin_use(*cx_, use);
  draw_layout_glyphs(*cx_, layout, 2, 12, quads, 1, -INFINITY, INFINITY);
  end_use(*cx_);
  ASSERT_EQ(quads.size(), 1u);
  ASSERT_NE(quads[0].image, 0u);  // a colour image
  EXPECT_FALSE(use.reusable);
  EXPECT_FALSE(use_again(*cx_, use));
}

}  // namespace
}  // namespace kelp::text
