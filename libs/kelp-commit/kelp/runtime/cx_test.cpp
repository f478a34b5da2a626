#include "kelp/runtime/cx.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kelp::runtime {
namespace {

Cx parent_with_read() {
  Cx cx;
  cx.reads->push({.key = "list"});
  cx.window.size = 14.0f;
  return cx;
}

TEST(CxForkJoin, ReadsOfTheNestedCallMergeOnce) {
  Cx parent = parent_with_read();
  Cx child = Cx::fork(parent);
  EXPECT_EQ(child.reads->size(), 1u);
  child.reads->push({.key = "story"});
  child.reads->push({.key = "story"});
  Cx::join(parent, std::move(child));
  EXPECT_EQ(parent.reads->size(), 2u);  // "list" inherited does not double; "story" once

  Cx quiet = Cx::fork(parent);
  Cx::join(parent, std::move(quiet));
  EXPECT_EQ(parent.reads->size(), 2u);
}

TEST(CxForkJoin, CustomComparisonsAreToldApartByIdentity) {
  Cx parent;
  const el::SharedFn<bool(const el::Rect&, const el::Rect&)> cmp([](const el::Rect&, const el::Rect&) { return true; });
  parent.reads->push({.compare = cmp, .key = "k"});
  Cx child = Cx::fork(parent);
  child.reads->push({.compare = cmp, .key = "k"});
  child.reads->push({.key = "k"});
  child.reads->push({.compare = SharedCompare([](const el::Rect&, const el::Rect&) { return false; }), .key = "k"});
  Cx::join(parent, std::move(child));
  EXPECT_EQ(parent.reads->size(), 3u);
}

TEST(CxForkJoin, OnlyOutputResultsAndStickyComeBack) {
  struct Case {
    bool parent_sticky, child_sticky, joined;
  };
  for (const Case c : {Case{true, false, true}, Case{false, true, true}, Case{false, false, false}}) {
    Cx parent = parent_with_read();
    parent.sticky = c.parent_sticky;
    Cx child = Cx::fork(parent);
    child.sticky = c.child_sticky;
    child.window.size = 20.0f;  // the nested caller's own window values stay its own
    child.output.keys.push_back("story/root");
    child.result_float = 2.5f;
    child.result_byte = 7;
    Cx::join(parent, std::move(child));
    EXPECT_EQ(parent.sticky, c.joined);
    EXPECT_EQ(parent.window.size, 14.0f);
    EXPECT_EQ(parent.output.keys, std::vector<std::string>{"story/root"});
    EXPECT_EQ(parent.result_float, 2.5f);
    EXPECT_EQ(parent.result_byte, 7);
  }
}

TEST(CxForkJoinDeathTest, BorrowMisuseStops) {
  EXPECT_DEATH(
      {
        Cx parent;
        auto held = parent.reads->borrow_mut();
        Cx::fork(parent);
      },
      "already mutably borrowed");
  EXPECT_DEATH(
      {
        Cx parent;
        Cx child = Cx::fork(parent);
        auto held = parent.reads->borrow_mut();
        Cx::join(parent, std::move(child));
      },
      "already borrowed");
}

// A context made over a list kept from an earlier run starts with none of its reads,
// as a context with a list of its own does, and writes into that very list.
TEST(CxReads, AContextOverAKeptListStartsEmptyAndWritesIntoIt) {
  auto kept = std::make_unique<ReadList>();
  kept->push({.key = "earlier"});
  kept->push({.key = "older"});
  const ReadList* const list = kept.get();
  // The context with a list of its own comes first, while the kept list still lives:
  // its own list can then never be an allocation at the kept list's address.
  for (const bool given : {false, true}) {
    Cx cx(given ? std::move(kept) : nullptr);
    EXPECT_EQ(cx.reads->size(), 0u) << given;
    EXPECT_EQ(cx.reads.get() == list, given);
    cx.read_rect("now");
    cx.read_rect("now");
    const std::vector<LayoutRead> reads = cx.reads->copy();
    ASSERT_EQ(reads.size(), 1u) << given;
    EXPECT_EQ(reads[0].key, "now");
  }
}

TEST(CxReadsDeathTest, ClearingABorrowedListStops) {
  EXPECT_DEATH(
      {
        ReadList reads;
        auto held = reads.borrow_mut();
        reads.clear();
      },
      "already borrowed");
}

}  // namespace
}  // namespace kelp::runtime
