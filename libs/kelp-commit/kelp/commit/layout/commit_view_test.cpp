// A small real view committed through the flatten and the layout phase: a header, a
// scrolling list of 50 rows and a text input, every node and rectangle checked against
// values worked out by hand.
#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/flatten.h"
#include "kelp/commit/layout/relayout.h"
#include "kelp/el/edit_state.h"
#include "kelp/el/el.h"

namespace kelp::commit::relayout {
namespace {

el::TextStyle sixteen() {
  el::TextStyle s;
  s.size = 16;  // a line is 1.25 x 16 = 20 points
  return s;
}

el::El view() {
  el::El rows = el::El::column().key("rows");
  for (int i = 0; i < 50; ++i) rows = std::move(rows).child(el::El().key("row-" + std::to_string(i)).size(300, 24));
  return el::El::column()
      .key("app")
      .width_percent(1)
      .height_percent(1)
      .child(el::El().key("header").padding(12).child(el::El::text("Transcripts").key("title").text_style(sixteen()).flex(1)))
      .child(el::El::column()
                 .key("feed")
                 .flex(1)
                 .overflow(el::Overflow::Visible, el::Overflow::Scroll)
                 .scroll(el::ScrollKind::Plain)
                 .child(std::move(rows)))
      .child(el::El::text_input(el::EditState::from_text("hello"), sixteen()).key("input").padding(8));
}

TEST(CommitView, HeaderListAndInput) {
  text::TextCx cx({}, "Inter", "Inter");
  FlatList previous, nodes;
  PathMap paths;
  IdMap index;
  NodeId next_id = 1;
  FlattenContext fcx{.previous = previous, .id_map = index, .path_map = paths, .id_counter = next_id};
  kelp_layout::store::LayoutStore store = kelp_layout::store::LayoutStore::with_capacity(32);
  store.begin_commit();
  std::string path;
  const FlattenResult root = flatten(view(), root_args(1), path, store, nodes, fcx);
  Inputs in{.window = {1, 320, 480, false}, .text = cx, .ids = {paths, next_id, &index}};
  Laid laid = run(in, std::move(store), root.slot, std::move(nodes));

  // Window 320 x 480. Header: 12 points of padding around a 20-point line, 44 high; the
  // title grows to the header's inner width. Input: 8 points of padding around one line,
  // 36 high, at the bottom. The list's viewport, a column, takes the 400 points between;
  // the list (its content, which does not shrink) is as wide as the viewport and as tall
  // as all 50 rows of 300 x 24.
  struct Want {
    std::string path;
    std::optional<std::uint32_t> parent;
    Rect rect;
  };
  std::vector<Want> want{{"app", std::nullopt, {0, 0, 320, 480}},
                         {"app/header", 0, {0, 0, 320, 44}},
                         {"app/header/title", 1, {12, 12, 308, 32}},
                         {"app/feed", 0, {0, 44, 320, 444}},
                         {"app/feed/rows", 3, {0, 44, 320, 44 + 50 * 24}}};
  for (int i = 0; i < 50; ++i) {
    const float top = 44 + 24.0f * static_cast<float>(i);
    want.push_back({"app/feed/rows/row-" + std::to_string(i), 4, {0, top, 300, top + 24}});
  }
  want.push_back({"app/input", 0, {0, 444, 320, 480}});

  ASSERT_EQ(laid.nodes.size(), want.size());
  for (std::uint32_t i = 0; i < want.size(); ++i) {
    const FlatNode& n = laid.nodes[i];
    EXPECT_EQ(n.key_path, want[i].path) << i;
    EXPECT_EQ(n.parent, want[i].parent) << want[i].path;
    EXPECT_EQ(n.rect, want[i].rect) << want[i].path << ": " << n.rect.x0 << " " << n.rect.y0 << " " << n.rect.x1 << " "
                                    << n.rect.y1;
    EXPECT_NE(n.id, 0u);
    EXPECT_EQ(index.at(n.id), i);
    EXPECT_EQ(paths.at(n.key_path), n.id);
  }
  // Texts are laid out at their content widths: the title at 296, the input at 304.
  const FlatNode& title = laid.nodes[2];
  const FlatNode& input = laid.nodes.back();
  ASSERT_TRUE(title.text_layout && input.text_layout);
  EXPECT_EQ(title.text_layout->text, "Transcripts");
  EXPECT_EQ(input.text_layout->text, "hello");
  EXPECT_EQ(input.insets, (Insets{8, 8, 8, 8}));
  EXPECT_EQ(input.role, "textbox");
  EXPECT_LE(input.text_layout->width, 304);
}

}  // namespace
}  // namespace kelp::commit::relayout
