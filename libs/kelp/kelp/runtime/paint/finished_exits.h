#pragma once
// The paint pass's removal of finished nodes, over the window's runtime and the commit
// that keeps its list: right after the scene's frame, the ghosts whose exits have ended
// leave the node list and every record kept for them, so that the frame draws, routes
// and reports without them and the next commit never meets them.

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::runtime::commit_driver {
class Driver;
}  // namespace kelp::runtime::commit_driver

namespace kelp::runtime::paint {

// Takes the finished ghosts out of `rt`'s list and `driver`'s id map; each is let go
// by hover and loses its scroll state, loop, word reveal, following stack, row
// follower and flight. The caches of node positions are invalidated and what the
// runtime derives from its list is worked out again.
// Nothing happens when no ghost finished. True when some node went.
bool drop_finished_exits(runtime::Runtime& rt, commit_driver::Driver& driver);

}  // namespace kelp::runtime::paint
