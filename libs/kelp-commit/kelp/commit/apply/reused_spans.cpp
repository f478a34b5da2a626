#include "kelp/commit/apply/reused_spans.h"

#include <algorithm>
#include <optional>

#include "kelp/commit/flat_node.h"
#include "kelp/el/text_body.h"
#include "kelp_motion/scene/checks.h"

namespace kelp::commit::apply {
namespace {

kelp_motion::scene::PlacementNode placement_node(const FlatNode& n) {
  return {.id = n.id, .rect = n.frame, .has_text = static_cast<bool>(n.text)};
}

// The placement test of the motion scene over a pair of flat nodes. A text node is
// kept only when it carries the very same text record: one that does needs no text
// check, one that does not is refused by the check's absence. The pairs come in list
// order, the order the scene mostly took their nodes in: `next_slot` guesses the scene
// slot of each from the one before. The old node of a run that `moved` its nodes is
// the placeholder the move left: the run kept the ids and the text went with the
// move, so only its frame is read (the id and text sit a cache line apart from it).
[[gnu::always_inline]] inline bool pair_kept(const kelp_motion::scene::PlacementScan& scan, const FlatNode& old_node,
                                             const FlatNode& new_node, bool moved, std::uint32_t& next_slot) {
  kelp_motion::scene::PlacementNode old_place{.id = new_node.id, .rect = old_node.frame};
  if (!moved) {
    old_place = placement_node(old_node);
    old_place.has_text = old_place.has_text && old_node.text.get() != new_node.text.get();
  }
  return same_placement(scan, old_place, placement_node(new_node), next_slot);
}

// The first index in [from, count) of the run whose pair fails the placement test, or
// `count`. Kept apart from the loop that splits the runs, and with the run's kind fixed,
// so that the test of each pair keeps its values in registers.
template <bool kMoved>
std::uint64_t first_failing(const kelp_motion::scene::PlacementScan& scan, const FlatNode* old_nodes,
                            const FlatNode* new_nodes, std::uint64_t from, std::uint64_t count,
                            std::uint32_t& next_slot) {
  std::uint32_t slot = next_slot;
  std::uint64_t k = from;
  while (k < count && pair_kept(scan, old_nodes[k], new_nodes[k], kMoved, slot)) ++k;
  next_slot = slot;
  return k;
}

// The first-node test: the run's first node is where its old node was, under
// the same parent, at rest in the scene.
bool first_node_kept(const SpanInputs& in, const kelp_motion::scene::PlacementScan& scan, const FlatNode& o,
                     const FlatNode& n, bool moved, std::uint32_t& next_slot) {
  if (!pair_kept(scan, o, n, moved, next_slot)) return false;
  if (n.parent.has_value() != o.parent.has_value()) return false;
  if (n.parent && in.new_nodes[*n.parent].id != in.old_nodes[*o.parent].id) return false;
  return in.scene.frame_settled(n.id, n.frame);
}

// The spans ascend: one that starts where the last ends, in both lists, extends it.
void append_span(std::vector<ReusedSpan>& spans, const ReusedSpan& span) {
  if (span.count == 0) return;
  if (!spans.empty() && spans.back().new_start + spans.back().count == span.new_start &&
      spans.back().old_start + spans.back().count == span.old_start)
    spans.back().count += span.count;
  else
    spans.push_back(span);
}

// A node the per-node pass takes up in the middle of a run: the scene holds it, and
// it is not leaving.
bool resumable(const kelp_motion::Scene& scene, NodeId id, std::uint32_t next_slot) {
  const std::optional<std::uint32_t> slot = scene.slot_near(id, next_slot);
  return slot && scene.state_at(*slot) != kelp_motion::Leaving;
}

// Failing nodes one after another: past this many the rest of the run is left to the
// per-node pass unasked, which takes it up as it would the spans between them.
constexpr std::uint64_t kFailuresInARow = 8;

}  // namespace

void reused_spans(const ReuseGate& gate, std::span<const SpliceRun> runs, const SpanInputs& in,
                  std::vector<ReusedSpan>& spans) {
  spans.clear();
  if (!gate.allowed() || runs.empty()) return;
  spans.reserve(runs.size());
  const kelp_motion::scene::PlacementContext cx{.scene = in.scene};
  // Made once for all the runs: it gathers the store's running tracks.
  const kelp_motion::scene::PlacementScan scan(cx, true);
  std::uint32_t next_slot = 0;
  for (const SpliceRun& r : runs) {
    const std::uint64_t n0 = r.new_start, o0 = r.old_start, c = r.count;
    if (!r.same_paths || c == 0 || o0 + c > in.old_nodes.size() || n0 + c > in.new_nodes.size()) continue;
    const FlatNode& first = in.new_nodes[n0];
    if (in.scene.node_count() == 0) continue;
    const auto state = in.scene.presence_state(first.id).first;
    if (!in.scene.slot_of(first.id) || state == kelp_motion::Leaving) continue;
    std::uint64_t skip = 0;
    if (first_node_kept(in, scan, in.old_nodes[o0], first, r.moved, next_slot)) {
      if (in.rows_replaced_parent && in.rows_replaced_parent(first)) {
        if (in.settle_pending) continue;
        skip = 1;
      }
    } else {
      if (in.settle_pending) continue;
      skip = 1;
    }
    // A later node that fails the test is left to the per-node pass as a failing first
    // node is, and the nodes after it form the next span; while something settles the
    // whole run is left to the pass, and past a node the scene does not hold or sees
    // leaving, or a row of failing nodes, the rest of it.
    const FlatNode* old_run = in.old_nodes.data() + o0;
    const FlatNode* new_run = in.new_nodes.data() + n0;
    std::uint64_t from = skip;
    std::uint64_t k = skip;
    std::uint64_t failing = skip;  // failing nodes in a row
    while (true) {
      const std::uint64_t fails = r.moved ? first_failing<true>(scan, old_run, new_run, k, c, next_slot)
                                          : first_failing<false>(scan, old_run, new_run, k, c, next_slot);
      if (fails > k) failing = 0;  // a kept pair ends the row of failing ones
      k = fails;
      if (k == c || in.settle_pending) break;
      append_span(spans, {.new_start = n0 + from, .old_start = o0 + from, .count = k - from});
      from = k + 1;
      if (++failing == kFailuresInARow || !resumable(in.scene, new_run[k].id, next_slot)) break;
      ++k;
    }
    if (k == c) append_span(spans, {.new_start = n0 + from, .old_start = o0 + from, .count = c - from});
  }
}

bool in_span(std::span<const ReusedSpan> spans, std::uint64_t i) {
  const auto it = std::upper_bound(spans.begin(), spans.end(), i,
                                   [](std::uint64_t v, const ReusedSpan& s) { return v < s.new_start; });
  if (it == spans.begin()) return false;
  const ReusedSpan& s = *std::prev(it);
  return i < s.new_start + s.count;
}

}  // namespace kelp::commit::apply
