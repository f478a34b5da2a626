/*
 * Connects the runtime's fields to the layout-read functions: the methods gather the node list,
 * commit generation, key index and scene from the Runtime and pass them on. Changes found while
 * collecting, or when the window moves, come back through the ChangeSteps callbacks and become
 * events in the runtime's queue. Answers and baselines live in the Runtime; the service keeps the
 * scene, the picture sizes and the watcher list.
 */
#include "kelp/runtime/reads/read_service.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/image_aspect.h"
#include "kelp/input/exit_mask.h"
#include "kelp/runtime/index/flat_keys.h"
#include "kelp/runtime/reads/layout_reads.h"
#include "kelp/runtime/runtime.h"

namespace kelp::runtime {

namespace {

// Drawn layout changes of `key_path` still waiting in the queue: the element's newest
// place replaces them, so its handler hears only where it is now.
void drop_waiting_drawn(EventQueue& queue, const std::string& key_path) {
  // Without a waiting drawn change the queue is left alone rather than taken apart and refilled.
  if (!queue.holds(EventKind::drawn_layout_change)) return;
  std::vector<QueuedEvent> records = queue.take();
  std::erase_if(records, [&](const QueuedEvent& r) {
    return r.event.kind == EventKind::drawn_layout_change && r.event.key == key_path;
  });
  queue.append(std::move(records));
}

// The rectangle travels in the event's point (x, y) and local point (width, height).
void queue_change(Runtime& rt, bool drawn, const std::string& key_path, const el::Rect& rect) {
  // Dropping has to come before the push, or the new event would be erased with the old ones.
  // Plain layout changes are not merged, so several for one element can wait together.
  if (drawn) drop_waiting_drawn(rt.events, key_path);
  InputEvent e(drawn ? EventKind::drawn_layout_change : EventKind::layout_change, key_path);
  e.point = {rect.x, rect.y};
  e.local = {rect.width, rect.height};
  rt.events.push(std::move(e));
}

layout_read::ChangeSteps change_steps(Runtime& rt) {
  // Both callbacks hold `rt` by reference, so the steps must not outlive the runtime; here they
  // are built for a single call.
  return {.is_exiting = [&rt](std::uint32_t i) { return input::exit_mask::is_exiting(rt, i); },
          .queue = [&rt](bool drawn, const std::string& key_path,
                         const el::Rect& rect) { queue_change(rt, drawn, key_path, rect); }};
}

}  // namespace

const ReadScene& ReadService::sized_scene(const Runtime& rt) {
  scene_.window_width = rt.viewport[0];
  scene_.window_height = rt.viewport[1];
  return scene_;
}

bool ReadService::any_queued(const Runtime& rt) { return !rt.layout_reads.reads.empty(); }

bool ReadService::selection_moved(Runtime& rt) {
  // The rectangles are compared only when an answer is stored under the selection key and the
  // scene can supply them.
  if (!rt.layout_reads.answers.contains(kSelectionKey) || !scene_.selection_rects) return false;
  return rects_moved(scene_.selection_rects(), *rt.layout_reads.selection_rects);
}

bool ReadService::answer_queries(Runtime& rt) {
  ReadState state{.reads = rt.layout_reads,
                  .index = rt.key_index,
                  .installed_stamp = stamp_of(rt.commit_generation, rt.nodes),
                  .installed = rt.nodes,
                  .scene = sized_scene(rt)};
  // The two empty arguments mean the registered reads over the installed nodes. The false marks a
  // pass that is not final: an unchanged answer is not stored, so small moves add up against the
  // old baseline.
  return layout_read::answer_queries(state, std::nullopt, std::nullopt, false);
}

bool ReadService::aspect_changed(Runtime& rt) {
  return image_sizes_ && !commit::image_aspect::refresh(rt.nodes, *image_sizes_).empty();
}

std::span<const std::uint32_t> ReadService::watchers(const Runtime& rt) {
  return watchers_.of(rt.nodes, rt.commit_generation, &rt.node_succession);
}

bool ReadService::collect_changes(Runtime& rt, bool silent, bool drawn) {
  return layout_read::collect_changes(rt.layout_changes, sized_scene(rt), rt.nodes, watchers(rt), change_steps(rt),
                                      silent, drawn);
}

bool ReadService::set_window_origin(Runtime& rt, float x, float y) {
  // `read_streak` goes along because a real move sets it to 0, while an unchanged origin leaves it
  // as it was.
  return layout_read::set_window_origin(rt.layout_changes, rt.read_streak, x, y, sized_scene(rt), rt.nodes,
                                        watchers(rt), change_steps(rt));
}

}  // namespace kelp::runtime
