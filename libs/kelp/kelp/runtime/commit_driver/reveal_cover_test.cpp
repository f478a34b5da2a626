// Reveals in a window's frames around what the last paint drew: a header stuck at the
// top of the container covers a band the target must clear, a target inside a stuck
// header that is in view needs nothing, a text anchor's places are revealed as one,
// a reveal that landed at the end of a list that sticks to its end follows a row
// added there, and a row of a virtual list that is not built yet is scrolled to where
// the list's row offsets put it and built there.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/runtime/commit_driver/scroll.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/text/text_cx.h"
#include "kelp/selection/marks.h"

namespace kelp::runtime::commit_driver {
namespace {

// Asks for `request` once, at the next frame's tick.
void reveal_at_next_tick(runtime::paint::testing::Window& w, runtime::RevealRequest request) {
  auto pending = std::make_shared<std::optional<runtime::RevealRequest>>(std::move(request));
  w.rt.tick = [pending](el::StateRef, runtime::Tx& tx, double) {
    if (*pending) tx.reveal_with(*std::exchange(*pending, std::nullopt));
    return false;
  };
}

// vp (320 x 100) > head (30, sticks to the top; holds "head-label", 20) and rows r0 to
// r9 of 50 each, the rows starting at 30 in the content.
el::El stuck_view(el::StateRef) {
  el::El head = el::El::column().key("head").size(320, 30).child(el::El().key("head-label").size(320, 20));
  head.visual_mut().sticky = el::Rc<el::StickySpec>::make(el::StickySpec{.edge = el::StickyEdge::Top});
  el::El vp = el::El::column().key("vp").size(320, 100).scroll(el::ScrollKind::Plain).child(std::move(head));
  for (int i = 0; i < 10; ++i) vp = std::move(vp).child(el::El().key("r" + std::to_string(i)).size(320, 50));
  return el::El::column().key("app").child(std::move(vp));
}

TEST(RevealCoverFrames, ATargetIsRevealedBelowTheHeaderStuckAtTheTop) {
  struct Case {
    const char* name;
    const char* key;
    double from;
    double to;
  };
  const std::vector<Case> cases{
      {"r3 (180 to 230) above the view: its top meets the stuck header's bottom", "r3", 400, 180 - 30},
      {"r9 (480 to 530) below the view: its bottom meets the bottom", "r9", 300, 530 - 100},
      {"nothing stuck at the top: r5 (280 to 330) comes in by its bottom", "r5", 0, 330 - 100},
      {"inside the stuck header, which is in view: nothing moves", "head-label", 400, 400},
  };
  for (const Case& c : cases) {
    runtime::paint::testing::Window w(stuck_view);
    w.frame(0.01);
    w.driver.state.scroll_states.at(w.node("vp").id).y.offset = c.from;
    w.frame(0.01);  // paints the header stuck (or not) at this offset
    reveal_at_next_tick(w, {.key = c.key});
    w.frame(0.01);
    EXPECT_EQ(w.offset("vp"), c.to) << c.name;
  }
}

// vp (320 x 100) > above (300) > note (20 lines; the marks named "term" cover the
// lines given) > below (300).
struct TermLines {
  std::vector<int> lines;
};

el::El anchor_view(const TermLines& t) {
  std::string text;
  std::vector<std::uint32_t> starts;
  for (int i = 0; i < 20; ++i) {
    starts.push_back(static_cast<std::uint32_t>(text.size()));
    text += "line " + std::to_string(i) + (i < 19 ? "\n" : "");
  }
  el::El note = el::El::text(text).key("note");
  for (const int line : t.lines) {
    note.text_mut().marks.push_back({.name = "term", .start = starts[line], .end = starts[line] + 6});
  }
  return el::El::column().key("app").child(el::El::column()
                                               .key("vp")
                                               .size(320, 100)
                                               .scroll(el::ScrollKind::Plain)
                                               .child(el::El().key("above").size(320, 300))
                                               .child(std::move(note))
                                               .child(el::El().key("below").size(320, 300)));
}

TEST(RevealCoverFrames, ATextAnchorRevealsTheUnionOfThePlacesThatCarryIt) {
  struct Case {
    const char* name;
    TermLines term;
    bool from_below;
  };
  const std::vector<Case> cases{
      {"one place, from above: its bottom meets the bottom", {{12}}, false},
      {"one place, from below: its top meets the top", {{12}}, true},
      {"two places, from above: the lower one's bottom meets the bottom", {{10, 13}}, false},
      {"two places, from below: the upper one's top meets the top", {{10, 13}}, true},
  };
  for (const Case& c : cases) {
    runtime::paint::testing::Window w([t = c.term](el::StateRef) { return anchor_view(t); });
    w.frame(0.01);
    commit::ScrollState& s = w.driver.state.scroll_states.at(w.node("vp").id);
    ASSERT_GT(s.y.max, 600.0) << c.name;
    if (c.from_below) s.y.offset = s.y.max;
    // Where the places lie in the content, from the text's own layout.
    const std::optional<runtime::AnchorHit> places = links::anchor_rect(1.0f, w.rt.nodes, nullptr, std::nullopt, "term");
    ASSERT_TRUE(places) << c.name;
    const double vp_top = w.node("vp").rect.y0;
    const double top = places->rect.y0 - vp_top, bottom = places->rect.y1 - vp_top;
    reveal_at_next_tick(w, {.key = "term"});
    w.frame(0.01);
    EXPECT_NEAR(s.y.offset, c.from_below ? top : bottom - 100, 1e-3) << c.name;
  }
}

TEST(RevealCoverFrames, AnAnchorOutsideTheScopeMovesNothing) {
  runtime::paint::testing::Window w([](el::StateRef) { return anchor_view({{12}}); });
  w.frame(0.01);
  reveal_at_next_tick(w, {.key = "term", .scope = "elsewhere"});
  w.frame(0.01);
  EXPECT_EQ(w.offset("vp"), 0.0);
  EXPECT_TRUE(w.driver.state.pending_scroll.reveals.empty());
  reveal_at_next_tick(w, {.key = "term", .scope = "vp"});
  w.frame(0.01);
  EXPECT_GT(w.offset("vp"), 0.0);
}

// vp (320 x 100, sticks to its end) > list (follows its rows) > m0 .. m{count-1}, 40 each.
el::El chat_view(int count) {
  el::El list = el::El::column().key("list").follow({});
  for (int i = 0; i < count; ++i) list = std::move(list).child(el::El().key("m" + std::to_string(i)).size(320, 40));
  return el::El::column().key("app").child(
      el::El::column().key("vp").size(320, 100).scroll(el::ScrollKind::StickToEnd).child(std::move(list)));
}

TEST(RevealCoverFrames, ARevealThatLandedAtTheEndFollowsARowAddedThere) {
  struct Case {
    const char* name;
    const char* key;
    bool follows;
    double rests_at;  // the range ends at 440 - 100 once m10 is in
  };
  const std::vector<Case> cases{
      {"the last row lands at the end: it follows the new row to the new end", "m9", true, 340},
      {"a row further up does not: its place stays", "m2", false, 20},
  };
  for (const Case& c : cases) {
    auto count = std::make_shared<int>(10);
    runtime::paint::testing::Window w([count](el::StateRef) { return chat_view(*count); });
    w.frame(0.01);
    commit::ScrollState& s = w.driver.state.scroll_states.at(w.node("vp").id);
    s.y.offset = 0;
    s.pinned = false;
    // Animated, so the reveal stays pending while its spring runs.
    reveal_at_next_tick(w, {.key = c.key, .animate = true});
    w.frame(1.0 / 60);
    const auto& pending = w.driver.state.pending_scroll.reveals;
    ASSERT_EQ(pending.size(), 1u) << c.name;
    EXPECT_EQ(pending[0].bottom_pin, c.follows) << c.name;
    *count = 11;
    w.commit_next_frame();
    w.frame(1.0 / 60);
    ASSERT_EQ(pending.size(), 1u) << c.name;
    EXPECT_EQ(pending[0].key, c.follows ? w.node("m10").key_path : std::string(c.key)) << c.name;
    for (int i = 0; i < 240 && !pending.empty(); ++i) w.frame(1.0 / 60);
    EXPECT_TRUE(pending.empty()) << c.name;
    EXPECT_NEAR(s.y.offset, c.rests_at, 0.5) << c.name;
  }
}

struct UnbuiltRows {
  std::uint64_t count = 1000;
};

// vp (320 x 100) > list: a virtual list of `count` rows of 24, keyed r0, r1, ...
el::El virtual_view(el::StateRef s) {
  el::El list = el::El::column().key("list").virtual_rows(
      [](const UnbuiltRows&, std::uint64_t i) { return "r" + std::to_string(i); },
      [](const UnbuiltRows&, std::uint64_t) { return el::El::column().height(24); }, s.as<UnbuiltRows>().count, 24)
                      .growth({});
  return el::El::column().key("app").child(
      el::El::column().key("vp").size(320, 100).scroll(el::ScrollKind::Plain).child(std::move(list)));
}

TEST(RevealCoverFrames, ARowNotBuiltYetIsScrolledToAndBuilt) {
  struct Case {
    const char* name;
    const char* key;
    bool centre;
    double to;
  };
  const std::vector<Case> cases{
      {"r500 (12000 to 12024) comes in by its bottom", "r500", false, 12024 - 100},
      {"r500 centred", "r500", true, 12012 - 50},
      {"a key no row has moves nothing", "r5000", false, 0},
  };
  for (const Case& c : cases) {
    runtime::Runtime rt(runtime::WindowDescription{}, virtual_view, runtime::app_state(UnbuiltRows{}), false,
                        std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"),
                        320, 200, 1.0f, runtime::paint::window_services());
    auto& driver = dynamic_cast<runtime::commit_driver::Driver&>(*rt.services.commit);
    rt.frame(0.01, 0.01);
    const auto built = [&rt](std::string_view key) {
      return std::ranges::find_if(rt.nodes, [&](const commit::FlatNode& n) { return n.key == key; });
    };
    ASSERT_EQ(built("r500"), rt.nodes.end()) << c.name;
    auto pending = std::make_shared<std::optional<runtime::RevealRequest>>(
        runtime::RevealRequest{.key = c.key, .centre = c.centre});
    rt.tick = [pending](el::StateRef, runtime::Tx& tx, double) {
      if (*pending) tx.reveal_with(*std::exchange(*pending, std::nullopt));
      return false;
    };
    rt.frame(0.01, 0.01);
    const auto vp = built("vp");
    ASSERT_NE(vp, rt.nodes.end()) << c.name;
    EXPECT_EQ(driver.state.scroll_states.at(vp->id).y.offset, c.to) << c.name;
    if (c.to == 0) continue;
    const auto row = built(c.key);
    ASSERT_NE(row, rt.nodes.end()) << c.name << ": the row is built where the list now stands";
    // Layout places rows unscrolled: shown at their place less the offset.
    EXPECT_GE(row->rect.y0 - c.to, vp->rect.y0) << c.name;
    EXPECT_LE(row->rect.y1 - c.to, vp->rect.y1) << c.name;
  }
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
