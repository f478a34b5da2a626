#pragma once
// A short job on a thread of its own that nobody waits for. A thread that
// cannot be started is a broken invariant: the program stops with
// "failed to spawn thread".

#include <functional>

namespace base {

void spawn_detached(std::move_only_function<void()> body);

}  // namespace base
