// Shapes an element carries, through a window runtime's frame: a fill is
// drawn as triangles, a view box stretches the shape over the element's box,
// each axis on its own, a trim bound to a live value draws only that part
// of the strokes, and a shape that enters with a fade draws its strokes on.
#include <gtest/gtest.h>

#include <algorithm>

#include "kelp/draw/instance.h"
#include "kelp/el/binding.h"
#include "kelp/el/el.h"
#include "kelp/runtime/live/live_cell.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::runtime::paint {
namespace {

using el::El;

// A 4 × 2 view box over a 40 × 20 box at (20, 10): a square covering the left
// half and a stroke along the bottom edge.
El shape_view(el::StateRef) {
  el::Shape drawing{.view_box = el::ViewBox{4, 2}};
  drawing.items.emplace_back(el::Fill{.points = {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, .color = {1, 0, 0, 1}});
  drawing = std::move(drawing).stroke({{0, 2}, {4, 2}}, false, false, {0, 0, 1, 1}, 0.5f);
  return El::column().key("app").child(
      El::group().key("mark").absolute(20, 10, std::nullopt, std::nullopt).size(40, 20).shape(std::move(drawing)));
}

TEST(ShapeRoad, AFilledShapeInAViewBoxIsStretchedOverItsElement) {
  testing::Window w(shape_view);
  w.frame(1.0 / 60);
  const std::vector<draw::Instance> triangles = w.of_kind(draw::InstanceKind::Triangle);
  ASSERT_EQ(triangles.size(), 2u) << "the square's two triangles";
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const draw::Instance& t : triangles) {
    x0 = std::min(x0, t.rect.x);
    y0 = std::min(y0, t.rect.y);
    x1 = std::max(x1, t.rect.x + t.rect.z);
    y1 = std::max(y1, t.rect.y + t.rect.w);
  }
  EXPECT_EQ((std::array{x0, y0, x1, y1}), (std::array{20.0f, 10.0f, 40.0f, 30.0f})) << "the left half of the box";

  const std::vector<draw::Instance> strokes = w.of_kind(draw::InstanceKind::Stroke);
  ASSERT_EQ(strokes.size(), 1u);
  // The segment's ends, stretched: (0, 2) and (4, 2) land on the box's bottom corners.
  EXPECT_EQ((std::array{strokes[0].radii.x, strokes[0].radii.y, strokes[0].radii.z, strokes[0].radii.w}),
            (std::array{20.0f, 30.0f, 60.0f, 30.0f}));
}

std::shared_ptr<const live::BindingSource> trim_source;  // what the line's trim reads

// A horizontal line 40 points long at (20, 20), with its trim bound.
El trimmed_view(el::StateRef) {
  el::Binding trim{.source = trim_source, .kind = el::BoundProperty::trim};
  return El::column().key("app").child(El::group()
                                           .key("line")
                                           .absolute(20, 10, std::nullopt, std::nullopt)
                                           .size(40, 20)
                                           .shape(el::Shape{}.stroke({{0, 10}, {40, 10}}, false, false, {0, 0, 0, 1}, 2))
                                           .set_binding(std::move(trim)));
}

TEST(ShapeRoad, ATrimmedStrokeDrawsOnlyThePartBetweenItsFractions) {
  struct Case {
    float start, end;
    std::array<float, 4> segment;  // drawn from (x, y) to (x, y)
  };
  for (const Case& c : {Case{0, 0.5f, {20, 20, 40, 20}}, Case{0.25f, 1, {30, 20, 60, 20}}}) {
    const auto cell = std::make_shared<live::Live<live::Lanes>>();
    cell->set({c.start, c.end, 0, 0});
    trim_source = std::make_shared<live::BindingSource>(live::BindingSource{.cell = cell});
    testing::Window w(trimmed_view);
    w.frame(1.0 / 60);
    w.frame(1.0 / 60);
    const std::vector<draw::Instance> strokes = w.of_kind(draw::InstanceKind::Stroke);
    ASSERT_EQ(strokes.size(), 1u) << c.start << ".." << c.end;
    EXPECT_EQ((std::array{strokes[0].radii.x, strokes[0].radii.y, strokes[0].radii.z, strokes[0].radii.w}), c.segment)
        << c.start << ".." << c.end;
  }
  trim_source.reset();
}

bool line_shown = false;  // whether the view holds the entering line

// The 40-point line of the trim above, entering with its fade from 0 over 0.4 s.
El entering_view(el::StateRef) {
  El app = El::column().key("app");
  if (!line_shown) return app;
  return std::move(app).child(
      El::group()
          .key("line")
          .absolute(20, 10, std::nullopt, std::nullopt)
          .size(40, 20)
          .shape(el::Shape{}.stroke({{0, 10}, {40, 10}}, false, false, {0, 0, 0, 1}, 2))
          .presence(kelp_motion::PresenceSpec{.enter_duration = 0.4f, .enter = kelp_motion::Look{.fade = 0}}));
}

TEST(ShapeRoad, AShapeThatEntersWithAFadeDrawsItsStrokesOn) {
  line_shown = false;
  testing::Window w(entering_view);
  w.frame(1.0 / 60);
  line_shown = true;
  w.commit_next_frame();
  // The drawn end of the line, frame by frame, until the entry is over.
  std::vector<float> ends;
  for (int i = 0; i < 60; ++i) {
    w.frame(1.0 / 60);
    const std::vector<draw::Instance> strokes = w.of_kind(draw::InstanceKind::Stroke);
    ends.push_back(strokes.empty() ? 20.0f : strokes[0].radii.z);
  }
  line_shown = false;
  EXPECT_LT(ends[2], 50.0f) << "early in the entry, less than half the line is drawn";
  EXPECT_TRUE(std::ranges::is_sorted(ends)) << "the drawn part only grows";
  EXPECT_EQ(ends.back(), 60.0f) << "the whole line once it has entered";
  const std::vector<draw::Instance> strokes = w.of_kind(draw::InstanceKind::Stroke);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].radii.x, 20.0f) << "drawn from the line's start";
}

}  // namespace
}  // namespace kelp::runtime::paint
