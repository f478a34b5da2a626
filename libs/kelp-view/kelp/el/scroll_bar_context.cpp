#include "kelp/el/scroll_bar_context.h"

#include <utility>

#include "base/fatal.h"

namespace kelp::el {
namespace {

// Set once the thread's slot is gone: a build that starts after that (from the
// teardown of another thread-local value) has no slot to tell its bars through.
thread_local bool slot_destroyed = false;

struct Slot {
  std::optional<ScrollBarContext> context;
  ~Slot() { slot_destroyed = true; }
};

Slot& slot() {
  thread_local Slot s;
  return s;
}

}  // namespace

std::optional<ScrollBarContext> scroll_bar_context() {
  if (slot_destroyed) return std::nullopt;
  return slot().context;
}

ScrollBarContextScope::ScrollBarContextScope(ScrollBarContext context) {
  if (slot_destroyed) base::fatal("cannot access a Thread Local Storage value during or after destruction");
  previous_ = std::exchange(slot().context, context);
}

ScrollBarContextScope::~ScrollBarContextScope() {
  if (!slot_destroyed) slot().context = previous_;
}

}  // namespace kelp::el
