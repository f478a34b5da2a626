#pragma once
// What the keyboard code needs refreshed after a tree apply and before a
// paint: the tree generation, the modal mask, the key-up listener flag and
// the exit-mask cache.

namespace kelp::runtime {
class Runtime;
}  // namespace kelp::runtime

namespace kelp::keys {

// After a commit's apply put the new node list in place.
void after_apply(runtime::Runtime& rt);
// At the start of the paint pass, before the display list is built.
void before_paint(runtime::Runtime& rt);

}  // namespace kelp::keys
