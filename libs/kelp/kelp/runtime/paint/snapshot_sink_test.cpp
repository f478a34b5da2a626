// A frame-snapshot sink handed to a window through a transaction: each painted
// frame leaves the window's nodes and viewport in it and counts itself; a later
// transaction's sink takes its place.
#include "kelp/commit/frame_snapshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint {
namespace {

el::El snapshot_view(el::StateRef) {
  return el::El::column().key("app").child(el::El::text("one").key("first")).child(el::El().key("box").size(40, 40));
}

std::vector<std::optional<std::string>> keys_of(const commit::FlatList& nodes) {
  std::vector<std::optional<std::string>> keys;
  for (const commit::FlatNode& n : nodes) keys.push_back(n.key.copy());
  return keys;
}

// One frame whose tick hands the window `sink`.
void frame_giving(testing::Window& w, std::shared_ptr<commit::FrameSnapshotSink> sink) {
  w.rt.tick = [&sink](el::StateRef, runtime::Tx& tx, double) {
    if (sink) tx.snapshot_sink = std::exchange(sink, nullptr);
    return false;
  };
  w.frame(0.1);
  w.rt.tick = nullptr;
}

TEST(SnapshotSink, EachPaintedFrameLeavesItsNodesInTheWindowsSink) {
  testing::Window w(snapshot_view);
  w.frame(0.25);
  const auto first = std::make_shared<commit::FrameSnapshotSink>();
  EXPECT_EQ(first->read().generation, 0u);
  frame_giving(w, first);
  const commit::FrameSnapshot shot = first->read();
  EXPECT_EQ(shot.generation, 1u);
  EXPECT_EQ(keys_of(shot.nodes), keys_of(w.rt.nodes));
  EXPECT_EQ(shot.nodes.at(w.index("box")).rect.x1 - shot.nodes.at(w.index("box")).rect.x0, 40.0f);
  EXPECT_EQ(shot.viewport, (std::array<float, 2>{320, 200}));
  w.frame(0.1);
  EXPECT_EQ(first->read().generation, 2u);

  // A later sink replaces the first, which no frame fills any more.
  const auto second = std::make_shared<commit::FrameSnapshotSink>();
  frame_giving(w, second);
  EXPECT_EQ(second->read().generation, 1u);
  EXPECT_EQ(first->read().generation, 2u);
  EXPECT_EQ(first.use_count(), 1) << "the window let the first sink go";
}

}  // namespace
}  // namespace kelp::runtime::paint
