// An element's opacity reaches the screen once: the scene's opacity track already
// carries it, so a box's own instance, or the layer that holds its children, shows
// it at the declared value and not at its square.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint {
namespace {

using testing::Window;

bool opacity_box_has_child = false;

el::El opacity_view(el::StateRef) {
  el::El box = el::El().key("box").size(80, 40).background({1, 1, 1, 1}).opacity(0.4f);
  if (opacity_box_has_child) box = std::move(box).child(el::El().key("inner").size(20, 20).background({1, 1, 1, 1}));
  return el::El::column().key("app").child(std::move(box));
}

// The alpha of the painted instance of `kind` whose rectangle is `width` pixels wide.
std::optional<float> alpha_of(const Window& w, draw::InstanceKind kind, float width) {
  const auto all = w.of_kind(kind);
  const auto found = std::ranges::find_if(all, [&](const draw::Instance& in) { return in.rect.z == width; });
  if (found == all.end()) return std::nullopt;
  return found->fill.w;
}

TEST(ElementOpacity, IsAppliedOnceToABoxAndToTheLayerOfItsChildren) {
  struct Case {
    bool has_child;
    draw::InstanceKind carrier;  // what carries the 0.4
  };
  for (const Case c : {Case{false, draw::InstanceKind::Rect}, Case{true, draw::InstanceKind::Layer}}) {
    opacity_box_has_child = c.has_child;
    Window w(opacity_view);
    w.frame(0);
    w.frame(0.5);
    const std::optional<float> alpha = alpha_of(w, c.carrier, 80);
    ASSERT_TRUE(alpha.has_value()) << "child: " << c.has_child;
    EXPECT_NEAR(*alpha, 0.4f, 1e-4f) << "child: " << c.has_child;
    if (c.has_child) {
      const std::optional<float> inner = alpha_of(w, draw::InstanceKind::Rect, 20);
      ASSERT_TRUE(inner.has_value());
      EXPECT_NEAR(*inner, 1.0f, 1e-4f) << "the layer alone applies the opacity";
    }
  }
}

std::vector<el::Point> stroke_points;

el::El stroke_view(el::StateRef) {
  el::El shape = el::El().key("shape").size(40, 40).opacity(0.5f).shape(
      {el::Stroke{.points = stroke_points, .color = {0, 0, 0, 1}, .width = 2}});
  return el::El::column().key("app").child(std::move(shape));
}

// A translucent polyline whose segments meet is drawn through one layer at its opacity,
// so its joints are no darker than its lines; a single segment takes the opacity itself.
TEST(ElementOpacity, TranslucentStrokeOfTwoSegmentsIsOneLayer) {
  struct Case {
    std::vector<el::Point> points;
    bool layer;
  };
  for (const Case& c : {Case{{{0, 0}, {20, 20}, {40, 0}}, true}, Case{{{0, 0}, {40, 40}}, false}}) {
    stroke_points = c.points;
    Window w(stroke_view);
    w.frame(0);
    w.frame(0.5);
    const auto layers = w.of_kind(draw::InstanceKind::Layer);
    const auto segments = w.of_kind(draw::InstanceKind::Stroke);
    ASSERT_EQ(segments.size(), c.points.size() - 1);
    if (c.layer) {
      ASSERT_EQ(layers.size(), 1u);
      EXPECT_NEAR(layers[0].fill.w, 0.5f, 1e-4f);
      for (const draw::Instance& s : segments) EXPECT_NEAR(s.fill.w, 1.0f, 1e-4f) << "the layer alone applies it";
    } else {
      EXPECT_TRUE(layers.empty());
      EXPECT_NEAR(segments[0].fill.w, 0.5f, 1e-4f);
    }
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
