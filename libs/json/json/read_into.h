#pragma once
// Reading one field's value by the kind of the variable that receives it: the
// shared rules for texts, booleans, integer kinds, floats, optionals (null is
// none), lists (arrays), enumerations and nested records.

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "json/enum_field.h"
#include "json/reader.h"

namespace json {

template <class R>
concept ReadableRecord = requires(Reader& r) {
  { R::from_json(r) } -> std::same_as<Result<R>>;
};

template <class E>
concept TextEnum = std::is_enum_v<E> && requires { EnumTexts<E>::texts; };

inline Result<void> read_into(Reader& r, std::string& out) { return r.read_string(out); }

inline Result<void> read_into(Reader& r, bool& out) {
  auto v = r.read_bool("a boolean");
  if (!v) return std::unexpected(v.error());
  out = *v;
  return {};
}

template <std::unsigned_integral U>
  requires(!std::same_as<U, bool>)
Result<void> read_into(Reader& r, U& out) {
  constexpr const char* kName = sizeof(U) == 8 ? "u64" : sizeof(U) == 4 ? "u32" : sizeof(U) == 2 ? "u16" : "u8";
  auto v = r.read_unsigned(static_cast<std::uint64_t>(static_cast<U>(-1)), kName);
  if (!v) return std::unexpected(v.error());
  out = static_cast<U>(*v);
  return {};
}

inline Result<void> read_into(Reader& r, std::int64_t& out) {
  auto v = r.read_signed("i64");
  if (!v) return std::unexpected(v.error());
  out = *v;
  return {};
}

inline Result<void> read_into(Reader& r, float& out) {
  auto v = r.read_f32();
  if (!v) return std::unexpected(v.error());
  out = *v;
  return {};
}

template <TextEnum E>
Result<void> read_into(Reader& r, E& out) {
  auto v = read_enum_field<E>(r);
  if (!v) return std::unexpected(v.error());
  out = *v;
  return {};
}

template <ReadableRecord R>
Result<void> read_into(Reader& r, R& out) {
  auto v = R::from_json(r);
  if (!v) return std::unexpected(v.error());
  out = std::move(*v);
  return {};
}

template <class T>
Result<void> read_into(Reader& r, std::optional<T>& out) {
  if (r.consume_null()) {
    out.reset();
    return {};
  }
  T value{};
  if (auto ok = read_into(r, value); !ok) return ok;
  out = std::move(value);
  return {};
}

template <class T>
Result<void> read_into(Reader& r, std::vector<T>& out) {
  if (auto ok = r.begin_array("a sequence"); !ok) return ok;
  out.clear();
  while (true) {
    auto more = r.next_element();
    if (!more) return std::unexpected(more.error());
    if (!*more) return {};
    // Read in place: a record is not moved once more into the list.
    if (auto ok = read_into(r, out.emplace_back()); !ok) {
      out.pop_back();
      return ok;
    }
  }
}

}  // namespace json
