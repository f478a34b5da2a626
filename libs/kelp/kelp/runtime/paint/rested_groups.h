#pragma once
// A group that lost its rest pair goes back to full opacity on its group-rest track;
// the paint whose scene frame ends that way back lets the track go and clears the
// node's mark, so that no finished track waits for the next commit.

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::runtime::paint {

// After the scene's frame: every node in the list that still carries its group-rest
// mark and whose group-rest track settled this frame and is not needed any more.
void release_rested_groups(runtime::Runtime& rt);

}  // namespace kelp::runtime::paint
