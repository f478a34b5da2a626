/*
 * Checks the planned tree and the updates made from it against a small test window. The
 * AccessibilityTree tests read one complete snapshot from full_update, while the
 * AccessibilityUpdate tests keep a TreeState across several update calls and look at which ids are
 * sent. Changes to the app's own state need needs_commit and a frame before they show; changes
 * made directly to the runtime's nodes, scroll state or tooltip are seen without one.
 */
#include "kelp/a11y/tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "kelp/a11y/testing/window.h"
#include "kelp/a11y/update.h"
#include "kelp/commit/node_paint.h"
#include "kelp/commit/scroll_requests.h"
#include "kelp/window_state/window_state.h"
#include "kelp/el/states.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::a11y::tree {
namespace {

using node::Role;
using testing::Window;

// Copies the nodes, so the result stays valid when the update passed in is a temporary. If an id
// occurred twice, the first node would be kept.
std::map<std::uint64_t, node::Node> by_id(const TreeUpdate& u) {
  std::map<std::uint64_t, node::Node> out;
  for (const auto& [id, n] : u.nodes) out.emplace(id, n);
  return out;
}

std::set<std::uint64_t> ids(const TreeUpdate& u) {
  std::set<std::uint64_t> out;
  for (const auto& [id, n] : u.nodes) out.insert(id);
  return out;
}

TEST(AccessibilityTree, ASmallWindow) {
  Window w;
  const TreeUpdate full = full_update(w.runtime(), "Talvo");
  ASSERT_TRUE(full.tree.has_value());
  EXPECT_EQ(full.tree->toolkit_name, "Kelp");
  const auto nodes = by_id(full);
  ASSERT_TRUE(nodes.contains(kRootId));
  const node::Node& root = nodes.at(kRootId);
  EXPECT_EQ(root.role, Role::window);
  EXPECT_EQ(root.name, "Talvo");
  EXPECT_EQ(root.bounds, (node::Bounds{0, 0, 320, 200}));
  // The runtime's keyed frame holds the view.
  EXPECT_EQ(root.children, std::vector<std::uint64_t>{w.id("kelp-frame")});
  EXPECT_EQ(nodes.at(w.id("kelp-frame")).children, std::vector<std::uint64_t>{w.id("app")});

  struct Case {
    const char* key;
    Role role;
    std::optional<std::string> name, value;
  };
  // The password field is expected without a value, while the plain input exposes its text. The
  // label carries its text as value, not as name.
  const Case cases[] = {
      {"app", Role::group, std::nullopt, std::nullopt},
      {"ok", Role::button, "Save", std::nullopt},
      {"panel", Role::group, std::nullopt, std::nullopt},
      {"greeting", Role::label, std::nullopt, "Hello"},
      {"secret", Role::password_input, std::nullopt, std::nullopt},
      {"note", Role::text_input, std::nullopt, "draft"},
  };
  for (const Case& c : cases) {
    const std::uint64_t id = w.id(c.key);
    // An element's id has its low 16 bits clear, as runs and links use them; shifting right by 16
    // gives back the stable node id.
    EXPECT_EQ(id & 0xffff, 0u) << c.key;
    EXPECT_EQ(id >> 16, w.node(c.key).id) << c.key;
    ASSERT_TRUE(nodes.contains(id)) << c.key;
    const node::Node& n = nodes.at(id);
    EXPECT_EQ(n.role, c.role) << c.key;
    EXPECT_EQ(n.name, c.name) << c.key;
    EXPECT_EQ(n.value, c.value) << c.key;
    EXPECT_EQ(n.key, c.key);
  }
  const std::vector<std::uint64_t> rows = {w.id("ok"), w.id("panel"), w.id("greeting"), w.id("secret"), w.id("note")};
  const std::vector<std::uint64_t>& app_children = nodes.at(w.id("app")).children;
  // std::ranges::includes needs both ranges sorted, so this check counts on ids that rise in flat
  // order. It tolerates further children beside the expected ones.
  EXPECT_TRUE(std::ranges::includes(app_children, rows)) << "children keep flat order";
  // The column stacks its sized children from the window's top-left corner, in points.
  EXPECT_EQ(nodes.at(w.id("ok")).bounds, (node::Bounds{0, 0, 120, 30}));
  // The button above is 30 high, so the panel starts at 30, and its own height of 40 ends it at
  // 70.
  EXPECT_EQ(nodes.at(w.id("panel")).bounds, (node::Bounds{0, 30, 200, 70}));
  EXPECT_TRUE(nodes.at(w.id("ok")).has(node::Action::click));
  EXPECT_FALSE(nodes.at(w.id("panel")).has(node::Action::click));
}

TEST(AccessibilityTree, HiddenFadedAndLeavingNodesAreLeftOutWithTheirSubtree) {
  struct Case {
    const char* name;
    void (*apply)(Window&, commit::FlatNode&);
    bool kept;
  };
  // The two opacities sit on either side of the limit, which is itself left out.
  const Case cases[] = {
      {"not shown", [](Window&, commit::FlatNode& n) { n.hidden = true; }, false},
      {"left out by its element", [](Window&, commit::FlatNode& n) { commit::visual_mut(n).access.hidden = true; },
       false},
      {"opacity 0.01", [](Window&, commit::FlatNode& n) { paint_mut(n).opacity = 0.01f; }, false},
      {"opacity 0.0101", [](Window&, commit::FlatNode& n) { paint_mut(n).opacity = 0.0101f; }, true},
      {"leaving", [](Window& w, commit::FlatNode& n) { w.state().motion->begin_exit(n.id); }, false},
  };
  for (const Case& c : cases) {
    Window w;
    // Edits the committed nodes in place and runs no frame afterwards, so the tree is built from
    // exactly this state.
    for (commit::FlatNode& n : w.state().nodes) {
      if (n.key == "app") c.apply(w, n);
    }
    const std::set<std::uint64_t> exposed = ids(full_update(w.runtime(), ""));
    for (const char* key : {"app", "ok", "note"}) {
      EXPECT_EQ(exposed.contains(w.id(key)), c.kept) << c.name << ": " << key;
    }
    // The parent of the changed node must stay, as exclusion spreads only downwards.
    EXPECT_TRUE(exposed.contains(w.id("kelp-frame"))) << c.name;
  }
}

// The revealed state is tested as well as the masked one: showing the text on screen must not put
// it into the tree.
TEST(AccessibilityTree, SecretTextNeverEntersTheTree) {
  for (const bool revealed : {false, true}) {
    Window w;
    w.app().secret.revealed = revealed ? 1 : 0;
    // The app's state reaches the flat nodes through a commit, so one is requested and a frame run
    // before the tree is read.
    w.state().needs_commit = true;
    w.frame();
    // Makes sure the text was laid out, so that the search below is not run on a field without
    // any.
    ASSERT_NE(w.node("secret").text_layout.get(), nullptr);
    for (const auto& [id, n] : full_update(w.runtime(), "").nodes) {
      for (const std::optional<std::string>& s : {n.name, n.value, n.description, n.placeholder}) {
        EXPECT_EQ(s.value_or("").find(w.app().secret.text), std::string::npos) << id << " revealed " << revealed;
      }
    }
  }
}

TEST(AccessibilityUpdate, SendsEverythingOnceThenOnlyWhatChanged) {
  Window w;
  std::optional<TreeState> state;
  EXPECT_FALSE(update(w.runtime(), state).has_value()) << "no update while nobody listens";
  // force makes the next update a full one, here and again at the end of the test.
  state.emplace().force("Talvo");
  const std::optional<TreeUpdate> first = update(w.runtime(), state);
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->tree.has_value());
  EXPECT_EQ(ids(*first), ids(full_update(w.runtime(), "Talvo")));
  // The call before recorded what was sent, so the same runtime state yields no update now.
  EXPECT_FALSE(update(w.runtime(), state).has_value()) << "nothing changed";

