#pragma once
// An allocator whose containers make their elements default-initialised where
// a plain one value-initialises them: `emplace_back()` and `resize(n)` run the
// element's own default constructor and nothing before it. For an aggregate
// with member initialisers, value-initialisation zero-fills the whole object
// first and then runs those initialisers over it: for a record of a few hundred
// bytes, made for every node of every commit, that fill was a string
// instruction over cold memory costing a tenth of the walk that made them.
//
// Only for element types whose every member has an initialiser or a
// constructor of its own: a member with neither would be left indeterminate.

#include <memory>
#include <utility>

namespace base {

template <class T>
struct DefaultInitAllocator : std::allocator<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };

  DefaultInitAllocator() = default;
  template <class U>
  DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

  template <class U>
  void construct(U* at) {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    std::construct_at(at, std::forward<Args>(args)...);
  }
};

template <class T, class U>
bool operator==(const DefaultInitAllocator<T>&, const DefaultInitAllocator<U>&) noexcept {
  return true;
}

}  // namespace base
