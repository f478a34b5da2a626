/*
 * Opens a library through the dynamic loader and looks its symbols up by name.
 */
#include "base/shared_library.h"

#include <dlfcn.h>

namespace base {

std::expected<SharedLibrary, Error> SharedLibrary::open(const std::string& name) {
  void* const handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // Reading the loader's message also clears it, so it is fetched once and kept.
    const char* why = ::dlerror();
    return std::unexpected(Error(name + " could not be loaded: " + (why != nullptr ? why : "unknown reason")));
  }
  return SharedLibrary(handle);
}

void* SharedLibrary::find(const char* name) const { return ::dlsym(handle_, name); }

}  // namespace base
