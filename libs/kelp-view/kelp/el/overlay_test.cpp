// The keycap and pointer overlay of headless runs, laid out by the layout
// engine and checked by where its boxes land and how its colours show.
#include "kelp/el/overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "box_layout/node_tree.h"
#include "kelp/el/paint.h"
#include "kelp/text/color.h"

namespace kelp::el::overlay {
namespace {

struct Box {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "{" << b.x << ", " << b.y << ", " << b.width << ", " << b.height << "}";
}

// The boxes of an element tree laid out in a 400 x 300 point window, in window
// points. Text leaves measure 10 points per byte by 20 points, so the sizes
// below can be worked out by hand.
class Laid {
 public:
  explicit Laid(const El& root) {
    const box_layout::NodeId node = add(root);
    box_layout::compute_root_layout(
        tree_, node, {box_layout::AvailableSpace::definite(400), box_layout::AvailableSpace::definite(300)});
    place(root, 0, 0);
  }
  Box operator[](const El& el) const { return boxes_.at(&el); }

 private:
  box_layout::NodeId add(const El& el) {
    std::vector<box_layout::NodeId> children;
    for (const El& c : el.children()) children.push_back(add(c));
    box_layout::MeasureFn measure;
    if (el.text_body() != nullptr) {
      const float width = 10.0f * static_cast<float>(el.text_body()->text.size());
      measure = [width](auto, auto) { return box_layout::Size<float>{width, 20}; };
    }
    const box_layout::NodeId node = tree_.add(el.style().expand(), std::move(children), std::move(measure));
    nodes_[&el] = node;
    return node;
  }
  void place(const El& el, float x, float y) {
    const box_layout::Layout& l = tree_.layout(nodes_.at(&el));
    const Box b{x + l.location.x, y + l.location.y, l.size.width, l.size.height};
    boxes_[&el] = b;
    for (const El& c : el.children()) place(c, b.x, b.y);
  }

  box_layout::NodeTree tree_;
  std::unordered_map<const El*, box_layout::NodeId> nodes_;
  std::unordered_map<const El*, Box> boxes_;
};

// Two caps: "Esc" is 30 x 20 of text inside 12 and 6 points of padding, 54 x 32;
// "Ctrl+K" is 84 x 32. Stacked 8 apart they make a column 84 wide and 72 tall.
TEST(Overlay, CapColumnSitsWhereItsPlacementSays) {
  struct Case {
    Placement placement;
    Box column;
    float esc_x, ctrl_x;
  };
  const Case cases[] = {
      {Placement::bottom_left, {24, 204, 84, 72}, 24, 24},  // 24 from the left and bottom edges, caps flush left
      {Placement::bottom, {0, 204, 400, 72}, 173, 158},    // across the window, caps centred
      {Placement::bottom_right, {292, 204, 84, 72}, 322, 292},
      {Placement::top_left, {24, 24, 84, 72}, 24, 24},
      {Placement::top, {0, 24, 400, 72}, 173, 158},
      {Placement::top_right, {292, 24, 84, 72}, 322, 292},
      {Placement{9}, {24, 204, 84, 72}, 24, 24},  // an unknown placement is the default, bottom-left
  };
  for (const Case& c : cases) {
    OverlayState state;
    state.keys = {{4, "Esc"}, {5, "Ctrl+K"}};
    state.placement = c.placement;
    const El root = input_overlay(state);
    const Laid laid(root);
    EXPECT_EQ(laid[root], (Box{0, 0, 400, 300}));
    ASSERT_EQ(root.children().size(), 1u);
    const El& column = root.children()[0];
    EXPECT_EQ(laid[column], c.column) << int(c.placement);
    ASSERT_EQ(column.children().size(), 2u);
    EXPECT_EQ(*column.children()[0].key(), "cap-4");
    EXPECT_EQ(*column.children()[1].key(), "cap-5");
    EXPECT_EQ(laid[column.children()[0]], (Box{c.esc_x, c.column.y, 54, 32})) << int(c.placement);
    EXPECT_EQ(laid[column.children()[1]], (Box{c.ctrl_x, c.column.y + 40, 84, 32})) << int(c.placement);
  }
}

TEST(Overlay, RipplesAreCirclesCentredOnThePresses) {
  OverlayState state;
  state.presses = {{1, 10, 10}, {2, 100, 50}};
  const El root = input_overlay(state);
  ASSERT_EQ(root.children().size(), 3u);
  EXPECT_TRUE(root.children()[0].children().empty());  // no keys, an empty column
  const Laid laid(root);
  const El& first = root.children()[1];
  const El& second = root.children()[2];
  EXPECT_EQ(*first.key(), "ripple-1");
  EXPECT_EQ(*second.key(), "ripple-2");
  EXPECT_EQ(laid[first], (Box{-4, -4, 28, 28}));
  EXPECT_EQ(laid[second], (Box{86, 36, 28, 28}));
  for (const El* ripple : {&first, &second}) {
    const Radii r = ripple->paint().radii;
    EXPECT_EQ(r, (Radii{14, 14, 14, 14}));  // half the side: a circle
    EXPECT_TRUE(ripple->presence());
  }
}

// Colours as they show on screen: sRGB bytes and alpha.
struct Shown {
  std::string hex;
  float alpha;
  bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Shown& s) { return os << s.hex << " at " << s.alpha; }

Shown shown(const Color& c) { return {text::icon_color_hex(c), c.a}; }

TEST(Overlay, CapAndRippleLooks) {
  struct Case {
    CapTheme theme;
    Shown background, border, label;
    float shadow_alpha;
  };
  const Case cases[] = {
      {CapTheme::Dark, {"#1b1b1b", 0.96f}, {"#ffffff", 0.16f}, {"#ffffff", 1}, 0.4f},
      {CapTheme::Light, {"#fcfcfc", 0.96f}, {"#000000", 0.12f}, {"#161616", 1}, 0.18f},
  };
  for (const Case& c : cases) {
    const El cap = keycap_bubble(7, "Esc", c.theme);
    EXPECT_EQ(*cap.key(), "cap-7");
    EXPECT_EQ(shown(cap.paint().background), c.background);
    EXPECT_EQ(cap.paint().border_width, 1.0f);
    EXPECT_EQ(shown(cap.paint().border_color), c.border);
    EXPECT_EQ(cap.paint().radii, (Radii{9, 9, 9, 9}));
    // A soft shadow below the cap.
    EXPECT_EQ(cap.decoration()->shadows,
              (std::vector<BoxShadow>{{0, 4, 14, 0, Color{0, 0, 0, c.shadow_alpha}, false}}));
    EXPECT_TRUE(cap.presence());
    ASSERT_EQ(cap.children().size(), 1u);
    const TextBody& label = *cap.children()[0].text_body();
    EXPECT_EQ(label.text, "Esc");
    EXPECT_EQ(label.style.size, 18.0f);
    EXPECT_EQ(label.style.weight, 600.0f);
    EXPECT_EQ(shown(label.color), c.label);
  }
  const El ripple = click_ripple(3, 50, 60);
  EXPECT_EQ(shown(ripple.paint().background), (Shown{"#636363", 0.3f}));
  EXPECT_EQ(ripple.paint().border_width, 2.0f);
  EXPECT_EQ(shown(ripple.paint().border_color), (Shown{"#ffffff", 0.95f}));
  EXPECT_EQ(ripple.decoration()->shadows, (std::vector<BoxShadow>{{0, 0, 6, 0, Color{0, 0, 0, 0.55f}, false}}));
}

}  // namespace
}  // namespace kelp::el::overlay
