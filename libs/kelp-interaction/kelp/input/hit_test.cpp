/*
 * Builds small windows by hand and asks the hit tests about single points. A scene holds the flat
 * nodes, the painted record and the sets behind the view's callbacks; paint_regions fills the
 * index and one hit region per node, after which a test adjusts clips, layers or scales. The view
 * only refers to its scene, so a test takes a new one after changing the node list. Most tables
 * pair one change to a scene with the node expected to answer, so each rule is seen on its own.
 */
#include "kelp/input/hit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <unordered_set>

#include "kelp/commit/flat_node.h"
#include "kelp/el/edit_field.h"
#include "kelp/el/handlers.h"
#include "kelp/el/text_body.h"

namespace kelp::input {
namespace {

using commit::FlatNode;

// Hit tests look only at whether a handler is set, so one that does nothing is enough to make a
// node a target.
el::TxHandler noop() {
  return el::TxHandler([](const el::HandlerStates&, el::Tx&) {});
}

FlatNode node(std::string key, Rect rect, std::optional<std::uint32_t> parent = std::nullopt) {
  FlatNode n;
  n.key_path = std::move(key);
  // The id follows from the key path, so two nodes with the same path get the same id unless a
  // test sets another.
  n.id = std::hash<std::string>{}(n.key_path);
  n.rect = rect;
  n.parent = parent;
  return n;
}

FlatNode pressable(std::string key, Rect rect, std::optional<std::uint32_t> parent = std::nullopt) {
  FlatNode n = node(std::move(key), rect, parent);
  el::Handlers h;
  h.on_press = noop();
  n.handlers = el::Rc<el::Handlers>::make(std::move(h));
  return n;
}

// Has no handlers, so it is a pointer target only because it can be selected.
FlatNode selectable_text(std::string key, Rect rect, std::optional<std::uint32_t> parent) {
  FlatNode n = node(std::move(key), rect, parent);
  el::TextBody body("words");
  body.selectable = 1;
  n.text = el::Rc<el::TextBody>::make(std::move(body));
  return n;
}

FlatNode field(std::string key, Rect rect, std::optional<std::uint32_t> parent) {
  FlatNode n = node(std::move(key), rect, parent);
  // The binding alone makes the field editable; the node is not marked interactive. It must return
  // a reference, hence the static state, which all the fields share.
  el::EditField f;
  f.field_callbacks.binding = el::EditBinding([](const el::HandlerStates&) -> el::EditState& {
    static el::EditState s;
    return s;
  });
  n.edit = el::Rc<el::EditField>::make(std::move(f));
  return n;
}

// A window: flat nodes, what paint left, and the runtime's state around them.
struct Scene {
  commit::FlatList nodes;
  window_state::PaintedInput painted;
  std::vector<std::uint8_t> modal;
  bool modal_on = false;
  std::unordered_set<std::uint32_t> exiting;
  std::unordered_set<NodeId> retained;
  std::unordered_set<std::uint32_t> links;
  float scale = 1;

