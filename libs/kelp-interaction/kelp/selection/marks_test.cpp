/*
 * Tests anchor lookup and mark rectangles on a small tree of single-line texts. The fixture lays
 * out the texts and attaches their marks, and bounds computes the expected rectangles from caret
 * positions and line edges, independently of the code under test. The tests cover matching by
 * name, path and scope, agreement between indexed and full searches, and the effect of the text
 * scale.
 */
#include "kelp/selection/marks.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "kelp/selection/testing/doc.h"
#include "kelp/text/layout.h"
#include "kelp/text/positions.h"
#include "kelp/text/text_cx.h"

namespace kelp::links {
namespace {

// A range in one text of the fixture; bounds turns a list of these into the rectangle a search
// should report.
struct Place {
  std::uint32_t node, start, end;
};

// Texts with marks, one line each, laid out at scale 1:
//   0 list, 1 list/row-7, 2 list/row-7/#0 "alpha term beta" (term: 6..10),
//   3 list/row-8, 4 list/row-8/holder "term again" (term: 0..4, unnamed: 5..10),
//   5 lone (no parent) "solo" (a mark named row-7/term: 0..4),
//   6 spans "the end" (a span anchored end: 4..7)
class Anchors : public ::testing::Test {
 protected:
  void SetUp() override {
    mark(2, "alpha term beta", {{"term", 6, 10}});
    mark(4, "term again", {{"term", 0, 4}, {std::nullopt, 5, 10}});
    mark(5, "solo", {{"row-7/term", 0, 4}});
    // No marks here, but the call still gives node 6 the layout that bounds dereferences.
    mark(6, "the end", {});
    el::TextSpan span;
    span.start = 4;
    span.end = 7;
    span.anchor = "end";
    // The anchor goes on a span instead of a mark, so the search for "end" exercises the second
    // source of named places.
    n.nodes[6].text.make_mut().spans.push_back(span);
  }

  // The text must repeat the one the node was built with, because the layout is made from this
  // argument while the mark offsets refer to the node's body.
  void mark(std::uint32_t i, std::string text, const std::vector<std::tuple<std::optional<std::string>, std::uint32_t, std::uint32_t>>& marks) {
    text::TextStyle style;
    style.font_size = 16;
    n.nodes[i].text_layout = text::layout_plain(cx, text, {}, style, 0, 1.0f, text::unbounded);
    el::TextBody& body = n.nodes[i].text.make_mut();
    for (const auto& [name, start, end] : marks) body.marks.push_back({.name = name, .start = start, .end = end});
  }

  // The bounds of the places, each measured by the caret positions of its ends.
  commit::Rect bounds(const std::vector<Place>& places) const {
    // Starts inside out, so the first place replaces all four sides; an empty list would leave it
    // that way, and the test skips that case.
    commit::Rect r{1e9f, 1e9f, -1e9f, -1e9f};
    for (const Place& p : places) {
      const commit::FlatNode& node = n.nodes[p.node];
      const text::ParaLayout& layout = *node.text_layout;
      r.x0 = std::min(r.x0, node.rect.x0 + text::caret_position(layout, p.start).x);
      r.x1 = std::max(r.x1, node.rect.x0 + text::caret_position(layout, p.end).x);
      r.y0 = std::min(r.y0, node.rect.y0 + layout.line(0).top);
      r.y1 = std::max(r.y1, node.rect.y0 + layout.line(0).bottom);
    }
    return r;
  }

