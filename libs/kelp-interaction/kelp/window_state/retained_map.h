#pragma once
// The retained keyed map: per-element records kept from one commit to the
// next by key path, each stamped with the commit generation that last saw its
// key, and a companion table of per-identity data that belongs to them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kelp::window_state::retained_map {

struct Entry {
  std::shared_ptr<const void> record;
  std::uint64_t identity = 0;    // of the shared record the entry refers to
  std::uint64_t generation = 0;  // the last commit that saw the key
};

struct RetainedMap {
  std::unordered_map<std::string, Entry> entries;
  std::uint64_t generation = 0;  // raised at the start of every view run
  std::unordered_map<std::uint64_t, std::shared_ptr<const void>> companion;
};

// After a commit's apply, with g = the map's generation + 1 as it stood before
// the view run: drops the entries not seen since, then the companion data no
// entry refers to. Nothing when no view run advanced the generation.
void drop_older_than(RetainedMap& map, std::uint64_t g);

// Forgets the entries of the element keyed `key` and of everything under it:
// paths that are `key`, begin with `key` + "/", or hold it as a whole
// segment run after a "/" ("x/key", "x/key/y"); "keyed" is another element.
void remove_keys(RetainedMap& map, std::string_view key);

}  // namespace kelp::window_state::retained_map
