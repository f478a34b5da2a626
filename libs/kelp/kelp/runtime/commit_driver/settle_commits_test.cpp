// Scroll requests into a virtual list whose rows are not built yet: the frame
// settles them by committing again while the list moves its row window, and the
// request lands on the rows those commits built.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/commit_driver/services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/testing/handler_frames.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime::commit_driver {
namespace {

using el::El;

struct RowsFeed {
  std::uint64_t rows = 400;
};

// app > viewport "vp" (100 high) > a list of rows 20 high, estimated at 10 before
// they are built: each window the list builds near its end moves that end further.
El rows_view(const RowsFeed& f, el::ScrollKind kind) {
  El list = El::column().key("list").virtual_rows(
      [](const RowsFeed&, std::uint64_t i) { return "r" + std::to_string(i); },
      [](const RowsFeed&, std::uint64_t) { return El::column().height(20).width(200); }, f.rows, 10)
                 .growth({});
  return El::column().key("app").child(El::column().key("vp").scroll(kind).height(100).child(std::move(list)));
}

struct RowsWindow : runtime::testing::HandlerFrames {
  explicit RowsWindow(el::ScrollKind kind) {
    start([kind](el::StateRef s) { return rows_view(s.as<RowsFeed>(), kind); }, runtime::app_state(RowsFeed{}));
  }
  const commit::FlatNode* node(std::string_view key) const {
    for (const commit::FlatNode& n : rt->nodes)
      if (n.key == key) return &n;
    return nullptr;
  }
  const commit::ScrollState& scroll() const { return driver->state.scroll_states.at(node("vp")->id); }
};

TEST(SettleCommits, ScrollToEndLandsOnTheLastRowTheSettleCommitsBuilt) {
  for (const el::ScrollKind kind : {el::ScrollKind::Plain, el::ScrollKind::StickToEnd}) {
    SCOPED_TRACE(static_cast<int>(kind));
    RowsWindow w(kind);
    w.frame([](runtime::Tx& tx) { tx.page("vp", -1000); });
    ASSERT_EQ(w.scroll().y.offset, 0.0);
    ASSERT_EQ(w.node("r399"), nullptr);  // far below the row window
    w.frame([](runtime::Tx& tx) { tx.scroll_to_end("vp", false); });
    // The estimate put the end too near; the commit that built the rows there
    // moved it, and the request followed it to the last row in the same frame.
    const commit::FlatNode* last = w.node("r399");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(w.scroll().y.offset, w.scroll().y.max);
    const commit::FlatNode& vp = *w.node("vp");
    EXPECT_NEAR(last->rect.y1 - static_cast<float>(w.scroll().y.offset), vp.rect.y1, 0.5f);
    EXPECT_EQ(w.scroll().pinned, kind == el::ScrollKind::StickToEnd);
  }
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
