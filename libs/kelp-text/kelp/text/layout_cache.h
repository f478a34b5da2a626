#pragma once
// The entries of the text caches: a shared record with its last-use stamp and cost, and
// the frame-end trim.

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/rc.h"
#include "base/spare_nodes.h"

namespace kelp::text {

inline constexpr std::uint64_t cache_budget = 0x300000;

// min(2048 + 64 x n, u32 max) for a text of n bytes.
inline std::uint32_t text_cost(std::uint64_t n) {
  std::uint64_t c = 2048 + 64 * n;
  return c > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(c);
}

template <class T>
struct CacheEntry {
  base::Rc<T> value;
  std::uint64_t owner = 0;
  std::uint32_t last_used = 0;
  std::uint32_t cost = 0;
  // A layout the content index points at for its owner: a hit on it leaves the index
  // as it is, unlooked-up.
  bool latest = false;
};

template <class T>
using Cache = std::unordered_map<std::uint64_t, CacheEntry<T>>;

namespace layout_cache {

// The last frame the entry was used in: looked up, or, for a layout, kept by a node.
template <class T>
std::uint32_t last_used(const CacheEntry<T>& e) {
  if constexpr (requires { e.value->kept_frame; }) {
    return e.value ? std::max(e.last_used, e.value->kept_frame) : e.last_used;
  } else {
    return e.last_used;
  }
}

// The nodes of entries the trim dropped, kept for the next inserts: at most 16.
template <class Map>
using SpareNodes = base::SpareNodes<Map, 16>;
using base::spare_nodes::put;
using base::spare_nodes::remove;

// The (age, cost) of the older entries, which a trim gathers.
using TrimList = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// What a trim does with the value of an entry it drops, before the entry goes: nothing.
struct KeepNothing {
  template <class T>
  void operator()(base::Rc<T>&) const {}
};

// Keeps everything used in this or the previous frame; of the older entries keeps the
// most recently used up to the budget. `list` is the trim's scratch, kept by the caller
// with its storage from frame to frame; the nodes of the entries dropped go to `spares`
// when given, and their values are handed to `keep` first, which may take them.
template <class T, class Keep = KeepNothing>
void trim(Cache<T>& cache, std::uint32_t frame, TrimList& list, SpareNodes<Cache<T>>* spares = nullptr,
          Keep keep = {}) {
  std::uint64_t stale = 0;
  list.clear();
  for (const auto& [key, e] : cache) {
    std::uint32_t age = frame - last_used(e);
    if (age >= 2) {
      stale += e.cost;
      list.emplace_back(age, e.cost);
    }
  }
  if (stale <= cache_budget) return;
  // The threshold and the budget left below it depend on the sums of whole age groups
  // only, not on the order within one: a sort in place serves, with no buffer to take.
  std::ranges::sort(list);
  std::uint64_t running = 0;
  std::uint64_t younger = 0;
  std::uint32_t threshold = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0 && list[i].first != list[i - 1].first) younger = running;
    running += list[i].second;
    if (running > cache_budget) {
      threshold = list[i].first;
      break;
    }
  }
  std::uint64_t budget = cache_budget - younger;
  for (auto it = cache.begin(); it != cache.end();) {
    std::uint32_t age = frame - last_used(it->second);
    bool keep_entry = age < threshold;
    if (age == threshold) {
      keep_entry = it->second.cost <= budget;
      if (keep_entry) budget -= it->second.cost;
    }
    if (keep_entry) {
      ++it;
    } else {
      keep(it->second.value);
      it = spares != nullptr ? remove(cache, it, *spares) : cache.erase(it);
    }
  }
}

}  // namespace layout_cache
}  // namespace kelp::text
