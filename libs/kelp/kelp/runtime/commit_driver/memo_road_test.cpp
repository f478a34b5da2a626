// Memoised views in a window: a memoised subtree is handed back without its
// builder running while what it is made of holds, and its nodes are carried
// over; a changed source, a handler's rebuild request naming it, or another
// window environment builds it again. Rows of a virtual list memoise each on
// its own.
#include "kelp/commit/memoise.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/runtime/timing/phase_timer.h"
#include "kelp_kit/scroll_bar/scroll_bar.h"
#include "kelp_kit/scroll_bar/scroll_bar_state.h"

namespace kelp::runtime::commit_driver {
namespace {

using paint::testing::Window;

// With frame timing on, the apply records the node ranges a commit carried over.
struct TimingOn {
  bool saved = std::exchange(timing::thread_timing().frame_timing_on, true);
  ~TimingOn() { timing::thread_timing().frame_timing_on = saved; }
};

// One frame whose tick asks for a commit and lets `ask` fill the transaction.
void commit_frame(Window& w, std::function<void(runtime::Tx&)> ask = {}) {
  const std::uint64_t before = w.rt.commit_count;
  bool due = true;
  w.rt.tick = [&](el::StateRef, runtime::Tx& tx, double) {
    if (!std::exchange(due, false)) return false;
    tx.request_commit();
    if (ask) ask(tx);
    return false;
  };
  w.frame(0.1);
  w.rt.tick = nullptr;
  ASSERT_GT(w.rt.commit_count, before);
}

bool has_key(const Window& w, std::string_view key) {
  return std::ranges::any_of(w.rt.nodes, [&](const commit::FlatNode& n) { return n.key == key; });
}

int card_builds = 0;
std::uint64_t card_source = 1;
std::string card_title = "first";

el::El card_view(el::StateRef) {
  el::El card = commit::memoise("card", card_source, [] {
    ++card_builds;
    return el::El::column()
        .size(200, 80)
        .child(el::El::text(card_title).key("title-" + card_title))
        .child(el::El::group().key("body").child(el::El::text("body")));
  });
  return el::El::column().key("app").child(el::El::text("header")).child(std::move(card));
}

TEST(MemoRoad, AMemoisedSubtreeIsBuiltAgainOnlyWhenWhatItIsMadeOfChanges) {
  const TimingOn timing_on;
  struct Case {
    const char* what;
    std::uint64_t source;
    std::optional<std::string> forget;  // the key a handler asks to have built again
    el::ScrollBarMode bars;
    bool built;
  };
  const Case cases[] = {
      {"nothing changed", 1, std::nullopt, el::ScrollBarMode::WhenScrolling, false},
      {"its source changed", 2, std::nullopt, el::ScrollBarMode::WhenScrolling, true},
      {"its key forgotten", 1, "card", el::ScrollBarMode::WhenScrolling, true},
      {"a prefix of its key forgotten", 1, "ca", el::ScrollBarMode::WhenScrolling, true},
      {"another key forgotten", 1, "body", el::ScrollBarMode::WhenScrolling, false},
      {"the window's scroll bars changed", 1, std::nullopt, el::ScrollBarMode::Always, true},
  };
  for (const Case& c : cases) {
    card_builds = 0;
    card_source = 1;
    card_title = "first";
    Window w(card_view);
    w.frame(0.25);
    w.frame(0.25);
    ASSERT_EQ(card_builds, 1) << c.what;
    ASSERT_TRUE(has_key(w, "title-first"));
    const commit::NodeId card_id = w.node("card").id;

    // The builder would now show another title: only a build shows it.
    card_title = "second";
    card_source = c.source;
    w.rt.scroll_bar_mode = c.bars;
    commit_frame(w, [&](runtime::Tx& tx) {
      if (c.forget) tx.rebuild(*c.forget);
    });
    EXPECT_EQ(card_builds, c.built ? 2 : 1) << c.what;
    EXPECT_EQ(has_key(w, "title-second"), c.built) << c.what;
    EXPECT_EQ(w.node("card").id, card_id) << c.what;
    // An unchanged subtree's nodes are carried over whole: the card, its title,
    // the body and its text.
    const std::vector<interaction::ReusedRange>& kept = w.rt.reused_ranges;
    ASSERT_EQ(kept.size(), c.built ? 0u : 1u) << c.what;
    if (!c.built) {
      EXPECT_EQ(kept[0].first, w.index("card")) << c.what;
      EXPECT_EQ(kept[0].count, 4u) << c.what;
    }

    // What was built again is kept for the commit after.
    commit_frame(w);
    EXPECT_EQ(card_builds, c.built ? 2 : 1) << c.what;
    EXPECT_EQ(w.rt.reused_ranges.size(), 1u) << c.what;
  }
}

// A list that two elements show: the plain group shares it as it is, the card's
// builder copies it and adds a body of its own.
el::Rc<el::SharedChildren> shown_list;
bool repeat_in_body = false;

el::El repeat_view(el::StateRef) {
  el::El card = commit::memoise("card", card_source, [] {
    ++card_builds;
    el::El body = el::El::group().key("body");
    if (repeat_in_body) body = std::move(body).child(el::El::text("one").key("r")).child(el::El::text("two").key("r"));
    return el::El::column().shared_children(shown_list).child(std::move(body));
  });
  return el::El::column()
      .key("app")
      .child(el::El::group().key("plain").shared_children(shown_list))
      .child(std::move(card));
}

// The keys of the nodes whose parent is keyed `parent`, in order.
std::vector<std::string> child_keys(const Window& w, std::string_view parent) {
  const std::uint32_t at = w.index(parent);
  std::vector<std::string> keys;
  for (const commit::FlatNode& n : w.rt.nodes) {
    if (n.parent == at && n.key) keys.emplace_back(*n.key);
  }
  return keys;
}

// The key check keeps its answer for a shared list with the list: a memoised
// subtree handed back every commit still has its repeated keys renamed, and a
// list copied from one found clean is checked again with what was added to it.
TEST(MemoRoad, RepeatedKeysInAMemoisedSubtreeAreRenamedInEveryCommit) {
  const TimingOn timing_on;
  struct Case {
    bool repeat;
    std::vector<std::string> body_keys;
  };
  const Case cases[] = {
      {false, {}},
      {true, {"r", "r#dup1"}},
  };
  for (const Case& c : cases) {
    card_builds = 0;
    card_source = 1;
    repeat_in_body = c.repeat;
    shown_list = el::Rc<el::SharedChildren>::make(
        el::SharedChildren{.items = {el::El::text("a").key("a"), el::El::text("b").key("b")}});
    Window w(repeat_view);
    w.frame(0.25);
    EXPECT_EQ(child_keys(w, "body"), c.body_keys) << "built, repeat " << c.repeat;
    commit_frame(w);
    EXPECT_EQ(card_builds, 1);
    EXPECT_EQ(child_keys(w, "body"), c.body_keys) << "handed back, repeat " << c.repeat;
    // A subtree with a repeat is flattened afresh; one without is carried over.
    EXPECT_EQ(w.rt.reused_ranges.size(), c.repeat ? 0u : 1u);
    // Built again from the list the check has by now found clean.
    card_source = 2;
    commit_frame(w);
    EXPECT_EQ(card_builds, 2);
    EXPECT_EQ(child_keys(w, "body"), c.body_keys) << "built from a checked list, repeat " << c.repeat;
    EXPECT_EQ(child_keys(w, "plain"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(child_keys(w, "card"), (std::vector<std::string>{"a", "b", "body"}));
  }
  shown_list = {};
}

int section_builds = 0;

// A memoised section holding a kit scroll bar over 1000 points of content.
el::El bar_section_view(el::StateRef) {
  static const kelp_kit::KitTheme theme = kelp_kit::KitTheme::base(true);
  el::El section = commit::memoise("section", 1, [] {
    ++section_builds;
    el::El list = el::El::column().size(320, 150).scroll(el::ScrollKind::Plain).child(el::El().size(320, 1000));
    return el::El::column().child(kelp_kit::ScrollBar::view(theme, "memo-area", "scroll", std::move(list)));
  });
  return el::El::column().key("app").child(std::move(section));
}

// The bars of a memoised section are built again for the window's new
// scroll-bar mode and behave as it says.
TEST(MemoRoad, AMemoisedScrollBarTakesTheWindowsNewScrollBarMode) {
  section_builds = 0;
  Window w(bar_section_view);
  w.rt.scroll_bar_mode = el::ScrollBarMode::Always;
  w.frame(0.25);
  w.frame(0.25);
  const auto bar = kelp_kit::scroll_bar_state(w.rt.serial, "memo-area");
  ASSERT_EQ(section_builds, 1);
  ASSERT_EQ(bar->phase, kelp_kit::ScrollPhase::Always);
  commit_frame(w);
  EXPECT_EQ(section_builds, 1) << "the mode holds: the section is handed back";

  w.rt.scroll_bar_mode = el::ScrollBarMode::WhenScrolling;
  commit_frame(w);
  EXPECT_EQ(section_builds, 2);
  // A scroll reports to the bar built for the new mode, which fades while it idles.
  w.driver.state.scroll_states.at(w.node("scroll").id).y.offset = 300;
  commit_frame(w);
  for (int i = 0; i < 10; ++i) w.frame(0.1);
  EXPECT_EQ(bar->phase, kelp_kit::ScrollPhase::AutoHiding);
  EXPECT_EQ(bar->opacity->read().first[0], 0.0f);
  EXPECT_EQ(section_builds, 2);
}

constexpr std::size_t kRows = 40;
std::array<int, kRows> row_builds{};
std::array<std::uint64_t, kRows> row_sources{};

std::string row_key(std::uint64_t i) { return "r" + std::to_string(i); }

// 40 rows of 20 points in a 100-point viewport, each row memoised under its key.
el::El rows_view(el::StateRef) {
  el::El list = el::El::column()
                    .key("list")
                    .virtual_rows([](const paint::testing::NoState&, std::uint64_t i) { return row_key(i); },
                                  [](const paint::testing::NoState&, std::uint64_t i) {
                                    return commit::memoise(row_key(i), row_sources[i], [i] {
                                      ++row_builds[i];
                                      return el::El::column().height(20).child(
                                          el::El::text("row " + std::to_string(i) + " v" +
                                                       std::to_string(row_sources[i]))
                                              .key("v" + std::to_string(row_sources[i])));
                                    });
                                  },
                                  kRows, 20)
                    .growth({});
  el::El viewport = el::El::column().key("vp").size(320, 100).scroll(el::ScrollKind::Plain).child(std::move(list));
  return el::El::column().key("app").child(std::move(viewport));
}

// The rows built before that were built again (rows entering the window are built
// for the first time and are not among them).
std::vector<std::size_t> built_again(const std::array<int, kRows>& before) {
  std::vector<std::size_t> again;
  for (std::size_t i = 0; i < kRows; ++i) {
    if (before[i] > 0 && row_builds[i] > before[i]) again.push_back(i);
  }
  return again;
}

// Whether the last commit carried row `i`'s nodes over from the commit before.
bool row_kept(const Window& w, std::size_t i) {
  const std::uint32_t at = w.index(row_key(i));
  return std::ranges::any_of(w.rt.reused_ranges, [&](const interaction::ReusedRange& r) { return r.first == at; });
}

TEST(MemoRoad, MemoisedRowsOfAVirtualListAreBuiltAgainOneByOne) {
  const TimingOn timing_on;
  row_builds = {};
  row_sources = {};
  Window w(rows_view);
  w.frame(0.25);
  w.frame(0.25);
  ASSERT_EQ(row_builds[2], 1);
  ASSERT_EQ(row_builds[3], 1);
  const std::array<int, kRows> first = row_builds;

  // The whole view runs again: every row is handed back as built.
  commit_frame(w);
  EXPECT_EQ(built_again(first), std::vector<std::size_t>{});
  EXPECT_TRUE(row_kept(w, 2));
  EXPECT_TRUE(row_kept(w, 3));

  // One row's source changes and a handler forgets another row: those two alone are built.
  const std::array<int, kRows> second = row_builds;
  row_sources[2] = 7;
  commit_frame(w, [](runtime::Tx& tx) { tx.rebuild("r3"); });
  EXPECT_EQ(built_again(second), (std::vector<std::size_t>{2, 3}));
  EXPECT_EQ(row_builds[2], 2);
  EXPECT_TRUE(has_key(w, "v7"));
  EXPECT_FALSE(row_kept(w, 2));
  EXPECT_FALSE(row_kept(w, 3));
  EXPECT_TRUE(row_kept(w, 4));
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