  w.app().greeting = "Good morning";
  w.state().needs_commit = true;
  w.frame();
  const std::optional<TreeUpdate> changed = update(w.runtime(), state);
  ASSERT_TRUE(changed.has_value());
  EXPECT_FALSE(changed->tree.has_value());
  const std::set<std::uint64_t> sent = ids(*changed);
  EXPECT_TRUE(sent.contains(w.id("greeting")));
  // The column's name may be collected from the greeting; the rest is left alone.
  EXPECT_FALSE(sent.contains(w.id("ok")));
  EXPECT_FALSE(sent.contains(w.id("panel")));
  // The root hashes the ids of its children and not their content, so a text change further down
  // does not reach it.
  EXPECT_FALSE(sent.contains(kRootId));
  EXPECT_EQ(by_id(*changed).at(w.id("greeting")).value, "Good morning");

  state->force("Talvo");
  const std::optional<TreeUpdate> again = update(w.runtime(), state);
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(again->tree.has_value()) << "a new activation sends the whole tree";
  EXPECT_EQ(ids(*again), ids(full_update(w.runtime(), "Talvo")));
}

TEST(AccessibilityUpdate, ScrollingAloneSendsOnlyTheScrollContainer) {
  Window w;
  for (commit::FlatNode& n : w.state().nodes) {
    // The panel is a plain group in the default view; this makes the committed node a scroll
    // container.
    if (n.key == "panel") commit::visual_mut(n).scroll_kind = el::ScrollKind::Plain;
  }
  commit::scroll_requests::ContainerScroll scrolled;
  scrolled.y.max = 500;
  const commit::NodeId panel = w.node("panel").id;
  // Captures scrolled by reference, so an offset set later is seen at once, without a commit. Only
  // the panel gets a scroll state; for other ids the answer is null.
  w.state().key_state.scroll_state = [&](commit::NodeId id) { return id == panel ? &scrolled : nullptr; };
  std::optional<TreeState> state;
  state.emplace().force("Talvo");
  ASSERT_TRUE(update(w.runtime(), state).has_value());
  EXPECT_EQ(by_id(full_update(w.runtime(), "")).at(w.id("panel")).role, Role::scroll_view);

  scrolled.y.offset = 120;
  const std::optional<TreeUpdate> scrolled_update = update(w.runtime(), state);
  ASSERT_TRUE(scrolled_update.has_value());
  EXPECT_FALSE(scrolled_update->tree.has_value());
  EXPECT_EQ(ids(*scrolled_update), std::set<std::uint64_t>{w.id("panel")});
  const node::Node& n = scrolled_update->nodes[0].second;
  // Scrolling down by 120 moves the content up, hence -120 as the y translation in the last place.
  EXPECT_EQ(n.transform, (std::array<double, 6>{1, 0, 0, 1, 0, -120}));
  EXPECT_EQ(n.scroll_y, (node::ScrollValue{.value = 120, .min = 0, .max = 500}));
  // Unscrolled, the panel spans 30 to 70. Its transform would shift its own box by -120 as well,
  // so the bounds add 120 and become 150 to 190.
  EXPECT_EQ(n.bounds, (node::Bounds{0, 150, 200, 190})) << "its own transform takes the offset back";
  EXPECT_FALSE(n.has(node::Action::scroll_left)) << "nothing to scroll sideways";
  EXPECT_FALSE(update(w.runtime(), state).has_value());
}

