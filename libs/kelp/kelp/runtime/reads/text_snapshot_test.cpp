// Text snapshots and text origins: where a node's text sits in its box, the part of
// it that its clip and the window let through, and, in a painted window, the glyphs
// a snapshot keeps and the requests it drops.
#include "kelp/el/el.h"
#include "kelp/runtime/reads/text_snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime {
namespace {

using el::El;

TEST(VisibleTextPart, TheTextInsideItsClipAndTheWindow) {
  struct Case {
    const char* name;
    el::Rect text;
    draw::Vec4 clip;  // device pixels at scale 2
    std::optional<el::Rect> visible;
  };
  const draw::Vec4 none = draw::CLIP_UNBOUNDED;
  const Case cases[] = {
      {"inside", {10, 10, 50, 20}, none, el::Rect{10, 10, 50, 20}},
      {"cut by the window's right edge", {300, 10, 50, 20}, none, el::Rect{300, 10, 20, 20}},
      {"cut by the window's top edge", {10, -5, 50, 20}, none, el::Rect{10, 0, 50, 15}},
      {"cut by its clip", {10, 10, 50, 20}, {0, 0, 80, 40}, el::Rect{10, 10, 30, 10}},
      {"scrolled out of its clip", {10, 100, 50, 20}, {0, 0, 640, 60}, std::nullopt},
      {"beyond the window", {330, 10, 50, 20}, none, std::nullopt},
      {"no width", {10, 10, 0, 20}, none, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(visible_text_part(c.text, c.clip, 2.0f, 320, 200), c.visible);
  }
}

TEST(TextRect, TheOriginFollowsTheInsetsAndTheAlignment) {
  // A layout 80 by 20 device pixels at scale 2 in a box 100 points wide with insets 5
  // left, 3 top, 15 right.
  commit::FlatNode n;
  n.insets = {.left = 5, .top = 3, .right = 15};
  text::ParaLayout layout;
  layout.width = 80;
  layout.height = 20;
  n.text_layout = el::Rc<text::ParaLayout>::make(std::move(layout));
  struct Case {
    el::TextAlign align;
    float x;
  };
  // Content runs from 15 to 95 points: 30 to 190 device pixels.
  const Case cases[] = {{el::TextAlign::start, 15}, {el::TextAlign::centre, 35}, {el::TextAlign::end, 55}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.align));
    el::TextBody body;
    body.wrap = 0;
    body.align = c.align;
    n.text = el::Rc<el::TextBody>::make(std::move(body));
    const std::optional<TextRect> r = text_rect(n, {10, 20, 100, 30}, 2.0f);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->origin, (el::Point{c.x, 23}));
    EXPECT_EQ(r->rect, (el::Rect{c.x, 23, 40, 10}));
  }
  n.text_layout = {};
  EXPECT_FALSE(text_rect(n, {10, 20, 100, 30}, 2.0f).has_value());
}

constexpr const char* kLine = "Snapshot of a line";

El secure_text(std::string text) {
  El e = El::text(std::move(text));
  e.text_mut().secure = 1;
  return e;
}

El no_wrap(El e) {
  e.text_mut().wrap = 0;
  return e;
}

// A text at the left, the same text cut by the window's right edge, a secure text,
// an empty text, and a text scrolled out of a viewport 30 points tall.
El view(el::StateRef) {
  return El::column()
      .key("app")
      .child(no_wrap(El::text(kLine)).key("left").padding(4))
      .child(El::group()
                 .direction(el::FlexDirection::Row)
                 .child(El().size(280, 10).flex_shrink(0))
                 .child(no_wrap(El::text(kLine)).key("cut").flex_shrink(0)))
      .child(secure_text("hunter2").key("secret"))
      .child(El::text("").key("empty"))
      .child(El::column()
                 .key("vp")
                 .scroll(el::ScrollKind::Plain)
                 .height(30)
                 .child(El().height(100))
                 .child(El::text(kLine).key("below")));
}

class PaintedTexts : public ::testing::Test {
 protected:
  PaintedTexts() : w(view) { w.frame(0.016); }

  std::vector<TextSnapshot> snapshots(std::vector<std::string> keys) {
    Tx tx;
    for (std::string& k : keys) tx.snapshot_text(k, "travels " + k);
    w.rt.text_snapshots.clear();
    w.rt.snapshot_texts(tx);
    EXPECT_TRUE(tx.text_snapshots.empty());
    return w.rt.text_snapshots;
  }

