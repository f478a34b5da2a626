// Links of a text: their lines on screen, the link under a point, what paint
// shows, and the handler runs of presses, releases and keys.
#include "kelp/input/links/links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "kelp/commit/flat_node.h"
#include "kelp/pointer/pointer.h"
#include "kelp/input/testing/window.h"
#include "kelp/input/view.h"
#include "kelp/text/decorations.h"
#include "kelp/text/layout.h"
#include "kelp/text/text_cx.h"

namespace kelp::input::links {
namespace {

using input::testing::TestWindow;

// One text context shared by the tests here, built on first use and kept until the process ends,
// so each layout does not have to set up its own.
text::TextCx& cx() {
  static text::TextCx c({}, "Inter", "Inter");
  return c;
}

// The defaults give an unwrapped layout at scale 1. Tests about line breaks pass a wrap value and
// a finite width.
base::Rc<text::TextLayout> lay_out(std::string_view s, std::uint32_t wrap = 0, float scale = 1.0f,
                                   float max_width = text::unbounded) {
  text::TextStyle style;
  style.font_size = 16;
  return text::layout_plain(cx(), s, {}, style, wrap, scale, max_width);
}

// The range counts bytes and leaves out its end: link(6, 11) on "Hello world" covers "world".
el::TextLink link(std::uint32_t start, std::uint32_t end, std::string target = "https://example.org/") {
  return {.target = std::move(target), .range = {start, end}};
}

// The layout is made from the full text, unwrapped. A test that shows something else, such as a
// wrapped or shortened text, has to replace `text_layout` afterwards; the body's text and link
// ranges stay as given.
commit::FlatNode text_node(std::string text, std::vector<el::TextLink> links, commit::Rect rect) {
  commit::FlatNode n;
  n.key_path = "app/t";
  n.rect = rect;
  el::TextBody body(text);
  body.links = std::move(links);
  n.text = el::Rc<el::TextBody>::make(std::move(body));
  n.text_layout = lay_out(text);
  return n;
}

// The layout's own boxes of a shown range, in layout units.
std::vector<text::RangeRect> boxes(const commit::FlatNode& n, std::uint32_t start, std::uint32_t end) {
  return text::range_rects(*n.text_layout, start, end);
}

// Where the first line of a link lands for each way of placing the text: the
// layout box scaled by text scale over window scale, from the box's corner
// plus the scaled insets, a single line moved by the free width when centred
// or end-aligned (the laid-out width rounded up in device pixels).
TEST(LinkRects, PlacedInTheNodeBox) {
  struct Case {
    const char* name;
    el::TextAlign align;
    std::uint8_t wrap;
    float text_scale, window_scale;
  } cases[] = {
      {"start", el::TextAlign::start, 0, 1, 1},       {"centre", el::TextAlign::centre, 0, 1, 2},
      {"end", el::TextAlign::end, 0, 2, 2},           {"wrapped text keeps its x", el::TextAlign::centre, 1, 1, 1},
      {"text scale 0 divides by 0.0001", el::TextAlign::start, 0, 0, 1},
  };
  const commit::Rect box{.x0 = 10, .y0 = 20, .x1 = 410, .y1 = 60};
  for (const Case& c : cases) {
    commit::FlatNode n = text_node("Hello world", {link(6, 11)}, box);
    n.insets = {.left = 3, .top = 2, .right = 5, .bottom = 0};
    n.text.make_mut().align = c.align;
    n.text.make_mut().wrap = c.wrap;
    const std::vector<LinkRect> out = link_rects(n, c.text_scale, c.window_scale, box);
    const text::RangeRect b = boxes(n, 6, 11).at(0);
    // `s` scales the insets and `k` the layout's boxes, which also have to come back from device
    // pixels. For "end", with both scales 2, k is 1, left is 10 + 3 * 2 = 16 and right is 410 - 5
    // * 2 = 400, so the line starts at 400 - width. For "centre", with scales 1 and 2, k is 0.5
    // and the free width is 405 - 13 - width.
    const float s = c.text_scale, k = s / c.window_scale;
    // Rounded up before the division: a scaled width of 80.3 at window scale 2 becomes 81 device
    // pixels, or 40.5 points, not 40.15.
    const float width = std::ceil(n.text_layout->width * s) / c.window_scale;
    const float left = box.x0 + 3 * s, right = box.x1 - 5 * s;
    float x = left;
    // The free width is shared out only for an unwrapped text, so the wrapped case keeps `left`
    // although it is centred.
    if (c.wrap == 0 && c.align == el::TextAlign::centre) x = left + (right - left - width) * 0.5f;
    if (c.wrap == 0 && c.align == el::TextAlign::end) x = right - width;
    ASSERT_EQ(out.size(), 1u) << c.name;
    EXPECT_EQ(out[0].link, 0u) << c.name;
    // Here `k` is 0 and would put every box at x itself. The expected position uses the factor
    // 0.0001 instead, and the insets are scaled away, so x is the box's own 10.
    if (s == 0) {
      EXPECT_FLOAT_EQ(out[0].rect.x0, b.x0 * 0.0001f + x) << c.name;
      continue;
    }
    EXPECT_FLOAT_EQ(out[0].rect.x0, b.x0 * k + x) << c.name;
    EXPECT_FLOAT_EQ(out[0].rect.x1, b.x1 * k + x) << c.name;
    EXPECT_FLOAT_EQ(out[0].rect.y0, b.y0 * k + box.y0 + 2 * s) << c.name;
  }
}

// "0123456789" shown with bytes 3..7 replaced by a three-byte ellipsis.
TEST(LinkRects, RangesOfAShortenedTextFollowTheEllipsis) {
  // The ellipsis takes bytes 3 to 6 of the shown text, so what follows the cut moves back by one.
  // A link at 4..9 starts inside the cut and moves to 6, the first byte after the ellipsis, and
  // its end 9 becomes 8. A link at 8..30 starts at 7 and stops at 9, the length of the shown text.
  const std::string shown = "012\u2026789";
  struct Case {
    const char* name;
    std::uint32_t start, end;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> on_screen;
  } cases[] = {
      {"before the cut: not moved", 0, 2, std::pair{0u, 2u}},
      {"starts inside: after the ellipsis", 4, 9, std::pair{6u, 8u}},
      {"ends inside: before the ellipsis", 1, 5, std::pair{1u, 3u}},
      {"wholly inside: nothing", 4, 6, std::nullopt},
      {"past the end: cut at the shown end", 8, 30, std::pair{7u, 9u}},
  };
  for (const Case& c : cases) {
    commit::FlatNode n = text_node("0123456789", {link(c.start, c.end)}, {0, 0, 300, 30});
    // The body keeps all ten characters while the layout holds the shortened ones. The cut
    // recorded next is what ties the two numberings together.
    n.text_layout = lay_out(shown);
    commit::set_text_fit(n, commit::TextCut{.start = 3, .end = 7});
    const std::vector<LinkRect> out = link_rects(n, 1, 1, n.rect);
    if (!c.on_screen) {
      EXPECT_TRUE(out.empty()) << c.name;
      continue;
    }
    // The boxes come from the shown text's layout, so the expected offsets in the table count its
    // bytes, not those of the body.
    const std::vector<text::RangeRect> want = boxes(n, c.on_screen->first, c.on_screen->second);
    ASSERT_EQ(out.size(), want.size()) << c.name;
    EXPECT_FLOAT_EQ(out[0].rect.x0, want[0].x0) << c.name;
    EXPECT_FLOAT_EQ(out[0].rect.x1, want[0].x1) << c.name;
  }
}

TEST(LinkRects, ALinkOverALineBreakHasOneRectPerLine) {
  // Bytes 1 to 4 are "b", the line break and "c", so the link has one piece at the end of the
  // first line and one at the start of the second.
  commit::FlatNode n = text_node("ab\ncd", {link(1, 4)}, {0, 0, 300, 60});
  n.text.make_mut().wrap = 1;
  // The width of 300 leaves ample room for two letters, so the second line comes from the line
  // break and not from wrapping.
  n.text_layout = lay_out("ab\ncd", 1, 1.0f, 300);
  const std::vector<LinkRect> out = link_rects(n, 1, 1, n.rect);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].link, 0u);
  EXPECT_EQ(out[1].link, 0u);
  EXPECT_LT(out[0].rect.y0, out[1].rect.y0);
  const std::optional<commit::Rect> bounds = span_bounds(out, 0);
  ASSERT_TRUE(bounds.has_value());
  EXPECT_EQ(bounds->y0, out[0].rect.y0);
  EXPECT_EQ(bounds->y1, out[1].rect.y1);
  // The second line's piece starts further left than the first's, so the left bound cannot simply
  // be taken from the first rectangle.
  EXPECT_EQ(bounds->x0, std::min(out[0].rect.x0, out[1].rect.x0));
  // Index 1 has no rectangle in the list, and the answer is then none rather than an empty
  // rectangle.
  EXPECT_EQ(span_bounds(out, 1), std::nullopt);
}

