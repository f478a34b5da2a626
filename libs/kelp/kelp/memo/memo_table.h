#pragma once
// The per-window table of memoised subtrees, keyed by element key path, and
// the rule by which handlers ask for them to be rebuilt.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kelp::memo {

// The identity record an entry shares with the subtree it memoises.
struct MemoId {
  std::uint64_t id = 0;
};

struct MemoEntry {
  std::shared_ptr<const MemoId> id;
  std::shared_ptr<const void> value;  // the memoised subtree; the commit's business
};

// A per-memo record the commit keeps beside the entries.
struct MemoRecord {
  std::shared_ptr<const void> data;
};

// Whether key path `key` is named by `path`: `key` or the tail after one of
// its slashes starts with `path`. A plain prefix test, not cut at slashes.
bool path_matches(std::string_view key, std::string_view path);

class MemoTable {
 public:
  std::unordered_map<std::string, MemoEntry> entries;
  std::unordered_map<std::uint64_t, MemoRecord> records;

  // Removes every entry that `path` names.
  void invalidate_path(std::string_view path);

  // Applies the paths queued by handlers; when anything was removed, keeps only
  // the records whose id a remaining entry holds.
  template <class Paths>
  void invalidate_paths(const Paths& paths) {
    const std::size_t before = entries.size();
    for (const auto& p : paths) invalidate_path(p);
    if (entries.size() != before) retain_live_records();
  }

 private:
  void retain_live_records();
};

}  // namespace kelp::memo
