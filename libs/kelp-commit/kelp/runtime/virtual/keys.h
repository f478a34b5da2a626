#pragma once
// Row keys are looked up by `std::string_view` without building a string, so
// the key containers of a virtual list hash transparently.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace kelp::runtime::virtual_list {

struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

template <class V>
using KeyMap = std::unordered_map<std::string, V, KeyHash, std::equal_to<>>;

}  // namespace kelp::runtime::virtual_list
