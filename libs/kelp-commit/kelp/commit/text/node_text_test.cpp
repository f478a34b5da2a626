// Laying a reused node's text out again: a text the layout cache holds comes back as the
// cache's own record, found by the key recorded in its body; a key recorded at another
// scale is not trusted, and a secure text is laid out anew every time.
#include "kelp/commit/text/node_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kelp/el/edit_state.h"
#include "kelp/text/testing/shared_cx.h"

namespace kelp::commit::text_layout {
namespace {

class NodeTextAgain : public kelp::text::testing::SharedTextCx<NodeTextAgain> {
 protected:
};

struct Case {
  const char* name;
  std::uint8_t wrap;
  el::TextAlign align;
  std::vector<std::uint16_t> line_kinds;
  bool secure;
  float recorded_scale;  // the scale the body's key was recorded at
};

TEST_F(NodeTextAgain, ComesBackFromTheCacheByItsRecordedKey) {
  constexpr float scale = 2;
  const std::uint16_t bullet = el::block_entry({.kind = el::BlockKind::Bullet, .level = 1});
  const std::vector<Case> cases = {
      {"one line", 0, el::TextAlign::start, {}, false, scale},
      {"wrapped and centred", 1, el::TextAlign::centre, {}, false, scale},
      {"a list item", 1, el::TextAlign::start, {bullet, 0}, false, scale},
      {"key of another scale", 0, el::TextAlign::start, {}, false, 1},
      {"secure", 0, el::TextAlign::start, {}, true, scale},
  };
  for (const Case& c : cases) {
    text::clear_caches(*cx_);
    el::TextBody body("first line of the text\nsecond line");
    body.wrap = c.wrap;
    body.align = c.align;
    body.line_kinds = c.line_kinds;
    body.secure = c.secure;
    body.layout_key = el::LayoutKey{.width = c.recorded_scale, .key = base_key(BodyInputs(body, c.recorded_scale))};
    // The cache also holds the text at the scale its key was recorded at.
    if (c.recorded_scale != scale) layout_body(*cx_, body, 60, c.recorded_scale);
    const NodeText first = layout_body(*cx_, body, 60, scale);
    text::end_frame(*cx_);
    const std::uint32_t full = cx_->full_layouts, rewraps = cx_->rewraps;
    const NodeText again = layout_body(*cx_, body, 60, scale);
    el::TextBody unkeyed(body);
    unkeyed.layout_key.reset();
    const NodeText fresh = layout_body(*cx_, unkeyed, 60, scale);
    EXPECT_EQ(again.layout->scale, scale) << c.name;
    EXPECT_EQ(again.layout->line_count(), first.layout->line_count()) << c.name;
    if (c.secure) {
      EXPECT_FALSE(again.layout.same_record(first.layout)) << c.name;
      EXPECT_TRUE(cx_->layouts.empty()) << c.name;
      continue;
    }
    EXPECT_TRUE(again.layout.same_record(first.layout)) << c.name;
    EXPECT_TRUE(fresh.layout.same_record(first.layout)) << c.name;
    EXPECT_EQ(cx_->full_layouts, full) << c.name;
    EXPECT_EQ(cx_->rewraps, rewraps) << c.name;
    // The entry is stamped with this frame and is its content's latest layout.
    int entries = 0;
    for (const auto& [key, e] : cx_->layouts) {
      if (!e.value.same_record(first.layout)) continue;
      ++entries;
      EXPECT_EQ(e.last_used, cx_->text_frame) << c.name;
      EXPECT_EQ(cx_->latest_layouts.at(e.owner), key) << c.name;
    }
    EXPECT_EQ(entries, 1) << c.name;
  }
}

}  // namespace
}  // namespace kelp::commit::text_layout
