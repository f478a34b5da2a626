// How a window runtime paints the looks of texts and focus: a text's marks are filled
// under its glyphs and colour them, a link shows its hover, press and focus looks (a
// focus look that paints nothing underlines it), every state of a text's links changes
// the signature of the cached subtree holding it, the window's own focus ring style
// takes the place of the default ring, and the standard ring goes only where nothing
// else shows the focus.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/pointer/pointer.h"
#include "kelp/input/view.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/input/links/links.h"
#include "kelp/selection/marks.h"

namespace kelp::runtime::paint {
namespace {

using draw::Instance;
using draw::InstanceKind;
using draw::Vec4;
using testing::Window;

constexpr float kTolerance = 0.01f;
const Vec4 kHover{0.2f, 0.4f, 1, 1};
const Vec4 kPress{1, 0.2f, 0.2f, 1};

// "Read the docs now" at (20, 20) in a cached panel: "docs" is a link with a hover and a
// press background and a focus look that paints nothing, "Read" a mark filled yellow and
// drawn red.
el::El linked_view(el::StateRef) {
  el::El text = el::El::text("Read the docs now").key("t").color({0, 0, 0, 1}).interaction_flag(true);
  text.text_mut().links.push_back(
      {.target = "https://example.org/",
       .details =
           el::LinkDetails{.hover = {.background = el::Color{kHover.x, kHover.y, kHover.z, kHover.w}},
                           .press = el::LinkStyle{.background = el::Color{kPress.x, kPress.y, kPress.z, kPress.w}},
                           .focus = el::LinkStyle{}},
       .range = {9, 13}});
  text.text_mut().marks.push_back(
      {.name = "term", .fill = {1, 1, 0, 1}, .color = el::Color{1, 0, 0, 1}, .start = 0, .end = 4});
  el::El panel = el::El::column().key("panel").size(280, 60).child(std::move(text));
  panel.decor_mut().cache_root = true;
  return el::El::column().key("app").size(320, 200).padding(20).child(std::move(panel));
}

bool near(const Vec4& a, const Vec4& b) {
  return std::fabs(a.x - b.x) < kTolerance && std::fabs(a.y - b.y) < kTolerance && std::fabs(a.z - b.z) < kTolerance &&
         std::fabs(a.w - b.w) < kTolerance;
}

Vec4 as_rect(const commit::Rect& r) { return {r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0}; }

std::vector<Instance> filled(const Window& w, const Vec4& colour) {
  std::vector<Instance> out;
  for (const Instance& in : w.of_kind(InstanceKind::Rect)) {
    if (in.fill == colour) out.push_back(in);
  }
  return out;
}

// The first line of link 0 of the text, in window points (device pixels at scale 1).
commit::Rect link_line(const Window& w) {
  const input::HitView v = input::hit_view(w.rt);
  const std::uint32_t t = w.index("t");
  return input::links::link_rects(v, t, input::links::node_rect(v, t)).at(0).rect;
}

TEST(TextLooks, MarksAreFilledUnderTheirGlyphsAndColourThem) {
  Window w(linked_view);
  w.frame(0);
  const std::uint32_t t = w.index("t");
  const auto marks = links::mark_rects(w.rt.nodes, t, w.node("t").rect, 1.0f, 1.0f);
  ASSERT_EQ(marks.size(), 1u);
  const auto fills = filled(w, {1, 1, 0, 1});
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_TRUE(near(fills[0].rect, as_rect(marks[0].rect)));
  EXPECT_EQ(fills[0].radii, (Vec4{2, 2, 2, 2}));
  std::size_t red = 0, fill_at = 0, first_glyph = 0;
  const auto& all = w.road.tables().list.instances;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].fill == Vec4{1, 1, 0, 1}) fill_at = i;
    if (draw::kind_of(all[i]) != static_cast<int>(InstanceKind::Glyph)) continue;
    if (first_glyph == 0) first_glyph = i;
    red += all[i].fill == Vec4{1, 0, 0, 1};
  }
  EXPECT_EQ(red, 4u);  // "Read"
  EXPECT_LT(fill_at, first_glyph);
}

