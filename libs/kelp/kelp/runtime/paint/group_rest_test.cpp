// A group with a rest pair shows with its hovered ancestor: through committed frames
// of a window runtime, the group's painted opacity is its rest value until the
// pointer is over the pressable ancestor, then its hovered value, and a member stays
// pressable while the press lasts.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "kelp/el/el.h"
#include "kelp/el/motion_prop.h"
#include "kelp/el/hover_style.h"
#include "kelp/input/queue.h"
#include "kelp/pointer/pointer.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint {
namespace {

constexpr el::Color kCard{1, 1, 1, 1};
constexpr el::Color kHover{0, 0, 0, 0.1f};
constexpr el::Color kButton{0.2f, 0.4f, 0.8f, 1};

int g_copies = 0;

// row (pressable, hover-driven) > actions (the rest pair) > copy (pressable).
runtime::RootView row_view(el::GroupRest pair, bool focus_within = false) {
  return [pair, focus_within](el::StateRef) {
    el::El actions = el::El().key("actions").size(60, 30).child(
        el::El().key("copy").size(30, 30).background(kButton).interaction_flag(true).on_press([](testing::NoState&, el::Tx& tx) {
          ++g_copies;
          tx.request_commit();
        }));
    actions.decor_mut().group_rest = pair;
    return el::El::column().key("app").child(el::El()
                                                 .key("row")
                                                 .size(300, 40)
                                                 .background(kCard)
                                                 .further_color(0, kHover)
                                                 .hover_style(el::HoverStyle{.hover_amount = 1,
                                                                             .focus_within = focus_within})
                                                 .on_press([](testing::NoState&, el::Tx&) {})
                                                 .child(el::El().key("text").size(200, 40))
                                                 .child(std::move(actions)));
  };
}

float painted_opacity(const testing::Window& w, std::string_view key) {
  const std::uint32_t i = w.index(key);
  EXPECT_EQ(w.road.tables().stored[i], 1) << key << " was painted this frame";
  return w.road.tables().states[i].opacity;
}

bool takes_input(const testing::Window& w, std::string_view key) {
  const auto& regions = w.rt.input.painted.hit_regions;
  const commit::NodeId id = w.node(key).id;
  return std::ranges::any_of(regions, [&](const window_state::HitRegion& r) { return r.id == id; });
}

void settle(testing::Window& w) {
  for (int k = 0; k < 8; ++k) w.frame(0.25);
}

TEST(GroupRest, TheGroupShowsItsRestValueUntilItsPressableAncestorIsHovered) {
  struct Case {
    const char* what;
    el::GroupRest pair;
    bool at_rest_takes_input;
  };
  const Case cases[] = {
      {"hidden at rest", {.rest = 0, .hovered = 1}, false},
      {"faint at rest", {.rest = 0.25f, .hovered = 1}, true},
      {"dimmer when hovered", {.rest = 1, .hovered = 0.5f}, true},
  };
  for (const Case& c : cases) {
    testing::Window w(row_view(c.pair));
    settle(w);
    EXPECT_NEAR(painted_opacity(w, "actions"), c.pair.rest, 1e-4) << c.what;
    EXPECT_EQ(takes_input(w, "copy"), c.at_rest_takes_input) << c.what;

    pointer::motion(w.rt, true, 100, 20);  // over the row's text, not the actions
    settle(w);
    EXPECT_NEAR(painted_opacity(w, "actions"), c.pair.hovered, 1e-4) << c.what;
    EXPECT_TRUE(takes_input(w, "copy")) << c.what;

    pointer::motion(w.rt, true, 100, 150);  // off the row again
    settle(w);
    EXPECT_NEAR(painted_opacity(w, "actions"), c.pair.rest, 1e-4) << c.what;
  }
}

// The press on a member that faded in keeps the group shown, so the release lands
// on a member that still takes input and the press counts.
TEST(GroupRest, AMemberThatFadedInStaysShownAndPressableWhilePressed) {
  g_copies = 0;
  testing::Window w(row_view({.rest = 0, .hovered = 1}));
  settle(w);
  pointer::motion(w.rt, true, 100, 20);
  settle(w);
  pointer::motion(w.rt, true, 215, 20);  // onto the copy button
  settle(w);
  pointer::button(w.rt, 215, 20);
  for (int k = 0; k < 4; ++k) {
    w.frame(0.1);
    EXPECT_NEAR(painted_opacity(w, "actions"), 1.0f, 1e-4) << "frame " << k << " of the press";
    EXPECT_TRUE(takes_input(w, "copy")) << "frame " << k << " of the press";
  }
  pointer::button_release(w.rt, 215, 20);
  w.frame(0.1);
  EXPECT_EQ(g_copies, 1);
}

// A member reached by the keyboard shows its group when the hover-driven ancestor
// counts focus within it as hover; otherwise the focused member stays at rest.
TEST(GroupRest, AMemberFocusedByTheKeyboardShowsItsGroupWhenFocusWithinCounts) {
  struct Case {
    bool focus_within;
    float painted;
  };
  for (const Case c : {Case{true, 1.0f}, Case{false, 0.0f}}) {
    testing::Window w(row_view({.rest = 0, .hovered = 1}, c.focus_within));
    settle(w);
    for (int k = 0; k < 4 && w.rt.focused_key != w.node("copy").key_path; ++k) {
      input::push_window_event(w.rt, el::KeyEvent{.key = el::NamedKey::Tab});
      w.frame(0.1);
    }
    ASSERT_EQ(w.rt.focused_key, w.node("copy").key_path) << "Tab reaches the copy button";
    settle(w);
    EXPECT_NEAR(painted_opacity(w, "actions"), c.painted, 1e-4) << "focus within counts: " << c.focus_within;
  }
}

std::optional<el::GroupRest> g_pair;

// app > actions (the rest pair while `g_pair` holds one).
el::El pair_view(el::StateRef) {
  el::El actions = el::El().key("actions").size(60, 30).background(kButton);
  actions.decor_mut().group_rest = g_pair;
  return el::El::column().key("app").child(std::move(actions));
}

// A group that loses its rest pair goes back to full opacity; the paint that ends the
// way back lets its track go, without another commit.
TEST(GroupRest, AGroupThatLostItsPairLetsItsTrackGoOnceItIsBack) {
  g_pair = el::GroupRest{.rest = 0.25f, .hovered = 1};
  testing::Window w(pair_view);
  settle(w);
  const commit::NodeId id = w.node("actions").id;
  const auto prop = el::prop_id(el::MotionProp::group_rest);
  ASSERT_TRUE(w.rt.motion->track_of(id, prop));

  g_pair.reset();
  w.commit_next_frame();
  w.frame(1.0 / 60);
  ASSERT_TRUE(w.node("actions").group_rest) << "on its way back";
  const std::uint64_t commits = w.rt.commit_count;
  for (int k = 0; k < 60 && w.node("actions").group_rest; ++k) w.frame(1.0 / 60);
  EXPECT_FALSE(w.node("actions").group_rest);
  EXPECT_FALSE(w.rt.motion->track_of(id, prop));
  EXPECT_EQ(w.rt.commit_count, commits);
  EXPECT_NEAR(painted_opacity(w, "actions"), 1.0f, 1e-4);
}

}  // namespace
}  // namespace kelp::runtime::paint
