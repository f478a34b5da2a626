/*
 * Cuts the name before setting it, through a null-terminated copy, and ignores the result of the
 * call.
 */
#include "base/thread_name.h"

#include <string>

namespace base {

std::string_view kernel_thread_name(std::string_view name) { return name.substr(0, 15); }

void name_thread(pthread_t thread, std::string_view name) {
  const std::string kept(kernel_thread_name(name));
  (void)pthread_setname_np(thread, kept.c_str());
}

}  // namespace base