// While element motion runs, bounds change without a commit: a scroll then
// takes the full build, which resends the content that moved as well.
TEST(AccessibilityUpdate, ScrollingWhileMotionRunsTakesTheFullBuild) {
  struct Case {
    const char* what;
    bool motion;
  } cases[] = {{"still", false}, {"moving", true}};
  for (const Case& c : cases) {
    Window w([](const testing::App&) {
      return el::El::column()
          .key("panel")
          .size(200, 100)
          .child(el::El().key("row").label("Row").size(200, 300).on_press([](testing::App&, el::Tx&) {}));
    });
    for (commit::FlatNode& n : w.state().nodes) {
      if (n.key == "panel") commit::visual_mut(n).scroll_kind = el::ScrollKind::Plain;
    }
    commit::scroll_requests::ContainerScroll scrolled;
    // The row is 300 high in a panel of 100, which leaves 200 to scroll.
    scrolled.y.max = 200;
    const commit::NodeId panel = w.node("panel").id;
    w.state().key_state.scroll_state = [&](commit::NodeId id) { return id == panel ? &scrolled : nullptr; };
    std::optional<TreeState> state;
    state.emplace().force("Talvo");
    ASSERT_TRUE(update(w.runtime(), state).has_value()) << c.what;
    if (c.motion) {
      // The test only needs some motion to be running; the assertion below makes sure that the
      // animation has not settled at once.
      kelp_motion::Store& store = w.state().motion->store;
      const std::uint32_t track = store.track(w.node("row").id, kelp_motion::prop::Opacity,
                                              kelp_motion::ValueKind::Ratio, std::array{1.0f}, 1);
      kelp_motion::Transition slow = kelp_motion::Transition::of(kelp_motion::MotionSpec::spring(30, 0));
      store.animate(track, std::array{0.2f}, slow);
      ASSERT_GT(store.running_count(), 0u);
    }

    // The row is moved as a running motion moves it between commits: only a
    // full build sees that.
    for (commit::FlatNode& n : w.state().nodes) {
      // Moves the row in both cases, so the two runs differ only in whether a motion is running.
      if (n.key == "row") {
        n.rect.y0 += 12;
        n.rect.y1 += 12;
      }
    }
    scrolled.y.offset = 50;
    const std::optional<TreeUpdate> after = update(w.runtime(), state);
    ASSERT_TRUE(after.has_value()) << c.what;
    EXPECT_TRUE(ids(*after).contains(w.id("panel"))) << c.what;
    // At rest, the scroll resends the container without looking at the row, so the row's move
    // stays unseen. With a motion running, the full build compares the row as well and finds its
    // new bounds.
    EXPECT_EQ(ids(*after).contains(w.id("row")), c.motion) << c.what;
  }
}

