#include "kelp/commit/text/shared_runs.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/text/layout_node.h"
#include "kelp/el/visual.h"

namespace kelp::commit::text_layout {
namespace {

TEST(SharedRuns, APieceIsFoundInTheSharedShapingNotShapedAgain) {
  TextCx cx({}, "Inter", "Inter");
  const auto whole = std::make_shared<const std::string>("alpha beta gamma");
  auto piece = [&](std::uint32_t entry) {
    el::TextBody b("beta ");
    b.shared_runs = el::SharedRuns{whole, entry};
    return b;
  };
  const float scale = 2;
  const BodyInputs probe(piece(6), scale);
  const auto runs = text::shaped_strip(cx, {*whole, reinterpret_cast<std::uintptr_t>(whole.get()), false}, probe.style, scale).first;
  ASSERT_EQ(runs->segments.size(), 4u) << "alpha, beta, gamma and the closing entry";
  const float beta = (runs->segments[2].x - runs->segments[1].x) / scale;
  const float gamma = (runs->segments[3].x - runs->segments[2].x) / scale;

  using AS = box_layout::AvailableSpace;
  const el::TextBody b = piece(6);
  const auto size = measure_body(cx, b, {}, {AS::max_content(), AS::max_content()}, scale);
  EXPECT_FLOAT_EQ(size.width, beta);
  EXPECT_FLOAT_EQ(size.height, std::ceil(std::max(runs->layout->height, 1.25f * b.style.size * scale)) / scale);
  EXPECT_FLOAT_EQ(shared_piece(cx, BodyInputs(piece(11), scale))->width, gamma);
  // The closing entry, or an offset that starts no piece: laid out on its own.
  EXPECT_FALSE(shared_piece(cx, BodyInputs(piece(16), scale)));
  EXPECT_FALSE(shared_piece(cx, BodyInputs(piece(3), scale)));

  FlatNode node;
  node.text = Rc<el::TextBody>::make(piece(6));
  layout_node(cx, node, 100, scale);
  EXPECT_TRUE(node.text_layout.same_record(runs->layout));
  ASSERT_TRUE(node.visual);
  EXPECT_TRUE(node.visual->text_layout.same_record(runs->layout));
  FlatNode own;
  own.text = Rc<el::TextBody>::make(piece(16));
  layout_node(cx, own, 100, scale);
  EXPECT_EQ(own.text_layout->text, "beta ");
  EXPECT_FALSE(own.visual);
}

}  // namespace
}  // namespace kelp::commit::text_layout
