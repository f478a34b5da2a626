#pragma once
// Flying nodes as painting reads them, from the flights the apply keeps: every node in
// flight is painted outside its ancestors' layers, those the commit marked are painted
// without any clip, and a landing carries the record the build samples each frame.

#include <span>
#include <utility>
#include <vector>

#include "kelp/commit/apply/motion/flights.h"
#include "kelp/paint/build/effect_inputs.h"
#include "kelp/paint/feed/since_build.h"

namespace kelp::paint::build {
struct PaintTables;
}  // namespace kelp::paint::build

namespace kelp::paint::feed {

class FlightFeed {
 public:
  // The apply's flights; none: nothing flies.
  void read(commit::apply::motion::FlightState* state) { state_ = state; }
  // Before a paint: the nodes whose flights go on while something under them still
  // moves, though their own travel may have landed.
  void hold(std::vector<commit::NodeId> ids) { held_ = std::move(ids); }
  // Before a build: a flight ends once its node neither travels, nor leaves, nor is
  // held; the flights still on their way go into `in`.
  void gather(const kelp_motion::Scene* scene, paint::build::EffectInputs& in);
  // After a build over `nodes`: how it placed each node, for the flights of the
  // next commit, which start from where their nodes were seen. After the build that
  // followed the one last recorded, only the nodes it did not take back are written.
  void record(const paint::build::PaintTables& tables, std::span<const commit::FlatNode> nodes);

 private:
  commit::apply::motion::FlightState* state_ = nullptr;
  std::vector<commit::NodeId> ids_;
  std::vector<commit::NodeId> held_;
  SinceBuild recorded_;
};

}  // namespace kelp::paint::feed
