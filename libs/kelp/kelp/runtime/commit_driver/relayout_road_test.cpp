// A window whose layout must change while its state did not (its width changed) lays
// its retained tree out again without running the view: every node moves over with what
// it holds, a text field being edited keeps its text, and a box anchored to another is
// placed again against it, as a window that ran its view at that width places it. A box
// limited to the room beside its anchor takes the full view step instead, since only the
// view gives it back its own size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/edit_state.h"
#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::commit_driver {
namespace {

using paint::testing::Window;

int form_views = 0;                // the view's runs
std::uint8_t tip_size_limit = 0;  // the tip is limited to the room beside the bar

// A bar across the window, a tip anchored under its right end and a text field.
el::El form_view(el::StateRef) {
  ++form_views;
  return el::El::column()
      .key("app")
      .child(el::El().key("bar").width_percent(100).height(20))
      .child(el::El()
                 .key("tip")
                 .size(40, 20)
                 .anchored({.key = "bar",
                            .size_limit = tip_size_limit,
                            .align = kelp_layout::anchor::kEnd,
                            .side = kelp_layout::anchor::kBottom}))
      .child(el::El::text_input(el::EditState::from_text("hello"), {}).key("name").size(200, 30));
}

// A window `width` points wide whose view ran once and whose layout settled.
void open_form_at(Window& w, float width) {
  w.rt.viewport = {width, 200};
  w.frame(0.1);
  w.frame(0.1);
}

TEST(RelayoutRoad, AWidthChangeLaysTheKeptTreeOutAgainAsTheViewWould) {
  struct Case {
    const char* name;
    std::uint8_t size_limit;
    commit::Road road;
  };
  for (const Case& c : {Case{"a tip placed beside its anchor", 0, commit::Road::Relayout},
                        Case{"a tip limited to the room beside its anchor", 1, commit::Road::Full}}) {
    SCOPED_TRACE(c.name);
    tip_size_limit = c.size_limit;
    Window fresh(form_view);
    open_form_at(fresh, 260);
    Window w(form_view);
    open_form_at(w, 320);
    const std::vector<commit::NodeId> ids = [&] {
      std::vector<commit::NodeId> out;
      for (const commit::FlatNode& n : w.rt.nodes) out.push_back(n.id);
      return out;
    }();
    form_views = 0;
    // The host's width changes; nothing changed the state.
    w.rt.viewport = {260, 200};
    w.rt.needs_relayout = true;
    w.frame(0.1);
    EXPECT_EQ(w.driver.last_road, c.road);
    EXPECT_EQ(form_views, c.road == commit::Road::Full ? 1 : 0);
    for (const char* key : {"bar", "tip", "name"}) EXPECT_EQ(w.node(key).rect, fresh.node(key).rect) << key;
    EXPECT_EQ(w.node("name").edit->state.text, "hello");
    ASSERT_EQ(w.rt.nodes.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(w.rt.nodes[i].id, ids[i]) << "node " << i << " is the same node";
  }
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
