/*
 * Looks up the loop running on a node and turns it into values for painting. A caller first gets a
 * NodeSequence from find_running, then passes it to the other table methods, which evaluate its
 * loop at the time stored in it. The free functions classify a loop by its curve alone.
 */
#include "kelp/paint/sequences/sequence_table.h"

#include <algorithm>
#include <variant>

#include "kelp/commit/flat_node.h"
#include "kelp/el/visual.h"

namespace kelp::paint::sequences {

// The result points into the loop map, so it must not outlive that entry. Without per-node clocks,
// the shared motion time is used at rate 1. A loop can be running while declared is false, when
// the node has no visual or its visual names no loop.
std::optional<NodeSequence> SequenceTable::find_running(const commit::FlatNode& node) const {
  const commit::NodeId id = node.id;
  const auto it = loops_->find(id);
  if (it == loops_->end()) return std::nullopt;
  return NodeSequence{.loop = &it->second,
                      .time = clocks_ ? clocks_->clock_time(id) : clock_.motion,
                      .rate = clocks_ ? clocks_->clock_rate(id) : 1.0f,
                      .declared = node.visual && node.visual->loop.has_value()};
}

float SequenceTable::value(const NodeSequence& s) const { return s.loop->value(reduced_, s.time, clock_.running); }

std::optional<float> SequenceTable::paint_factor(const NodeSequence& s) const {
  if (!drives_value(s.loop->spec())) return std::nullopt;
  return value(s);
}

// The loop's offset is a fraction of the node's size: 0.5 across a width of 40 moves it by 20.
std::optional<std::array<float, 2>> SequenceTable::displacement(const NodeSequence& s,
                                                                std::array<float, 2> size) const {
  const std::optional<kelp_motion::Vec2> o = s.loop->offset(reduced_, s.time);
  if (!o) return std::nullopt;
  return std::array<float, 2>{o->x * size[0], o->y * size[1]};
}

// Four steps over a period of 2 give a rate of 2; a count below 1 is taken as 1, so the rate does
// not drop to 0.
std::optional<float> step_rate(const kelp_motion::LoopSpec& spec) {
  const auto* sweep = std::get_if<kelp_motion::curve::Sweep>(&spec.curve);
  if (!sweep || sweep->easing.kind != kelp_motion::Easing::Steps) return std::nullopt;
  return static_cast<float>(std::max<double>(sweep->easing.count, 1.0) / spec.period);
}

// A curve kind not listed here yields no paint factor, so a new one that drives a value has to be
// added.
bool drives_value(const kelp_motion::LoopSpec& spec) {
  return std::holds_alternative<kelp_motion::curve::Pulse>(spec.curve) ||
         std::holds_alternative<kelp_motion::curve::Wave>(spec.curve) ||
         std::holds_alternative<kelp_motion::curve::Sequence>(spec.curve);
}

}  // namespace kelp::paint::sequences
