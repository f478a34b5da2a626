// The paragraph blocks a rich text's lines give its layout: one per line, each the kind
// and level its line entry holds; none when every line is a plain paragraph.
#include "kelp/commit/text/body_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kelp/el/edit_state.h"

namespace kelp::commit::text_layout {
namespace {

std::uint16_t entry(el::BlockKind kind, std::uint8_t level = 0) { return el::block_entry({kind, level}); }

TEST(LayoutBlocks, EachLineGivesItsKindAndLevel) {
  struct Case {
    const char* name;
    std::vector<std::uint16_t> line_kinds;
    std::vector<text::BlockKind> want;
  };
  const Case cases[] = {
      {"no lines", {}, {}},
      {"plain lines", {0, 0, 0}, {}},
      {"a plain line with a stray level", {0x0300, 0}, {}},
      {"one bullet", {entry(el::BlockKind::Bullet)}, {{1, 0}}},
      {"every kind and nested lists",
       {0, entry(el::BlockKind::Bullet, 2), entry(el::BlockKind::Numbered, 3), entry(el::BlockKind::Quote),
        entry(el::BlockKind::Code), 0},
       {{0, 0}, {1, 2}, {2, 3}, {3, 0}, {4, 0}, {0, 0}}},
      {"an odd number of lines",
       {entry(el::BlockKind::Code), 0, entry(el::BlockKind::Numbered, 1)},
       {{4, 0}, {0, 0}, {2, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    el::TextBody body;
    body.line_kinds = c.line_kinds;
    EXPECT_EQ(layout_blocks(body), c.want);
  }
}

}  // namespace
}  // namespace kelp::commit::text_layout