  // Paint records one region per node with its laid-out rectangle, in list order.
  void paint_regions() {
    // The visual rectangles stay empty, so the tests fall back to the laid-out ones unless a test
    // adds its own. Regions are appended without clearing, so this is called once per scene, after
    // its nodes are set.
    painted.drawn.assign(nodes.size(), {});
    for (std::uint32_t i = 0; i < nodes.size(); ++i) {
      painted.index[nodes[i].id] = i;
      painted.hit_regions.push_back({.id = nodes[i].id, .rect = nodes[i].rect});
    }
  }
  // The callbacks capture this scene and the span covers its current nodes. The view must not
  // outlive the scene, and nodes added later are not in it. Changes to the painted record, by
  // contrast, show through the pointer.
  HitView view() const {
    return {.nodes = nodes,
            .painted = &painted,
            .scale = scale,
            .modal = modal_on ? &modal : nullptr,
            .is_exiting = [this](std::uint32_t i) { return exiting.contains(i); },
            .retained = [this](NodeId id) { return retained.contains(id); },
            .link_at = [this](std::uint32_t i, Point) -> std::optional<std::uint32_t> {
              // The whole text counts as a link; the point is ignored.
              if (links.contains(i)) return 0u;
              return std::nullopt;
            },
            .is_focusable = {}};
  }
};

// The left and top edges belong to the node, the right and bottom ones do not. The direct node
// test and the region search must agree at each point.
TEST(Hit, EdgesAreHalfOpen) {
  Scene s;
  s.nodes = {pressable("a", {10, 10, 50, 30})};
  s.paint_regions();
  const HitView v = s.view();
  struct Case {
    Point p;
    bool in;
  } cases[] = {{{10, 10}, true},    {{49.99f, 29.99f}, true}, {{50, 20}, false},
               {{20, 30}, false},   {{9.99f, 20}, false},     {{50, 30}, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(hit::node_contains(v, 0, c.p), c.in) << c.p.x << "," << c.p.y;
    EXPECT_EQ(hit::topmost_at(v, c.p).has_value(), c.in) << c.p.x << "," << c.p.y;
  }
}

TEST(Hit, ParentClipHidesWhatSticksOut) {
  Scene s;
  s.scale = 2;
  s.nodes = {node("list", {0, 0, 100, 50}), pressable("list/row", {0, 40, 100, 80}, 0)};
  s.paint_regions();
  // At scale 2 this clip ends at y = 50 in points, so of the row's 40 to 80 only 40 to 50 can be
  // hit.
  s.painted.drawn[0].clip = {0, 0, 200, 100};  // device pixels: the list clips to its box
  const HitView v = s.view();
  EXPECT_TRUE(hit::node_contains(v, 1, {10, 45}));
  EXPECT_FALSE(hit::node_contains(v, 1, {10, 55}));  // inside the row, outside the list's clip
  s.painted.drawn[0].clip = draw::CLIP_UNBOUNDED;
  EXPECT_TRUE(hit::node_contains(s.view(), 1, {10, 55}));
}

// A 40 x 10 bar turned a quarter about its centre (20, 5) covers x 15..25, y -15..25.
struct TurnedBar : Scene {
  TurnedBar() {
    nodes = {pressable("bar", {0, 0, 40, 10})};
    paint_regions();
    // Layer numbers start at 1, so this names the layer pushed next. The turned entry is looked up
    // by node position, here 0.
    painted.drawn[0].layer = 1;
    painted.layers.push_back({.transform = runtime::turn::rotation_about(std::numbers::pi_v<float> / 2, 20, 5)});
    painted.turned.push_back({.rect = {0, 0, 40, 10}});
  }
};

// The point (20, 20) lies 15 below the centre; turned back it is 15 to the right, at (35, 5),
// inside the bar. The point (35, 5) lies in the bar as laid out but turns back to (20, -10),
// outside. The point (26, 5) turns back to (20, -1) and misses by one.
TEST(Hit, TurnedLayersAreEnteredWithTheInverseTurn) {
  TurnedBar s;
  struct Case {
    Point p;
    bool in;
  } cases[] = {{{20, 20}, true}, {{20, -10}, true}, {{35, 5}, false}, {{26, 5}, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(hit::node_contains(s.view(), 0, c.p), c.in) << c.p.x << "," << c.p.y;
    EXPECT_EQ(hit::topmost_at(s.view(), c.p).has_value(), c.in) << c.p.x << "," << c.p.y;
  }
  // The way back: the laid-out rectangle maps to the box that the turned bar covers in the window.
  const Rect box = hit::layer_rect_to_window(s.view(), s.nodes[0].id, {0, 0, 40, 10});
  EXPECT_NEAR(box.x0, 15, 1e-4);
  EXPECT_NEAR(box.y0, -15, 1e-4);
  EXPECT_NEAR(box.x1, 25, 1e-4);
  EXPECT_NEAR(box.y1, 25, 1e-4);
  const auto [rect, local] = hit::layer_local(s.view(), 0, {20, 20});
  EXPECT_EQ(rect, (Rect{0, 0, 40, 10}));
  EXPECT_NEAR(local.x, 35, 1e-4);
  EXPECT_NEAR(local.y, 5, 1e-4);
}

TEST(Hit, TurnedNodeOutsideItsLayerBoundsIsMissed) {
  TurnedBar s;
  // The scale is 1, so the layer ends at y = 18 in points too. The point at y = 20 is still within
  // the turned bar but past the layer's edge, and the bar's window box is cut from 25 to 18.
  s.painted.layers[0].clip = {0, 0, 1e6f, 18};  // device pixels
  EXPECT_FALSE(hit::node_contains(s.view(), 0, {20, 20}));
  EXPECT_FALSE(hit::topmost_at(s.view(), {20, 20}));
  EXPECT_TRUE(hit::topmost_at(s.view(), {20, 10}));
  const Rect box = hit::layer_rect_to_window(s.view(), s.nodes[0].id, {0, 0, 40, 10});
  EXPECT_NEAR(box.y1, 18, 1e-4);
}

TEST(Hit, LocalPointsUndoThePaintedScale) {
  Scene s;
  s.nodes = {node("chip", {0, 0, 100, 40})};
  s.paint_regions();
  // The chip is laid out at the origin but painted at (200, 100), so the point (225, 105) is (25,
  // 5) from its painted corner.
  s.painted.visual = {{.x = 200, .y = 100, .width = 50, .height = 20}};
  struct Case {
    float scale;
    // Dividing (25, 5) by 0.5 gives (50, 10). A scale of 0 is raised to 0.0001, giving large but
    // finite numbers.
    Point want;
  } cases[] = {{0.5f, {50, 10}}, {1, {25, 5}}, {0, {250000, 50000}}};
  for (const Case& c : cases) {
    s.painted.drawn[0].scale = c.scale;
    const Point got = hit::to_local(s.view(), 0, {225, 105});
    EXPECT_FLOAT_EQ(got.x, c.want.x) << c.scale;
    EXPECT_FLOAT_EQ(got.y, c.want.y) << c.scale;
  }
  s.painted.visual.clear();  // not painted yet: the laid-out rectangle
  EXPECT_EQ(hit::to_local(s.view(), 0, {25, 5}), (Point{25, 5}));
}

// The overlay's region is on top but takes no pointer, so without a change the button at position
// 1 answers. Where a case rules out the button, the card at 0 does.
TEST(Hit, TopmostPassesOverWhatCannotTakeThePointer) {
  // Three stacked regions over one point: a card, a button above it and a plain group on top.
  Scene s;
  s.nodes = {pressable("card", {0, 0, 100, 100}), pressable("card/button", {0, 0, 50, 50}, 0),
             node("overlay", {0, 0, 100, 100})};
  s.paint_regions();
  // Not consulted until a case turns the modal on; each of those cases also sets its own mask. The
  // one-entry mask leaves positions 1 and 2 outside, so the card answers.
  s.modal.assign(3, 1);
  struct Case {
    const char* name;
    std::function<void(Scene&)> change;
    std::optional<std::uint32_t> want;
  } cases[] = {
      {"later region wins", [](Scene&) {}, 1},
      {"exiting node passed over", [](Scene& x) { x.exiting = {1}; }, 0},
      {"hidden node passed over", [](Scene& x) { x.nodes[1].hidden = true; }, 0},
      {"outside the modal", [](Scene& x) { x.modal_on = true, x.modal = {0, 0, 0}; }, std::nullopt},
      {"inside the modal", [](Scene& x) { x.modal_on = true, x.modal = {1, 0, 0}; }, 0},
      {"short modal mask", [](Scene& x) { x.modal_on = true, x.modal = {1}; }, 0},
      {"pointer-target flag", [](Scene& x) { x.nodes[2].pointer_target = true; }, 2},
      {"pressable button role", [](Scene& x) { x.nodes[2].role = "button", x.nodes[2].pressable = true; }, 2},
      {"button role alone", [](Scene& x) { x.nodes[2].role = "button"; }, 1},
      {"text box role", [](Scene& x) { x.nodes[2].role = "textbox"; }, 2},
  };
  for (const Case& c : cases) {
    // Each case changes its own copy, and the view is made from that copy so that its callbacks
    // read the changed sets.
    Scene t = s;
    c.change(t);
    EXPECT_EQ(hit::topmost_at(t.view(), {10, 10}), c.want) << c.name;
  }
}

// All three regions cover the point and the text is topmost. Its press climbs through the plain
// body group to the card, unless the text has a use for the press itself or something on the way
// stops the climb.
TEST(Hit, PressOnPlainTextGoesToTheClickableAncestor) {
  Scene s;
  s.nodes = {pressable("card", {0, 0, 100, 100}), node("card/body", {0, 0, 100, 100}, 0),
             selectable_text("card/body/text", {0, 0, 100, 20}, 1)};
  s.paint_regions();
  struct Case {
    const char* name;
    std::function<void(Scene&)> change;
    std::uint32_t want;
  } cases[] = {
      {"plain text", [](Scene&) {}, 0},
      {"over a link", [](Scene& x) { x.links = {2}; }, 2},
      {"text with its own press", [](Scene& x) { x.nodes[2].handlers = x.nodes[0].handlers; }, 2},
      {"dismiss layer between",
       [](Scene& x) {
         el::Handlers h;
         h.on_dismiss = el::DismissHandler{.fn = noop()};
         x.nodes[1].handlers = el::Rc<el::Handlers>::make(std::move(h));
       },
       2},
      {"card leaving", [](Scene& x) { x.exiting = {0}; }, 2},
      {"excluded from click selection",
       [](Scene& x) {
         el::TextBody b("words");
         b.selectable = 1;
         b.click_select_off = 1;
         x.nodes[2].text = el::Rc<el::TextBody>::make(std::move(b));
       },
       0},  // not a target itself: the card's region answers
  };
  for (const Case& c : cases) {
    Scene t = s;
    c.change(t);
    EXPECT_EQ(hit::press_target_at(t.view(), {5, 5}), c.want) << c.name;
  }
  // The topmost target itself is still the text.
  EXPECT_EQ(hit::topmost_at(s.view(), {5, 5}), 2u);
}

TEST(Hit, TextBoxEditsItsOnlyField) {
  Scene s;
  s.nodes = {node("box", {0, 0, 100, 40}), field("box/a", {0, 0, 100, 20}, 0), node("other", {0, 0, 1, 1})};
  s.nodes[0].role = "textbox";
  // The container resolves to the field inside it, and a field asked directly gives itself. The
  // last node is neither a text box nor a field and gives none.
  EXPECT_EQ(hit::editable_target(s.view(), 0), 1u);
  EXPECT_EQ(hit::editable_target(s.view(), 1), 1u);
  EXPECT_EQ(hit::editable_target(s.view(), 2), std::nullopt);
  // With a second editable field the box no longer says which one is meant. The view has to be
  // taken again, as the span of an earlier one would not cover this node.
  s.nodes.push_back(field("box/b", {0, 20, 100, 40}, 0));
  EXPECT_EQ(hit::editable_target(s.view(), 0), std::nullopt);
  HitView unfocusable = s.view();
  // A field that cannot take focus is refused even when it is asked for directly.
  unfocusable.is_focusable = [](std::uint32_t) { return false; };
  EXPECT_EQ(hit::editable_target(unfocusable, 1), std::nullopt);
}

TEST(Hit, KeysFindOnlyLiveNodes) {
  Scene s;
  // Two nodes share a key path, and a third only begins with it, so matching by prefix would show.
  s.nodes = {node("root", {}), node("root/x", {}, 0), node("root/x", {}, 0), node("root/xy", {}, 0)};
  s.nodes[2].id = 99;  // a second node with the same key path, another id
  EXPECT_EQ(hit::find_by_key(s.view(), "root/x"), std::nullopt);  // nothing retained yet
  // The root is included because a node is live only when its ancestors are retained too.
  s.retained = {s.nodes[0].id, s.nodes[1].id, 99};
  EXPECT_EQ(hit::find_by_key(s.view(), "root/x"), 1u);
  EXPECT_EQ(hit::find_by_key(s.view(), "root/"), std::nullopt);
  // With the first match leaving, the search goes on to the second instead of giving up.
  s.exiting = {1};
  EXPECT_EQ(hit::find_by_key(s.view(), "root/x"), 2u);
  s.retained.erase(s.nodes[0].id);  // an ancestor without retained state
  EXPECT_EQ(hit::find_by_key(s.view(), "root/x"), std::nullopt);
  s.retained.insert(s.nodes[0].id);
  // Being hidden does not stop a key from finding the node; it only clears the eligible flag.
  s.nodes[2].hidden = true;
  const auto live = hit::find_live_by_key(s.view(), "root/x");
  ASSERT_TRUE(live);
  EXPECT_EQ(live->node, 2u);
  EXPECT_FALSE(live->eligible);
}

TEST(Hit, HelpRegionIsHiddenByRegionsPaintedAboveIt) {
  Scene s;
  s.nodes = {pressable("card", {0, 0, 100, 100}), pressable("card/icon", {0, 0, 20, 20}, 0),
             pressable("popup", {0, 0, 50, 50})};
  s.paint_regions();
  // The hit count of 1 places this help region above the card's hit region at position 0 and below
  // the icon's at 1 and the pop-up's at 2.
  s.painted.help_regions.push_back({.rect = {0, 0, 100, 100}, .id = s.nodes[0].id, .hit_count = 1, .payload = {7, 8}});
  const HitView v = s.view();
  EXPECT_FALSE(hit::help_region_at(v, {10, 10}));  // the pop-up's region lies above
  // Here only the card's own region lies under the point, which leaves its help visible.
  const auto help = hit::help_region_at(v, {60, 60});
  ASSERT_TRUE(help);
  EXPECT_EQ(help->node, 0u);
  EXPECT_EQ(help->payload, (std::array<std::uint64_t, 2>{7, 8}));
  s.painted.hit_regions.pop_back();  // without it the icon, a child of the card, is on top
  // The icon's region is above the help region too, but it belongs to a descendant of the card, so
  // the help still answers.
  EXPECT_TRUE(hit::help_region_at(s.view(), {10, 10}));
}

}  // namespace
}  // namespace kelp::input
