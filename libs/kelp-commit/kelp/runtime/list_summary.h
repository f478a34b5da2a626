#pragma once
// Flags over a window's installed node list, each set when at least one node
// needs a kind of work, so that the frame skips what no node needs. Every
// apply computes them afresh.

namespace kelp::runtime {

struct ListSummary {
  bool cache_layers = false;  // some node's subtree may be drawn into a retained layer
  bool sticky = false;        // some node sticks to an edge, or a kept-in-place request is pending
  bool top_layer = false;     // some node is painted above everything
  bool loops = false;         // some node declares a looping motion
};

}  // namespace kelp::runtime
