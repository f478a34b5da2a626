// The horizontal scroll of a single-line field: it follows the caret out of the visible
// part and keeps still while the caret moves inside it; paint remembers it per field
// while the field has the focus.
#include "kelp/fields/field_scrolls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/rc.h"
#include "kelp/el/edit_state.h"
#include "kelp/text/layout.h"
#include "kelp/text/positions.h"
#include "kelp/text/text_cx.h"

namespace kelp::fields {
namespace {

class FieldScroll : public ::testing::Test {
 protected:
  base::Rc<text::ParaLayout> layout_of(const std::string& text, float scale) {
    text::TextStyle style;
    style.font_size = 13;
    return text::layout_plain(cx_, text, {}, style, 0, scale, text::unbounded);
  }
  static el::EditState at(const std::string& text, std::uint32_t caret) {
    el::EditState s = el::EditState::from_text(text);
    s.anchor = s.caret = caret;
    s.mode = el::LineMode::Single;
    return s;
  }

  text::TextCx cx_{{}, "Inter", "Inter"};
};

TEST_F(FieldScroll, FollowsTheCaretOutOfTheVisiblePart) {
  const std::string text = "the quick brown fox jumps over the lazy dog";
  const auto end = static_cast<std::uint32_t>(text.size());
  for (const float scale : {1.0f, 2.0f}) {
    const base::Rc<text::ParaLayout> layout = layout_of(text, scale);
    auto x = [&](std::uint32_t i) { return text::caret_position(*layout, i).x; };
    const float margin = std::round(1.5f * scale);
    const float width = layout->width / 2;  // half the text shows
    const float limit = margin + layout->width - width;
    const std::uint32_t mid = end / 2;
    struct Case {
      const char* name;
      std::uint32_t caret;
      float previous;  // points
      float scroll;    // pixels
    } cases[] = {
        {"a caret inside the visible part keeps the scroll", mid, x(mid) / (2 * scale), x(mid) / 2},
        {"a caret past the right edge less the margin sits the margin inside it", end, 0,
         x(end) - width + margin},
        {"a caret before the left edge scrolls to it", 2, x(mid) / scale, x(2)},
        {"a caret at the start scrolls home", 0, x(mid) / scale, 0},
        {"a remembered scroll past the end is cut to the limit", end, 10 * layout->width / scale, limit},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << " at scale " << scale);
      EXPECT_NEAR(caret_scroll(at(text, c.caret), *layout, c.previous, scale, width), c.scroll, 1e-3f);
    }
    SCOPED_TRACE("a text narrower than the field never scrolls");
    EXPECT_EQ(caret_scroll(at(text, end), *layout, 40, scale, layout->width + 2 * margin), 0.0f);
  }
}

TEST_F(FieldScroll, IsRememberedWhileTheFieldHasTheFocus) {
  const std::string text = "the quick brown fox jumps over the lazy dog";
  const auto end = static_cast<std::uint32_t>(text.size());
  const float scale = 2;
  const base::Rc<text::ParaLayout> layout = layout_of(text, scale);
  const float width = layout->width / 2;
  text::FieldScrolls scrolls;

  const float scroll = scroll_for(scrolls, "app/field", true, at(text, end), *layout, scale, width);
  EXPECT_GT(scroll, 0.0f);
  EXPECT_FLOAT_EQ(scrolls.stored("app/field"), scroll / scale) << "kept divided by the text scale";
  EXPECT_EQ(scrolls.stored("app/other"), 0.0f);

  // Back inside the visible part: the remembered scroll holds.
  const std::uint32_t inside = end - 3;
  EXPECT_FLOAT_EQ(scroll_for(scrolls, "app/field", true, at(text, inside), *layout, scale, width), scroll);

  // Painted without the focus: forgotten, and focused again it starts at 0 with the caret home.
  EXPECT_EQ(scroll_for(scrolls, "app/field", false, at(text, end), *layout, scale, width), 0.0f);
  EXPECT_EQ(scrolls.stored("app/field"), 0.0f);
  EXPECT_EQ(scroll_for(scrolls, "app/field", true, at(text, 0), *layout, scale, width), 0.0f);
}

}  // namespace
}  // namespace kelp::fields
