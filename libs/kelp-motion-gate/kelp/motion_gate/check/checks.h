#pragma once
// The checks of the pass, each over the whole recording, in the order the pass runs them.

#include <vector>

#include "kelp/motion_gate/check/prepare.h"
#include "kelp/motion_gate/defects.h"
#include "kelp/motion_gate/recording.h"

namespace kelp::motion_gate::check {

struct PassState {
  const MotionRecording& rec;
  const Prepared& prep;
  std::vector<Finding> findings;
  std::vector<Candidate> candidates;
};

void unmounts_and_mounts(PassState& s);
// Per track: edge steps and motion shapes of x, y, w, h, then opacity and text.
void track_candidates(PassState& s);
// Painted properties and paint order of every element.
void painted_candidates(PassState& s);
void load_motion(PassState& s);
void never_settles(PassState& s);
void loop_jump(PassState& s);
void scroll_commit(PassState& s);
void stop_start(PassState& s);
void remount(PassState& s);
void unpinned(PassState& s);
void twice(PassState& s);
void lands_unseen(PassState& s);
void wakes_after_end(PassState& s);

// Per track and edge (called by `track_candidates`).
void edge_step_candidates(PassState& s, std::size_t track, std::size_t edge);
void motion_shape_candidates(PassState& s, std::size_t track, std::size_t edge);
void opacity_and_text_candidates(PassState& s, std::size_t track);

inline constexpr const char* kEdgeNames[4] = {"x", "y", "w", "h"};

}  // namespace kelp::motion_gate::check
