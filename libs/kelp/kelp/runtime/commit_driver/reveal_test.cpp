// RevealSetup in a window's frames: a handler's reveal brings its target into view by the
// nearest edge with the container's margin, and a text field's caret that moves below
// the fold scrolls its container after it, also in a runtime no window hosts.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/fields/caret.h"
#include "kelp/input/queue.h"
#include "kelp/runtime/commit_driver/scroll.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime::commit_driver {
namespace {

// vp (320 x 100, reveal margin `margin`) > above (300) > target (`height`) > below (300).
struct RevealSetup {
  float height = 0;
  float margin = 0;
};

el::El reveal_view(const RevealSetup& r) {
  return el::El::column().key("app").child(el::El::column()
                                               .key("vp")
                                               .size(320, 100)
                                               .scroll(el::ScrollKind::Plain)
                                               .reveal_margin(r.margin)
                                               .child(el::El().key("above").size(320, 300))
                                               .child(el::El().key("target").size(320, r.height))
                                               .child(el::El().key("below").size(320, 300)));
}

TEST(RevealFrames, AHandlersRevealMovesTheContainerByTheNearestEdgeWithinTheMargin) {
  struct Case {
    const char* name;
    RevealSetup reveal;
    double from;
    double to;
  };
  // The target spans 300 to 300 + height of the content; the viewport is 100 high.
  const std::vector<Case> cases{
      {"10 shorter than the viewport: margin 20 applies as 5, from above", {90, 20}, 0, 395 - 100},
      {"10 shorter than the viewport: margin 20 applies as 5, from below", {90, 20}, 600, 295},
      {"a small target from above: its bottom and margin meet the bottom", {40, 20}, 0, 360 - 100},
      {"a small target from below: its top and margin meet the top", {40, 20}, 600, 280},
      {"already in view with its margins: no move", {40, 20}, 270, 270},
      {"taller than the viewport from above: its bottom meets the bottom", {150, 20}, 0, 350},
      {"taller than the viewport and covering it: no move", {150, 20}, 320, 320},
  };
  for (const Case& c : cases) {
    runtime::paint::testing::Window w([r = c.reveal](el::StateRef) { return reveal_view(r); });
    w.frame(0.01);
    commit::ScrollState& s = w.driver.state.scroll_states.at(w.node("vp").id);
    s.y.offset = c.from;
    w.rt.tick = [](el::StateRef, runtime::Tx& tx, double) {
      tx.reveal("target");
      return false;
    };
    w.frame(0.01);
    EXPECT_EQ(s.y.offset, c.to) << c.name;
  }
}

// wide (320 x 100, scrolls sideways) > vp (320 x 100, scrolls down) and a filler of 320;
// vp > above (300) > strip (200 x 60, scrolls sideways: eight cells of 100) > below (300).
el::El nested_view(el::StateRef) {
  el::El strip = el::El()
                     .direction(el::FlexDirection::Row)
                     .key("strip")
                     .size(200, 60)
                     .scroll(el::ScrollKind::Plain, el::ScrollAxes::Horizontal);
  for (int i = 0; i < 8; ++i) strip = std::move(strip).child(el::El().key("c" + std::to_string(i)).size(100, 60));
  el::El vp = el::El::column()
                  .key("vp")
                  .size(320, 100)
                  .scroll(el::ScrollKind::Plain)
                  .child(el::El().key("above").size(320, 300))
                  .child(std::move(strip))
                  .child(el::El().key("below").size(320, 300));
  return el::El::column().key("app").child(el::El()
                                               .direction(el::FlexDirection::Row)
                                               .key("wide")
                                               .size(320, 100)
                                               .scroll(el::ScrollKind::Plain, el::ScrollAxes::Horizontal)
                                               .child(std::move(vp))
                                               .child(el::El().key("filler").size(320, 100)));
}

TEST(RevealFrames, ATargetInASidewaysListMovesOnlyTheNearestContainerOfEachAxis) {
  runtime::paint::testing::Window w(nested_view);
  w.frame(0.01);
  w.frame(0.01);
  auto state = [&w](std::string_view key) -> commit::ScrollState& {
    return w.driver.state.scroll_states.at(w.node(key).id);
  };
  ASSERT_EQ(state("wide").x.max, 320.0);
  w.rt.tick = [](el::StateRef, runtime::Tx& tx, double) {
    tx.reveal("c5");
    return false;
  };
  w.frame(0.01);
  // c5 spans 300 to 360 down vp and 500 to 600 across the strip.
  EXPECT_EQ(state("vp").y.offset, 360.0 - 100);
  EXPECT_EQ(state("strip").x.offset, 600.0 - 200);
  EXPECT_EQ(state("wide").x.offset, 0.0);
}

// Asks for `request` once, at the next frame's tick.
void reveal_once(runtime::paint::testing::Window& w, runtime::RevealRequest request) {
  auto pending = std::make_shared<std::optional<runtime::RevealRequest>>(std::move(request));
  w.rt.tick = [pending](el::StateRef, runtime::Tx& tx, double) {
    if (*pending) tx.reveal_with(*std::exchange(*pending, std::nullopt));
    return false;
  };
}

TEST(RevealFrames, ACentredRevealPutsTheTargetsMiddleInTheViewportsMiddle) {
  struct Case {
    const char* name;
    float height;
    double from;
    double to;
  };
  // The target spans 300 to 300 + height of the content, the viewport is 100 high and
  // the range ends at 600 + height - 100.
  const std::vector<Case> cases{
      {"visible already, still centred", 40, 280, 300 - 30},
      {"from above", 40, 0, 270},
      {"taller than the viewport: its top at the viewport's top", 150, 0, 300},
  };
  for (const Case& c : cases) {
    runtime::paint::testing::Window w([r = RevealSetup{c.height, 20}](el::StateRef) { return reveal_view(r); });
    w.frame(0.01);
    w.driver.state.scroll_states.at(w.node("vp").id).y.offset = c.from;
    reveal_once(w, {.key = "target", .centre = true});
    w.frame(0.01);
    EXPECT_EQ(w.offset("vp"), c.to) << c.name;
  }
}

TEST(RevealFrames, AnAnimatedRevealStartsTwoViewportsAwayAndSpringsToItsPlace) {
  runtime::paint::testing::Window w([](el::StateRef) { return reveal_view({40, 0}); });
  w.frame(0.01);
  commit::ScrollState& s = w.driver.state.scroll_states.at(w.node("vp").id);
  ASSERT_EQ(s.y.max, 540.0);
  s.y.offset = 540;  // five viewports and more below the target's place, 300
  reveal_once(w, {.key = "target", .animate = true});
  w.frame(0.0);
  // The spring starts from 300 + 2 x 100 and has not moved yet on a frame of no time.
  EXPECT_EQ(s.y.offset, 500.0);
  ASSERT_TRUE(s.y.target.has_value());
  EXPECT_EQ(*s.y.target, 300.0);
  double last = s.y.offset;
  int frames = 0;
  for (; frames < 120 && s.y.target; ++frames) {
    w.frame(1.0 / 60);
    EXPECT_LE(s.y.offset, last) << frames;
    last = s.y.offset;
  }
  EXPECT_GT(frames, 5) << "it moves over frames";
  EXPECT_LT(frames, 120);
  EXPECT_EQ(s.y.offset, 300.0);
}

TEST(RevealFrames, AnAnimatedRevealJumpsUnderReducedMotionOrWhenInstant) {
  for (const bool reduced : {true, false}) {
    runtime::paint::testing::Window w([](el::StateRef) { return reveal_view({40, 0}); });
    w.rt.reduced_motion = reduced;
    w.frame(0.01);
    w.driver.state.scroll_states.at(w.node("vp").id).y.offset = 540;
    reveal_once(w, {.key = "target", .instant = !reduced, .animate = true});
    w.frame(0.0);
    EXPECT_EQ(w.offset("vp"), 300.0) << reduced;
  }
}

TEST(RevealFrames, AScopedRevealOnlyFindsTargetsUnderItsScope) {
  runtime::paint::testing::Window w([](el::StateRef) { return reveal_view({40, 0}); });
  w.frame(0.01);
  reveal_once(w, {.key = "target", .scope = "elsewhere"});
  w.frame(0.01);
  EXPECT_EQ(w.offset("vp"), 0.0) << "no target under the scope: nothing moves";
  reveal_once(w, {.key = "target", .scope = "vp"});
  w.frame(0.01);
  EXPECT_EQ(w.offset("vp"), 340.0 - 100);
}

// vp (320 x 100) > list (follows its rows) > p0 (`first` high), p1 to p9 (50 each).
el::El pending_view(float first) {
  el::El list = el::El::column().key("list").follow({});
  list = std::move(list).child(el::El().key("p0").size(320, first));
  for (int i = 1; i < 10; ++i) list = std::move(list).child(el::El().key("p" + std::to_string(i)).size(320, 50));
  return el::El::column().key("app").child(
      el::El::column().key("vp").size(320, 100).scroll(el::ScrollKind::Plain).child(std::move(list)));
}

TEST(RevealFrames, ARevealStaysPendingWhileTheRowsAroundItMoveAndFollowsTheirNewLayout) {
  auto first = std::make_shared<float>(50.0f);
  runtime::paint::testing::Window w([first](el::StateRef) { return pending_view(*first); });
  w.frame(0.01);
  w.frame(0.01);
  const auto& pending = w.driver.state.pending_scroll.reveals;
  // The first row grows as the last one is revealed: its rows move for a while.
  *first = 150;
  w.rt.tick = [once = true](el::StateRef, runtime::Tx& tx, double) mutable {
    if (std::exchange(once, false)) {
      tx.request_commit();
      tx.reveal("p9");
    }
    return false;
  };
  // The target's bottom is drawn at the viewport's bottom while p0 grows.
  const auto drawn_bottom = [&](std::string_view key) {
    const auto& r = w.road.tables().drawn_rect[w.index(key)];
    return r.y + r.h;
  };
  w.frame(1.0 / 60);
  EXPECT_NEAR(drawn_bottom("p9"), drawn_bottom("vp"), 0.5f);
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].container, w.node("vp").key_path);
  // A later commit lays the rows out again: the target is brought back into view.
  *first = 250;
  w.commit_next_frame();
  for (int i = 0; i < 240 && !pending.empty(); ++i) {
    w.frame(1.0 / 60);
    EXPECT_NEAR(drawn_bottom("p9"), drawn_bottom("vp"), 0.5f) << i;
  }
  EXPECT_TRUE(pending.empty()) << "once the rows rest the reveal is done";
  EXPECT_NEAR(w.offset("vp"), 250.0 + 450 - 100, 1.0 / 64);
  *first = 350;
  w.commit_next_frame();
  w.frame(1.0 / 60);
  EXPECT_NEAR(w.offset("vp"), 600.0, 1.0 / 64) << "a reveal that is done moves nothing";
}

