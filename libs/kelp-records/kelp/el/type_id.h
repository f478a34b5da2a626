#pragma once
// A 128-bit identity per type, stable within a process, used to find a
// handler's state among type-erased states.
//
// Why two different types never share an identity: the low half is the
// address of `type_tag<T>`, a distinct one-byte object with static storage
// for every type T. Distinct live objects have distinct addresses, so the low
// half alone already separates any two types in the program, including types
// of the same spelled name in different anonymous namespaces (where a hash of
// the name alone would collide). The high half is a hash of the type's name,
// fixed at build time; it adds no uniqueness but makes an identity readable in
// a debugger. The only way the scheme can err is the safe direction: a type
// whose tag were duplicated (a library loaded with private symbols) would
// compare unequal to itself, which stops the program, and never equal to
// another type, which would call a handler with the wrong state.

#include <cstdint>
#include <string_view>
#include <type_traits>

namespace kelp::el {

struct TypeId {
  std::uint64_t name_hash = 0;
  std::uint64_t tag = 0;
  bool operator==(const TypeId&) const = default;
};

namespace detail {

template <class T>
inline constexpr char type_tag = 0;

template <class T>
constexpr std::uint64_t type_name_hash() {
  // FNV-1a over the compiler's spelling of this function, which names T.
  const std::string_view name = __PRETTY_FUNCTION__;
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

}  // namespace detail

// The hash is taken once, at build time: called where a constant is not
// required, the constexpr function would hash the name again at every call, and
// handler and virtual-row lookups ask for identities tens of thousands of
// times a frame.
template <class T>
inline constexpr std::uint64_t type_name_hash_v = detail::type_name_hash<T>();

template <class T>
TypeId type_id_of() {
  using U = std::remove_cvref_t<T>;
  return {type_name_hash_v<U>, reinterpret_cast<std::uintptr_t>(&detail::type_tag<U>)};
}

}  // namespace kelp::el
