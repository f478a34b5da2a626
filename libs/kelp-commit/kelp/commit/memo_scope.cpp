#include "kelp/commit/memo_scope.h"

#include <algorithm>
#include <bit>

#include "base/fatal.h"
#include "kelp/text/hash.h"

namespace kelp::commit {
namespace {

// Set once the thread's stack is destroyed: a later use is a broken invariant.
thread_local bool stack_destroyed = false;

struct ScopeStack {
  std::vector<MemoScope> scopes;
  bool borrowed = false;
  ~ScopeStack() { stack_destroyed = true; }
};

// Exclusive access to the thread's stack for one short moment.
class Borrow {
 public:
  Borrow() : stack_(stack()) {
    if (stack_.borrowed) base::fatal("already borrowed");
    stack_.borrowed = true;
  }
  ~Borrow() { stack_.borrowed = false; }
  Borrow(const Borrow&) = delete;
  Borrow& operator=(const Borrow&) = delete;
  std::vector<MemoScope>& operator*() { return stack_.scopes; }
  std::vector<MemoScope>* operator->() { return &stack_.scopes; }

 private:
  static ScopeStack& stack() {
    if (stack_destroyed) base::fatal("memo scope stack used after its thread's teardown");
    thread_local ScopeStack s;
    return s;
  }
  ScopeStack& stack_;
};

// The identity of a memo's source: its scope (the row it is built for and the
// environment of the run) in the high half, what it was made from in the low.
U128 source_identity(const MemoScope& scope, std::uint64_t deps) {
  text::KeyHasher h;
  h.write(scope.scope_key);
  h.write(scope.env_key);
  return (static_cast<U128>(h.finish()) << 64) | deps;
}

std::uint64_t scope_half(U128 identity) { return static_cast<std::uint64_t>(identity >> 64); }

// Every build gets a memo id of its own: the commit takes a subtree's previous
// nodes over only for the build that made them.
thread_local std::uint64_t last_memo_id = 0;

void write_u128(text::KeyHasher& h, U128 v) {
  h.write(static_cast<std::uint64_t>(v));
  h.write(static_cast<std::uint64_t>(v >> 64));
}

}  // namespace

std::uint64_t environment_key(const ViewEnv& env) {
  text::KeyHasher h;
  h.write(env.appearance);
  write_u128(h, env.seeds[0]);
  write_u128(h, env.seeds[1]);
  h.write(env.second_flag);
  h.write(std::bit_cast<std::uint32_t>(env.scale));
  h.write(env.third_flag);
  h.write(env.colour_override ? 1 : 2);
  if (env.colour_override) {
    h.write((*env.colour_override)[0]);
    h.write((*env.colour_override)[1]);
  }
  h.write(env.key_pair[0]);
  h.write(env.key_pair[1]);
  if (env.scroll_bars) {
    const el::ScrollBarContext& bars = *env.scroll_bars;
    h.write(static_cast<std::uint8_t>(bars.mode));
    // A bar that always shows never hides, whatever the automatic mode does;
    // a press on its track still jumps or pages as the switch says.
    if (bars.mode != el::ScrollBarMode::Always) h.write(static_cast<std::uint8_t>(bars.automatic_hides));
    h.write(static_cast<std::uint8_t>(bars.track_click_jumps));
  } else {
    h.write(std::uint8_t{0xff});
  }
  return h.finish();
}

MemoScopeGuard open_view_scope(memo::MemoTable table, const ViewEnv& env, memo::MemoRuns* runs) {
  if (runs != nullptr) runs->open_run();
  MemoScope scope{.table = std::move(table), .scale = env.scale, .env_key = environment_key(env)};
  Borrow stack;
  stack->push_back(std::move(scope));
  return MemoScopeGuard(true);
}

void MemoScopeGuard::memo_scope_pop() {
  if (!armed_) return;
  armed_ = false;
  // Released after the borrow ends: destroying the table may run arbitrary code.
  MemoScope top;
  {
    Borrow stack;
    if (stack->empty()) return;
    top = std::move(stack->back());
    stack->pop_back();
  }
}

MemoScope close_scope(MemoScopeGuard& guard) {
  Borrow stack;
  if (stack->empty()) base::fatal("memo scope");
  MemoScope top = std::move(stack->back());
  stack->pop_back();
  guard.disarm();
  return top;
}

void record_memo(RecordedMemo memo, std::vector<std::string> recorded) {
  Borrow stack;
  if (stack->empty()) return;
  MemoScope& top = stack->back();
  top.record_scopes.push_back({.scope_key = top.scope_key, .recorded = std::move(recorded)});
  top.records.push_back(std::move(memo));
}

void merge_run(MemoScope& scope, memo::MemoTable& table, memo::MemoRuns* runs) {
  for (std::size_t i = 0; i < scope.records.size(); ++i) {
    RecordedMemo& m = scope.records[i];
    if (runs != nullptr) {
      RecordScope& where = scope.record_scopes[i];
      runs->record(m.key_path, where.scope_key, std::move(where.recorded));
    }
    table.merge_recorded(std::move(m));
  }
}

std::size_t open_scopes() {
  Borrow stack;
  return stack->size();
}

std::uint64_t current_scope_key() {
  Borrow stack;
  return stack->empty() ? 0 : stack->back().scope_key;
}

void request_rerun() {
  Borrow stack;
  if (!stack->empty()) stack->back().rerun = 1;
}

std::shared_ptr<const el::MemoHandle> find_memo(const std::string& key, std::uint64_t deps) {
  std::optional<RecordedMemo> found;
  std::shared_ptr<const el::MemoHandle> handle;
  {
    Borrow stack;
    if (stack->empty() || !stack->back().table) return nullptr;
    MemoScope& top = stack->back();
    memo::MemoTable& table = *top.table;
    const U128 identity = source_identity(top, deps);
    const auto [first, last] = table.entries.equal_range(key);
    for (auto it = first; it != last && !found; ++it) {
      const memo::MemoSource& source = it->second.source;
      if (source.id != identity || !source.shared) continue;
      const auto record = table.records.find(source.shared->id);
      if (record == table.records.end()) continue;
      handle = std::static_pointer_cast<const el::MemoHandle>(record->second.data);
      found = RecordedMemo{.key_path = key, .source = source, .value = it->second.value};
    }
  }
  // Recorded again, so that the table keeps it for the run after.
  if (found) record_memo(std::move(*found));
  return handle;
}

std::size_t recorded_memos() {
  Borrow stack;
  return stack->empty() ? 0 : stack->back().records.size();
}

std::shared_ptr<const el::MemoHandle> record_built(std::string key, std::uint64_t deps, const el::El& built,
                                                   std::size_t mark) {
  // Released after the borrow ends: a superseded element may hold anything.
  std::vector<memo::MemoRecord> superseded;
  std::shared_ptr<const el::MemoHandle> handle;
  std::vector<std::string> nested;
  U128 identity = 0;
  {
    Borrow stack;
    if (stack->empty() || !stack->back().table) return nullptr;
    MemoScope& top = stack->back();
    memo::MemoTable& table = *top.table;
    identity = source_identity(top, deps);
    // What earlier runs built for this key under this scope is replaced.
    const auto [first, last] = table.entries.equal_range(key);
    for (auto it = first; it != last;) {
      const memo::MemoSource& source = it->second.source;
      if (!source.id || scope_half(*source.id) != scope_half(identity)) {
        ++it;
        continue;
      }
      if (source.shared) {
        if (auto record = table.records.find(source.shared->id); record != table.records.end()) {
          superseded.push_back(std::move(record->second));
          table.records.erase(record);
        }
      }
      it = table.entries.erase(it);
    }
    handle = std::make_shared<const el::MemoHandle>(el::MemoHandle{.key = ++last_memo_id, .valid = true, .element = built});
    table.records.insert_or_assign(handle->key, memo::MemoRecord{.data = handle});
    // The memos the build recorded live as long as this one.
    for (std::size_t i = std::min(mark, top.records.size()); i < top.records.size(); ++i) {
      nested.push_back(top.records[i].key_path);
    }
  }
  const std::uint64_t id = handle->key;
  record_memo({.key_path = std::move(key),
               .source = {.id = identity, .shared = std::make_shared<const memo::MemoId>(memo::MemoId{id})},
               .value = id},
              std::move(nested));
  return handle;
}

namespace detail {

std::optional<std::uint64_t> swap_scope_key(std::uint64_t key) {
  Borrow stack;
  if (stack->empty()) return std::nullopt;
  return std::exchange(stack->back().scope_key, key);
}

void restore_scope_key(std::uint64_t key) {
  Borrow stack;
  if (!stack->empty()) stack->back().scope_key = key;
}

}  // namespace detail
}  // namespace kelp::commit
