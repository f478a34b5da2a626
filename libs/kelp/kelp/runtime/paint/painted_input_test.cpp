// A window's paint hands input what it needs: after a frame of a committed
// painted_view, the pressable element's region is where it was drawn, and a press and
// release there reach its handler through the window's input service.
#include "kelp/paint/feed/painted_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/keys/gesture_entry.h"
#include "kelp/pointer/pointer.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime::paint {
namespace {

struct Presses {
  int count = 0;
};

el::El painted_view(el::StateRef) {
  return el::El::column()
      .key("app")
      .child(el::El().key("top").size(200, 40))
      .child(el::El().key("ok").size(120, 30).on_press([](Presses& p, el::Tx& tx) {
        ++p.count;
        tx.request_commit();
      }));
}

TEST(PaintedInput, ThePressableElementAnswersWhereItWasDrawn) {
  runtime::Runtime rt({}, painted_view, runtime::app_state(Presses{}), false,
                      std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 320,
                      200, 1.0f, window_services());
  rt.frame(0.0, 0.0);
  const auto ok = std::ranges::find_if(rt.nodes, [](const commit::FlatNode& n) { return n.key == "ok"; });
  ASSERT_NE(ok, rt.nodes.end());
  const window_state::PaintedInput& painted = rt.input.painted;
  ASSERT_EQ(painted.hit_regions.size(), 1u);
  EXPECT_EQ(painted.hit_regions[0].id, ok->id);
  EXPECT_EQ(painted.hit_regions[0].rect, (commit::Rect{0, 40, 120, 70}));
  EXPECT_EQ(painted.index.at(ok->id), static_cast<std::uint32_t>(ok - rt.nodes.begin()));
  EXPECT_EQ(painted.visual.at(painted.index.at(ok->id)), (el::Rect{.x = 0, .y = 40, .width = 120, .height = 30}));

  pointer::motion(rt, true, 60, 55);
  pointer::button(rt, 60, 55);
  pointer::button_release(rt, 60, 55);
  rt.frame(1.0 / 60, 1.0 / 60);
  EXPECT_EQ(static_cast<runtime::AppStateOf<Presses>&>(*rt.state).value.count, 1);

  pointer::button(rt, 200, 55);  // beside the button: nothing answers
  pointer::button_release(rt, 200, 55);
  rt.frame(1.0 / 60, 1.0 / 60);
  EXPECT_EQ(static_cast<runtime::AppStateOf<Presses>&>(*rt.state).value.count, 1);
}

// outer (320 x 200, scrolls) > a 150 gap, inner (320 x 100, scrolls, 500 of content), a 400 tail.
el::El nested(el::StateRef) {
  return el::El::column().key("app").child(el::El::column()
                                               .key("outer")
                                               .size(320, 200)
                                               .scroll(el::ScrollKind::Plain)
                                               .child(el::El().key("gap").size(320, 150))
                                               .child(el::El::column()
                                                          .key("inner")
                                                          .size(320, 100)
                                                          .scroll(el::ScrollKind::Plain)
                                                          .child(el::El().key("long").size(320, 500)))
                                               .child(el::El().key("tail").size(320, 400)));
}

void wheel(runtime::Runtime& rt, float y, float dy) {
  gesture::queue_wheel(rt, {.dy = dy, .x = 10, .y = y, .precise = true});
}

// Once the outer container has scrolled, the inner one is painted above its laid-out
// place: a wheel goes to the container painted under the pointer.
TEST(PaintedInput, AWheelScrollsTheContainerPaintedUnderThePointer) {
  struct Case {
    const char* name;
    float y;     // in the painted inner container's terms: its top plus this
    bool inner;  // the inner container takes the wheel
  };
  const std::vector<Case> cases{
      {"over the painted inner container, above its laid-out place", 5, true},
      {"over its lower half", 60, true},
      {"just above it", -5, false},
      {"below it, where it lies in layout", 105, false},
  };
  for (const Case& c : cases) {
    testing::Window w(nested);
    w.frame(0.25);
    w.frame(0.25);  // the containers learn their room from the first frame's layout
    wheel(w.rt, 10, -60);
    w.frame(0.25);
    const double outer = w.offset("outer");
    ASSERT_GT(outer, 10.0) << c.name;
    const float top = w.node("inner").rect.y0 - static_cast<float>(outer);
    const auto& regions = w.rt.input.painted.scroll_regions;
    ASSERT_EQ(regions.size(), 2u) << c.name << ": both containers paint a region";
    EXPECT_EQ(regions[1].rect.y0, top) << c.name;
    wheel(w.rt, top + c.y, -30);
    w.frame(0.25);
    EXPECT_EQ(w.offset("inner") > 0, c.inner) << c.name;
    EXPECT_EQ(w.offset("outer") == outer, c.inner) << c.name;
  }
}

// list (320 x 100, scrolls) > ten rows of 50; the last row's height changes after a paint.
struct Rows {
  float last = 50;
};

TEST(PaintedInput, TheNextCommitKnowsWhichNodesThePaintLeftUnseen) {
  Rows rows;
  testing::Window w([&rows](el::StateRef) {
    el::El list = el::El::column().key("list").size(320, 100).scroll(el::ScrollKind::Plain);
    for (int i = 0; i < 10; ++i)
      list = std::move(list).child(el::El().key("r" + std::to_string(i)).size(320, i == 9 ? rows.last : 50));
    return el::El::column().key("app").child(std::move(list));
  });
  w.frame(0.25);
  EXPECT_TRUE(w.driver.state.last_paint.valid);
  rows.last = 80;
  w.rt.tick = [](el::StateRef, runtime::Tx& tx, double) {
    tx.request_commit();
    return false;
  };
  w.frame(0.25);
  const std::vector<std::uint8_t>& marks = w.driver.state.scratch.unseen;
  ASSERT_EQ(marks.size(), w.rt.nodes.size());
  EXPECT_EQ(marks[w.index("r9")], 1) << "far below the list's clip, and not shown before";
  EXPECT_EQ(marks[w.index("r0")], 0);
  EXPECT_EQ(marks[w.index("list")], 0);
}

// Input finds every node of a frame's list from its id: the paint's index of ids to list
// positions is kept while a commit leaves every id in its place, and made anew when a
// commit reorders, drops or adds nodes.
std::vector<std::string> g_rows;
std::string g_text;

// A column of rows keyed by `g_rows`, each holding a label; row "b" shows `g_text`.
el::El rows_view(el::StateRef) {
  el::El column = el::El::column().key("app");
  for (const std::string& key : g_rows) {
    column =
        std::move(column).child(el::El::group().key(key).height(20).child(el::El::text(key == "b" ? g_text : key)));
  }
  return column;
}

std::vector<std::string> keyed_rows(const testing::Window& w) {
  std::vector<std::string> out;
  for (const commit::FlatNode& n : w.rt.nodes) {
    if (n.key && n.key->size() == 1) out.emplace_back(*n.key);
  }
  return out;
}

TEST(PaintedIndex, EveryNodesIdLeadsToItsPlaceAfterACommit) {
  struct Case {
    const char* what;
    std::vector<std::string> before, after;
    const char* text_after;
  } cases[] = {
      {"a label's text changes, every id stays in its place", {"a", "b", "c"}, {"a", "b", "c"}, "b, longer"},
      {"two rows swap places", {"a", "b", "c"}, {"c", "b", "a"}, "b"},
      {"a row goes", {"a", "b", "c"}, {"a", "c"}, "b"},
      {"a row comes between two", {"a", "b"}, {"a", "x", "b"}, "b"},
  };
  for (const Case& c : cases) {
    g_rows = c.before;
    g_text = "b";
    testing::Window w(rows_view);
    w.frame(0);
    g_rows = c.after;
    g_text = c.text_after;
    w.commit_next_frame();
    // The frame of the commit (a row that goes is still drawn while it leaves), then one
    // once every exit has ended.
    for (const double at : {1.0 / 60, 2.0}) {
      w.frame(at);
      const window_state::PaintedInput& painted = w.rt.input.painted;
      EXPECT_EQ(painted.index.size(), w.rt.nodes.size()) << c.what;
      for (std::uint32_t i = 0; i < w.rt.nodes.size(); ++i) {
        EXPECT_EQ(painted.index.at(w.rt.nodes[i].id), i) << c.what << ": node " << w.rt.nodes[i].key_path;
      }
    }
    EXPECT_EQ(keyed_rows(w), c.after) << c.what;
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
