#include "kelp/commit/apply/motion/node_pass.h"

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
std::uint32_t skip_span(PassContext& cx, const ReusedSpan& span) {
  const FlatList& old_nodes = cx.plan.old_nodes;
  FlatList& new_nodes = cx.plan.new_nodes;
  for (std::uint64_t k = 0; k < span.count; ++k)
    new_nodes.at(span.new_start + k).scale_tracked = old_nodes.at(span.old_start + k).scale_tracked;
  // The node after the span most likely follows the span's last old node.
  cx.lookup.cursor = span.old_start + span.count;
  return static_cast<std::uint32_t>(span.new_start + span.count);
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

bool unchanged(const PassContext& cx, std::uint32_t i, const FlatNode& old) {
  const FlatNode& node = cx.plan.new_nodes[i];
  if (!cx.row_shift.empty() || !cx.parent_delta.empty() || old.taken || cx.in_flight(node.id)) return false;
  if (!same_frame(node.frame, old.frame)) return false;
  if (old.scale_tracked || node.scale != 1.0f || old.group_rest) return false;
  if (parent_id(cx.plan.new_nodes, node) != parent_id(cx.plan.old_nodes, old)) return false;
  if (!plain_visual(node) || !plain_visual(old)) return false;
  if (!node_props_eq(paint_of(node), paint_of(old)) || text_color_of(node) != text_color_of(old)) return false;
  if (cx.words && !words_idle(*cx.words, node)) return false;
  return cx.scene.frame_settled(node.id, node.frame);
}

void node_pass(PassContext& cx) {
  const ApplyPlan& plan = cx.plan;
  const std::uint32_t count = static_cast<std::uint32_t>(plan.new_nodes.size());
  std::size_t span = 0;
  for (std::uint32_t i = 0; i < count;) {
    while (span < plan.spans.size() && plan.spans[span].new_start + plan.spans[span].count <= i) ++span;
    if (span < plan.spans.size() && plan.spans[span].new_start == i) {
      i = skip_span(cx, plan.spans[span]);
      continue;
    }
    const Found found = node_for_id(cx.lookup, plan.old_nodes, plan.new_nodes[i].id);
    const FlatNode* old = found.found ? &plan.old_nodes.at(found.index) : nullptr;
    if (!(plan.reuse_allowed && old && unchanged(cx, i, *old))) full_path(cx, i, old);
    ++i;
  }
}

}  // namespace kelp::commit::apply::motion
