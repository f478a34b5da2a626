// A running window written as static elements from its retained nodes: the
// same records as the export of the element tree laid out on its own, with
// headings at their levels, elements hidden from readers marked so, and text inputs, hidden and transparent nodes,
// masked-out and leaving subtrees left out.
#include "kelp/export/flat_source.h"

#include <gtest/gtest.h>

#include "kelp/commit/flat_node.h"
#include "kelp/el/edit_state.h"
#include "kelp/el/el.h"
#include "kelp/export/el_source.h"
#include "kelp/export/element_html.h"
#include "kelp/runtime/commit_driver/services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::export_ {
namespace {

el::El boxes(el::StateRef) {
  el::El list = el::El::column().key("rows").role("list");
  for (const char* k : {"a", "b"}) list = std::move(list).child(el::El().key(k).role("listitem").size(200, 20));
  list = std::move(list).child(el::El().key("c").role("listitem").size(200, 20).a11y_hidden());
  return el::El::column()
      .key("app")
      .role("main")
      .child(el::El().key("header").role("banner").size(320, 40).label("Top"))
      .child(el::El().key("title").role("heading").level(3).size(200, 24))
      .child(std::move(list))
      .child(el::El().key("ghost").size(10, 10).opacity(0.0f))
      .child(el::El().key("unseen").hidden().size(10, 10))
      .child(el::El::text_input(el::EditState::from_text("secret"), {}).key("input").size(320, 30));
}

struct Window {
  std::unique_ptr<runtime::Runtime> rt;

  Window() {
    rt = std::make_unique<runtime::Runtime>(
        runtime::WindowDescription{}, boxes, runtime::app_state(0), true,
        std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 320.0f, 480.0f,
        1.0f, runtime::commit_driver::window_services());
    runtime::Tx tx;
    rt->services.commit->commit(*rt, tx);
  }
};

std::vector<std::string> paths(const std::vector<StaticElement>& elements) {
  std::vector<std::string> out;
  for (const StaticElement& e : elements) out.push_back(e.key_path);
  return out;
}

TEST(ExportFlatSource, RetainedNodesExportAsTheLaidOutTreeDoes) {
  const Window w;
  int unused = 0;
  const std::vector<StaticElement> from_runtime = a11y::element_html(runtime_source(*w.rt));
  const std::vector<StaticElement> from_tree = a11y::element_html(lay_out(boxes(el::StateRef::of(unused)), 320, 480));
  // The window wraps the view's root in its frame group; below the root the
  // records are the same.
  EXPECT_EQ(paths(from_runtime), (std::vector<std::string>{"kelp-frame", "kelp-frame/app", "kelp-frame/app/header",
                                                           "kelp-frame/app/title", "kelp-frame/app/rows", "kelp-frame/app/rows/a",
                                                           "kelp-frame/app/rows/b", "kelp-frame/app/rows/c"}));
  ASSERT_EQ(from_runtime.size(), from_tree.size() + 1);
  for (std::size_t i = 1; i < from_tree.size(); ++i) {
    SCOPED_TRACE(from_tree[i].key_path);
    const StaticElement& r = from_runtime[i + 1];
    EXPECT_EQ(r.key_path, "kelp-frame/" + from_tree[i].key_path);
    EXPECT_EQ(r.tag, from_tree[i].tag);
    EXPECT_EQ(r.attributes, from_tree[i].attributes);
    EXPECT_EQ(r.declarations, from_tree[i].declarations);
    EXPECT_EQ(r.depth, from_tree[i].depth + 1);
    EXPECT_EQ(r.width, from_tree[i].width);
  }
  EXPECT_EQ(from_runtime[1].tag, "main");
  EXPECT_EQ(from_runtime[2].tag, "header");
  // The heading keeps its level; the hidden element is left out.
  EXPECT_EQ(from_runtime[3].tag, "h3");
  EXPECT_EQ(from_runtime[4].tag, "ul");
  EXPECT_EQ(from_runtime[5].tag, "li");
  // An element left out of the accessibility tree is still drawn, and the
  // page tells readers to pass it over.
  EXPECT_EQ(from_runtime[5].attributes.find("aria-hidden"), std::string::npos);
  EXPECT_NE(from_runtime[7].attributes.find(" aria-hidden=\"true\""), std::string::npos) << from_runtime[7].attributes;
}

TEST(ExportFlatSource, MaskAndLeavingSubtreesAreLeftOut) {
  const Window w;
  const auto index_of = [&](std::string_view path) {
    for (std::uint32_t i = 0; i < w.rt->nodes.size(); ++i)
      if (w.rt->nodes[i].key_path == "kelp-frame/" + std::string(path)) return i;
    ADD_FAILURE() << path;
    return 0u;
  };
  struct Case {
    const char* name;
    std::optional<std::vector<std::uint8_t>> mask;
    std::optional<std::string> leaving;
    std::vector<std::string> expected;
  };
  std::vector<std::uint8_t> all(w.rt->nodes.size(), 1);
  std::vector<std::uint8_t> rows_out = all;
  for (const char* p : {"app/rows", "app/rows/a", "app/rows/b", "app/rows/c"}) rows_out[index_of(p)] = 0;
  // A modal mask leaves the modal layer's ancestors unmarked: they stay as its
  // containers, and only what holds no marked node is left out.
  std::vector<std::uint8_t> only_b(w.rt->nodes.size(), 0);
  only_b[index_of("app/rows/b")] = 1;
  std::vector<std::uint8_t> short_mask(index_of("app/rows/b"), 1);  // b and what follows lie beyond its end
  const std::vector<Case> cases = {
      {"every node marked", all, {}, {"app", "app/header", "app/title", "app/rows", "app/rows/a", "app/rows/b", "app/rows/c"}},
      {"a subtree masked out", rows_out, {}, {"app", "app/header", "app/title"}},
      {"the ancestors of a marked node", only_b, {}, {"app", "app/rows", "app/rows/b"}},
      {"nodes beyond the mask", short_mask, {}, {"app", "app/header", "app/title", "app/rows", "app/rows/a"}},
      {"a leaving row", {}, "app/rows/b", {"app", "app/header", "app/title", "app/rows", "app/rows/a", "app/rows/c"}},
      {"a leaving list", {}, "app/rows", {"app", "app/header", "app/title"}},
  };
  const auto below_frame = [](const std::vector<StaticElement>& elements) {
    std::vector<std::string> out;
    for (const StaticElement& e : elements)
      if (e.key_path.starts_with("kelp-frame/")) out.push_back(e.key_path.substr(11));
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::uint32_t> leaving = c.leaving ? std::optional(index_of(*c.leaving)) : std::nullopt;
    const Source source = from_flat({.nodes = w.rt->nodes,
                                     .store = w.rt->layout_store,
                                     .mask = c.mask,
                                     .is_exiting = [&](std::uint32_t i) {
                                       for (std::optional<std::uint32_t> at = i; at; at = w.rt->nodes[*at].parent)
                                         if (at == leaving) return true;
                                       return false;
                                     }});
    EXPECT_EQ(below_frame(a11y::element_html(source)), c.expected);
  }
}

}  // namespace
}  // namespace kelp::export_
