/*
 * Removes entries from the map by age or by key path, then drops the companion data whose identity
 * no surviving entry carries. Both removals skip that second pass when they erased nothing.
 */
#include "kelp/window_state/retained_map.h"

#include <unordered_set>

namespace kelp::window_state::retained_map {
namespace {

void trim_companion(RetainedMap& map) {
  if (map.companion.empty()) return;
  std::unordered_set<std::uint64_t> alive;
  alive.reserve(map.entries.size());
  // Entries may share an identity, so companion data goes only with the last of them.
  for (const auto& [path, entry] : map.entries) alive.insert(entry.identity);
  std::erase_if(map.companion, [&](const auto& kv) { return !alive.contains(kv.first); });
}

// `key` starts at `at` in `path` as whole segments: at the path's start or
// after a "/", and followed by the end or a "/".
bool whole_segments_at(std::string_view path, std::string_view key, std::size_t at) {
  if (at != 0 && path[at - 1] != '/') return false;
  const std::size_t end = at + key.size();
  return end == path.size() || path[end] == '/';
}

bool names_key(std::string_view path, std::string_view key) {
  if (key.empty()) return false;
  // A failed match does not settle it: "a" in "ab/a" fails at 0 and matches at 3.
  for (std::size_t at = path.find(key); at != std::string_view::npos; at = path.find(key, at + 1)) {
    if (whole_segments_at(path, key, at)) return true;
  }
  return false;
}

}  // namespace

void drop_older_than(RetainedMap& map, std::uint64_t g) {
  // Without this check, a `g` one above an unchanged generation would make every entry look old
  // and empty the map.
  if (map.generation < g) return;
  const std::size_t removed = std::erase_if(map.entries, [g](const auto& kv) { return kv.second.generation < g; });
  if (removed > 0) trim_companion(map);
}

void remove_keys(RetainedMap& map, std::string_view key) {
  const std::size_t removed = std::erase_if(map.entries, [key](const auto& kv) { return names_key(kv.first, key); });
  if (removed > 0) trim_companion(map);
}

}  // namespace kelp::window_state::retained_map
