/*
 * Keeps a stack of scopes per thread, each a map from type and key to a shared, type-erased value.
 * Every public function takes a borrow of that stack for its own duration, and lookups and stores
 * touch only the last scope, so an outer one stays hidden until the inner one is popped. A borrow
 * taken while another is alive on the same thread is fatal, so code that runs under one must not
 * call back into these functions.
 */
#include "kelp/commit/commit_scope.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/fatal.h"

namespace kelp::commit {
namespace {

struct CommitScopeKey {
  el::TypeId type;
  std::string key;
  bool operator==(const CommitScopeKey&) const = default;
};

// Each scope hashes with a seed of its own, so no two scopes lay their
// entries out alike.
struct CommitScopeHash {
  // Fixed when the map is built; a changed seed would make the stored entries unfindable.
  std::uint64_t seed = 0;
  std::size_t operator()(const CommitScopeKey& k) const {
    std::uint64_t h = seed ^ std::hash<std::string_view>{}(k.key);
    h = (h ^ k.type.tag) * 0x9e3779b97f4a7c15ull;
    return static_cast<std::size_t>(h ^ (h >> 29) ^ k.type.name_hash);
  }
};

struct CommitScopeEntry {
  el::TypeId type;  // the stored value's own type
  std::shared_ptr<const void> value;
};

using CommitScopeMap = std::unordered_map<CommitScopeKey, CommitScopeEntry, CommitScopeHash>;

struct CommitScopeStack {
  std::vector<std::optional<CommitScopeMap>> scopes;
  std::uint64_t next_seed = 0x243f6a8885a308d3ull;
  bool borrowed = false;
};

// Exclusive access to the thread's stack for one short moment.
class CommitScopeBorrow {
 public:
  // The flag is checked before it is set, so a nested borrow stops here before it can touch a map
  // that is in use.
  CommitScopeBorrow() : stack_(stack()) {
    if (stack_.borrowed) base::fatal("already borrowed");
    stack_.borrowed = true;
  }
  // Runs on an unwinding exit as well, so a failed allocation in a push doesn't leave the stack
  // borrowed.
  ~CommitScopeBorrow() { stack_.borrowed = false; }
  CommitScopeBorrow(const CommitScopeBorrow&) = delete;
  CommitScopeBorrow& operator=(const CommitScopeBorrow&) = delete;
  CommitScopeStack* operator->() { return &stack_; }

 private:
  static CommitScopeStack& stack() {
    thread_local CommitScopeStack s;
    return s;
  }
  CommitScopeStack& stack_;
};

// The pointer is good only while the borrow lives and no scope is pushed or popped, since either
// can move or destroy the map.
CommitScopeMap* innermost(CommitScopeBorrow& b) {
  if (b->scopes.empty() || !b->scopes.back()) return nullptr;
  return &*b->scopes.back();
}

}  // namespace

void commit_scope_push() {
  CommitScopeBorrow b;
  const std::uint64_t seed = b->next_seed;
  // Advances a linear congruential sequence, wrapping modulo 2^64, so the next push gets another
  // seed.
  b->next_seed = b->next_seed * 6364136223846793005ull + 1442695040888963407ull;
  b->scopes.emplace_back(CommitScopeMap(0, CommitScopeHash{seed}));
}

void commit_scope_pop() {
  // Released after the borrow ends: dropping a snapshot may run any code.
  std::optional<CommitScopeMap> top;
  {
    CommitScopeBorrow b;
    if (b->scopes.empty()) return;
    top = std::move(b->scopes.back());
    b->scopes.pop_back();
  }
}

std::size_t commit_scope_depth() {
  CommitScopeBorrow b;
  return b->scopes.size();
}

// The outer optional tells a stored null pointer from no entry at all. The borrow ends on return,
// so `scoped_snapshot` can copy its value, which may run the type's own code, before it borrows
// again to store it.
std::optional<std::shared_ptr<const void>> scope_find(el::TypeId type, std::string_view key) {
  CommitScopeBorrow b;
  CommitScopeMap* map = innermost(b);
  if (map == nullptr) return std::nullopt;
  const auto it = map->find(CommitScopeKey{.type = type, .key = std::string(key)});
  if (it == map->end()) return std::nullopt;
  // Callers cast the untyped pointer by this type, so a mismatch must not get past here.
  if (it->second.type != type) base::fatal("snapshot type is part of its key");
  return it->second.value;
}

bool scope_store(el::TypeId type, std::string_view key, std::shared_ptr<const void> value) {
  CommitScopeBorrow b;
  CommitScopeMap* map = innermost(b);
  if (map == nullptr) return false;
  map->insert_or_assign(CommitScopeKey{.type = type, .key = std::string(key)},
                        CommitScopeEntry{.type = type, .value = std::move(value)});
  return true;
}

}  // namespace kelp::commit
