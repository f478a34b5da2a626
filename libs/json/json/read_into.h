#pragma once
// Reading one field's value by the kind of the variable that receives it: the
// shared rules for texts, booleans, integer kinds, floats, optionals (null is
// none), lists (arrays), enumerations and nested records.

#include <concepts>
#include <cstddef>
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

// A record that also reads itself into a default-constructed object, found by
// argument-dependent lookup. Lists and optionals use it to fill their new
// element where it lies instead of moving a finished record into it twice.
template <class R>
concept InPlaceRecord = requires(Reader& r, R& fresh) {
  { read_in_place(r, fresh) } -> std::same_as<Result<void>>;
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
  requires(!InPlaceRecord<R>)
Result<void> read_into(Reader& r, R& out) {
  auto v = R::from_json(r);
  if (!v) return std::unexpected(v.error());
  out = std::move(*v);
  return {};
}

// Replaces the whole record, as the moving form does: fields absent from the
// text take their defaults.
template <InPlaceRecord R>
Result<void> read_into(Reader& r, R& out) {
  out = R{};
  return read_in_place(r, out);
}

namespace detail {

// Reads into an element that was just default-constructed.
template <class T>
Result<void> read_fresh(Reader& r, T& fresh) {
  if constexpr (InPlaceRecord<T>) {
    return read_in_place(r, fresh);
  } else {
    return read_into(r, fresh);
  }
}

}  // namespace detail

template <class T>
Result<void> read_into(Reader& r, std::optional<T>& out) {
  if (r.consume_null()) {
    out.reset();
    return {};
  }
  T value{};
  if (auto ok = detail::read_fresh(r, value); !ok) return ok;
  out = std::move(value);
  return {};
}

namespace detail {

// Reads the elements of an array into `out`, calling `after_first(first_bytes)`
// once the first element is in, with the length of text it took.
template <class T, class AfterFirst>
Result<void> read_list(Reader& r, std::vector<T>& out, AfterFirst&& after_first) {
  if (auto ok = r.begin_array("a sequence"); !ok) return ok;
  out.clear();
  while (true) {
    auto more = r.next_element();
    if (!more) return std::unexpected(more.error());
    if (!*more) return {};
    // Room for a few elements once there is one: most lists are short, and
    // growing one by one would allocate and move at the second and third.
    constexpr std::size_t kFirstCapacity = 4;
    if (out.capacity() < kFirstCapacity) out.reserve(kFirstCapacity);
    const std::size_t start = r.position();
    // Read in place: a record is not moved once more into the list.
    if (auto ok = detail::read_fresh(r, out.emplace_back()); !ok) {
      out.pop_back();
      return ok;
    }
    if (out.size() == 1) after_first(r.position() - start);
  }
}

}  // namespace detail

template <class T>
Result<void> read_into(Reader& r, std::vector<T>& out) {
  return detail::read_list(r, out, [](std::size_t) {});
}

// For the one long list of a document (the entries of a history file): once
// the first element is read, room is made for as many more as the rest of the
// text would hold at the first one's length, so that the list is not regrown a
// dozen times, moving every element it holds each time. The room is made only
// when it takes no more memory than the rest of the text, so a short first
// element cannot make it balloon.
template <class T>
Result<void> read_long_list(Reader& r, std::vector<T>& out) {
  return detail::read_list(r, out, [&](std::size_t first_bytes) {
    const std::size_t rest = r.text().size() - r.position();
    const std::size_t per_element = first_bytes + 1;  // and its comma
    const std::size_t by_length = rest / per_element;
    const std::size_t by_memory = rest / sizeof(T);
    // Elements shorter in the text than in memory: the guess is not worth its
    // room, and the list grows as any other.
    if (by_length <= by_memory) out.reserve(1 + by_length);
  });
}

}  // namespace json
