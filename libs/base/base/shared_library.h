#pragma once
// A shared library opened while the program runs instead of linked into it. A
// library that only some roads need (drawing SVG icons, HTTP, the keyring) is
// opened by the first call that needs it: linked, it and its chain of
// dependencies would be loaded and relocated at every start, and every library
// loaded later (the GPU drivers among them) would look its symbols up through
// all of them. Opened with its symbols kept out of the program's global scope,
// and never closed: the functions bound from it stay in use until the process
// ends.

#include <expected>
#include <string>

#include "base/error.h"

namespace base {

class SharedLibrary {
 public:
  // The library by its file name (a soname such as "libcurl.so.4"), or the
  // dynamic loader's reason it cannot be opened.
  static std::expected<SharedLibrary, Error> open(const std::string& name);

  // Points `slot` at the function `name` of the library or of a library it
  // depends on. False, leaving `slot` empty, when there is none.
  template <class F>
  bool bind(const char* name, F*& slot) const {
    slot = reinterpret_cast<F*>(find(name));
    return slot != nullptr;
  }

 private:
  explicit SharedLibrary(void* handle) : handle_(handle) {}
  void* find(const char* name) const;

  void* handle_;
};

// Binds a run of functions from one library; the first that is missing is the error.
class FunctionBinder {
 public:
  explicit FunctionBinder(const SharedLibrary& library) : library_(library) {}

  template <class F>
  FunctionBinder& bind(const char* name, F*& slot) {
    if (missing_.empty() && !library_.bind(name, slot)) missing_ = name;
    return *this;
  }
  // Empty when every function was found.
  const std::string& missing() const { return missing_; }

 private:
  const SharedLibrary& library_;
  std::string missing_;
};

// The functions of the library `name`, bound into a T by `bind_all(FunctionBinder&, T&)`; fails with the
// loader's reason, or "NAME has no FUNCTION" for the first function the library lacks.
template <class T, class BindAll>
std::expected<T, Error> bind_library(const std::string& name, BindAll bind_all) {
  const std::expected<SharedLibrary, Error> library = SharedLibrary::open(name);
  if (!library) return std::unexpected(library.error());
  T functions{};
  FunctionBinder binder(*library);
  bind_all(binder, functions);
  if (!binder.missing().empty()) return std::unexpected(Error(name + " has no " + binder.missing()));
  return functions;
}

}  // namespace base
