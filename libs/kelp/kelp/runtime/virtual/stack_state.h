#pragma once
// The runtime's record of one virtual stack, kept across commits under the
// stack's key path. The commit adds its own fields (row builder, built row
// elements, caches) beside the list when it is built.

#include <functional>
#include <map>
#include <string>

#include "kelp/el/rc.h"
#include "kelp/el/virtual_rows.h"
#include "kelp/runtime/virtual/list.h"

namespace kelp::runtime::virtual_list {

struct VirtualStackState {
  std::string key_path;
  VirtualList list;
  // The stack's row source when its rows are built on demand; absent when the
  // view gives the rows as children.
  el::Rc<el::VirtualRows> builder;
};

// Stacks by key path, in key order so every walk over them is reproducible.
using VirtualStacks = std::map<std::string, VirtualStackState, std::less<>>;

}  // namespace kelp::runtime::virtual_list
