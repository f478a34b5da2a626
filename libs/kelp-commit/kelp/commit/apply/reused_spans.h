#pragma once
// Runs of nodes a commit carried over from the previous list become reused
// spans: ranges the per-node motion pass jumps over because nothing about
// their placement or motion can have changed.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/flatten.h"
#include "kelp_motion/scene/checks.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::commit::apply {

struct ReusedSpan {
  std::uint64_t new_start = 0;
  std::uint64_t old_start = 0;
  std::uint64_t count = 0;
  bool operator==(const ReusedSpan&) const = default;
};

// Whether the commit may reuse at all.
struct ReuseGate {
  bool reduced_motion_changed = false;
  bool first_apply = false;
  bool secret_hidden = false;
  bool tx_reset = false;
  bool log_sink = false;
  bool allowed() const { return !(reduced_motion_changed || first_apply || secret_hidden || tx_reset || log_sink); }
};

struct SpanInputs {
  std::span<const FlatNode> old_nodes;
  std::span<const FlatNode> new_nodes;
  const kelp_motion::Scene& scene;
  // A node whose parent's virtual stack had its rows replaced.
  std::function<bool(const FlatNode& node)> rows_replaced_parent;
  bool settle_pending = false;  // the settle list is not empty
};

// Appends the spans of `runs` to `spans` (cleared first). Each pair is asked of the
// motion scene's placement test through one scan made for the commit: made per pair,
// its context and its look at the running tracks cost as much as the test. A node
// that fails it is left to the per-node pass: it splits its run, and the rest of the
// run stays a span (see reused_spans.cpp for when it cannot).
void reused_spans(const ReuseGate& gate, std::span<const SpliceRun> runs, const SpanInputs& in,
                  std::vector<ReusedSpan>& spans);

// Whether new index `i` lies in a span (spans ascend by new start).
bool in_span(std::span<const ReusedSpan> spans, std::uint64_t i);

}  // namespace kelp::commit::apply
