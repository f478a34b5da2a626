#include "kelp/commit/apply/motion/node_pass.h"

#include <span>

#include "base/fatal.h"
#include "kelp/commit/apply/motion/presence.h"
#include "kelp/commit/apply/motion/props.h"
#include "kelp/commit/apply/motion/springs.h"
#include "kelp/commit/apply/motion/travel.h"
#include "kelp/commit/memo_equal.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/visual.h"

namespace kelp::commit::apply::motion {
namespace {

bool plain_visual(const FlatNode& n) {
  const el::VisualRecord* v = n.visual.get();
  return !v || (!v->matched_id && !v->loop && v->paint_tracks.empty() && !v->presence_look && !v->prop_motion);
}

std::optional<NodeId> parent_id(std::span<const FlatNode> nodes, const FlatNode& n) {
  if (!n.parent) return std::nullopt;
  return nodes[*n.parent].id;
}

bool same_frame(const Frame& a, const Frame& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Carries the scale marks of a reused span over; returns the index after it.
std::uint32_t skip_span(PassContext& cx, const ReusedSpan& span, std::size_t& run) {
  // Both ranges are checked once: the loop then walks them without a check per node.
  const std::span<const FlatNode> old_nodes(cx.plan.old_nodes);
  const std::span<FlatNode> new_nodes(cx.plan.new_nodes);
  if (span.old_start + span.count > old_nodes.size() || span.new_start + span.count > new_nodes.size())
    base::fatal("reused span outside the node lists");
  carry_scale_marks(old_nodes.subspan(span.old_start, span.count), new_nodes.subspan(span.new_start, span.count),
                    span_moved(cx.plan.carried, run, span));
  // The node after the span most likely follows the span's last old node.
  cx.lookup.cursor = span.old_start + span.count;
  return static_cast<std::uint32_t>(span.new_start + span.count);
}

// Whether the commit carried old node `old_index` over as new node i: the run that
// holds i (the cursor `run` only moves forward) took it from that very old node.
bool carried_from(std::span<const SpliceRun> runs, std::size_t& run, std::uint32_t i, std::uint64_t old_index) {
  while (run < runs.size() && std::uint64_t{runs[run].new_start} + runs[run].count <= i) ++run;
  if (run == runs.size()) return false;
  const SpliceRun& r = runs[run];
  return r.same_paths && r.new_start <= i && std::uint64_t{r.old_start} + (i - r.new_start) == old_index;
}

// A row of a virtual stack whose rows were replaced: rows coming into view enter afresh.
bool row_of_replaced_stack(const PassContext& cx, const FlatNode& node) {
  if (cx.window.virtual_stacks.empty() || !node.parent) return false;
  const auto state = cx.window.virtual_stacks.find(cx.plan.new_nodes.at(*node.parent).key_path);
  return state != cx.window.virtual_stacks.end() && state->second.list.keys_changed && !state->second.list.rows_survive;
}

// Appended words of a text that reveals word by word get their start times.
void word_motion(PassContext& cx, std::uint32_t i, bool entered, const Quiet& quiet) {
  const FlatNode& node = cx.plan.new_nodes[i];
  if (!cx.words || !node.text || node.text->word_duration < 0) return;
  const NodeId id = node.id;
  reveal_words(*cx.words, *cx.last_word, id,
               {.text = node.text->text,
                .duration = node.text->word_duration,
                .entering = entered && !quiet.paint && !node.quiet_entry,
                .quiet = quiet.paint,
                .reduced_motion = cx.window.reduced_motion,
                .loop_clocks = cx.loop_clocks,
                .t0 = cx.loop_clocks ? cx.scene.store.clock_time(id) : cx.window.anim_t});
}

void full_path(PassContext& cx, std::uint32_t i, const FlatNode* old) {
  const NodeSprings springs = node_springs(cx.plan.new_nodes[i], cx.plan.tx);
  const PresenceOutcome presence = presence_on_commit(cx, i);
  const Slide slide = presence.inserted ? Slide{} : travel_on_commit(cx, i, springs, presence.leaving);
  const Quiet quiet = quiet_of(cx, i, presence.inserted, presence.leaving);
  property_motions(cx, i, springs, quiet, presence.inserted, slide);
  colour_motions(cx, i, old, springs, quiet, presence.inserted);
  word_motion(cx, i, presence.inserted, quiet);
}

}  // namespace

bool span_moved(std::span<const SpliceRun> carried, std::size_t& run, const ReusedSpan& span) {
  while (run < carried.size() && std::uint64_t{carried[run].new_start} + carried[run].count <= span.new_start) ++run;
  // Back-to-back runs merge into one span: each run it covers must have moved its nodes,
  // at the span's own offset between the lists, with no gap between them.
  const std::uint64_t end = span.new_start + span.count;
  std::uint64_t at = span.new_start;
  for (std::size_t k = run; k < carried.size() && at < end; ++k) {
    const SpliceRun& r = carried[k];
    if (!r.moved || r.new_start > at ||
        std::uint64_t{r.old_start} + (at - r.new_start) != span.old_start + (at - span.new_start))
      return false;
    at = std::uint64_t{r.new_start} + r.count;
  }
  return at >= end;
}

void carry_scale_marks(std::span<const FlatNode> old_nodes, std::span<FlatNode> new_nodes, bool moved) {
  if (moved) return;  // placeholders all: each mark is in the new list already
  for (std::size_t k = 0; k < old_nodes.size(); ++k)
    if (!old_nodes[k].taken) new_nodes[k].scale_tracked = old_nodes[k].scale_tracked;
}

bool unchanged(const PassContext& cx, std::uint32_t i, const FlatNode& old, bool carried) {
  const FlatNode& node = cx.plan.new_nodes[i];
  if (!cx.row_shift.empty() || !cx.parent_delta.empty() || (old.taken && !carried) || cx.in_flight(node.id)) {
    return false;
  }
  // A frame is the node's place in its parent, which is also its motion position: a row
  // of a virtual stack stands below its stack's top spacer, which grows by exactly the
  // rows that left above it, so a row that stays built keeps its frame as the window moves.
  if (!same_frame(node.frame, old.frame)) return false;
  // What a move left behind holds no marks and no records: the carried node holds the
  // old ones, and its records equal themselves.
  const FlatNode& was = carried ? node : old;
  if (was.scale_tracked || node.scale != 1.0f || was.group_rest) return false;
  if (parent_id(cx.plan.new_nodes, node) != parent_id(cx.plan.old_nodes, old)) return false;
  if (!plain_visual(node) || !plain_visual(was)) return false;
  if (carried && row_of_replaced_stack(cx, node)) return false;
  if (!carried && (!node_props_eq(paint_of(node), paint_of(old)) || text_color_of(node) != text_color_of(old))) {
    return false;
  }
  if (cx.words && !words_idle(*cx.words, node)) return false;
  return cx.scene.frame_settled(node.id, node.frame);
}

void node_pass(PassContext& cx) {
  const ApplyPlan& plan = cx.plan;
  const std::uint32_t count = static_cast<std::uint32_t>(plan.new_nodes.size());
  std::size_t span = 0;
  std::size_t run = 0;
  for (std::uint32_t i = 0; i < count;) {
    while (span < plan.spans.size() && plan.spans[span].new_start + plan.spans[span].count <= i) ++span;
    if (span < plan.spans.size() && plan.spans[span].new_start == i) {
      i = skip_span(cx, plan.spans[span], run);
      continue;
    }
    const Found found = node_for_id(cx.lookup, plan.old_nodes, plan.new_nodes[i].id);
    const FlatNode* old = found.found ? &plan.old_nodes.at(found.index) : nullptr;
    const bool carried = old && carried_from(plan.carried, run, i, found.index);
    if (!(plan.reuse_allowed && old && unchanged(cx, i, *old, carried))) full_path(cx, i, old);
    ++i;
  }
}

}  // namespace kelp::commit::apply::motion
