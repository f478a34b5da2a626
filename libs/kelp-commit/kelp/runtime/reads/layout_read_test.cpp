/*
 * Checks when a read counts as changed, how a list of reads drops repeats and which stored answers
 * survive `drop_unread`. The comparison cases vary one base rectangle around the 0.5 limit, so
 * each expectation hangs on a single value. The last test registers reads through `read_rect`,
 * first on a parent and then on a fork of it, and counts what the parent holds after the join.
 */
#include "kelp/runtime/reads/layout_read.h"

#include <gtest/gtest.h>

namespace kelp::runtime {
namespace {

const el::Rect kAt{10, 20, 30, 40};

el::Rect shifted(float by) { return {kAt.x + by, kAt.y, kAt.width, kAt.height}; }

TEST(LayoutRead, ToleranceChanges) {
  const LayoutRead read{.compare = Tolerance{}, .key = "k"};
  struct Case {
    Answer before, after;
    bool changed;
  };
  // The limit itself is not a change: x going from 10 to 10.5 stays equal, while 10.51 and 9.49
  // count as moved. A rectangle that appears or vanishes is a change whatever its values, but
  // absent before and after is none.
  const Case cases[] = {
      {kAt, shifted(0.5f), false}, {kAt, shifted(0.51f), true}, {kAt, shifted(-0.51f), true},
      {kAt, el::Rect{10, 20, 30, 40.6f}, true}, {std::nullopt, kAt, true}, {kAt, std::nullopt, true},
      {std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) EXPECT_EQ(read.changed(c.before, c.after), c.changed);
}

TEST(LayoutRead, CustomComparisonIsAskedOnlyWithBothAnswers) {
  int calls = 0;
  const SharedCompare same_width([&calls](const el::Rect& a, const el::Rect& b) {
    ++calls;
    return a.width == b.width;
  });
  const LayoutRead read{.compare = same_width, .key = "k"};
  EXPECT_TRUE(read.changed(std::nullopt, kAt));
  EXPECT_TRUE(read.changed(kAt, std::nullopt));
  EXPECT_FALSE(read.changed(std::nullopt, std::nullopt));
  // Presence alone settles the three calls above, so the callable needs no handling for a missing
  // rectangle.
  EXPECT_EQ(calls, 0);
  // The callable answers "equal", the opposite of `changed`: x moves by 100, far past the default
  // limit, yet the width stays 30 and nothing changed.
  EXPECT_FALSE(read.changed(kAt, shifted(100)));
  EXPECT_TRUE(read.changed(kAt, el::Rect{10, 20, 31, 40}));
  EXPECT_EQ(calls, 2);

  const LayoutRead plain{.compare = PlainCompare{.fn = [](const void*, const el::Rect& a, const el::Rect& b) {
                                                   return a.y == b.y;
                                                 }},
                         .key = "k"};
  EXPECT_FALSE(plain.changed(kAt, shifted(5)));
  EXPECT_TRUE(plain.changed(kAt, el::Rect{10, 21, 30, 40}));
}

TEST(LayoutRead, MergeKeepsOneReadPerKeyAndComparison) {
  const SharedCompare a([](const el::Rect&, const el::Rect&) { return true; });
  // The body matches that of `a`, but it is a separate callable; shared comparisons are told apart
  // by identity, not by behaviour.
  const SharedCompare b([](const el::Rect&, const el::Rect&) { return true; });
  const int data = 0;
  const PlainCompare plain{.fn = [](const void*, const el::Rect&, const el::Rect&) { return true; }, .data = &data};
  std::vector<LayoutRead> list;
  LayoutRead::merge(list, "x", Tolerance{}, 1);
  LayoutRead::merge(list, "x", Tolerance{}, 2);  // same: dropped
  LayoutRead::merge(list, "y", Tolerance{}, 3);
  LayoutRead::merge(list, "x", a, 4);
  LayoutRead::merge(list, "x", a, 5);  // the same shared callable
  LayoutRead::merge(list, "x", b, 6);  // another one
  LayoutRead::merge(list, "x", plain, 7);
  LayoutRead::merge(list, "x", plain, 8);
  // The function is the one in `plain` and only the data pointer differs, which is enough to make
  // it another read.
  LayoutRead::merge(list, "x", PlainCompare{.fn = plain.fn, .data = nullptr}, 9);
  std::vector<std::uint64_t> tags;
  for (const LayoutRead& r : list) tags.push_back(r.tag);
  // Tags take no part in the match, and the first read of a pair stays: 2, 5 and 8 are gone, while
  // 1, 4 and 7 remain in the order of insertion.
  EXPECT_EQ(tags, (std::vector<std::uint64_t>{1, 3, 4, 6, 7, 9}));
}

TEST(LayoutReads, DropUnreadKeepsTheAnswersOfReadKeys) {
  LayoutReads reads;
  reads.answers.emplace("a", kAt);
  // An absent answer is still an entry. It has to survive because `b` is registered; only `c`,
  // which no read names, goes.
  reads.answers.emplace("b", std::nullopt);
  reads.answers.emplace("c", kAt);
  LayoutRead::merge(reads.reads, "a", Tolerance{}, 0);
  LayoutRead::merge(reads.reads, "b", Tolerance{}, 0);
  reads.drop_unread();
  EXPECT_EQ(reads.answers.size(), 2u);
  EXPECT_TRUE(reads.answers.contains(std::string_view("a")));
  EXPECT_TRUE(reads.answers.contains(std::string_view("b")));
}

TEST(LayoutReads, SelectionRectsMoveByCountOrHalfAPoint) {
  EXPECT_FALSE(rects_moved({kAt}, {shifted(0.5f)}));
  EXPECT_TRUE(rects_moved({kAt}, {shifted(0.6f)}));
  EXPECT_TRUE(rects_moved({kAt}, {kAt, kAt}));
  EXPECT_FALSE(rects_moved({}, {}));
}

}  // namespace
}  // namespace kelp::runtime

#include "kelp/runtime/cx.h"

namespace kelp::runtime {
namespace {

TEST(ReadRect, AnswersFromTheContextAndRegistersTheRead) {
  Cx cx;
  cx.answers.emplace("card", el::Rect{1, 2, 3, 4});
  EXPECT_EQ(cx.read_rect("card"), (el::Rect{1, 2, 3, 4}));
  EXPECT_EQ(cx.read_rect("missing"), std::nullopt);
  EXPECT_EQ(cx.read_rect("card"), (el::Rect{1, 2, 3, 4}));  // registered once
  EXPECT_EQ(cx.reads->size(), 2u);
  // A nested view call sees the same answers; its reads come back to the parent.
  Cx child = Cx::fork(cx);
  EXPECT_EQ(child.read_rect("card"), (el::Rect{1, 2, 3, 4}));
  EXPECT_EQ(child.read_rect("other"), std::nullopt);
  Cx::join(cx, std::move(child));
  // The fork's read of `card` repeats one the parent has, so only `other` is added and the count
  // goes from 2 to 3.
  EXPECT_EQ(cx.reads->size(), 3u);
}

}  // namespace
}  // namespace kelp::runtime
