// The layout phase over a flat node list: first layout, aspect-fitted boxes, anchored
// boxes limited to the room beside their anchor, write-back and text at content width.
#include "kelp/commit/layout/relayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/text/body_layout.h"
#include "kelp/commit/text/layout_node.h"
#include "kelp/el/text_body.h"
#include "kelp/text/layout.h"
#include "kelp_layout/testing/flat_tree.h"

namespace kelp::commit::relayout {
namespace {

using kelp_layout::testing::Spec;
using Length = box_layout::Length;

// A spec tree laid into a store, with one flat node per spec node in the same order.
struct Tree {
  LayoutStore store = LayoutStore::with_capacity(8);
  FlatList nodes;
  std::uint32_t root = 0;
};

Tree build(const Spec& spec, const std::function<void(std::uint32_t, FlatNode&)>& dress = {}) {
  Tree t;
  const kelp_layout::testing::Flattened f = kelp_layout::testing::commit(t.store, spec);
  for (std::uint32_t i = 0; i < f.slots.size(); ++i) {
    FlatNode n;
    if (f.parents[i] != kelp_layout::store::kNoIndex) n.parent = f.parents[i];
    n.layout_slot = f.slots[i];
    n.key_path = "n" + std::to_string(i);
    if (dress) dress(i, n);
    t.nodes.push_back(std::move(n));
  }
  t.root = f.slots[0];
  return t;
}

auto sized(float w, float h) {
  return [w, h](kelp_layout::style::Style& s) {
    s.set_width(Length::points(w));
    s.set_height(Length::points(h));
  };
}

class Relayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { cx_ = new text::TextCx({}, "Inter", "Inter"); }
  static void TearDownTestSuite() {
    delete cx_;
    cx_ = nullptr;
  }
  Inputs inputs(float w, float h) { return Inputs{.window = {1, w, h, false}, .text = *cx_, .ids = ids_}; }
  static text::TextCx* cx_;
  PathMap paths_;
  NodeId next_id_ = 1;
  IdMap index_;
  IdTables ids_{paths_, next_id_, &index_};
};
text::TextCx* Relayout::cx_ = nullptr;

TEST_F(Relayout, AspectFitGivesTheLargestBoxOfTheRatio) {
  struct Case {
    float ratio, w, h;
    std::optional<std::pair<float, float>> fitted;  // none: the rule is ignored
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::vector<Case> cases{
      {2, 300, 100, std::pair{200.0f, 100.0f}}, {2, 100, 300, std::pair{100.0f, 50.0f}},
      {0.5f, 80, 80, std::pair{40.0f, 80.0f}},
      // A ratio that is not positive and finite names no box: the first layout stays.
      {0, 300, 100, std::nullopt}, {-2, 300, 100, std::nullopt}, {nan, 300, 100, std::nullopt},
      {inf, 300, 100, std::nullopt}};
  for (const Case& c : cases) {
    // The fitted child sits in a column that gives it the first box by stretching.
    const Spec spec{1, [](auto& s) { s.set_width(Length::points(600)); s.set_height(Length::points(600)); },
                    {Spec{2, sized(c.w, c.h)}}};
    Tree t = build(spec, [&](std::uint32_t i, FlatNode& n) {
      if (i == 1) visual_mut(n).aspect_fit = Rc<AspectFit>::make(AspectFit{c.ratio, kelp_layout::style::Style()});
    });
    Inputs in = inputs(600, 600);
    Laid out = run(in, std::move(t.store), t.root, std::move(t.nodes));
    const Frame f = out.nodes[1].frame;
    const auto want = c.fitted.value_or(std::pair{c.w, c.h});
    EXPECT_FLOAT_EQ(f.width, want.first) << c.ratio << " " << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(f.height, want.second) << c.ratio << " " << c.w << "x" << c.h;
    EXPECT_EQ(out.store.dirty().empty(), !c.fitted) << c.ratio;
  }
}

TEST_F(Relayout, AnchoredBoxThatFitsOnNeitherSideIsLimited) {
  // An anchor whose bottom is at 500 in a window 600 high; a popover below it with gap 4
  // has 88 points after it and (anchor top - 12) before it.
  struct Case {
    float anchor_top;
    float popover_height;
    std::optional<float> height;  // none: keeps its size
  };
  for (Case c : std::vector<Case>{{312, 120, std::nullopt}, {52, 120, 87.0f}, {52, 80, std::nullopt}}) {
    const Spec spec{1, [](auto& s) { s.set_width(Length::points(400)); s.set_height(Length::points(600)); },
                    {Spec{2, [&](auto& s) {
                            s.set_absolute(Length::points(0), Length::auto_(), Length::points(c.anchor_top), Length::auto_());
                            s.set_width(Length::points(100));
                            s.set_height(Length::points(500 - c.anchor_top));
                          }},
                     Spec{3, [&](auto& s) {
                            s.set_absolute(Length::points(0), Length::auto_(), Length::points(0), Length::auto_());
                            s.set_width(Length::points(100));
                            s.set_height(Length::points(c.popover_height));
                          }}}};
    Tree t = build(spec, [](std::uint32_t i, FlatNode& n) {
      if (i == 1) n.key = "anchor";
      if (i == 2) {
        el::VisualRecord& v = visual_mut(n);
        v.anchor.key = "anchor";
        v.anchor.gap = 4;
        v.anchor.side = kelp_layout::anchor::kBottom;
        v.anchor.size_limit = 1;
      }
    });
    Inputs in = inputs(400, 600);
    Laid out = run(in, std::move(t.store), t.root, std::move(t.nodes));
    EXPECT_FLOAT_EQ(out.nodes[2].frame.height, c.height.value_or(c.popover_height)) << c.anchor_top;
    EXPECT_FLOAT_EQ(out.nodes[1].rect.y1, 500);
  }
}

TEST_F(Relayout, WriteBackIdsRectanglesAndHeightFromContent) {
  for (bool from_content : {false, true}) {
    // The window root fills the window's height unless it follows its content.
    const Spec spec{1,
                    [&](auto& s) {
                      s.set_width(Length::percent(1));
                      if (!from_content) s.set_height(Length::percent(1));
                      s.set_padding(Length::points(10));
                    },
                    {Spec{2, sized(50, 20)}, Spec{3, sized(60, 30), {Spec{4, sized(5, 5)}}}}};
    Tree t = build(spec);
    Inputs in = inputs(300, 500);
    in.window.height_from_content = from_content;
    std::uint64_t count = 0;
    in.layout_node_count = &count;
    Laid out = run(in, std::move(t.store), t.root, std::move(t.nodes));
    EXPECT_EQ(count, 4u);
    // Default row flow: children side by side inside 10 points of padding.
    EXPECT_EQ(out.nodes[1].rect, (Rect{10, 10, 60, 30}));
    EXPECT_EQ(out.nodes[2].rect, (Rect{60, 10, 120, 40}));
    EXPECT_EQ(out.nodes[3].rect, (Rect{60, 10, 65, 15}));
    EXPECT_EQ(out.nodes[3].frame, (Frame{0, 0, 5, 5}));
    EXPECT_EQ(out.nodes[0].insets, (Insets{10, 10, 10, 10}));
    // The root's height: the window's, or its content's.
    EXPECT_FLOAT_EQ(out.nodes[0].height(), from_content ? 50 : 500);
    // Ids come from the key paths and stay with them.
    for (std::uint32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(ids_.key_paths.at(out.nodes[i].key_path), out.nodes[i].id);
      EXPECT_EQ(index_.at(out.nodes[i].id), i);
    }
  }
}

TEST_F(Relayout, TextIsLaidOutAtTheContentWidth) {
  const Spec spec{1, [](auto& s) { s.set_width(Length::points(200)); },
                  {Spec{2, [](auto& s) { s.set_padding(Length::points(30)); s.set_flex(1); }, {}, true}}};
  Tree t = build(spec, [](std::uint32_t i, FlatNode& n) {
    if (i == 1) {
      el::TextBody body("a wrapped text that needs more than one line at this width");
      body.wrap = 1;
      n.text = Rc<el::TextBody>::make(std::move(body));
    }
  });
  Inputs in = inputs(200, 400);
  Laid out = run(in, std::move(t.store), t.root, std::move(t.nodes));
  const FlatNode& n = out.nodes[1];
  ASSERT_TRUE(n.text_layout);
  EXPECT_GT(n.text_layout->line_count(), 1u);
  EXPECT_LE(n.text_layout->width, 140 + 0.001f) << "200 less 30 on each side";
  EXPECT_FLOAT_EQ(n.frame.height, std::ceil(n.text_layout->height) + 60) << "measured by the leaf measure";
  EXPECT_FALSE(n.text_fit());
}

// Only the nodes with an aspect fit, and the anchored ones (the root aside) limited
// beside their anchor, are visited by the two rules after the first layout.
TEST_F(Relayout, RuleNodesAreTheNodesTheRulesApplyTo) {
  struct Dress {
    bool visual = false, fit = false;
    std::optional<std::string> anchor;
    std::uint8_t limit = 0;
  };
  const std::vector<Dress> dresses{
      {.visual = true, .anchor = "a", .limit = 1},               // 0 the root, anchored and limited: no rule node
      {.visual = true},                                          // 1 a visual record with neither rule
      {.visual = true, .fit = true},                             // 2
      {.visual = true, .anchor = "a", .limit = 1},               // 3
      {.visual = true, .anchor = "a", .limit = 0},               // 4 anchored but not limited
      {.visual = true, .limit = 1},                              // 5 limited without an anchor key
      {.visual = true, .fit = true, .anchor = "a", .limit = 1},  // 6 both
  };
  FlatList nodes(dresses.size());
  for (std::uint32_t i = 0; i < dresses.size(); ++i) {
    const Dress& d = dresses[i];
    if (!d.visual) continue;
    el::VisualRecord& v = visual_mut(nodes[i]);
    if (d.fit) v.aspect_fit = Rc<AspectFit>::make(AspectFit{1, kelp_layout::style::Style()});
    v.anchor.key = d.anchor;
    v.anchor.size_limit = d.limit;
  }
  const RuleNodes rules = rule_nodes(nodes);
  EXPECT_EQ(rules.aspect_fitted, (std::vector<std::uint32_t>{2, 6}));
  EXPECT_EQ(rules.size_limited, (std::vector<std::uint32_t>{3, 6}));
  EXPECT_EQ(rules.anchored, (std::vector<std::uint32_t>{3, 4, 6}));
}

// A text whose body, recorded key, content width, scale and layout epoch are those its
// layout was made for keeps that layout; any other is laid out again. Either way the
// node ends with the layout a fresh node gets for its text.
TEST_F(Relayout, TextKeepsItsLayoutOnlyWhenNothingItWasMadeForChanged) {
  const auto keyed = [](std::string text, float scale) {
    el::TextBody body(std::move(text));
    body.wrap = 1;
    body.layout_key = el::LayoutKey{.width = scale, .key = text_layout::base_key(text_layout::BodyInputs(body, scale))};
    return Rc<el::TextBody>::make(std::move(body));
  };
  const std::string words = "a wrapped text that needs more than one line at this width";
  struct Case {
    const char* what;
    float width = 200, scale = 1;  // the window of the second pass
    std::function<void(FlatNode&)> change;
    bool epoch_moves = false;
    bool kept;
  };
  const std::vector<Case> cases{
      {.what = "nothing changed", .kept = true},
      {.what = "a narrower window", .width = 150, .kept = false},
      {.what = "another scale", .scale = 2, .kept = false},
      {.what = "a new epoch", .epoch_moves = true, .kept = false},
      {.what = "an equal body of its own", .change = [&](FlatNode& n) { n.text = keyed(words, 1); }, .kept = false},
      {.what = "another text", .change = [&](FlatNode& n) { n.text = keyed("short", 1); }, .kept = false},
      {.what = "no recorded key", .change = [](FlatNode& n) { n.text.make_mut().layout_key.reset(); }, .kept = false},
      {.what = "a key recorded at another scale",
       .change = [](FlatNode& n) { n.text.make_mut().layout_key->width = 2; },
       .kept = false},
      {.what = "a secure body", .change = [](FlatNode& n) { n.text.make_mut().secure = true; }, .kept = false},
  };
  std::uint32_t frame = 1000;
  for (const Case& c : cases) {
    const Spec spec{1,
                    [](auto& s) { s.set_width(Length::percent(1)); },
                    {Spec{2,
                          [](auto& s) {
                            s.set_padding(Length::points(30));
                            s.set_flex(1);
                          },
                          {},
                          true,
                          7}}};
    Tree t = build(spec, [&](std::uint32_t i, FlatNode& n) {
      if (i == 1) n.text = keyed(words, 1);
    });
    Inputs first = inputs(200, 400);
    Laid laid = run(first, std::move(t.store), t.root, std::move(t.nodes));
    ASSERT_TRUE(laid.nodes[1].text_layout) << c.what;
    if (c.change) c.change(laid.nodes[1]);
    if (c.epoch_moves) ++cx_->layout_epoch;
    cx_->text_frame = ++frame;
    Inputs second = inputs(c.width, 400);
    second.window.scale = c.scale;
    laid = run(second, std::move(laid.store), t.root, std::move(laid.nodes));
    const FlatNode& n = laid.nodes[1];
    ASSERT_TRUE(n.text_layout) << c.what;
    EXPECT_EQ(n.text_layout->kept_frame == frame, c.kept) << c.what;
    // The slow path: a fresh node laid out at the same content width.
    const float width = c.width - 60;
    FlatNode fresh;
    fresh.text = n.text;
    text_layout::layout_node(*cx_, fresh, width, c.scale);
    ASSERT_TRUE(fresh.text_layout) << c.what;
    EXPECT_EQ(n.text_layout->line_count(), fresh.text_layout->line_count()) << c.what;
    EXPECT_FLOAT_EQ(n.text_layout->width, fresh.text_layout->width) << c.what;
    EXPECT_FLOAT_EQ(n.text_layout->height, fresh.text_layout->height) << c.what;
    EXPECT_EQ(n.text_fit().has_value(), fresh.text_fit().has_value()) << c.what;
    // What the layout was made for is recorded whenever a changed body can be told by it.
    const bool keyed_now = !n.text->secure && n.text->layout_key && n.text->layout_key->width == c.scale;
    EXPECT_EQ(text_layout::holds_layout_for(n, width, c.scale, text::current_layout_epoch(*cx_)), keyed_now) << c.what;
  }
}

// A row of three texts (one nested in a padded box) beside an anchor and a popover
// below it; the popover is a rule node in the modes that list it as limited, and so
// takes the text pass out of the write-back, or (limited for real) lays the tree out twice.
enum class PopoverMode { unlimited, fits, limited };
const char* const kWords[] = {"the first text, long enough to wrap at these widths",
                              "a second one, nested in a padded box, that wraps too",
                              "and a third, with more padding than the other two"};

// A wrapping text with its key recorded at scale 1, as the flatten records it.
Rc<el::TextBody> keyed_text(std::string text) {
  el::TextBody body(std::move(text));
  body.wrap = 1;
  body.layout_key = el::LayoutKey{.width = 1, .key = text_layout::base_key(text_layout::BodyInputs(body, 1))};
  return Rc<el::TextBody>::make(std::move(body));
}

Tree popover_tree(PopoverMode mode) {
  const float popover_height = mode == PopoverMode::fits ? 80 : 120;
  const auto text_box = [](float padding) {
    return [padding](kelp_layout::style::Style& s) {
      s.set_padding(Length::points(padding));
      s.set_flex(1);
    };
  };
  const Spec spec{1,
                  [](auto& s) {
                    s.set_width(Length::percent(1));
                    s.set_height(Length::points(600));
                  },
                  {Spec{2,
                        [](auto& s) {
                          s.set_absolute(Length::points(0), Length::auto_(), Length::points(52), Length::auto_());
                          s.set_width(Length::points(100));
                          s.set_height(Length::points(448));
                        }},
                   Spec{3,
                        [=](auto& s) {
                          s.set_absolute(Length::points(0), Length::auto_(), Length::points(0), Length::auto_());
                          s.set_width(Length::points(100));
                          s.set_height(Length::points(popover_height));
                        }},
                   Spec{4, text_box(10), {}, true, 7},
                   Spec{5,
                        [](auto& s) {
                          s.set_padding(Length::points(20));
                          s.set_flex(1);
                        },
                        {Spec{6, text_box(0), {}, true, 8}}},
                   Spec{7, text_box(30), {}, true, 9}, Spec{8, sized(10, 10)}}};
  return build(spec, [&](std::uint32_t i, FlatNode& n) {
    if (i == 0) visual_mut(n).anchor.key = "anchor";  // the root is never placed
    if (i == 1) n.key = "anchor";
    if (i == 2) {
      el::VisualRecord& v = visual_mut(n);
      v.anchor.key = "anchor";
      v.anchor.gap = 4;
      v.anchor.side = kelp_layout::anchor::kBottom;
      v.anchor.size_limit = mode == PopoverMode::unlimited ? 0 : 1;
    }
    if (i == 3 || i == 5 || i == 6) n.text = keyed_text(kWords[i == 3 ? 0 : i == 5 ? 1 : 2]);
    if (i == 7) visual_mut(n).anchor.key = "no such key";
  });
}

// The write-back asks only the listed nodes for an anchor, and notes the texts with
// their content widths: the same as when it asks every node, and as a scan of every
// node's layout record.
TEST_F(Relayout, WriteBackOfTheListedAnchorsIsTheWriteBackOfEveryNode) {
  for (const PopoverMode mode : {PopoverMode::fits, PopoverMode::limited}) {
    Tree t = popover_tree(mode);
    Inputs in = inputs(300, 600);
    Laid laid = run(in, std::move(t.store), t.root, std::move(t.nodes));
    const RuleNodes rules = rule_nodes(laid.nodes);
    std::vector<std::uint32_t> every(laid.nodes.size());
    for (std::uint32_t i = 0; i < every.size(); ++i) every[i] = i;
    FlatList listed = laid.nodes, asked = laid.nodes;
    std::vector<TextWidth> listed_texts, asked_texts;
    write_back(ids_, laid.store, listed, 300, 600, {}, rules.anchored, std::nullopt, listed_texts);
    write_back(ids_, laid.store, asked, 300, 600, {}, every, std::nullopt, asked_texts);
    std::vector<TextWidth> scanned;
    for (std::uint32_t i = 0; i < laid.nodes.size(); ++i) {
      const FlatNode& n = laid.nodes[i];
      EXPECT_EQ(listed[i].id, asked[i].id) << i;
      EXPECT_EQ(listed[i].frame, asked[i].frame) << i;
      EXPECT_EQ(listed[i].rect, asked[i].rect) << i;
      EXPECT_EQ(listed[i].insets, asked[i].insets) << i;
      // The run placed the list the same way.
      EXPECT_EQ(listed[i].rect, n.rect) << i;
      const kelp_layout::store::NodeLayout& l = laid.store.node(n.layout_slot).layout;
      if (n.text) scanned.push_back({.node = i, .width = std::max(l.width - l.inset_left - l.inset_right, 0.0f)});
    }
    // The popover sits below its anchor, not where its own layout put it.
    EXPECT_FLOAT_EQ(listed[2].rect.y0, 504);
    EXPECT_FLOAT_EQ(listed[2].frame.y, 504);
    ASSERT_EQ(scanned.size(), 3u);
    for (const std::vector<TextWidth>* noted : {&listed_texts, &asked_texts}) {
      ASSERT_EQ(noted->size(), scanned.size());
      for (std::size_t k = 0; k < scanned.size(); ++k) {
        EXPECT_EQ((*noted)[k].node, scanned[k].node);
        EXPECT_FLOAT_EQ((*noted)[k].width, scanned[k].width);
      }
    }
  }
}

// Whether the texts are laid out inside the write-back (no rule node), after it (a
// box that may be limited, and is not), or inside the second one (a limited box), each
// text keeps its layout exactly when the slow check says the one it holds was made for
// what it shows now, and ends with the layout a fresh node gets at its final width.
TEST_F(Relayout, TextsLaidOutInTheWriteBackOrAfterItMatchAFreshLayout) {
  struct Case {
    const char* what;
    float width = 300, scale = 1;  // the window of the second pass
    bool epoch_moves = false;
    std::function<void(FlatList&)> change;
    std::vector<std::uint32_t> relaid;  // the texts laid out again
  };
  const std::vector<std::uint32_t> all{3, 5, 6};
  const std::vector<Case> cases{
      {.what = "nothing changed"},
      {.what = "a narrower window", .width = 240, .relaid = all},
      {.what = "another scale", .scale = 2, .relaid = all},
      {.what = "a new epoch", .epoch_moves = true, .relaid = all},
      {.what = "a new body", .change = [](FlatList& ns) { ns[3].text = keyed_text("short now"); }, .relaid = {3}},
      {.what = "a body changed in place",
       .change = [](FlatList& ns) { ns[5].text.make_mut().layout_key.reset(); },
       .relaid = {5}},
  };
  std::uint32_t frame = 5000;
  for (const PopoverMode mode : {PopoverMode::unlimited, PopoverMode::fits, PopoverMode::limited}) {
    for (const Case& c : cases) {
      const std::string what = std::string(c.what) + " / mode " + std::to_string(static_cast<int>(mode));
      Tree t = popover_tree(mode);
      Inputs first = inputs(300, 600);
      cx_->text_frame = ++frame;
      Laid laid = run(first, std::move(t.store), t.root, std::move(t.nodes));
      for (const std::uint32_t i : {3u, 5u, 6u}) ASSERT_TRUE(laid.nodes[i].text_layout) << what;
      if (c.change) c.change(laid.nodes);
      if (c.epoch_moves) ++cx_->layout_epoch;
      const FlatList before = laid.nodes;
      cx_->text_frame = ++frame;
      Inputs second = inputs(c.width, 600);
      second.window.scale = c.scale;
      laid = run(second, std::move(laid.store), t.root, std::move(laid.nodes));
      // The popover was limited only where it had to be.
      EXPECT_FLOAT_EQ(laid.nodes[2].frame.height, mode == PopoverMode::limited ? 87.0f
                                                  : mode == PopoverMode::fits  ? 80
                                                                               : 120)
          << what;
      const std::uint64_t epoch = text::current_layout_epoch(*cx_);
      for (const std::uint32_t i : {3u, 5u, 6u}) {
        const FlatNode& n = laid.nodes[i];
        const kelp_layout::store::NodeLayout& l = laid.store.node(n.layout_slot).layout;
        const float width = std::max(l.width - l.inset_left - l.inset_right, 0.0f);
        const bool kept = text_layout::holds_layout_for(before[i], width, c.scale, epoch);
        EXPECT_EQ(kept, std::ranges::find(c.relaid, i) == c.relaid.end()) << what << " " << i;
        ASSERT_TRUE(n.text_layout) << what << " " << i;
        EXPECT_EQ(n.text_layout->kept_frame == frame, kept) << what << " " << i;
        if (kept) {
          EXPECT_EQ(n.text_layout.get(), before[i].text_layout.get()) << what << " " << i;
        }
        FlatNode fresh;
        fresh.text = n.text;
        text_layout::layout_node(*cx_, fresh, width, c.scale);
        ASSERT_TRUE(fresh.text_layout) << what << " " << i;
        EXPECT_EQ(n.text_layout->line_count(), fresh.text_layout->line_count()) << what << " " << i;
        EXPECT_FLOAT_EQ(n.text_layout->width, fresh.text_layout->width) << what << " " << i;
        EXPECT_FLOAT_EQ(n.text_layout->height, fresh.text_layout->height) << what << " " << i;
        EXPECT_EQ(n.text_fit().has_value(), fresh.text_fit().has_value()) << what << " " << i;
      }
    }
  }
}

TEST_F(Relayout, EmptyListEmptiesTheIndex) {
  index_[5] = 0;
  Inputs in = inputs(10, 10);
  Laid out = run(in, LayoutStore::with_capacity(0), 0, {});
  EXPECT_TRUE(out.nodes.empty());
  EXPECT_TRUE(index_.empty());
}

}  // namespace
}  // namespace kelp::commit::relayout
