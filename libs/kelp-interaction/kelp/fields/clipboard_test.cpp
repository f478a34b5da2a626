// The clipboard request of a transaction: the last write wins whole.
#include "kelp/fields/clipboard.h"

#include <gtest/gtest.h>

namespace kelp::frame_effects {
namespace {

TEST(ClipboardRequest, TheLastWriteWinsWhole) {
  struct Case {
    const char* name;
    bool second_rich;  // the second write is a whole write with HTML
    std::optional<std::string> html;
  };
  const std::vector<Case> cases = {
      {"plain text after a rich write drops the earlier HTML", false, std::nullopt},
      {"a rich write after a rich write keeps only its own HTML", true, "<b>two</b>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runtime::Tx tx;
    set_clipboard(tx, {.text = "one", .html = "<b>one</b>"});
    if (c.second_rich) {
      set_clipboard(tx, {.text = "two", .html = "<b>two</b>"});
    } else {
      set_clipboard_text(tx, "two");
    }
    ASSERT_TRUE(tx.clipboard.has_value());
    EXPECT_EQ(tx.clipboard->text, "two");
    EXPECT_EQ(tx.clipboard->html, c.html);
  }
}

}  // namespace
}  // namespace kelp::frame_effects