TEST(AccessibilityTree, TheWindowsTooltipIsTheRootsLastChild) {
  Window w;
  // The rectangle is x, y, width and height. 10.01 is 320.32 steps of 1/32 and snaps to 320 steps,
  // which is 10; the width of 120 then ends at 130, and the height of -5 counts as 0.
  w.state().input.help.tooltip = window_state::ShownTooltip{.text = "Saves the draft", .rect = {10.01f, 40, 120, -5}};
  const auto nodes = by_id(full_update(w.runtime(), ""));
  ASSERT_FALSE(nodes.at(kRootId).children.empty());
  EXPECT_EQ(nodes.at(kRootId).children.back(), kTooltipId);
  ASSERT_TRUE(nodes.contains(kTooltipId));
  const node::Node& tip = nodes.at(kTooltipId);
  EXPECT_EQ(tip.role, Role::tooltip);
  EXPECT_EQ(tip.name, "Saves the draft");
  EXPECT_EQ(tip.bounds, (node::Bounds{10, 40, 130, 40})) << "snapped to 1/32 point, no negative height";
}

// The plan has no item for the tooltip, so it is the root's fingerprint that has to bring it in
// and take it out.
TEST(AccessibilityUpdate, ATooltipComesAndGoesWithTheRoot) {
  Window w;
  std::optional<TreeState> state;
  state.emplace().force("Talvo");
  ASSERT_TRUE(update(w.runtime(), state).has_value());

  w.state().input.help.tooltip = window_state::ShownTooltip{.text = "Saves the draft", .rect = {10, 40, 120, 20}};
  const std::optional<TreeUpdate> shown = update(w.runtime(), state);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(ids(*shown), (std::set<std::uint64_t>{kRootId, kTooltipId}));

  w.state().input.help.tooltip->rect[2] = 180;
  EXPECT_FALSE(update(w.runtime(), state).has_value()) << "only its width changed";

  w.state().input.help.tooltip.reset();
  const std::optional<TreeUpdate> hidden = update(w.runtime(), state);
  ASSERT_TRUE(hidden.has_value());
  // A node that is gone is not sent itself; its absence from the root's new list of children is
  // what reports the removal.
  EXPECT_EQ(ids(*hidden), std::set<std::uint64_t>{kRootId});
  const std::vector<std::uint64_t> children = by_id(*hidden).at(kRootId).children;
  EXPECT_EQ(std::ranges::find(children, kTooltipId), children.end());
  EXPECT_FALSE(state->sent.contains(kTooltipId)) << "its cached node is evicted";
}

