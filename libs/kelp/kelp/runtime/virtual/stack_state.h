#pragma once
// The runtime's record of one virtual stack, kept across commits under the
// stack's key path. The commit adds its own fields (row builder, built row
// elements, caches) beside the list when it is built.

#include <functional>
#include <map>
#include <string>

#include "kelp/runtime/virtual/list.h"

namespace kelp::runtime::virtual_list {

struct VirtualStackState {
  std::string key_path;
  VirtualList list;
};

// Stacks by key path, in key order so every walk over them is reproducible.
using VirtualStacks = std::map<std::string, VirtualStackState, std::less<>>;

}  // namespace kelp::runtime::virtual_list
