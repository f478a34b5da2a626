#pragma once
// Thread names, as debuggers, `top` and /proc show them. Linux keeps at most
// 15 bytes of a name and refuses a longer one outright, so a longer name is cut
// to its first 15 bytes; a name that still cannot be set is only a lost label,
// never a failed start.

#include <pthread.h>

#include <string_view>

namespace base {

// The first 15 bytes of `name`, the most Linux keeps.
std::string_view kernel_thread_name(std::string_view name);

void name_thread(pthread_t thread, std::string_view name);
inline void name_this_thread(std::string_view name) { name_thread(pthread_self(), name); }

}  // namespace base