// Three nodes that each lack something: a text without links, a link whose text has no layout, and
// a node without any text.
TEST(LinkRects, NothingWithoutLinksOrLayout) {
  commit::FlatNode none = text_node("Hello", {}, {0, 0, 100, 20});
  commit::FlatNode unlaid = text_node("Hello", {link(0, 5)}, {0, 0, 100, 20});
  unlaid.text_layout = {};
  commit::FlatNode box;
  for (const commit::FlatNode* n : {&none, &unlaid, &box}) EXPECT_TRUE(link_rects(*n, 1, 1, {0, 0, 100, 20}).empty());
}

// A window with one text at (10, 20): "Hello world" with links "Hello" and
// "lo wo" that overlap on "lo".
struct LinkWindow {
  // Must stay declared before `heard`, whose initializer reads the log from it.
  TestWindow w;
  // What the link handlers heard, in the log the press handler writes too.
  std::shared_ptr<std::vector<std::string>> heard = w.log;

  // Without `handler` the links are still there but nothing listens to them; the node's press
  // handler is installed either way.
  explicit LinkWindow(bool handler = true) {
    el::Handlers h;
    h.on_press = w.logs("press");
    w.install({{.key = "app", .parent = std::nullopt, .rect = {0, 0, 400, 300}, .region = false},
               {.key = "app/t", .parent = 0, .rect = {10, 20, 310, 50}, .handlers = std::move(h)}});
    commit::FlatNode& n = w.state().nodes[1];
    // Only the text is taken over. The node keeps the key and rectangle it was installed with, and
    // its layout is set at the end.
    n.text = text_node("Hello world", {link(0, 5, "first"), link(3, 8, "second")}, n.rect).text;
    if (handler) {
      el::TextBody& body = n.text.make_mut();
      // The capture copies the shared pointer, so the handler keeps the log alive by itself and
      // holds no pointer to this struct.
      body.on_link = el::LinkHandler([heard = heard](const el::HandlerStates&, std::string_view target, el::Tx&) {
        heard->push_back("link " + std::string(target));
      });
      body.on_link_secondary = el::LinkSecondaryHandler(
          [heard = heard](const el::HandlerStates&, std::string_view target, el::Tx&, el::Point p) {
            // The x is cut to a whole number so the log line can be compared exactly: 9 is written
            // as "at 9".
            heard->push_back("menu " + std::string(target) + " at " + std::to_string(static_cast<int>(p.x)));
          });
    }
    n.text_layout = lay_out("Hello world");
  }
  const commit::FlatNode& text() const { return w.state().nodes[1]; }
  // A point inside the first line of byte `b`.
  el::Point at_byte(std::uint32_t b) const {
    // The centre of the byte's box, moved by the node's corner at (10, 20). No scale or inset is
    // added, so the point fits only a text shown without them. `at(0)` throws if the byte has no
    // box.
    const text::RangeRect r = text::range_rects(*text().text_layout, b, b + 1).at(0);
    return {.x = 10 + (r.x0 + r.x1) / 2, .y = 20 + (r.y0 + r.y1) / 2};
  }
};