// vp (320 x 100) > a multi-line field 600 high with lines 20 points high.
el::EditState reveal_field_state;

el::El reveal_field_view(el::StateRef) {
  el::TextStyle style;
  style.size = 16;
  return el::El::column().key("app").child(el::El::column()
                                               .key("vp")
                                               .size(320, 100)
                                               .scroll(el::ScrollKind::Plain)
                                               .child(el::El::text_input(reveal_field_state, style)
                                                          .key("field")
                                                          .size(320, 600)
                                                          .bind_edit([](runtime::paint::testing::NoState&) -> el::EditState& {
                                                            return reveal_field_state;
                                                          })));
}

TEST(RevealFrames, AFieldsCaretMovedBelowTheFoldScrollsItsContainerAfterIt) {
  reveal_field_state = el::EditState::from_text("one");
  reveal_field_state.anchor = reveal_field_state.caret = 3;
  runtime::paint::testing::Window w(reveal_field_view);
  w.frame(0.01);
  w.rt.focused_key = w.node("field").key_path;
  w.frame(0.01);
  const double vp_top = w.node("vp").rect.y0, vp_bottom = w.node("vp").rect.y1;
  for (int line = 0; line < 8; ++line) {
    input::push_window_event(w.rt, el::KeyEvent{.key = el::NamedKey::Enter});
    w.frame(0.01);
  }
  ASSERT_EQ(reveal_field_state.text, "one\n\n\n\n\n\n\n\n");
  const double offset = w.offset("vp");
  EXPECT_GT(offset, 0.0);
  // The caret as drawn now: its bottom meets the viewport's bottom, the least move.
  const std::optional<el::Rect> caret = caret::caret_rect(w.rt, w.rt.nodes, w.index("field"));
  ASSERT_TRUE(caret);
  EXPECT_GE(caret->y, vp_top);
  EXPECT_NEAR(caret->y + caret->height, vp_bottom, 0.01);
}