  text::TextCx cx{{}, "Inter", "Inter"};
  // The rectangles have different origins, so a result that ignored a node's position or picked
  // the wrong node would not match.
  selection::testing::Nodes n{{{.key = "list"},
                               {.key = "list/row-7", .parent = 0},
                               {.key = "list/row-7/#0", .parent = 1, .text = "alpha term beta", .rect = {10, 0, 300, 20}},
                               {.key = "list/row-8", .parent = 0},
                               {.key = "list/row-8/holder", .parent = 3, .text = "term again", .rect = {20, 30, 300, 50}},
                               {.key = "lone", .text = "solo", .rect = {0, 60, 300, 80}},
                               {.key = "spans", .text = "the end", .rect = {0, 90, 300, 110}}}};
};

TEST_F(Anchors, AKeyFindsTheFirstTextWithAMatchingPlaceAndBoundsThemAll) {
  struct Case {
    const char* name;
    std::string key;
    std::optional<std::string> scope;
    std::vector<Place> places;  // the first one's node is the answer; empty: none
  };
  // The second case matches two ways: "row-7/term" reaches node 2 past its "#0" segment, and node
  // 5 because its mark's name itself contains the slash. In the scope case node 2 drops out since
  // its parent path is "list/row-7", while node 4's parent path contains "row-8".
  const Case cases[] = {
      {"a name alone, in every text", "term", std::nullopt, {{2, 6, 10}, {4, 0, 4}}},
      {"a path passing over index segments", "row-7/term", std::nullopt, {{2, 6, 10}, {5, 0, 4}}},
      {"segments that name the text itself", "row-8/holder/term", std::nullopt, {{4, 0, 4}}},
      {"a scope leaves out texts whose parent lacks it", "term", "row-8", {{4, 0, 4}}},
      {"a text without a parent is searched whatever the scope", "row-7/term", "row-8", {{5, 0, 4}}},
      {"a span's anchor", "end", std::nullopt, {{6, 4, 7}}},
      {"nothing carries the name", "beta", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    // No index is passed, so the nodes are visited in ascending order and the first place listed
    // in the case names the expected node.
    const std::optional<runtime::AnchorHit> hit = anchor_rect(1.0f, n.nodes, nullptr, c.scope, c.key);
    // An assertion rather than an expectation, so a case with an unexpected hit stops before
    // c.places.front() is called on an empty list.
    ASSERT_EQ(hit.has_value(), !c.places.empty()) << c.name;
    if (!hit) continue;
    EXPECT_EQ(hit->node, c.places.front().node) << c.name;
    const commit::Rect want = bounds(c.places);
    EXPECT_NEAR(hit->rect.x0, want.x0, 0.01f) << c.name;
    EXPECT_NEAR(hit->rect.y0, want.y0, 0.01f) << c.name;
    EXPECT_NEAR(hit->rect.x1, want.x1, 0.01f) << c.name;
    EXPECT_NEAR(hit->rect.y1, want.y1, 0.01f) << c.name;
  }
}

TEST_F(Anchors, TheKeyIndexOffersEveryTextThatCouldHoldTheMark) {
  runtime::KeyIndex index;
  runtime::key_index::build(index, runtime::FlatKeys(n.nodes));
  // The keys cover a bare name, a path across an index segment, a path naming the text itself, and
  // a span's anchor.
  for (const char* key : {"term", "row-7/term", "row-8/holder/term", "end"}) {
    const auto with = anchor_rect(1.0f, n.nodes, &index, std::nullopt, key);
    const auto without = anchor_rect(1.0f, n.nodes, nullptr, std::nullopt, key);
    // Both results are dereferenced below, so the test stops here if either search found nothing.
    ASSERT_TRUE(with && without) << key;
    EXPECT_EQ(with->node, without->node) << key;
    // Exact equality is fair here: both searches should merge the same boxes using the same
    // arithmetic.
    EXPECT_EQ(with->rect, without->rect) << key;
  }
}

// Every mark has a box per line, named or not, and the text scale divides.
TEST_F(Anchors, MarkRectanglesFollowMarkOrderAndTheTextScale) {
  // Equal to node 4's own rectangle; mark_rects takes the box as an argument and does not read it
  // from the node.
  const commit::Rect at{20, 30, 300, 50};
  const std::vector<MarkRect> one = mark_rects(n.nodes, 4, at, 1.0f, 1.0f);
  // Two marks on one line give two entries, the unnamed one included, though an anchor search
  // would pass over it.
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one[0].mark, 0u);
  EXPECT_EQ(one[1].mark, 1u);
  const std::vector<MarkRect> doubled = mark_rects(n.nodes, 4, at, 1.0f, 2.0f);
  ASSERT_EQ(doubled.size(), 2u);
  // At text scale 2 the layout units per point drop from 1 to 0.5, so the same range must come out
  // twice as wide.
  EXPECT_NEAR(doubled[1].rect.x1 - doubled[1].rect.x0, 2 * (one[1].rect.x1 - one[1].rect.x0), 0.01f);
  // Node 0 was given no text or marks, so the result is empty.
  EXPECT_TRUE(mark_rects(n.nodes, 0, at, 1.0f, 1.0f).empty());
}

}  // namespace
}  // namespace kelp::links
