// Finding a laid-out text by its keys alone: the cache's own record, stamped, indexed
// and timed as `layout` does on an exact hit; anything else is left to `layout`.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "kelp/text/keys.h"
#include "kelp/text/layout.h"
#include "kelp/text/text_cx.h"
#include "kelp/text/testing/shared_cx.h"

namespace kelp::text {
namespace {

class CachedLayout : public kelp::text::testing::SharedTextCx<CachedLayout> {
 protected:
  TextStyle style_;
};

struct Case {
  const char* name;
  std::uint32_t wrap;
  float width;
  LineAlign alignment;
  std::vector<BlockKind> blocks;
};

TEST_F(CachedLayout, FindsOnlyTheExactLayout) {
  const std::vector<Case> cases = {
      {"one line", 0, unbounded, LineAlign::Start, {}},
      {"wrapped", 1, 80, LineAlign::Start, {}},
      {"wrapped and centred", 1, 80, LineAlign::Centre, {}},
      {"a list item", 1, 80, LineAlign::Start, {{.kind = 1, .level = 1}, {.kind = 0, .level = 0}}},
  };
  const std::string text = "a cached text that wraps at eighty pixels\nnext";
  const std::uint64_t key = cache_key(text, {}, style_, 1, 0, 0, {});
  for (const Case& c : cases) {
    clear_caches(*cx_);
    const LayoutLookup lookup{.content_key = key,
                              .max_width = c.width,
                              .blocks = c.blocks,
                              .wrap = c.wrap,
                              .alignment = c.alignment,
                              .text_bytes = text.size()};
    EXPECT_EQ(cached_layout(*cx_, lookup), nullptr) << c.name;
    const LayoutRequest request{.key_given = true,
                                .content_key = key,
                                .text = text,
                                .max_width = c.width,
                                .blocks = c.blocks,
                                .style = &style_,
                                .wrap = c.wrap,
                                .alignment = c.alignment};
    const base::Rc<TextLayout> made = layout(*cx_, request);
    end_frame(*cx_);
    int timed = 0;
    cx_->text_phase = [&](std::chrono::nanoseconds) { ++timed; };
    const base::Rc<TextLayout>* hit = cached_layout(*cx_, lookup);
    cx_->text_phase = nullptr;
    ASSERT_NE(hit, nullptr) << c.name;
    EXPECT_TRUE(hit->same_record(made)) << c.name;
    EXPECT_EQ(timed, 1) << c.name;
    const auto entry = cx_->layouts.find(cx_->latest_layouts.at(key));
    ASSERT_NE(entry, cx_->layouts.end()) << c.name;
    EXPECT_TRUE(entry->second.value.same_record(made)) << c.name;
    EXPECT_EQ(entry->second.last_used, cx_->text_frame) << c.name;
    // Another width of the same text is broken again by `layout`, not found here.
    LayoutLookup narrower = lookup;
    narrower.wrap = 1;
    narrower.max_width = 40;
    const std::uint32_t rewraps = cx_->rewraps;
    EXPECT_EQ(cached_layout(*cx_, narrower), nullptr) << c.name;
    EXPECT_EQ(cx_->rewraps, rewraps) << c.name;
  }
  // Hits on two widths of one text, through either call, keep the content index on the
  // one used last: the next width change re-breaks that one.
  clear_caches(*cx_);
  const auto at = [&](float width) {
    return LayoutLookup{.content_key = key, .max_width = width, .wrap = 1, .text_bytes = text.size()};
  };
  const auto request_at = [&](float width) {
    return LayoutRequest{
        .key_given = true, .content_key = key, .text = text, .max_width = width, .style = &style_, .wrap = 1};
  };
  const base::Rc<TextLayout> wide = layout(*cx_, request_at(80));
  const base::Rc<TextLayout> narrow = layout(*cx_, request_at(40));
  const auto latest = [&] { return cx_->layouts.at(cx_->latest_layouts.at(key)).value; };
  const std::vector<std::pair<float, bool>> hits = {{80, true}, {40, false}, {80, false}, {40, true}, {80, true}};
  for (const auto& [width, by_lookup] : hits) {
    const base::Rc<TextLayout> got = by_lookup ? *cached_layout(*cx_, at(width)) : layout(*cx_, request_at(width));
    EXPECT_TRUE(got.same_record(width == 80 ? wide : narrow)) << width;
    EXPECT_TRUE(latest().same_record(got)) << width << (by_lookup ? " found" : " laid out");
  }

  // A new text language empties the caches before the lookup.
  const LayoutLookup one_line{.content_key = key, .text_bytes = text.size()};
  layout(*cx_, {.key_given = true, .content_key = key, .text = text, .style = &style_});
  ASSERT_NE(cached_layout(*cx_, one_line), nullptr);
  set_text_language("de");
  EXPECT_EQ(cached_layout(*cx_, one_line), nullptr);
  set_text_language("");
}

}  // namespace
}  // namespace kelp::text
