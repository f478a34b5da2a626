#pragma once
// The memo scopes of view runs. While a view (or a virtual stack's row
// builder) runs, memoised builders reach the window's memo table through the
// innermost scope of this thread's stack instead of an argument threaded
// through every view function. The view step opens a scope before the run and
// closes it afterwards; a run that unwinds leaves its scope to the guard,
// which drops it with the table moved into it, so the next commit rebuilds
// every memoised subtree.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelp/commit/memo/memo_runs.h"
#include "kelp/commit/memo/memo_table.h"
#include "kelp/el/el.h"
#include "kelp/el/scroll_bar_context.h"

namespace kelp::commit {

using memo::U128;

using memo::RecordedMemo;

// The inputs of a run's environment key: memo entries are reused only under
// an equal key.
struct ViewEnv {
  std::uint8_t appearance = 0;
  std::array<U128, 2> seeds{};  // the theme seeds the appearance selects
  std::uint8_t second_flag = 0;
  float scale = 1.0f;
  std::uint8_t third_flag = 0;  // the thread's colour blending during the run
  std::optional<std::array<std::uint8_t, 2>> colour_override;
  std::array<std::uint64_t, 2> key_pair{};
  // How the window's scroll bars show, which the kit's bars read while they are
  // built; none outside a window's build.
  std::optional<el::ScrollBarContext> scroll_bars;
};
// Equal for equal inputs. Of the scroll bars the mode and the track switch
// count, and the automatic mode's hiding unless the bars always show.
std::uint64_t environment_key(const ViewEnv& env);

// Where a recorded memo was made: the scope key current then, and the memos
// recorded while it was built.
struct RecordScope {
  std::uint64_t scope_key = 0;
  std::vector<std::string> recorded;
};

struct MemoScope {
  std::optional<memo::MemoTable> table;  // absent: nothing to release
  std::vector<std::shared_ptr<const std::string>> keys;
  std::vector<std::uint64_t> first_entries;
  std::vector<std::uint64_t> second_entries;
  std::vector<RecordedMemo> records;
  std::vector<RecordScope> record_scopes;  // one per record
  std::uint8_t rerun = 0;
  float scale = 1.0f;
  std::uint64_t env_key = 0;
  std::uint64_t scope_key = 0;  // set by `memo_scoped`
};

// Removes its scope when a run ends without closing it.
class MemoScopeGuard {
 public:
  MemoScopeGuard() = default;
  MemoScopeGuard(const MemoScopeGuard&) = delete;
  MemoScopeGuard& operator=(const MemoScopeGuard&) = delete;
  MemoScopeGuard(MemoScopeGuard&& other) noexcept : armed_(std::exchange(other.armed_, false)) {}
  ~MemoScopeGuard() { memo_scope_pop(); }
  void disarm() { armed_ = false; }
  bool armed() const { return armed_; }

 private:
  friend MemoScopeGuard open_view_scope(memo::MemoTable table, const ViewEnv& env, memo::MemoRuns* runs);
  explicit MemoScopeGuard(bool armed) : armed_(armed) {}
  // When armed: takes the top scope off, if any, and releases it with its table.
  void memo_scope_pop();
  bool armed_ = false;
};

// Pushes the scope of one view run with the window's memo table moved in; the
// run is counted in `runs` when given.
MemoScopeGuard open_view_scope(memo::MemoTable table, const ViewEnv& env, memo::MemoRuns* runs = nullptr);
// Takes the top scope off and gives its table and collected lists back;
// stops the program with "memo scope" when none is open.
MemoScope close_scope(MemoScopeGuard& guard);
// Records a memo in the innermost scope, for the table after the run, under
// the scope's current key and with the memos recorded while it was built;
// without an open scope there is no table to hold it and it is dropped.
void record_memo(RecordedMemo memo, std::vector<std::string> recorded = {});
// After a closed run: its records join `table` and, when given, are stamped
// with the run in `runs`.
void merge_run(MemoScope& scope, memo::MemoTable& table, memo::MemoRuns* runs);
// The number of open scopes on this thread.
std::size_t open_scopes();
// The innermost scope's current scope key, 0 without a scope.
std::uint64_t current_scope_key();
// Asks, from inside a view run, that the commit check the caret again after
// its apply (and run the view once more when the caret moved): sets the
// innermost scope's flag, which the commit reads when it closes the scope.
// Without an open scope nothing is asked.
void request_rerun();

// A memoised builder's road through the innermost scope (kelp/commit/memoise.h).
// A memo is known by its key text and by what it was made from, `deps`, under
// the scope's current key and environment key: the same in a later run find it.

// The element built for `key` from `deps` in an earlier run, recorded again for
// this one; none without an open scope or when nothing stands for them.
std::shared_ptr<const el::MemoHandle> find_memo(const std::string& key, std::uint64_t deps);
// The number of memos the innermost scope recorded so far (0 without a scope):
// taken before a build, it tells which memos the build recorded.
std::size_t recorded_memos();
// Records `built` as the memo `key` made from `deps`, replacing what earlier
// runs kept of `key` under this scope; `mark` is `recorded_memos()` before the
// build. Gives the handle the element carries, none without an open scope.
std::shared_ptr<const el::MemoHandle> record_built(std::string key, std::uint64_t deps, const el::El& built,
                                                   std::size_t mark);

namespace detail {
// Sets the innermost scope's key and gives the one it replaces (none
// without an open scope).
std::optional<std::uint64_t> swap_scope_key(std::uint64_t key);
void restore_scope_key(std::uint64_t key);
}  // namespace detail

// Runs `builder` with the innermost scope's key set to `key`; the previous
// key is put back afterwards, also when the builder unwinds.
template <class F>
decltype(auto) memo_scoped(std::uint64_t key, F&& builder) {
  struct Restore {
    std::optional<std::uint64_t> previous;
    ~Restore() {
      if (previous) detail::restore_scope_key(*previous);
    }
  } restore{detail::swap_scope_key(key)};
  return std::forward<F>(builder)();
}

}  // namespace kelp::commit
