#pragma once
// Owns a reply or an error that xcb allocated with malloc.

#include <cstdlib>
#include <memory>

namespace kelp::platform::x11 {

struct FreeReply {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

}  // namespace kelp::platform::x11