TEST(TextLooks, AFocusLookThatPaintsNothingUnderlinesTheLink) {
  Window w(linked_view);
  w.frame(0);
  const auto underlines = [&] {
    std::vector<Instance> out;
    for (const Instance& in : filled(w, {0, 0, 0, 1})) {
      if (in.rect.w == 1.0f) out.push_back(in);
    }
    return out;
  };
  EXPECT_TRUE(underlines().empty());
  w.rt.focused_key = w.node("t").key_path;
  w.rt.key_state.focus.focus_visible = true;
  w.rt.key_state.focus.focused_link = 0;
  w.frame(0.01);
  ASSERT_EQ(underlines().size(), 1u);
  // In the text's colour, on whole pixels under the link's line ("docs" is not at its
  // line's end, so both ends round).
  const commit::Rect link = link_line(w);
  const Instance line = underlines()[0];
  EXPECT_EQ(line.rect.x, std::round(link.x0));
  EXPECT_EQ(line.rect.x + line.rect.z, std::round(link.x1));
  EXPECT_GT(line.rect.y, (link.y0 + link.y1) / 2);
  EXPECT_LE(line.rect.y + line.rect.w, link.y1 + 3);
}

// Each state of the link draws its look and changes the signature of the cached panel.
TEST(TextLooks, EachLinkStateDrawsItsLookAndChangesTheCachedPanelsSignature) {
  Window w(linked_view);
  w.frame(0);
  const std::uint32_t t = w.index("t"), panel = w.index("panel");
  const auto signature = [&] { return w.road.tables().effects.cache.signature.at(panel); };
  // The link's box: its line grown by 2 points on each side, corners of 4 points.
  const auto box_of = [&](const Vec4& colour) {
    const auto boxes = filled(w, colour);
    EXPECT_LE(boxes.size(), 1u);
    if (boxes.empty()) return false;
    const commit::Rect link = link_line(w);
    EXPECT_NEAR(boxes[0].rect.x, link.x0 - 2, kTolerance);
    EXPECT_NEAR(boxes[0].rect.z, link.x1 - link.x0 + 4, kTolerance);
    EXPECT_EQ(boxes[0].radii, (Vec4{4, 4, 4, 4}));
    return true;
  };
  const std::uint64_t idle = signature();
  EXPECT_FALSE(box_of(kHover));
  EXPECT_FALSE(box_of(kPress));
  w.frame(0.01);
  EXPECT_EQ(signature(), idle);

  const commit::Rect link = link_line(w);
  const float x = (link.x0 + link.x1) / 2, y = (link.y0 + link.y1) / 2;
  pointer::motion(w.rt, true, x, y);
  w.frame(0.01);
  w.frame(0.01);
  ASSERT_EQ(input::links::link_paint_state(w.rt, t).hovered, 0u);
  const std::uint64_t hovered = signature();
  EXPECT_NE(hovered, idle);
  EXPECT_TRUE(box_of(kHover));
  EXPECT_FALSE(box_of(kPress));

  pointer::button(w.rt, x, y);
  w.frame(0.01);
  ASSERT_TRUE(input::links::link_paint_state(w.rt, t).pressed);
  const std::uint64_t pressed = signature();
  EXPECT_NE(pressed, hovered);
  EXPECT_NE(pressed, idle);
  EXPECT_TRUE(box_of(kPress));
  EXPECT_FALSE(box_of(kHover));

  pointer::button_release(w.rt, x, y);
  pointer::leave(w.rt);
  w.frame(0.01);
  w.frame(0.01);
  EXPECT_EQ(signature(), idle);
  EXPECT_FALSE(box_of(kHover));

  w.rt.focused_key = w.node("t").key_path;
  w.rt.key_state.focus.focus_visible = true;
  w.rt.key_state.focus.focused_link = 0;
  w.frame(0.01);
  const std::uint64_t focused = signature();
  EXPECT_NE(focused, idle);
  EXPECT_NE(focused, hovered);
}

