// Subscribing the runtime to every live cell its nodes read.

#include <algorithm>
#include <span>

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"
#include "kelp/runtime/live/node_sources.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime {

namespace {

void keep(Runtime& rt, const live::LiveCell& cell) {
  for (const auto& sub : rt.subscriptions) {
    if (sub->cell_id == cell.id()) {
      sub->in_use.store(1, std::memory_order_release);
      return;
    }
  }
  rt.subscriptions.push_back(cell.subscribe(rt.wake_handle));
}

bool has_scene_node(const Runtime& rt, commit::NodeId id) { return rt.motion->slot_of(id).has_value(); }

}  // namespace

void Runtime::rebind_nodes() {
  const std::span<const std::uint32_t> readers = live_readers.of(nodes, commit_generation, &node_succession);
  // Timed sources are read once so their moves start from the current value.
  for (const std::uint32_t i : readers) {
    commit::FlatNode& node = nodes[i];
    if (!node.visual || node.visual->paint_tracks.empty()) continue;
    for (el::Binding& b : commit::visual_mut(node).paint_tracks) {
      if (b.source && b.source->timed) live::sample(*b.source, b.state, clock);
    }
  }
  for (const auto& sub : subscriptions) sub->in_use.store(0, std::memory_order_release);
  bool reads = false;
  for (const std::uint32_t i : readers) {
    const commit::FlatNode& node = nodes[i];
    if (!live::reads_live(node) || !has_scene_node(*this, node.id)) continue;
    reads = true;
    for (const el::Binding& b : live::bindings(node)) {
      if (b.source && b.source->cell) keep(*this, *b.source->cell);
    }
    if (const auto* text = live::live_text(node)) keep(*this, *text);
  }
  std::erase_if(subscriptions, [](const auto& sub) { return sub->in_use.load(std::memory_order_acquire) == 0; });
  live_dirty = reads;
}

}  // namespace kelp::runtime
