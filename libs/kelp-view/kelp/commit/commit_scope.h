#pragma once
// The commit scopes of this thread: per-key state that lives exactly as long
// as one commit. The commit driver opens a scope when a commit starts and
// closes it when the commit ends; view code built during the commit reaches
// the innermost scope to keep snapshots there, so that every build of a view
// within one commit (a commit may run the view several times) starts from the
// same state. The stack is per thread and unlocked; it is created empty on its
// first use and destroyed with the thread.

#include <memory>
#include <optional>
#include <string_view>

#include "kelp/el/type_id.h"

namespace kelp::commit {

// Pushes a fresh, empty scope.
void commit_scope_push();
// Removes the innermost scope with everything in it; nothing on an empty stack.
void commit_scope_pop();
// The number of open scopes on this thread.
std::size_t commit_scope_depth();

// Opens a scope for its lifetime: the commit's scope closes on every road out
// of the commit, an unwinding one too.
class CommitScopeGuard {
 public:
  CommitScopeGuard() { commit_scope_push(); }
  ~CommitScopeGuard() { commit_scope_pop(); }
  CommitScopeGuard(const CommitScopeGuard&) = delete;
  CommitScopeGuard& operator=(const CommitScopeGuard&) = delete;
};

// The value stored under (type, key) in the innermost scope; none when no
// scope is open or the scope holds nothing there. A value stored under
// another type than the one it is asked for is a broken invariant.
std::optional<std::shared_ptr<const void>> scope_find(el::TypeId type, std::string_view key);
// Stores `value` under (type, key) in the innermost scope, replacing what was
// there; false, storing nothing, when no scope is open.
bool scope_store(el::TypeId type, std::string_view key, std::shared_ptr<const void> value);

// The snapshot of type T under `key`: the one the innermost scope holds, or a
// copy of `current` that the scope then keeps; with no scope open, a fresh
// copy kept nowhere.
template <class T>
std::shared_ptr<const T> scoped_snapshot(std::string_view key, const T& current) {
  const el::TypeId type = el::type_id_of<T>();
  if (auto found = scope_find(type, key)) return std::static_pointer_cast<const T>(*found);
  auto copy = std::make_shared<const T>(current);
  scope_store(type, key, copy);
  return copy;
}

}  // namespace kelp::commit
