// Copying across the rows of a virtual list that are not built: rows whose element tree
// repeats a sibling key are reported and renamed as live rows are, and the copy goes
// on; a copy that stops at the 10,000-row limit says it was cut.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/keys/dispatch.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/testing/bare_window.h"
#include "kelp/selection/rows/frame.h"
#include "kelp/window_state/window_state.h"

namespace kelp::selection::rows {
namespace {

using el::El;

struct LimitFeed {
  std::uint64_t rows = 0;
  bool twin_keys = false;  // each row holds two texts under one key
};

El limit_text(std::string text, std::string key) {
  El e = El::text(std::move(text));
  e.text_mut().selectable = 1;
  return std::move(e).key(std::move(key));
}

El limit_row(const LimitFeed& f, std::uint64_t i) {
  El row = El::column().height(20).child(limit_text("Row " + std::to_string(i), "t"));
  if (f.twin_keys) row = std::move(row).child(limit_text("Twin " + std::to_string(i), "t"));
  return row;
}

El limit_view(const LimitFeed& f) {
  El list = El::column()
                .key("list")
                .virtual_rows([](const LimitFeed&, std::uint64_t i) { return "r" + std::to_string(i); }, limit_row,
                              f.rows, 20)
                .growth({});
  return El::column()
      .key("app")
      .selection_scope()
      .child(limit_text("Header", "head"))
      .child(El::column().key("vp").scroll(el::ScrollKind::Plain).height(100).child(std::move(list)))
      .child(limit_text("Footer", "foot"));
}

struct LimitWindow {
  std::unique_ptr<runtime::testing::BareWindow> bare;
  window_state::WindowState* rt = nullptr;
  explicit LimitWindow(LimitFeed feed) {
    bare = std::make_unique<runtime::testing::BareWindow>(runtime::testing::BareSpec{
        .view = [](el::StateRef s) { return limit_view(s.as<LimitFeed>()); },
        .state = runtime::app_state(std::move(feed)),
        .text = true,
        .width = 320.0f,
        .height = 480.0f,
        .services = runtime::paint::window_services()});
    rt = &bare->state();
    bare->frame(0.016, 0.016);
    bare->frame(0.016, 0.016);
  }
  std::optional<std::string> command(char32_t ch) {
    runtime::Tx tx;
    focus::dispatch_key(*rt, el::KeyEvent{.key = el::CommandKey{ch}, .cmd = true}, false, tx);
    if (!tx.clipboard) return std::nullopt;
    return tx.clipboard->text;
  }
  void select_all_from_header() {
    rt->selection.state.anchor_key = "app/head";
    rt->selection.state.anchor_text = "Header";
    rt->selection.state.anchor_offset = 0;
    command(U'a');
  }
};

TEST(RowsCopyLimits, UnbuiltRowsWithRepeatedSiblingKeysAreRenamedAndCopied) {
  LimitWindow w({.rows = 60, .twin_keys = true});
  w.select_all_from_header();
  ASSERT_TRUE(w.rt->selection.state.focus);
  const std::optional<std::string> copied = w.command(U'c');
  ASSERT_TRUE(copied);
  // A row far outside the window was built for the copy, both its texts with it.
  EXPECT_NE(copied->find("Row 50\nTwin 50"), std::string::npos);
  EXPECT_TRUE(copied->ends_with("Twin 59\nFooter"));
}

TEST(RowsCopyLimits, ACopyThatStopsAtTheRowLimitSaysItWasCut) {
  for (const std::uint64_t rows : {std::uint64_t{200}, std::uint64_t{10'050}}) {
    LimitWindow w({.rows = rows});
    w.select_all_from_header();
    const std::optional<CopiedText> copied = copy_text(*w.rt);
    ASSERT_TRUE(copied) << rows;
    EXPECT_EQ(copied->cut, rows > 10'000) << rows;
    // Rows past the limit are missing from the text.
    EXPECT_EQ(copied->text.find("Row " + std::to_string(rows - 1) + "\n") != std::string::npos, rows <= 10'000)
        << rows;
  }
}

}  // namespace
}  // namespace kelp::selection::rows
