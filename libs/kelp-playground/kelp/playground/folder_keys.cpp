/*
 * Filters the keys in one pass, compacting those kept towards the front of the same vector.
 */
#include "kelp/playground/folder_keys.h"

#include <algorithm>

namespace kelp::playground::live {

std::vector<std::string_view> filter_folder_keys(std::vector<std::string_view> keys,
                                                 const std::vector<std::string>& stored,
                                                 bool unnamed) {
  std::size_t write = 0;
  for (std::size_t read = 0; read < keys.size(); ++read) {
    const std::string_view key = keys[read];
    const bool found = std::any_of(stored.begin(), stored.end(), [key](const std::string& s) { return s == key; });
    // The write position never passes the read position, so no unread key is overwritten. For a,
    // b, c with b stored and unnamed set, a stays at 0, c moves to 1, and the size becomes 2.
    if (found != unnamed) keys[write++] = key;
  }
  keys.resize(write);  // shrinking keeps the storage and its capacity
  return keys;
}

}  // namespace kelp::playground::live
