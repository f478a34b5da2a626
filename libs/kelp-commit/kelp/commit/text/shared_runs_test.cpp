#include "kelp/commit/text/shared_runs.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/text/layout_node.h"

namespace kelp::commit::text_layout {
namespace {

TEST(SharedRuns, APieceIsMeasuredFromTheSharedShapingAndShowsItsOwnText) {
  TextCx cx({}, "Inter", "Inter");
  const auto whole = std::make_shared<const std::string>("alpha beta gamma");
  auto piece = [&](std::string text, std::uint32_t entry) {
    el::TextBody b(std::move(text));
    b.shared_runs = el::SharedRuns{whole, entry};
    return b;
  };
  const float scale = 2;
  const el::TextBody beta_body = piece("beta ", 6);
  const BodyInputs probe(beta_body, scale);
  const auto runs =
      text::shaped_strip(cx, {*whole, reinterpret_cast<std::uintptr_t>(whole.get()), false}, probe.style(), scale)
          .first;
  ASSERT_EQ(runs->segments.size(), 4u) << "alpha, beta, gamma and the closing entry";
  const float beta = (runs->segments[2].x - runs->segments[1].x) / scale;
  const float gamma = (runs->segments[3].x - runs->segments[2].x) / scale;

  using AS = box_layout::AvailableSpace;
  const el::TextBody b = piece("beta ", 6);
  const auto size = measure_body(cx, b, {}, {AS::max_content(), AS::max_content()}, scale);
  EXPECT_FLOAT_EQ(size.width, beta);
  EXPECT_FLOAT_EQ(size.height, std::ceil(std::max(runs->layout->height, 1.25f * b.style.size * scale)) / scale);
  const el::TextBody gamma_body = piece("gamma", 11);
  EXPECT_FLOAT_EQ(shared_piece(cx, BodyInputs(gamma_body, scale))->width, gamma);
  // The closing entry, an offset that starts no piece, a piece that is not the body's
  // text or only a part of the piece (a letter inside a word): measured on its own.
  struct Case {
    const char* text;
    std::uint32_t entry;
  };
  for (const Case c : {Case{"beta ", 16}, Case{"beta ", 3}, Case{"delta", 11}, Case{"b", 6}, Case{"be", 6}}) {
    const el::TextBody body = piece(c.text, c.entry);
    EXPECT_FALSE(shared_piece(cx, BodyInputs(body, scale))) << c.text << " at " << c.entry;
  }

  // Whether measured from the shared shaping or not, the node shows only its own text.
  for (const Case c : {Case{"beta ", 6}, Case{"b", 6}}) {
    FlatNode node;
    node.text = Rc<el::TextBody>::make(piece(c.text, c.entry));
    layout_node(cx, node, 100, scale);
    ASSERT_TRUE(node.text_layout);
    EXPECT_EQ(node.text_layout->text, c.text);
    EXPECT_FALSE(node.text_layout.same_record(runs->layout));
  }
}

}  // namespace
}  // namespace kelp::commit::text_layout