// A focusable card at (20, 20) of 120 × 60 points.
el::El card_view(el::StateRef) {
  el::El card = el::El().key("card").size(120, 60).background({1, 1, 1, 1}).interaction_flag(true);
  return el::El::column().key("app").size(320, 200).padding(20).child(std::move(card));
}

TEST(FocusRingStyle, TheWindowsOwnStyleTakesThePlaceOfTheDefault) {
  Window w(card_view);
  w.frame(0);
  w.rt.focused_key = w.node("card").key_path;
  w.rt.key_state.focus.focus_visible = true;
  const auto ring = [&] {
    std::vector<Instance> out;
    for (const Instance& in : w.of_kind(InstanceKind::Rect)) {
      if (in.params.x > 0 && in.fill.w == 0) out.push_back(in);
    }
    return out;
  };
  w.frame(0.01);
  ASSERT_EQ(ring().size(), 1u);
  EXPECT_EQ(ring()[0].rect, (Vec4{17, 17, 126, 66}));  // 3 points at offset 0
  EXPECT_EQ(ring()[0].params.x, 3);
  const std::uint64_t default_salt = w.road.tables().effects.cache.salt;

  // 2 points at offset 2: the ring's outer edge lies 4 points out.
  w.rt.focus_ring_style = el::FocusRing{.color = {1, 0, 0, 1}, .width = 2, .offset = 2};
  w.frame(0.01);
  ASSERT_EQ(ring().size(), 1u);
  EXPECT_EQ(ring()[0].rect, (Vec4{16, 16, 128, 68}));
  EXPECT_EQ(ring()[0].params, (Vec4{2, 0, 0, 1}));
  EXPECT_EQ(ring()[0].border, (Vec4{1, 0, 0, 1}));
  EXPECT_NE(w.road.tables().effects.cache.salt, default_salt);
}

// What the focused "card" at (20, 20) of 120 x 60 points is, and whether the
// standard ring (3 points at offset 0) is drawn around it.
TEST(FocusRingStyle, TheStandardRingGoesOnlyWhereNothingElseShowsTheFocus) {
  const auto framed = [](el::El card) {
    return el::El::column().key("app").size(320, 200).padding(20).child(std::move(card).key("card").size(120, 60));
  };
  struct Case {
    const char* what;
    std::function<el::El()> view;
    bool window_focused;
    bool ring;
  } cases[] = {
      {"a focusable card", [&] { return framed(el::El().interaction_flag(true)); }, true, true},
      {"the card in a window without focus", [&] { return framed(el::El().interaction_flag(true)); }, false, true},
      {"a text field, which shows its caret", [&] { return framed(el::El::text_input(el::EditState{}, el::TextStyle{})); },
       true, false},
      {"a card with a focus tint",
       [&] {
         el::El card = el::El().interaction_flag(true);
         card.control_mut().focus_tint = el::Color{0, 0, 1, 0.2f};
         return framed(std::move(card));
       },
       true, false},
      {"a card in a list",
       [&] {
         return el::El::column().key("app").size(320, 200).padding(20).child(
             el::El::column().key("list").role("list").composite().child(
                 el::El().key("card").size(120, 60).interaction_flag(true)));
       },
       true, false},
  };
  for (const Case& c : cases) {
    Window w([&](el::StateRef) { return c.view(); });
    w.frame(0);
    w.rt.focused_key = w.node("card").key_path;
    w.rt.key_state.focus.focus_visible = true;
    w.rt.key_state.window.focused = c.window_focused;
    w.frame(0.01);
    const std::vector<Instance> rects = w.of_kind(InstanceKind::Rect);
    const auto rings = std::ranges::count_if(rects, [](const Instance& in) {
      return in.rect == Vec4{17, 17, 126, 66} && in.params.x == 3 && in.fill.w == 0;
    });
    EXPECT_EQ(rings, c.ring ? 1 : 0) << c.what;
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
