/*
 * Holds what each key showed last, within limits on entry count and accounted bytes. A use is a
 * pair of calls: begin stamps the entry and takes its bytes out of the total, the caller edits the
 * state through the reference, and finish adds the new size and trims. A second begin of a key
 * without finish in between would subtract its bytes twice.
 */
#include "kelp_kit/rolling_text/rolling_cache.h"

#include <algorithm>
#include <utility>

#include "base/fatal.h"

namespace kelp_kit {
namespace {

thread_local bool rolling_cache_borrowed = false;

}  // namespace

std::uint64_t accounted_bytes(std::string_view key, const RollingState& state) {
  std::uint64_t n = key.size();
  for (const RolledCluster& c : state.clusters) n += c.text.size() + 16;
  return n;
}

RollingEntry& RollingCache::begin(std::string_view key) {
  ++tick_;
  auto [it, inserted] = entries_.try_emplace(std::string(key));
  if (!inserted) bytes_ -= accounted_bytes(key, it->second.state);
  it->second.last_used = tick_;
  return it->second;
}

void RollingCache::finish(std::string_view key) {
  const auto it = entries_.find(std::string(key));
  if (it == entries_.end()) return;
  bytes_ += accounted_bytes(key, it->second.state);
  // Trimming starts above the "before" limits but runs down to the "after" ones: the 513th entry
  // cuts the map to 384, so by count the next 128 new keys evict nothing.
  if (entries_.size() > limits_.entries_before || bytes_ > limits_.bytes_before) evict(key);
}

void RollingCache::evict(std::string_view keep) {
  std::vector<std::pair<std::uint64_t, std::string>> order;
  order.reserve(entries_.size());
  for (const auto& [k, e] : entries_) {
    if (k != keep) order.emplace_back(e.last_used, k);
  }
  // Oldest use first; among equals by key bytes, a shorter key first on a common prefix.
  std::ranges::sort(order);
  for (const auto& [used, k] : order) {
    if (entries_.size() <= limits_.entries_after && bytes_ <= limits_.bytes_after) break;
    const auto it = entries_.find(k);
    bytes_ -= accounted_bytes(k, it->second.state);
    entries_.erase(it);
  }
}

RollingCache& RollingCache::thread_cache() {
  thread_local RollingCache cache;
  return cache;
}

RollingCacheBorrow::RollingCacheBorrow() : cache_(RollingCache::thread_cache()) {
  if (rolling_cache_borrowed) base::fatal("already borrowed");
  rolling_cache_borrowed = true;
}

RollingCacheBorrow::~RollingCacheBorrow() { rolling_cache_borrowed = false; }

}  // namespace kelp_kit
