// The node of a key path as the interaction step looks it up, through the window's
// commit and the last paint's index, read from a real runtime frame: an element's
// whole key path finds it, a shorter or unknown path finds nothing, and a path whose
// element the view dropped finds nothing though its commit id is kept.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {
namespace {

using el::El;

struct Shown {
  bool second = true;
};

El two_boxes(el::StateRef state) {
  El app = El::column().key("app").child(El().key("first").size(40, 20));
  if (state.as<Shown>().second) app = std::move(app).child(El().key("second").size(40, 20));
  return app;
}

std::optional<std::uint32_t> position_of(const Runtime& rt, std::string_view key) {
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i)
    if (rt.nodes[i].key == key) return i;
  return std::nullopt;
}

std::optional<std::uint32_t> node_for_key(const Runtime& rt, std::string_view path) {
  return rt.services.commit->node_for_key_path(rt.nodes, rt.input.painted.index, path);
}

TEST(NodeForKey, AWholeKeyPathOfTheShownNodesFindsItsNodeAndNothingElseDoes) {
  Runtime rt(WindowDescription{}, two_boxes, app_state(Shown{}), true,
             std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 200.0f,
             100.0f, 1.0f, paint::window_services());
  rt.frame(0.016, 0.016);
  const std::optional<std::uint32_t> first = position_of(rt, "first"), second = position_of(rt, "second");
  ASSERT_TRUE(first && second);
  const std::string first_path = rt.nodes[*first].key_path, second_path = rt.nodes[*second].key_path;
  struct Case {
    std::string path;
    std::optional<std::uint32_t> node;
  };
  const Case cases[] = {
      {first_path, first},
      {second_path, second},
      {"first", std::nullopt},  // the element's own key, not its path
      {first_path + "/none", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(node_for_key(rt, c.path), c.node) << c.path;

  // The dropped box leaves once its way out is over; its path then finds nothing.
  rt.state->ref().as<Shown>().second = false;
  rt.needs_commit = true;
  for (int i = 0; i < 10 && position_of(rt, "second"); ++i) rt.frame(0.5, 0.5);
  ASSERT_EQ(position_of(rt, "second"), std::nullopt);
  EXPECT_EQ(node_for_key(rt, second_path), std::nullopt);
  EXPECT_EQ(node_for_key(rt, first_path), position_of(rt, "first"));
}

}  // namespace
}  // namespace kelp::runtime
