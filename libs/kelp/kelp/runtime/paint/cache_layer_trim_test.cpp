// The paint pass's retained layers after an apply: those of nodes still in the
// scene stay while some node is a cache root; none stay once none is.
#include <gtest/gtest.h>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime::paint {
namespace {

TEST(CacheLayerTrim, LayersOfNodesThatLeftTheSceneGoAndAllGoWithoutCacheRoots) {
  runtime::Runtime rt(runtime::WindowDescription{}, [](el::StateRef) { return el::El(); }, runtime::app_state(0), true,
                      nullptr, 400.0f, 300.0f, 1.0f);
  rt.motion->insert(1, {.rect = {0, 0, 10, 10}}, false, 0);
  PaintRoad road;  // no renderer: the layers retained are the feed's own
  auto& retained = road.feed().own_retained();
  const auto fill = [&] {
    road.feed().cache() = {{1, {.content_key = 5}}, {2, {.content_key = 6}}};
    retained = {{1, 5}, {2, 6}};
  };
  fill();
  road.trim_cache_layers(rt, true);
  EXPECT_EQ(road.feed().cache().size(), 1u);
  EXPECT_TRUE(road.feed().cache().contains(1));
  EXPECT_EQ(retained, (std::unordered_map<std::uint64_t, std::uint64_t>{{1, 5}}));
  fill();
  road.trim_cache_layers(rt, false);
  EXPECT_TRUE(road.feed().cache().empty());
  EXPECT_TRUE(retained.empty());
}

}  // namespace
}  // namespace kelp::runtime::paint
