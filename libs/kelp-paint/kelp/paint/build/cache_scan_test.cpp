#include "kelp/paint/build/cache_scan.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelp/commit/node_paint.h"
#include "kelp/el/edit_field.h"
#include "kelp/el/visual.h"
#include "kelp/paint/build/decoration_scan.h"

namespace kelp::paint::build {
namespace {

using commit::FlatNode;

struct Tree {
  commit::FlatList nodes;
  FlatNode& add(commit::NodeId id, std::optional<std::uint32_t> parent) {
    FlatNode n;
    n.id = id;
    n.parent = parent;
    n.key_path = "n" + std::to_string(id);
    nodes.push_back(std::move(n));
    return nodes.back();
  }
  void cache_root(std::size_t i) { decoration(i).cache_root = true; }
  el::Decoration& decoration(std::size_t i) {
    auto& d = paint_mut(nodes[i]).decoration;
    if (!d) d = el::Rc<el::Decoration>::make({});
    return d.make_mut();
  }
};

// Moving nodes and hover values as the runtime would report them.
struct Facts : CacheFacts {
  std::set<commit::NodeId> moving;
  std::map<commit::NodeId, float> hover;
  bool changes_every_frame(std::size_t, const FlatNode& n) override { return moving.contains(n.id); }
  std::uint64_t interaction_hash(std::size_t, const FlatNode& n) override {
    return paint::build::interaction_hash(n.id, {.hover = hover.contains(n.id) ? hover[n.id] : 0.0f});
  }
};

// The scan as the build runs it, after the decoration pass found the first cache root.
void scan_tables(std::span<const FlatNode> nodes, CacheFacts* facts, bool material_option, CacheScan& out) {
  scan_cache(nodes, scan_decorations(nodes, true, false).first_cache_root, facts, material_option, out);
}

// root(1) > cached(2) > a(3) > b(4) > c(5) > d(6); root > other(7)
Tree chain() {
  Tree t;
  t.add(1, std::nullopt);
  t.add(2, 0);
  t.add(3, 1);
  t.add(4, 2);
  t.add(5, 3);
  t.add(6, 4);
  t.add(7, 0);
  t.cache_root(1);
  return t;
}

TEST(CacheScan, MembershipAndUncacheableSubtrees) {
  struct Case {
    const char* what;
    std::set<commit::NodeId> moving;
    std::vector<std::uint8_t> uncacheable;
  } cases[] = {
      {"static", {}, {0, 0, 0, 0, 0, 0, 0}},
      {"animated four levels down", {6}, {0, 1, 1, 1, 1, 1, 0}},
      {"outside the cached subtree", {7}, {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Tree t = chain();
    Facts f;
    f.moving = c.moving;
    CacheScan scan;
    scan_tables(t.nodes, &f, false, scan);
    EXPECT_EQ(scan.member, (std::vector<std::uint8_t>{0, 1, 1, 1, 1, 1, 0})) << c.what;
    EXPECT_EQ(scan.uncacheable, c.uncacheable) << c.what;
  }
}

// Membership starts at the first cache root in the list, wherever it lies: nodes before
// it, in other subtrees or above it, are members of none.
TEST(CacheScan, MembershipFollowsEveryCacheRootWhereverTheFirstLies) {
  struct Case {
    const char* what;
    std::vector<std::size_t> roots;
    std::vector<std::uint8_t> member;
  } cases[] = {
      {"the list's root", {0}, {1, 1, 1, 1, 1, 1, 1}},
      {"the last node", {6}, {0, 0, 0, 0, 0, 0, 1}},
      {"deep in the chain", {3}, {0, 0, 0, 1, 1, 1, 0}},
      {"a second root after the first's subtree", {4, 6}, {0, 0, 0, 0, 1, 1, 1}},
      {"a root inside another", {2, 4}, {0, 0, 1, 1, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    Tree t = chain();
    t.decoration(1).cache_root = false;
    for (const std::size_t i : c.roots) t.cache_root(i);
    CacheScan scan;
    scan_tables(t.nodes, nullptr, false, scan);
    EXPECT_EQ(scan.member, c.member) << c.what;
  }
}

TEST(CacheScan, ATopLayerNodeMakesItsCachedAncestorsUncacheableButNotItself) {
  Tree t = chain();
  t.decoration(4).top_layer = true;  // c(5)
  CacheScan scan;
  scan_tables(t.nodes, nullptr, false, scan);
  EXPECT_EQ(scan.uncacheable, (std::vector<std::uint8_t>{0, 1, 1, 1, 0, 0, 0}));
}

TEST(CacheScan, ContentThatNeverSettlesMakesTheRootUncacheable) {
  const auto uncacheable_root = [](auto change) {
    Tree t = chain();
    change(t);
    CacheScan scan;
    scan_tables(t.nodes, nullptr, true, scan);
    return scan.uncacheable[1] != 0;
  };
  EXPECT_FALSE(uncacheable_root([](Tree&) {}));
  EXPECT_TRUE(uncacheable_root([](Tree& t) { t.decoration(4).effect = el::EffectSpec{}; }));
  EXPECT_TRUE(uncacheable_root([](Tree& t) { t.decoration(4).video = el::VideoSource{}; }));
  EXPECT_TRUE(uncacheable_root([](Tree& t) { t.decoration(4).material = 1; }));
  EXPECT_TRUE(uncacheable_root([](Tree& t) {
    el::EditField f;
    f.state.secure = 1;
    t.nodes[5].edit = el::Rc<el::EditField>::make(std::move(f));
  }));
  EXPECT_TRUE(uncacheable_root([](Tree& t) {
    commit::visual_mut(t.nodes[3]).sticky = el::Rc<el::StickySpec>::make(el::StickySpec{});
  }));
}

TEST(CacheScan, SignatureFollowsInteractionState) {
  const auto signature = [](float hover, bool present) {
    Tree t = chain();
    paint_mut(t.nodes[4]).further_colors[0] = {0, 0, 0, 0.1f};
    Facts f;
    if (present) f.hover[5] = hover;
    CacheScan scan;
    scan_tables(t.nodes, &f, false, scan);
    return scan.signature[1];
  };
  EXPECT_EQ(signature(0, true), signature(0, false));  // hover 0 and no hover hash alike
  EXPECT_NE(signature(0.5f, true), signature(0, false));
  EXPECT_NE(signature(0, false), 0u);
}

TEST(CacheScan, FrameSaltChangesWithHoverAndNotWithOrder) {
  const std::string a[] = {"app/a"};
  const std::string b[] = {"app/b"};
  const SaltInputs on_a{.pointer_key = "app/a", .hovered_keys = a};
  const SaltInputs on_b{.pointer_key = "app/b", .hovered_keys = b};
  EXPECT_NE(frame_salt(on_a), frame_salt(on_b));
  const std::uint64_t s1 = scroll_salt_term(1, 10, 0, 0, 0), s2 = scroll_salt_term(2, 20, 0, 0, 0);
  SaltInputs x = on_a, y = on_a;
  x.scroll_sum = s1 + s2;
  y.scroll_sum = s2 + s1;
  EXPECT_EQ(frame_salt(x), frame_salt(y));
  EXPECT_NE(frame_salt(x), frame_salt(on_a));
}

TEST(CacheScan, FieldLayoutTermsTellFieldsAndTheirNumbersApart) {
  // "app/a" + 1 must not meet "app/" + a number that absorbs the "a": the path ends in 0xff.
  const std::pair<std::string_view, std::uint32_t> entries[] = {
      {"app/a", 0}, {"app/a", 1}, {"app/b", 0}, {"app/", 0x61}, {"", 0}};
  std::set<std::uint64_t> seen;
  for (const auto& [path, number] : entries) {
    EXPECT_TRUE(seen.insert(field_layout_salt_term(path, number)).second) << path << " " << number;
  }
}

TEST(CacheScan, NoCacheRootsLeaveTheTablesZero) {
  Tree t = chain();
  t.decoration(1).cache_root = false;
  CacheScan scan;
  scan_tables(t.nodes, nullptr, false, scan);
  EXPECT_EQ(scan.member, std::vector<std::uint8_t>(7, 0));
  EXPECT_EQ(scan.signature, std::vector<std::uint64_t>(7, 0));
}


// Every state of a text's links shows in its node's hash: which link the pointer is on,
// whether it is pressed, which one has the keyboard focus.
TEST(CacheScan, InteractionHashSeesEachLinkWord) {
  struct Case {
    const char* what;
    std::optional<LinkPaintState> links;
  } cases[] = {
      {"no links", std::nullopt},
      {"links, none in a state", LinkPaintState{}},
      {"first hovered", LinkPaintState{.hovered = 0}},
      {"second hovered", LinkPaintState{.hovered = 1}},
      {"first pressed", LinkPaintState{.hovered = 0, .pressed = true}},
      {"first focused", LinkPaintState{.focused = 0}},
      {"second focused", LinkPaintState{.focused = 1}},
      {"first hovered and focused", LinkPaintState{.hovered = 0, .focused = 0}},
  };
  std::set<std::uint64_t> seen;
  for (const Case& c : cases) {
    const std::uint64_t h = interaction_hash(7, {.links = c.links});
    EXPECT_TRUE(seen.insert(h).second) << c.what << " hashes like an earlier state";
  }
  // A press with the pointer off every link shows nothing pressed.
  EXPECT_EQ(interaction_hash(7, {.links = LinkPaintState{.pressed = true}}),
            interaction_hash(7, {.links = LinkPaintState{}}));
  EXPECT_NE(interaction_hash(7, {.hover = 0.5f}), interaction_hash(7, {}));
  EXPECT_NE(interaction_hash(7, {.press_scale = 0.9f}), interaction_hash(7, {}));
  EXPECT_NE(interaction_hash(8, {}), interaction_hash(7, {}));
}

// Worked by hand: FxHash from 0 of the node id and the bit patterns of hover,
// press and press scale, then each link word as its tag and, when set, its value.
TEST(CacheScan, InteractionHashWorkedValues) {
  struct Case {
    const char* what;
    InteractionValues values;
    std::uint64_t hash;
  } cases[] = {
      {"nothing", {}, 0x3b9c717871de86b5ull},
      {"hover 0.5", {.hover = 0.5f}, 0xbe0f98c44f14db32ull},
      {"links, none in a state", {.links = LinkPaintState{}}, 0x4f3448ba5a9a15ebull},
      {"first link hovered", {.links = LinkPaintState{.hovered = 0}}, 0xd1b2fb4329b69c41ull},
  };
  for (const Case& c : cases) EXPECT_EQ(interaction_hash(7, c.values), c.hash) << c.what;
}

// What makes a node's interaction state part of its cached subtree's signature.
TEST(CacheScan, SignatureCountsHoverPressGroupsPressScalesAndLinks) {
  struct Case {
    const char* what;
    std::function<void(FlatNode&)> give;
    bool counted;
  } cases[] = {
      {"nothing interactive", [](FlatNode&) {}, false},
      {"a hover colour", [](FlatNode& n) { paint_mut(n).further_colors[0] = {0, 0, 0, 0.1f}; }, true},
      {"a press colour", [](FlatNode& n) { paint_mut(n).further_colors[1] = {0, 0, 0, 0.1f}; }, true},
      {"a hover group",
       [](FlatNode& n) { commit::visual_mut(n).hover_style = el::Rc<el::HoverStyle>::make({.group = "row"}); }, true},
      {"a press scale",
       [](FlatNode& n) { commit::visual_mut(n).hover_style = el::Rc<el::HoverStyle>::make({.press_scale = 0.95f}); },
       true},
      {"a hover style without group or press scale",
       [](FlatNode& n) { commit::visual_mut(n).hover_style = el::Rc<el::HoverStyle>::make({.boundary = true}); },
       false},
      {"a text with a link",
       [](FlatNode& n) {
         el::TextBody body("go");
         body.links.push_back({.target = "x", .range = {0, 2}});
         n.text = el::Rc<el::TextBody>::make(std::move(body));
       },
       true},
  };
  for (const Case& c : cases) {
    Tree t = chain();
    c.give(t.nodes[4]);
    Facts f;
    CacheScan scan;
    scan_tables(t.nodes, &f, false, scan);
    EXPECT_EQ(scan.signature[1] != 0, c.counted) << c.what;
  }
}

// The window's own focus ring style and the selected ranges are part of the frame salt.
TEST(CacheScan, FrameSaltSeesTheFocusStyleAndTheSelection) {
  const SelectedRange one[] = {{.node = 3, .start = 0, .end = 4}};
  const SelectedRange longer[] = {{.node = 3, .start = 0, .end = 5}};
  const SaltInputs base;
  struct Case {
    const char* what;
    SaltInputs in;
  } cases[] = {
      {"a focus style", {.focus_style = std::array<float, 6>{1, 0, 0, 1, 2, 1}}},
      {"another focus width", {.focus_style = std::array<float, 6>{1, 0, 0, 1, 3, 1}}},
      {"a selection", {.selected = one}},
      {"a longer selection", {.selected = longer}},
  };
  std::set<std::uint64_t> seen{frame_salt(base)};
  for (const Case& c : cases) EXPECT_TRUE(seen.insert(frame_salt(c.in)).second) << c.what;
}

// A scan over nodes without a cache root leaves every table zero at the node count;
// after such a scan at the same count it writes nothing again. Whatever came before it
// (a scan with a root, a rootless one at another count or at the same), it leaves what
// a first scan leaves.
TEST(CacheScan, ARootlessScanLeavesWhatAFirstScanLeaves) {
  Tree plain = chain();
  plain.decoration(1).cache_root = false;
  Tree shorter;
  shorter.add(1, std::nullopt);
  shorter.add(2, 0);
  Facts facts;
  facts.hover[4] = 0.5f;
  struct Case {
    const char* what;
    const Tree* before;
  };
  const Tree with_root = chain();
  for (const Case c :
       {Case{"after a root", &with_root}, Case{"after another count", &shorter}, Case{"after the same", &plain}}) {
    CacheScan first;
    scan_tables(plain.nodes, &facts, false, first);
    CacheScan again;
    scan_tables(c.before->nodes, &facts, false, again);
    scan_tables(plain.nodes, &facts, false, again);
    EXPECT_EQ(again.member, first.member) << c.what;
    EXPECT_EQ(again.uncacheable, first.uncacheable) << c.what;
    EXPECT_EQ(again.live, first.live) << c.what;
    EXPECT_EQ(again.signature, first.signature) << c.what;
    EXPECT_EQ(again.pictures, first.pictures) << c.what;
    EXPECT_EQ(again.member, std::vector<std::uint8_t>(plain.nodes.size(), 0)) << c.what;
    EXPECT_EQ(again.signature, std::vector<std::uint64_t>(plain.nodes.size(), 0)) << c.what;
  }
  // And a root after rootless scans is scanned whole.
  CacheScan rootless_then_root;
  scan_tables(plain.nodes, &facts, false, rootless_then_root);
  scan_tables(plain.nodes, &facts, false, rootless_then_root);
  scan_tables(with_root.nodes, &facts, false, rootless_then_root);
  CacheScan root_only;
  scan_tables(with_root.nodes, &facts, false, root_only);
  EXPECT_EQ(rootless_then_root.member, root_only.member);
  EXPECT_EQ(rootless_then_root.signature, root_only.signature);
  EXPECT_EQ(rootless_then_root.member[1], 1);
}

}  // namespace
}  // namespace kelp::paint::build
