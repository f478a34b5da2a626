// A node on its way to a new place is snapped with a history that the pixel-snap state
// drops when the node rests. A node that moves again and again, each time coming to
// rest, has its history made in the node the last one left: once the first history was
// dropped, the builds take no heap block.
#include <gtest/gtest.h>

#include <cstddef>

#include "base/testing/counting_new.h"
#include "kelp/paint/build/build.h"
#include "kelp/paint/build/testing/laid_out.h"

namespace kelp::paint::build {
namespace {

constexpr int kFramesPerMove = 80;  // long enough for the slide to come to rest

TEST(SnapHistoryBlocks, ANodeMovingAndRestingAgainTakesNoHeapBlockInTheBuild) {
  commit::FlatList nodes;
  kelp_motion::Scene scene;
  testing::add_laid_out(nodes, scene, 1, std::nullopt, {0, 0, 200, 100});
  commit::paint_mut(testing::add_laid_out(nodes, scene, 2, 0, {10.25f, 10, 50.25f, 30})).background = {1, 1, 1, 1};
  kelp_motion::TravelSpec slide;
  slide.x = kelp_motion::Transition::of(kelp_motion::MotionSpec::spring(0.3f, 0.0f));
  slide.y = slide.x;
  PaintTables t;
  std::size_t blocks = 0;
  int frames_with_history = 0;
  // Slides the node right or back left and builds every frame until it has rested.
  const auto move = [&](bool right) {
    scene.place_with(2, {right ? 60.25f : 10.25f, 10, 40, 20}, slide, {0, 0, 0, 0});
    for (int i = 0; i < kFramesPerMove; ++i) {
      scene.store.set_time(scene.store.time() + 0.016);
      scene.frame();
      scene.rebuild_order();
      scene.resolve();
      const BuildInputs in{.nodes = nodes, .scene = &scene, .scale = 1, .viewport = {200, 100}};
      const std::size_t before = bench_support::heap_blocks();
      build(in, t);
      blocks += bench_support::heap_blocks() - before;
      frames_with_history += t.pixel_snap.memos.contains(2) ? 1 : 0;
    }
    EXPECT_FALSE(t.pixel_snap.memos.contains(2)) << "the node rested";
  };
  move(true);
  move(false);
  blocks = 0;
  frames_with_history = 0;
  for (int turn = 0; turn < 3; ++turn) {
    move(true);
    move(false);
  }
  EXPECT_EQ(blocks, 0u);
  EXPECT_GE(frames_with_history, 6);  // every move was snapped with a history
}

}  // namespace
}  // namespace kelp::paint::build
