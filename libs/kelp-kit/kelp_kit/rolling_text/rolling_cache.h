#pragma once
// What the rolling text remembers per key: the clusters it showed last with
// their ids, the last finite value, and when the key was last used. Bounded by
// entry count and by accounted bytes; the least recently used keys go first.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelp_kit {

struct RolledCluster {
  std::string text;
  std::uint64_t id = 0;
  bool operator==(const RolledCluster&) const = default;
};

// The part of an entry that a commit's snapshot keeps.
struct RollingState {
  std::optional<double> last_value;
  std::vector<RolledCluster> clusters;
  std::uint64_t next_id = 0;  // the last id handed out; ids start at 1
};

struct RollingEntry {
  RollingState state;
  std::uint64_t last_used = 0;
};

struct RollingLimits {
  std::size_t entries_before = 512;
  std::uint64_t bytes_before = 262'144;
  std::size_t entries_after = 384;
  std::uint64_t bytes_after = 196'608;
};

class RollingCache {
 public:
  // The entry of `key`, created empty when missing, marked used now and taken
  // out of the byte count until `finish` puts it back.
  RollingEntry& begin(std::string_view key);
  // Counts the entry's new size and evicts the least recently used others
  // while the cache is over its limits.
  void finish(std::string_view key);

  std::size_t size() const { return entries_.size(); }
  std::uint64_t bytes() const { return bytes_; }
  bool contains(std::string_view key) const { return entries_.contains(std::string(key)); }

  // The thread's cache, borrowed for one plan at a time.
  static RollingCache& thread_cache();

 private:
  void evict(std::string_view keep);

  std::unordered_map<std::string, RollingEntry> entries_;
  std::uint64_t tick_ = 0;
  std::uint64_t bytes_ = 0;
  RollingLimits limits_;
};

// The bytes an entry is counted for: its key and, per cluster, its text and 16.
std::uint64_t accounted_bytes(std::string_view key, const RollingState& state);

// Exclusive use of the thread's cache; a second use while one is held stops
// the program.
class RollingCacheBorrow {
 public:
  RollingCacheBorrow();
  ~RollingCacheBorrow();
  RollingCacheBorrow(const RollingCacheBorrow&) = delete;
  RollingCacheBorrow& operator=(const RollingCacheBorrow&) = delete;
  RollingCache& operator*() { return cache_; }
  RollingCache* operator->() { return &cache_; }

 private:
  RollingCache& cache_;
};

}  // namespace kelp_kit
