/*
 * Rejects declaration lists with unusable keys, and holds newly declared windows in a per-thread
 * queue until that same thread takes them.
 */
#include "kelp/windows/declarations.h"

#include <cstdio>
#include <set>
#include <string>

#include "base/quoted.h"

namespace kelp::windows {

std::expected<void, base::Error> check_keys(const Declarations& declarations) {
  // Holds views, not copies, so the text behind each key must stay unchanged until the loop ends.
  std::set<std::string_view, std::less<>> seen;
  for (const auto& declaration : declarations) {
    const std::string_view key = declaration->key();
    // Keys a, b, a fail at the third, where insert reports the key as already present.
    if (key.empty() || !seen.insert(key).second) {
      return std::unexpected(base::Error("empty or duplicate window key: " + base::quoted(key)));
    }
  }
  return {};
}

namespace {
Declarations& pending_queue() {
  thread_local Declarations queue;
  return queue;
}
}  // namespace

void declare_window(std::unique_ptr<WindowDecl> declaration) { pending_queue().push_back(std::move(declaration)); }

// The queue is left empty before the caller handles the result, so windows declared meanwhile wait
// for the next call.
Declarations take_pending_windows() { return std::exchange(pending_queue(), {}); }

}  // namespace kelp::windows