  runtime::paint::testing::Window w;
};

bool same_place(const draw::Instance& a, const draw::Instance& b) {
  return a.rect.x == b.rect.x && a.rect.y == b.rect.y && a.rect.z == b.rect.z && a.rect.w == b.rect.w;
}

TEST_F(PaintedTexts, AWholeTextKeepsTheGlyphsPaintDrewForIt) {
  const std::vector<TextSnapshot> s = snapshots({"left"});
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].key, "left");
  EXPECT_EQ(s[0].text, "travels left");
  const commit::FlatNode& n = w.node("left");
  EXPECT_EQ(s[0].node_rect, (el::Rect{n.rect.x0, n.rect.y0, n.width(), n.height()}));
  EXPECT_EQ(s[0].text_rect.origin, (el::Point{n.rect.x0 + 4, n.rect.y0 + 4}));
  EXPECT_EQ(s[0].visible, s[0].text_rect.rect);
  ASSERT_FALSE(s[0].glyphs.empty());
  // Every glyph of the snapshot is one that paint drew, at the same place.
  const std::vector<draw::Instance> painted = w.of_kind(draw::InstanceKind::Glyph);
  for (const draw::Instance& g : s[0].glyphs) {
    EXPECT_TRUE(std::ranges::any_of(painted, [&](const draw::Instance& p) { return same_place(p, g); }))
        << g.rect.x << "," << g.rect.y;
  }
}

TEST_F(PaintedTexts, ATextCutByTheWindowEdgeKeepsOnlyItsVisibleGlyphs) {
  const std::vector<TextSnapshot> s = snapshots({"left", "cut"});
  ASSERT_EQ(s.size(), 2u);
  const TextSnapshot& cut = s[1];
  EXPECT_EQ(cut.key, "cut");
  EXPECT_EQ(cut.visible.x + cut.visible.width, 320.0f);
  EXPECT_LT(cut.visible.width, cut.text_rect.rect.width);
  ASSERT_FALSE(cut.glyphs.empty());
  EXPECT_LT(cut.glyphs.size(), s[0].glyphs.size());
  for (const draw::Instance& g : cut.glyphs) {
    EXPECT_LT(g.rect.x, 320.0f);
    EXPECT_EQ(g.clip.z, 320.0f);  // clipped to the visible part
  }
}

TEST_F(PaintedTexts, RequestsForSecretEmptyHiddenOrMissingTextsAreDropped) {
  const std::vector<TextSnapshot> s = snapshots({"secret", "empty", "below", "nowhere", "vp", "app/left"});
  // Only the last, named by a longer key path, is answered.
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].key, "app/left");
}

TEST_F(PaintedTexts, TextOriginsAnswerUnderTheirReplies) {
  Tx tx;
  tx.query_text_origin("left", 7);
  tx.query_text_origin("nowhere", 8);
  tx.query_text_origin("below", 9);  // out of sight, yet it has an origin
  w.rt.snapshot_texts(tx);
  EXPECT_TRUE(tx.text_origins.empty());
  ASSERT_EQ(w.rt.text_origins.size(), 2u);
  const commit::FlatNode& left = w.node("left");
  EXPECT_EQ(w.rt.text_origins[0].reply, 7u);
  EXPECT_EQ(w.rt.text_origins[0].origin, (el::Point{left.rect.x0 + 4, left.rect.y0 + 4}));
  EXPECT_EQ(w.rt.text_origins[1].reply, 9u);
}

TEST_F(PaintedTexts, TheFrameRunsTheRequestsAHandlerLeft) {
  w.rt.pending_tx.snapshot_text("left", "with it");
  w.rt.pending_tx.query_text_origin("cut", 3);
  w.frame(0.016);
  ASSERT_EQ(w.rt.text_snapshots.size(), 1u);
  EXPECT_EQ(w.rt.text_snapshots[0].text, "with it");
  EXPECT_EQ(w.rt.text_snapshots[0].taken_at, w.rt.clock);
  ASSERT_EQ(w.rt.text_origins.size(), 1u);
  EXPECT_EQ(w.rt.text_origins[0].reply, 3u);
}

}  // namespace
}  // namespace kelp::runtime