TEST(AccessibilityUpdate, ChangedAttributesSendTheElementAgain) {
  // expanded is read from the app when the view is built, so the flag set below shows only after
  // the frame.
  Window w([](const testing::App& app) {
    return el::El().key("more").label("More").expanded(app.open).on_press([](testing::App& a, el::Tx&) {
      a.open = !a.open;
    });
  });
  std::optional<TreeState> state;
  state.emplace().force("Talvo");
  ASSERT_TRUE(update(w.runtime(), state).has_value());
  w.app().open = true;
  w.state().needs_commit = true;
  w.frame();
  const std::optional<TreeUpdate> changed = update(w.runtime(), state);
  ASSERT_TRUE(changed.has_value());
  const auto nodes = by_id(*changed);
  ASSERT_TRUE(nodes.contains(w.id("more")));
  EXPECT_EQ(nodes.at(w.id("more")).expanded, true);
  EXPECT_TRUE(nodes.at(w.id("more")).has(node::Action::collapse));
}

el::El linked_text(bool secure) {
  el::El t = el::El::text("See terms at https://a.org").key("it");
  el::TextBody& body = t.text_mut();
  // Ranges are offsets into the text with the end excluded: the word at offsets 4 to 8 has the
  // range 4 to 9, and the second link runs from 13 to the end of the text at 26. Only the second
  // has a title.
  body.links = {
      el::TextLink{.target = "terms", .range = {4, 9}},
      el::TextLink{.target = "https://a.org", .details = el::LinkDetails{.title = "Example"}, .range = {13, 26}}};
  body.secure = secure ? 1 : 0;
  return std::move(t)
      .on_link([](testing::App&, std::string_view, el::Tx&) {})
      .on_link_secondary([](testing::App&, std::string_view, el::Tx&, el::Point) {});
}

TEST(AccessibilityTree, TheLinksOfATextAreNodesOfTheirOwn) {
  Window w([](const testing::App&) { return linked_text(false); });
  const auto nodes = by_id(full_update(w.runtime(), ""));
  const std::uint64_t text = w.id("it");
  const std::uint64_t terms = link_id(text, 0), example = link_id(text, 1);
  // The bit 0x8000 keeps links apart from text runs, whose low bits end at 0x7fff; the second link
  // is text | 0x8001.
  EXPECT_EQ(terms, text | 0x8000);
  const std::vector<std::uint64_t>& children = nodes.at(text).children;
  // Gives the position in the child list, or the list's size when the id is absent, which the next
  // assertion rules out for the first link.
  const auto at = [&](std::uint64_t id) { return std::ranges::find(children, id) - children.begin(); };
  ASSERT_LT(at(terms), static_cast<std::ptrdiff_t>(children.size()));
  EXPECT_EQ(at(example), at(terms) + 1) << "in span order, after the text runs";
  struct Case {
    std::uint64_t id;
    const char* name;
    const char* key;
    std::optional<std::string> url;
  };
  // A title replaces the covered text as the name, the target serves as key for both, and only the
  // target that is a web address also appears as url.
  const Case cases[] = {
      {terms, "terms", "terms", std::nullopt},
      {example, "Example", "https://a.org", "https://a.org"},
  };
  const node::Bounds& box = *nodes.at(text).bounds;
  for (const Case& c : cases) {
    ASSERT_TRUE(nodes.contains(c.id)) << c.name;
    const node::Node& link = nodes.at(c.id);
    EXPECT_EQ(link.role, Role::link) << c.name;
    EXPECT_EQ(link.name, c.name);
    EXPECT_EQ(link.key, c.key);
    EXPECT_EQ(link.url, c.url) << c.name;
    EXPECT_TRUE(link.has(node::Action::click) && link.has(node::Action::show_context_menu)) << c.name;
    EXPECT_FALSE(link.has(node::Action::focus)) << "the text cannot take focus";
    ASSERT_TRUE(link.bounds.has_value()) << c.name;
    EXPECT_GT(link.bounds->x1, link.bounds->x0) << c.name;
    EXPECT_GE(link.bounds->x0, box.x0) << c.name;
    EXPECT_LE(link.bounds->y1, box.y1 + 1) << c.name;
  }
  EXPECT_LT(nodes.at(terms).bounds->x0, nodes.at(example).bounds->x0) << "terms comes first in the line";

  // Same text, links and handlers with only the secure flag changed, so the missing link node is
  // down to that flag.
  Window secret([](const testing::App&) { return linked_text(true); });
  const auto hidden = by_id(full_update(secret.runtime(), ""));
  EXPECT_FALSE(hidden.contains(link_id(secret.id("it"), 0))) << "a secure text shows no links";
}

}  // namespace
}  // namespace kelp::a11y::tree
