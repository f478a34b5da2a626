/*
 * Checks how a tree of accessibility nodes answers a client: where nodes lie on screen, which node
 * a point hits, what text a label holds and which changes an update announces. Each test builds on
 * the update from full(), edits it where needed, hands it to PublishedTree::apply and then asks
 * the tree questions or compares the list of changes that apply returned. Tables that only query
 * share one tree, while tables that alter the update make a fresh tree for each case, so no case
 * sees another's state. A whole tree has to be applied before a partial update counts. The
 * expected numbers below follow from the geometry in full(), so changing that fixture changes
 * them.
 */
#include "kelp/a11y/atspi/published.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

namespace kelp::a11y::atspi {
namespace {

using node::Node;
using node::Role;

// Node ids differ from bit 16 upwards, which leaves the low bits for a label's runs: kRun is
// kLabel | 1, and a later test adds kLabel | 2.
constexpr std::uint64_t kButton = 2ull << 16, kLabel = 3ull << 16, kRun = kLabel | 1, kList = 4ull << 16,
                        kRow = 5ull << 16;

// A window at scale 2 with a button, a label with one text run, and a list
// scrolled by 120 points holding one row.
tree::TreeUpdate full() {
  Node root{.role = Role::window, .children = {kButton, kLabel, kList}};
  // The first and fourth numbers scale x and y, the last two move. Everything below the window is
  // doubled on its way to pixels.
  root.transform = std::array<double, 6>{2, 0, 0, 2, 0, 0};
  root.bounds = node::Bounds{0, 0, 300, 200};
  Node button{.role = Role::button, .name = "Save"};
  button.bounds = node::Bounds{10, 10, 110, 40};
  button.add(node::Action::focus);
  // The label has neither a name nor a value, so any text read from it has to come from its run.
  Node label{.role = Role::label, .children = {kRun}};
  label.bounds = node::Bounds{10, 50, 110, 70};
  // Each array holds one entry per character of "Hello". Positions count from the run's left edge,
  // in points before the window's scale.
  Node run{.role = Role::text_run, .value = "Hello", .character_lengths = {1, 1, 1, 1, 1}};
  run.character_positions = {0, 10, 20, 30, 40};
  run.character_widths = {10, 10, 10, 10, 10};
  run.bounds = node::Bounds{10, 50, 60, 70};
  Node list{.role = Role::list, .children = {kRow}};
  list.transform = std::array<double, 6>{1, 0, 0, 1, 0, -120};
  list.bounds = node::Bounds{0, 200, 100, 300};  // its own box carries the scroll, which its transform takes back
  Node row{.role = Role::list_item};
  row.bounds = node::Bounds{0, 200, 100, 220};  // in the scrolled content
  // Setting .tree is what makes this a whole tree; the last test resets it to get a partial
  // update.
  return {.nodes = {{1, root}, {kButton, button}, {kLabel, label}, {kRun, run}, {kList, list}, {kRow, row}},
          .tree = tree::TreeInfo{},
          .focus = 1};
}

// Bounds are two corners in points, extents are x, y, width and height in pixels. For the row, top
// 200 less the list's 120 gives 80, doubled to 160, and its height of 20 becomes 40. The list's
// own transform applies to its own box too: 200 - 120 = 80, also 160.
TEST(PublishedTree, ExtentsGoThroughEveryTransformAbove) {
  PublishedTree t;
  t.apply(full());
  const struct {
    std::uint64_t id;
    Extents want;
  } cases[] = {
      {1, {0, 0, 600, 400}},
      {kButton, {20, 20, 200, 60}},
      {kList, {0, 160, 200, 200}},
      {kRow, {0, 160, 200, 40}},
  };
  for (const auto& c : cases) EXPECT_EQ(t.extents(c.id), c.want) << c.id;
  EXPECT_EQ(t.visible_children(kLabel), std::vector<std::uint64_t>{}) << "runs are the label's text, not children";
  EXPECT_EQ(t.text(kLabel), "Hello");
  EXPECT_EQ(t.parent(kRow), kList);
}

// Points are in pixels, so the lookup has to undo the transforms. (10, 170) is (5, 85) in points
// and (5, 205) in the scrolled content, inside the row's 200 to 220. (10, 300) becomes (5, 270),
// below the row but still in the list. The node asked is never the answer itself, hence nothing at
// (590, 390).
TEST(PublishedTree, PointsAndCharactersFindTheirPlaces) {
  PublishedTree t;
  t.apply(full());
  const struct {
    std::int32_t x, y;
    std::optional<std::uint64_t> want;
  } points[] = {
      {30, 30, kButton},
      {30, 110, kLabel},   // its runs are its text, not nodes of their own
      {10, 170, kRow},     // the deepest node wins
      {10, 300, kList},
      {590, 390, std::nullopt},  // in the window, on no node
      {700, 10, std::nullopt},   // outside the window
  };
  for (const auto& p : points) EXPECT_EQ(t.at_point(1, p.x, p.y), p.want) << p.x << "," << p.y;
  EXPECT_EQ(t.at_point(kList, 10, 170), kRow);
  EXPECT_EQ(t.at_point(kList, 30, 30), std::nullopt) << "only below the node asked";

  // Character 1 starts at run left 10 plus position 10, so 20 points or 40 pixels, and is 10
  // points or 20 pixels wide. Offset 5 is a valid caret place after "Hello" but has no character,
  // so no box.
  const struct {
    std::int32_t offset;
    std::optional<Extents> want;
  } characters[] = {
      {0, Extents{20, 100, 20, 40}},
      {1, Extents{40, 100, 20, 40}},
      {4, Extents{100, 100, 20, 40}},
      {5, std::nullopt},  // past the end
      {-1, std::nullopt},
  };
  for (const auto& c : characters) EXPECT_EQ(t.character_extents(kLabel, c.offset), c.want) << c.offset;
  EXPECT_EQ(t.character_extents(kButton, 0), std::nullopt) << "no text runs";
}

// The id must be among the update's nodes, as the result of the search is dereferenced unchecked.
// The reference points into update.nodes and lasts only until that vector grows.
Node& published_node_of(tree::TreeUpdate& update, std::uint64_t id) {
  return std::ranges::find(update.nodes, id, &std::pair<std::uint64_t, Node>::first)->second;
}

// A box wholly past one end collapses onto it: 2e9 and 3e9 points double to 4e9 and 6e9, both stop
// at kMax, and the size is 0, so no point hits it. A box over the whole range keeps its left edge
// at kMin, but its width cannot exceed kMax. It therefore ends at kMin + kMax = -1, which is why
// the corner at kMax misses it. The hit at kMin lies outside the window's own box, so children are
// not clipped to it.
TEST(PublishedTree, ExtentsBeyondTheIntegerRangeStopAtItsEnds) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const struct {
    const char* name;
    node::Bounds button;  // in points; the window's scale doubles them
    Extents want;
    std::optional<std::uint64_t> at_min, at_max;  // what the range's corners hit
  } cases[] = {
      {"over the whole range", {-1e12, -1e12, 1e12, 1e12}, {kMin, kMin, kMax, kMax}, kButton, std::nullopt},
      {"past the far end", {2e9, 2e9, 3e9, 3e9}, {kMax, kMax, 0, 0}, std::nullopt, std::nullopt},
      {"before the near end", {-3e9, -3e9, -2e9, -2e9}, {kMin, kMin, 0, 0}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    tree::TreeUpdate update = full();
    published_node_of(update, kButton).bounds = c.button;
    PublishedTree t;
    t.apply(update);
    EXPECT_EQ(t.extents(kButton), c.want) << c.name;
    EXPECT_EQ(t.at_point(1, kMin, kMin), c.at_min) << c.name;
    EXPECT_EQ(t.at_point(1, kMax, kMax), c.at_max) << c.name;
  }
}

// The children lists form a loop here, such as window, button, window. A descent that follows them
// blindly would never return, so the lookup must stop at the last node reached before the loop
// closes.
TEST(PublishedTree, APointLookupEndsWhenChildrenNameAnAncestor) {
  const struct {
    const char* name;
    std::uint64_t id;
    std::vector<std::uint64_t> children;
    std::int32_t x, y;
    std::uint64_t want;  // the deepest node before the descent comes back
  } cases[] = {
      {"a button names the window", kButton, {1}, 30, 30, kButton},
      {"a button names itself", kButton, {kButton}, 30, 30, kButton},
      {"a row names its list", kRow, {kList}, 10, 170, kRow},
  };
  for (const auto& c : cases) {
    tree::TreeUpdate update = full();
    published_node_of(update, c.id).children = c.children;
    PublishedTree t;
    t.apply(update);
    EXPECT_EQ(t.at_point(1, c.x, c.y), c.want) << c.name;
  }
}

// A node named among the children of a node it does not hang below is no
// child of that node to a client: neither in its children nor found by a point
// lookup asked of it, which finds only what lies below the node asked.
TEST(PublishedTree, ANodeNamedBesideItsParentIsSeenOnlyBelowIt) {
  const struct {
    const char* name;
    std::uint64_t id;
    std::vector<std::uint64_t> children;
    std::vector<std::uint64_t> seen;  // the children a client sees
    std::int32_t x, y;                // inside the node named elsewhere
    std::uint64_t from_window;        // what a lookup from the window finds there
  } cases[] = {
      {"a button names the window", kButton, {1}, {}, 30, 30, kButton},
      {"a row names the label", kRow, {kLabel}, {}, 30, 110, kLabel},
      {"the list names the button beside its row", kList, {kRow, kButton}, {kRow}, 30, 30, kButton},
  };
  // The second and third cases give one node two would-be parents. The lookup from the window
  // still finds it in its old place, so the extra mention must neither move nor hide it.
  for (const auto& c : cases) {
    tree::TreeUpdate update = full();
    published_node_of(update, c.id).children = c.children;
    PublishedTree t;
    t.apply(update);
    EXPECT_EQ(t.visible_children(c.id), c.seen) << c.name;
    EXPECT_EQ(t.at_point(c.id, c.x, c.y), std::nullopt) << c.name;
    EXPECT_EQ(t.at_point(1, c.x, c.y), c.from_window) << c.name;
  }
}

TEST(PublishedTree, UpdatesAnnounceWhatChanged) {
  struct Case {
    const char* name;
    // The tree is passed in because an update carries whole nodes: a change copies the published
    // node, edits one field and sends all of it back.
    std::function<void(tree::TreeUpdate&, const PublishedTree&)> change;  // fills a partial update
    std::vector<Change> want;
    std::vector<std::uint64_t> gone = {};
  };
  const auto node_of = [](const PublishedTree& t, std::uint64_t id) { return *t.find(id); };
  // The text is captured by value because the returned function outlives this call's parameter.
  // node_of can be held by reference, as it lives as long as the cases.
  const auto text_becomes = [&](std::string text) {
    return [&node_of, text](tree::TreeUpdate& u, const PublishedTree& t) {
      Node r = node_of(t, kRun);
      r.value = text;
      u.nodes = {{kRun, r}};
    };
  };
  const Case cases[] = {
      {"renamed",
       [&](tree::TreeUpdate& u, const PublishedTree& t) {
         Node b = node_of(t, kButton);
         b.name = "Store";
         u.nodes = {{kButton, b}};
       },
       {{.id = kButton, .member = "PropertyChange", .detail = "accessible-name", .text = "Store"}}},
      {"disabled",
       [&](tree::TreeUpdate& u, const PublishedTree& t) {
         Node b = node_of(t, kButton);
         b.disabled = true;
         u.nodes = {{kButton, b}};
       },
       {{.id = kButton, .member = "StateChanged", .detail = "enabled", .detail1 = 0},
        {.id = kButton, .member = "StateChanged", .detail = "sensitive", .detail1 = 0}}},
      {"a child removed",
       [&](tree::TreeUpdate& u, const PublishedTree& t) {
         // Only the top of the removed branch is announced, with its old index 2 among the
         // window's children. The row below the list goes without a signal of its own, which the
         // gone list checks.
         Node root = node_of(t, 1);
         root.children = {kButton, kLabel};
         u.nodes = {{1, root}};
       },
       {{.id = 1, .member = "ChildrenChanged", .detail = "remove", .detail1 = 2, .child = kList}},
       {kList, kRow}},
      {"focus moved",
       [&](tree::TreeUpdate& u, const PublishedTree&) { u.focus = kButton; },
       {{.id = 1, .member = "StateChanged", .detail = "focused", .detail1 = 0},
        {.id = kButton, .member = "StateChanged", .detail = "focused", .detail1 = 1}}},
      {"text of a run",
       [&](tree::TreeUpdate& u, const PublishedTree& t) {
         // Runs are not children to a client, so the change is reported on the label. "Hello" and
         // "Hi" share "H", so four characters go at 1 and then one comes in at 1.
         Node r = node_of(t, kRun);
         r.value = "Hi";
         u.nodes = {{kRun, r}};
       },
       {{.id = kLabel, .member = "TextChanged", .detail = "delete", .detail1 = 1, .detail2 = 4, .text = "ello"},
        {.id = kLabel, .member = "TextChanged", .detail = "insert", .detail1 = 1, .detail2 = 1, .text = "i"}}},
      {"typed in the middle", text_becomes("Hel-lo"),
       {{.id = kLabel, .member = "TextChanged", .detail = "insert", .detail1 = 3, .detail2 = 1, .text = "-"}}},
      {"a letter doubled: the insertion follows the longest shared start", text_becomes("Helllo"),
       {{.id = kLabel, .member = "TextChanged", .detail = "insert", .detail1 = 4, .detail2 = 1, .text = "l"}}},
      {"deleted at the end", text_becomes("Hel"),
       {{.id = kLabel, .member = "TextChanged", .detail = "delete", .detail1 = 3, .detail2 = 2, .text = "lo"}}},
      {"emptied", text_becomes(""),
       {{.id = kLabel, .member = "TextChanged", .detail = "delete", .detail1 = 0, .detail2 = 5, .text = "Hello"}}},
  };
  for (const Case& c : cases) {
    PublishedTree t;
    const std::vector<Change> arrived = t.apply(full());
    // The first whole tree is announced as a single child added under id 0, not node by node.
    EXPECT_EQ(arrived, (std::vector<Change>{{.id = 0, .member = "ChildrenChanged", .detail = "add", .child = 1}}));
    // Repeating the current focus keeps focus signals out of the cases that do not move it.
    tree::TreeUpdate u{.focus = 1};
    c.change(u, t);
    EXPECT_EQ(t.apply(u), c.want) << c.name;
    for (const std::uint64_t id : c.gone) EXPECT_EQ(t.find(id), nullptr) << c.name;
  }
}

// A button without a name of its own reads as the label inside it, and is
// renamed when only the label changes: the update resends the button as it
// was, beside its label's new text.
TEST(PublishedTree, AButtonIsNamedByTheLabelInsideIt) {
  constexpr std::uint64_t kCaption = 6ull << 16;
  tree::TreeUpdate first = full();
  for (auto& [id, n] : first.nodes) {
    if (id != kButton) continue;
    n.name.reset();
    n.children = {kCaption};
  }
  first.nodes.emplace_back(kCaption, Node{.role = Role::label, .value = "Send"});
  PublishedTree t;
  t.apply(first);
  EXPECT_EQ(t.name(kButton), "Send");

  // The button stands before its label in the update, so its name must be compared once all nodes
  // are in. Taken as the button arrives, it would still read "Send".
  const tree::TreeUpdate sending{
      .nodes = {{kButton, *t.find(kButton)}, {kCaption, Node{.role = Role::label, .value = "Sending"}}}, .focus = 1};
  const std::vector<Change> changes = t.apply(sending);
  EXPECT_EQ(t.name(kButton), "Sending");
  // Only the presence of the rename is asked, which leaves room for changes reported on the label
  // itself.
  EXPECT_NE(std::ranges::find(changes, Change{.id = kButton, .member = "PropertyChange", .detail = "accessible-name",
                                              .text = "Sending"}),
            changes.end());
}

// A changed stretch never starts or ends inside a character, even where two
// characters share their first or last bytes.
TEST(PublishedTree, TextChangesCutAtCharacters) {
  // In UTF-8, é is C3 A9, è is C3 A8 and © is C2 A9. A comparison by bytes would keep the shared
  // C3 or A9 and cut a character in half. Offsets and lengths count characters, so replacing the
  // two-byte é has length 1.
  const struct {
    const char* from;
    const char* to;
    std::int32_t at;
    const char* removed;
    const char* inserted;
  } cases[] = {
      {"café", "cafè", 3, "é", "è"},    // same first byte
      {"é!", "©!", 0, "é", "©"},        // same last byte
      {"Hello", "Hèllo", 1, "e", "è"},
      {"ab", "aéb", 1, "", "é"},
  };
  for (const auto& c : cases) {
    tree::TreeUpdate u = full();
    for (auto& [id, n] : u.nodes) {
      if (id == kRun) n.value = c.from;
    }
    PublishedTree t;
    t.apply(u);
    Node run = *t.find(kRun);
    run.value = c.to;
    std::vector<Change> want;
    // An empty removed text means a pure insertion, for which no deletion may be announced.
    // Otherwise the deletion comes first.
    if (*c.removed != 0) {
      want.push_back({.id = kLabel, .member = "TextChanged", .detail = "delete", .detail1 = c.at, .detail2 = 1,
                      .text = c.removed});
    }
    want.push_back(
        {.id = kLabel, .member = "TextChanged", .detail = "insert", .detail1 = c.at, .detail2 = 1, .text = c.inserted});
    EXPECT_EQ(t.apply({.nodes = {{kRun, run}}, .focus = 1}), want) << c.from << " -> " << c.to;
  }
}

// Offsets run on across the label's runs in child order. Offset 5, where the runs meet, belongs to
// the start of the second run and not the end of the first. Offsets past the end are clamped, so
// 50 comes back as 10, while negative ones give nothing.
TEST(PublishedTree, CharacterOffsetsMapToRunPositionsAndBack) {
  constexpr std::uint64_t kSecondRun = kLabel | 2;
  tree::TreeUpdate u = full();
  for (auto& [id, n] : u.nodes) {
    if (id == kLabel) n.children = {kRun, kSecondRun};
  }
  u.nodes.push_back({kSecondRun, Node{.role = Role::text_run, .value = "World", .character_lengths = {1, 1, 1, 1, 1}}});
  PublishedTree t;
  t.apply(u);
  EXPECT_EQ(t.text(kLabel), "HelloWorld");
  const struct {
    std::int32_t offset;
    std::optional<node::TextPosition> at;
    std::optional<std::int32_t> back;
  } cases[] = {
      {0, node::TextPosition{kRun, 0}, 0},
      {4, node::TextPosition{kRun, 4}, 4},
      {5, node::TextPosition{kSecondRun, 0}, 5},
      {7, node::TextPosition{kSecondRun, 2}, 7},
      {50, node::TextPosition{kSecondRun, 5}, 10},  // past the end: the end
      {-1, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t.position_at(kLabel, c.offset), c.at) << c.offset;
    if (c.at) {
      EXPECT_EQ(t.offset_of(kLabel, *c.at), c.back) << c.offset;
    }
  }
  EXPECT_EQ(t.position_at(kButton, 0), std::nullopt) << "no runs, no positions";
}

TEST(PublishedTree, PartialUpdatesWaitForAWholeTree) {
  PublishedTree t;
  tree::TreeUpdate partial = full();
  // The nodes are the same as in full(), so only the absent tree info can be the reason for
  // refusing it.
  partial.tree.reset();
  EXPECT_TRUE(t.apply(partial).empty());
  EXPECT_FALSE(t.has_tree());
  // The refused nodes are dropped, not kept for when a whole tree arrives.
  EXPECT_EQ(t.find(kButton), nullptr);
  t.apply(full());
  EXPECT_NE(t.find(kButton), nullptr);
  t.clear();
  EXPECT_TRUE(t.apply(partial).empty()) << "after a deactivation only a whole tree counts again";
}

}  // namespace
}  // namespace kelp::a11y::atspi