// The caret's reveal reads the container's offset where it writes it: in a runtime made
// without a window host (as a benchmark or a tool makes one), typing in the middle of a
// long text scrolls the container once, to the caret, and later keys on the same line
// leave it there. Reading the unscrolled place, each key moved it by the whole distance
// again, until it stuck at the end.
TEST(RevealFrames, TypingInALongTextOfAnUnhostedRuntimeKeepsTheCaretWhereTheFirstKeyBroughtIt) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += (i > 0 ? "\n" : "") + std::string("line ") + std::to_string(i);
  reveal_field_state = el::EditState::from_text(text);
  reveal_field_state.mode = el::LineMode::Multi;
  reveal_field_state.anchor = reveal_field_state.caret = static_cast<std::uint32_t>(text.find("line 100") + 4);
  const auto view = [](el::StateRef) {
    el::TextStyle style;
    style.size = 16;
    el::El field =
        el::El::text_input(reveal_field_state, style)
            .key("field")
            .bind_edit([](runtime::paint::testing::NoState&) -> el::EditState& { return reveal_field_state; });
    return el::El::column().key("app").size(320, 200).child(
        el::El::scroll_lines(std::move(field), 3, 5).scroll(el::ScrollKind::Plain));
  };
  runtime::Runtime rt({}, view, runtime::app_state(runtime::paint::testing::NoState{}), false,
                      std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 320,
                      200, 1.0f, runtime::paint::window_services());
  rt.frame(0, 0);
  const auto node = [&](std::string_view key) -> const commit::FlatNode& {
    return *std::ranges::find_if(rt.nodes, [&](const commit::FlatNode& n) { return n.key == key; });
  };
  rt.focused_key = node("field").key_path;
  rt.frame(0.01, 0.01);
  auto& driver = dynamic_cast<Driver&>(*rt.services.commit);
  std::vector<double> offsets;
  for (int key = 0; key < 4; ++key) {
    input::push_window_event(rt, el::KeyEvent{.key = el::TextKey{"a"}});
    rt.frame(0.01 * (key + 2), 0.01);
    offsets.push_back(driver.state.scroll_states.at(node("scroll").id).y.offset);
  }
  ASSERT_EQ(reveal_field_state.text.substr(text.find("line 100"), 8), "lineaaaa");
  const double max = driver.state.scroll_states.at(node("scroll").id).y.max;
  // The reveal follows the frame that laid the key's text out.
  const double revealed = offsets[1];
  EXPECT_GT(revealed, 0.0);
  EXPECT_LT(revealed, max) << "line 100 of 200 lies mid-way, not at the end";
  EXPECT_EQ(offsets[2], revealed);
  EXPECT_EQ(offsets[3], revealed);
  const std::optional<el::Rect> caret =
      caret::caret_rect(rt, rt.nodes, static_cast<std::uint32_t>(&node("field") - rt.nodes.data()));
  ASSERT_TRUE(caret);
  EXPECT_GE(caret->y, node("scroll").rect.y0);
  EXPECT_LE(caret->y + caret->height, node("scroll").rect.y1 + 0.01);
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