// The drawn rectangle cut by the node's clip (device pixels over the window
// scale of 2); the layout rectangle when paint did not draw the node.
TEST(VisibleRect, TheDrawnRectangleInsideItsClip) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  // `drawn` is a position and a size in points, while `clip` holds four edges in device pixels. In
  // "cut by the clip" the drawn box spans 20..60 by 30..40 and the clip halves to 40..50 by 0..35,
  // which leaves 40..50 by 30..35.
  struct Case {
    const char* name;
    el::Rect drawn;
    draw::Vec4 clip;
    // When false the list of paint entries stays empty, so the node has no clip to look up and its
    // drawn rectangle comes back whole.
    bool clip_table;
    std::optional<commit::Rect> want;
  } cases[] = {
      {"inside its clip", {20, 30, 40, 10}, {0, 0, 400, 400}, true, commit::Rect{20, 30, 60, 40}},
      {"cut by the clip", {20, 30, 40, 10}, {80, 0, 100, 70}, true, commit::Rect{40, 30, 50, 35}},
      {"scrolled out of its container", {20, 30, 40, 10}, {0, 100, 400, 200}, true, std::nullopt},
      {"an edge touching the clip is out", {20, 30, 40, 10}, {120, 0, 400, 400}, true, std::nullopt},
      {"a NaN clip edge keeps the rectangle's", {20, 30, 40, 10}, {nan, nan, 100, nan}, true,
       commit::Rect{20, 30, 50, 40}},
      {"no clip for every node: unclipped", {20, 30, 40, 10}, {0, 100, 400, 200}, false,
       commit::Rect{20, 30, 60, 40}},
      {"not drawn: the layout rectangle", {0, 0, 0, 0}, {0, 100, 400, 200}, true, commit::Rect{1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    // Node 0 only fills the place before the tested node, so a lookup that used the wrong index
    // would not find these values.
    commit::FlatList nodes(2);
    nodes[1].rect = {.x0 = 1, .y0 = 2, .x1 = 3, .y1 = 4};
    window_state::PaintedInput painted;
    painted.visual = {el::Rect{}, c.drawn};
    if (c.clip_table) painted.drawn = {runtime::PaintEntry{}, runtime::PaintEntry{.clip = c.clip}};
    const input::HitView v{.nodes = nodes, .painted = &painted, .scale = 2};
    EXPECT_EQ(visible_rect(v, 1), c.want) << c.name;
  }
}

TEST(LinkAt, EdgesAreHalfOpenAndTheLowerIndexWins) {
  LinkWindow lw;
  const input::HitView v = input::hit_view(lw.w.state());
  const std::vector<LinkRect> rects = link_rects(v, 1, node_rect(v, 1));
  // Both links need exactly one rectangle here, because the cases below take their edges from
  // entries 0 and 1.
  ASSERT_EQ(rects.size(), 2u);
  const commit::Rect first = rects[0].rect, second = rects[1].rect;
  struct Case {
    const char* name;
    // The edge points are the rectangles' own corners: a left or top edge belongs to the link, a
    // right or bottom edge does not. Byte 4 lies in both ranges, 0..5 and 3..8, and goes to link
    // 0.
    el::Point p;
    std::optional<std::uint32_t> link;
  } cases[] = {
      {"left edge", {first.x0, first.y0}, 0},
      {"overlap", lw.at_byte(4), 0},
      {"second only", lw.at_byte(6), 1},
      {"right edge", {second.x1, second.y0}, std::nullopt},
      {"bottom edge", {second.x0 + 1, second.y1}, std::nullopt},
      {"past the links", lw.at_byte(9), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(link_at(v, 1, c.p), c.link) << c.name;
}

TEST(LinkPaintState, HoverPressAndFocus) {
  struct Case {
    const char* name;
    // Byte 0 lies on the first link, byte 6 on the second only and byte 9 on neither.
    std::uint32_t pointer_byte;
    std::optional<std::size_t> pressed_link;  // the link the held press began on
    bool focus_visible;
    paint::LinkPaintState want;
  } cases[] = {
      {"hovered", 0, std::nullopt, false, {.hovered = 0}},
      {"pressed where it began", 0, 0, false, {.hovered = 0, .pressed = true}},
      {"moved to another link", 6, 0, false, {.hovered = 1, .pressed = false}},
      {"focused link shows with the ring", 9, std::nullopt, true, {.hovered = std::nullopt, .focused = 1}},
      {"no ring, no focus look", 9, std::nullopt, false, {}},
  };
  for (const Case& c : cases) {
    LinkWindow lw;
    window_state::WindowState& rt = lw.w.state();
    // The pointer, hover and press state is written directly instead of through pointer events, so
    // the result depends on these fields alone.
    rt.input.pointer.inside = true;
    rt.input.pointer.pos = lw.at_byte(c.pointer_byte);
    rt.input.hover.target = "app/t";
    if (c.pressed_link) {
      rt.input.pointer.press = window_state::PressRecord{.key = "app/t"};
      // The press began on this link of this text. It shows as pressed only while the pointer is
      // over that same link: with the press on 0 and the pointer on byte 6, link 1 is hovered and
      // nothing is pressed.
      rt.input.pointer.pressed_link = window_state::PressedLink{.key = "app/t", .index = *c.pressed_link};
    }
    rt.focused_key = "app/t";
    // Link 1 has the focus in every case; `focus_visible` alone decides whether it shows, which is
    // why the hover and press cases expect no focused link.
    rt.key_state.focus.focused_link = 1;
    rt.key_state.focus.focus_visible = c.focus_visible;
    const paint::LinkPaintState got = link_paint_state(rt, 1);
    EXPECT_EQ(got.hovered, c.want.hovered) << c.name;
    EXPECT_EQ(got.pressed, c.want.pressed) << c.name;
    EXPECT_EQ(got.focused, c.want.focused) << c.name;
  }
}

TEST(FireOnLink, EachActionRunsItsOwnHandlerAfterItsLogLine) {
  LinkWindow lw;
  runtime::Tx tx;
  EXPECT_TRUE(fire_on_link(lw.w.state(), "app/t", 1, tx));
  EXPECT_TRUE(fire_on_link_secondary(lw.w.state(), "app/t", 0, tx, {.x = 9, .y = 8}));
  // The text has links 0 and 1, so index 2 names none; the next call names a node that does not
  // exist. Both return false and add nothing to either log.
  EXPECT_FALSE(fire_on_link(lw.w.state(), "app/t", 2, tx));
  EXPECT_FALSE(fire_on_link(lw.w.state(), "app/gone", 0, tx));
  EXPECT_EQ(*lw.heard, (std::vector<std::string>{"link second", "menu first at 9"}));
  EXPECT_EQ(lw.w.state().interaction_log.lines(),
            (std::vector<std::string>{"link app/t second", "link secondary app/t first"}));
}

TEST(FireOnLink, AnActionWithoutItsHandlerRunsNothingAndLogsNothing) {
  // Each round removes one of the two handlers and fires both actions. The action that kept its
  // handler returns true and accounts for the single entry in each log.
  for (const bool primary_only : {true, false}) {
    LinkWindow lw;
    el::TextBody& body = lw.w.state().nodes[1].text.make_mut();
    if (primary_only) {
      body.on_link_secondary = {};
    } else {
      body.on_link = {};
    }
    runtime::Tx tx;
    EXPECT_EQ(fire_on_link(lw.w.state(), "app/t", 0, tx), primary_only);
    EXPECT_EQ(fire_on_link_secondary(lw.w.state(), "app/t", 0, tx, {}), !primary_only);
    EXPECT_EQ(lw.heard->size(), 1u);
    EXPECT_EQ(lw.w.state().interaction_log.size(), 1u);
  }
}

TEST(FireOnLink, AnEmptyTargetLeavesATrailingBlank) {
  LinkWindow lw;
  lw.w.state().nodes[1].text.make_mut().links[0].target = el::SharedText();
  runtime::Tx tx;
  EXPECT_TRUE(fire_on_link(lw.w.state(), "app/t", 0, tx));
  EXPECT_EQ(lw.w.state().interaction_log.lines(), (std::vector<std::string>{"link app/t "}));
}

// Being taken and being heard are separate results. A link without a handler still takes the key,
// so it goes no further, but runs and logs nothing. Index 5 is past the two links and is treated
// like no focused link.
TEST(ActivateFocusedLink, AFocusedLinkTakesTheKeyWithOrWithoutAHandler) {
  struct Case {
    bool handler;
    std::optional<std::uint32_t> focused;
    bool taken;
    std::size_t heard;
  } cases[] = {{true, 1, true, 1}, {false, 0, true, 0}, {true, std::nullopt, false, 0}, {true, 5, false, 0}};
  for (const Case& c : cases) {
    LinkWindow lw(c.handler);
    lw.w.state().key_state.focus.focused_link = c.focused;
    runtime::Tx tx;
    EXPECT_EQ(activate_focused_link(lw.w.state(), 1, tx), c.taken);
    EXPECT_EQ(lw.heard->size(), c.heard);
    // The interaction log grows only when a handler ran, so the same count fits both logs.
    EXPECT_EQ(lw.w.state().interaction_log.size(), c.heard);
  }
}

// The primary button: a release on the link the press began on runs the
// link before the press; a release on another link runs only the press.
TEST(LinkPress, TheReleaseMustLandOnThePressedLink) {
  // Positions are bytes of "Hello world". Bytes 1 and 2 are different points on the first link, so
  // the release has to match the link and not the exact place; byte 6 is on the second link and
  // byte 9 on none.
  struct Case {
    const char* name;
    std::uint32_t press, release;
    std::vector<std::string> heard;
  } cases[] = {
      {"same link", 1, 2, {"link first", "press"}},
      {"another link", 1, 6, {"press"}},
      {"beside the links", 9, 9, {"press"}},
  };
  for (const Case& c : cases) {
    LinkWindow lw;
    window_state::WindowState& rt = lw.w.state();
    const el::Point down = lw.at_byte(c.press), up = lw.at_byte(c.release);
    // The pointer is moved to the place before the button goes down there, as a real press would
    // arrive. The release then brings its own position, with no motion in between.
    pointer::motion(rt, true, down.x, down.y);
    pointer::button(rt, down.x, down.y);
    pointer::button_release(rt, up.x, up.y);
    // The logs and traces are read only after this drain.
    lw.w.drain();
    EXPECT_EQ(*lw.heard, c.heard) << c.name;
    const std::vector<std::string> traces = lw.w.take_traces();
    EXPECT_NE(std::find(traces.begin(), traces.end(), "press app/t"), traces.end()) << c.name;
    // Only the case where the link ran expects two entries, so the count tells which interaction
    // log to expect.
    const bool linked = c.heard.size() > 1;
    EXPECT_EQ(rt.interaction_log.lines(),
              linked ? std::vector<std::string>{"link app/t first"} : std::vector<std::string>{})
        << c.name;
    // The release forgets the pressed link wherever it lands, so it cannot be matched by a later
    // release.
    EXPECT_FALSE(rt.input.pointer.pressed_link.has_value()) << c.name;
  }
}

}  // namespace
}  // namespace kelp::input::links
