/*
 * Checks the playground's focus handling on a small hand-built flat list: stage keys, areas,
 * publishing, key dispatch, blur and the side column's targets. The fixture owns the list, the
 * live playground, the focused key and the commit flag, and its scope points the tested functions
 * at them, so the tests read the effects from the fixture. Nothing in it clears the commit flag,
 * so a test that expects no second request resets the flag by hand.
 */
#include "kelp/commit/playground/staging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/control.h"

namespace kelp::commit::playground {
namespace {

// Flat lists built depth first, key paths made as the commit makes them.
struct Tree {
  commit::FlatList nodes;
  // The parent must have been added already, since its path is read here. A node without a key
  // gets its position as its path part, so one added fourth under "app" becomes "app/#3", while
  // its own key stays empty.
  std::uint32_t add(std::optional<std::uint32_t> parent, std::optional<std::string> key, bool focusable = false) {
    commit::FlatNode n;
    n.parent = parent;
    const std::string own = key ? *key : "#" + std::to_string(nodes.size());
    n.key_path = parent ? nodes[*parent].key_path + "/" + own : own;
    // Moved only after `own` has copied the text for the path.
    n.key = std::move(key);
    // Other nodes keep an empty interaction, so `is_side_target` turns them down at its first
    // test.
    if (focusable) n.interaction = el::Rc<el::ControlRecord>::make(el::ControlRecord{.focusable = 1});
    nodes.push_back(std::move(n));
    return static_cast<std::uint32_t>(nodes.size() - 1);
  }
  const std::string& path(std::uint32_t i) const { return nodes[i].key_path; }
};

// root
//   playground-side
//     playground-filter (focusable)
//     story-list (focusable)
//     playground-stage-9 / nested-side: playground-side / deep (focusable)
//   playground-stage-3
//     button (focusable)
//   chrome (focusable)
struct Playground {
  Tree t;
  std::uint32_t root, side, filter, list, side_in_stage, stage, button, chrome;
  LivePlayground pg;
  std::optional<std::string> focused;
  bool needs_commit = false;
  bool pointer_focus = false;
  Playground() {
    root = t.add(std::nullopt, "app");
    side = t.add(root, "playground-side");
    filter = t.add(side, "playground-filter", true);
    list = t.add(side, "story-list", true);
    // "deep" ends up below both a stage and a side column, which lets the tests check which of the
    // two decides its area.
    const std::uint32_t stage9 = t.add(side, "playground-stage-9");
    const std::uint32_t nested = t.add(stage9, "playground-side");
    side_in_stage = t.add(nested, "deep", true);
    stage = t.add(root, "playground-stage-3");
    button = t.add(stage, "button", true);
    chrome = t.add(root, "chrome", true);
    // Both switches must be on for a key dispatch to touch the focus; the dispatch test turns them
    // off case by case.
    pg.live = true;
    pg.stage_keyboard = true;
  }
  // `pointer_focus` is copied while the key, the list and the flag are referred to, so a test must
  // set it before it calls this.
  FocusScope scope() {
    return FocusScope{.playground = &pg,
                      .focused_key = focused,
                      .pointer_focus = pointer_focus,
                      .nodes = t.nodes,
                      .needs_commit = needs_commit};
  }
};

// 4294967295 is the largest 32-bit value and passes; one more fails. The twenty nines would not
// fit in 64 bits either, but they are refused at the tenth digit.
TEST(PlaygroundStaging, StageItemKeys) {
  struct Case {
    std::string key;
    bool stage;
  };
  const std::vector<Case> cases = {
      {"playground-stage-3", true},           {"playground-stage-0", true},
      {"playground-stage-+7", true},          {"playground-stage-+12", true},
      {"playground-stage-4294967295", true},  {"playground-stage-4294967296", false},
      {"playground-stage-", false},           {"playground-stage-+", false},
      {"playground-stage--1", false},         {"playground-stage-a", false},
      {"playground-stage-12a", false},        {"playground-stage-99999999999999999999", false},
      {"xplayground-stage-1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_stage_item_key(c.key), c.stage) << c.key;
}

TEST(PlaygroundStaging, FocusAreas) {
  Playground p;
  EXPECT_EQ(area_of(p.t.nodes, p.button), FocusArea::Stage);
  // The walk starts at the node itself, so a stage lies in its own area.
  EXPECT_EQ(area_of(p.t.nodes, p.stage), FocusArea::Stage);
  EXPECT_EQ(area_of(p.t.nodes, p.filter), FocusArea::Side);
  EXPECT_EQ(area_of(p.t.nodes, p.side_in_stage), FocusArea::Side);  // the side column wins
  EXPECT_EQ(area_of(p.t.nodes, p.chrome), FocusArea::Elsewhere);
}

TEST(PlaygroundStaging, StagePublishesAndStoresTheArea) {
  Playground p;
  p.focused = p.t.path(p.button);
  playground_stage(p.scope());
  EXPECT_EQ(p.pg.published_key, p.t.path(p.button));
  EXPECT_EQ(p.pg.focus_area, FocusArea::Stage);
  EXPECT_TRUE(p.needs_commit);

  // The same focus again: nothing changed, no commit asked.
  p.needs_commit = false;
  playground_stage(p.scope());
  EXPECT_FALSE(p.needs_commit);

  // A focus from the input dispatcher publishes the key, keeps the area.
  p.focused = p.t.path(p.filter);
  p.pointer_focus = true;
  playground_stage(p.scope());
  EXPECT_EQ(p.pg.published_key, p.t.path(p.filter));
  EXPECT_EQ(p.pg.focus_area, FocusArea::Stage);
  EXPECT_FALSE(p.needs_commit);

  // A focused key that no node carries changes nothing but the published key.
  p.pointer_focus = false;
  p.focused = "app/gone";
  // The path differs from the published one, so the lookup does run; it finds no node and returns
  // before an area is stored.
  playground_stage(p.scope());
  EXPECT_EQ(p.pg.focus_area, FocusArea::Stage);
  EXPECT_FALSE(p.needs_commit);
}

TEST(PlaygroundStaging, PublishingTheSameAreaTwiceAsksForOneCommit) {
  Playground p;
  p.focused = p.t.path(p.list);
  // The area is stored as given, without looking the node up.
  publish_focus(p.scope(), FocusArea::Side);
  EXPECT_TRUE(p.needs_commit);
  p.needs_commit = false;
  publish_focus(p.scope(), FocusArea::Side);
  EXPECT_FALSE(p.needs_commit);
  EXPECT_EQ(p.pg.published_key, p.t.path(p.list));
  // Area 0 of a playground that already had 0 asks for nothing.
  Playground q;
  publish_focus(q.scope(), FocusArea::Elsewhere);
  EXPECT_FALSE(q.needs_commit);
}

TEST(PlaygroundStaging, KeyDispatchToTheStage) {
  struct Case {
    std::string name;
    bool live, stage_keyboard;
    std::optional<std::string> focus_node;  // "button", "filter" or none
    bool handler_moves_focus;
    std::optional<std::string> seen;  // focus the dispatch sees
    std::optional<std::string> after;
    std::optional<std::string> held_back;
  };
  const std::vector<Case> cases = {
      {"focus inside a stage stays", true, true, "button", false, "button", "button", std::nullopt},
      {"chrome focus is lifted and comes back", true, true, "filter", false, std::nullopt, "filter", "filter"},
      {"a handler that moves the focus keeps it", true, true, "filter", true, std::nullopt, "chrome", std::nullopt},
      {"not live: the ordinary dispatch", false, true, "filter", false, "filter", "filter", std::nullopt},
      {"stage keyboard off: the ordinary dispatch", true, false, "filter", false, "filter", "filter", std::nullopt},
      {"nothing focused", true, true, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    Playground p;
    p.pg.live = c.live;
    p.pg.stage_keyboard = c.stage_keyboard;
    // Starting from Side makes both steps visible: Stage while the dispatch runs, Side again
    // afterwards.
    p.pg.focus_area = FocusArea::Side;
    auto path_of = [&](const std::optional<std::string>& name) -> std::optional<std::string> {
      if (!name) return std::nullopt;
      if (*name == "button") return p.t.path(p.button);
      if (*name == "filter") return p.t.path(p.filter);
      // Any other name, in these cases "chrome", means the chrome node.
      return p.t.path(p.chrome);
    };
    p.focused = path_of(c.focus_node);
    std::optional<std::string> seen;
    bool dispatching = false;
    FocusArea area_during = FocusArea::Elsewhere;
    // The handler records what it sees while it runs, because the focus, the flag and the area are
    // put back before the call returns.
    const bool handled = playground_key_dispatch(p.scope(), [&] {
      seen = p.focused;
      dispatching = p.pg.dispatching;
      area_during = p.pg.focus_area;
      // The scope refers to this same key, so the dispatch finds it set afterwards and leaves the
      // lifted one dropped, with nothing held back.
      if (c.handler_moves_focus) p.focused = p.t.path(p.chrome);
      return true;
    });
    EXPECT_TRUE(handled) << c.name;
    EXPECT_EQ(seen, path_of(c.seen)) << c.name;
    EXPECT_EQ(p.focused, path_of(c.after)) << c.name;
    EXPECT_EQ(p.pg.held_back_key, path_of(c.held_back)) << c.name;
    const bool staged = c.live && c.stage_keyboard;
    EXPECT_EQ(dispatching, staged) << c.name;
    EXPECT_EQ(area_during, staged ? FocusArea::Stage : FocusArea::Side) << c.name;
    EXPECT_FALSE(p.pg.dispatching) << c.name;
    // This holds for the moved focus too: the remembered area returns whatever the handler did.
    EXPECT_EQ(p.pg.focus_area, FocusArea::Side) << c.name;
  }
}

TEST(PlaygroundStaging, BlurLeavesNoFocusAndAreaZero) {
  // Elsewhere is left out because a blur from that area changes nothing and would ask for no
  // commit.
  for (const FocusArea before : {FocusArea::Stage, FocusArea::Side}) {
    Playground p;
    p.focused = p.t.path(p.button);
    p.pg.focus_area = before;
    // Resets the very key the scope refers to, so the publishing that follows sees no focus.
    playground_blur(p.scope(), [&] { p.focused.reset(); });
    EXPECT_FALSE(p.focused);
    EXPECT_EQ(p.pg.focus_area, FocusArea::Elsewhere);
    EXPECT_TRUE(p.needs_commit);
    EXPECT_FALSE(p.pg.published_key);
  }
}

TEST(PlaygroundStaging, FilterPathAndSideTargets) {
  Playground p;
  p.t.add(p.root, "playground-filter");  // a second filter field, later in flat order
  EXPECT_EQ(playground_filter_path(p.t.nodes), p.t.path(p.filter));
  EXPECT_FALSE(playground_filter_path(Tree{}.nodes));

  auto all = [](std::uint32_t) { return true; };
  // Targets come in list order. The filter added above is absent: it takes no focus and lies
  // outside the side column.
  EXPECT_EQ(playground_side_targets(p.t.nodes, all),
            (std::vector<std::string>{p.t.path(p.filter), p.t.path(p.list), p.t.path(p.side_in_stage)}));
  // The predicate can veto a node that qualifies otherwise, which leaves two of the three.
  auto not_list = [&](std::uint32_t i) { return i != p.list; };
  EXPECT_EQ(playground_side_targets(p.t.nodes, not_list).size(), 2u);
  EXPECT_FALSE(is_side_target(p.t.nodes, p.chrome, all));
  // A position past the end stops the program before the list is indexed.
  EXPECT_DEATH(is_side_target(p.t.nodes, 999, all), "outside the node list");
}

}  // namespace
}  // namespace kelp::commit::playground
