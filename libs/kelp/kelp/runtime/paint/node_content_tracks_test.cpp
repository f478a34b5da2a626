// Values the apply animates, drawn by the display-list build while they move: an
// icon's turn and tint and the bottom side of a border. A row is committed, committed again
// with the new values, stepped on virtual time and painted; the drawn values are the
// ones the tracks have reached, not the element's stored ones.
#include <gtest/gtest.h>

#include <cmath>

#include "kelp/commit/apply/motion/testing/motion_fixture.h"
#include "kelp/commit/node_paint.h"
#include "kelp/draw/display_list.h"
#include "kelp/el/el.h"
#include "kelp/el/motion_prop.h"
#include "kelp/el/visual.h"
#include "kelp/paint/build/build.h"
#include "kelp/paint/build/colours.h"
#include "kelp/paint/feed/node_content.h"
#include "kelp/text/icon.h"
#include "kelp/text/text_cx.h"
#include "kelp_motion/spring.h"

namespace kelp::runtime::paint {
namespace {

using draw::InstanceKind;

constexpr commit::NodeId kRow = 2;
constexpr el::Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};
const text::IconSource kSquare{"<rect width=\"16\" height=\"16\"/>", 16};

// The row: an icon tinted `tint` and turned by `turn` in a box whose border's bottom
// side is `bottom`.
commit::FlatList row_list(float turn, el::Color bottom, el::Color tint = kBlue) {
  commit::FlatList list(2);
  list[0].id = 1;
  list[0].key_path = "app";
  list[0].frame = {0, 0, 200, 100};
  list[0].rect = {0, 0, 200, 100};
  commit::FlatNode& row = list[1];
  row.id = kRow;
  row.parent = 0;
  row.key_path = "app/row";
  row.frame = {10, 10, 32, 32};
  row.rect = {10, 10, 42, 42};
  row.spring_duration = 0.4f;
  row.spring_bounce = 0.2f;
  paint_mut(row).border_width = 2;
  paint_mut(row).border_color = kRed;
  el::Decoration& d = paint_mut(row).decoration.make_mut();
  d.icon = &kSquare;
  d.icon_tint = tint;
  d.icon_turn = turn;
  d.bottom_border_color = bottom;
  return list;
}

class DrawnTracks : public commit::apply::motion::testing::ApplyMotion {
 protected:
  text::TextCx cx{{}, "Inter", "Inter"};

  kelp::paint::build::PaintTables paint() {
    kelp::paint::feed::NodeContent content;
    content.begin(retained.list, {.device_scale = 1, .text = &cx}, &rt);
    kelp::paint::build::PaintTables t;
    kelp::paint::build::build({.nodes = retained.list, .scene = rt.motion.get(), .scale = 1, .viewport = {200, 100},
                  .content = &content},
                 t);
    return t;
  }
};

TEST_F(DrawnTracks, AnIconsTurnAndABordersBottomColourAreDrawnWhereTheirTracksAre) {
  commit(row_list(0, kRed));
  frames(1);
  commit(row_list(0.5f, kBlue));
  frames(6);
  const kelp::paint::build::PaintTables t = paint();

  const float turn = *scene().scalar(kRow, el::prop_id(el::MotionProp::icon_turn));
  EXPECT_NEAR(turn, kelp_motion::spring::solve(0.4f, 0.2f, 0, 0, 0.5f, static_cast<float>(6 * kSceneFrame)).value,
              1e-4);
  const draw::Vec4 bottom =
      kelp::paint::build::instance_colour(*scene().color(kRow, el::prop_id(el::MotionProp::bottom_border_colour)), false, 1);
  ASSERT_GT(bottom.x, 0.01f);  // still on its way from red
  ASSERT_LT(bottom.z, 0.99f);  // to blue

  std::size_t icons = 0, borders = 0;
  for (const draw::Instance& in : t.list.instances) {
    if (draw::kind_of(in) == static_cast<int>(InstanceKind::Glyph)) {
      ++icons;
      EXPECT_FLOAT_EQ(in.params.x, turn);
    }
    // A border with a bottom colour of its own is drawn as a gradient box.
    if (draw::kind_of(in) == static_cast<int>(InstanceKind::Gradient)) {
      ++borders;
      EXPECT_EQ(in.uv, bottom);
    }
  }
  EXPECT_EQ(icons, 1u);
  EXPECT_EQ(borders, 1u);

  // At rest the element's own values are drawn.
  frames(240);
  for (const draw::Instance& in : paint().list.instances) {
    if (draw::kind_of(in) == static_cast<int>(InstanceKind::Glyph)) {
      EXPECT_FLOAT_EQ(in.params.x, 0.5f);
    }
    if (draw::kind_of(in) == static_cast<int>(InstanceKind::Gradient)) {
      // Blue, back from its round trip through OKLab.
      const draw::Vec4 blue = kelp::paint::build::instance_colour(kBlue, false, 1);
      EXPECT_NEAR(in.uv.x, blue.x, 1e-5);
      EXPECT_NEAR(in.uv.y, blue.y, 1e-5);
      EXPECT_NEAR(in.uv.z, blue.z, 1e-5);
      EXPECT_NEAR(in.uv.w, blue.w, 1e-5);
    }
  }
}

TEST_F(DrawnTracks, AnIconIsDrawnInTheTintItsColourTrackHasReached) {
  const auto glyph_fill = [&] {
    for (const draw::Instance& in : paint().list.instances)
      if (draw::kind_of(in) == static_cast<int>(InstanceKind::Glyph)) return in.fill;
    ADD_FAILURE() << "no icon drawn";
    return draw::Vec4{};
  };
  commit(row_list(0, kRed, kRed));
  frames(1);
  commit(row_list(0, kRed, kBlue));
  frames(3);
  const draw::Vec4 moving = glyph_fill();
  EXPECT_GT(moving.x, 0.01f) << "still on its way from red";
  EXPECT_LT(moving.z, 0.99f * moving.w) << "not yet blue";
  frames(240);
  const draw::Vec4 rest = glyph_fill();
  EXPECT_NEAR(rest.x, 0.0f, 1e-4);
  EXPECT_NEAR(rest.z, rest.w, 1e-4);
}

}  // namespace
}  // namespace kelp::runtime::paint
