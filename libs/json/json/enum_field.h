#pragma once
// Enumerations travel as their lower-case snake_case texts. A reader also takes
// the single-member object form {"text":null}.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "json/reader.h"

namespace json {

// Specialise for each enumeration:
//   template <> struct EnumTexts<Theme> {
//     static constexpr std::string_view name = "Theme";
//     static constexpr std::array<std::string_view, 3> texts{"light", "dark", "system"};
//   };
// The enumerators are numbered 0, 1, ... in the order of their texts.
template <class E>
struct EnumTexts;

Result<std::size_t> read_enum_index(Reader& r, std::string_view name,
                                    std::span<const std::string_view> texts);

template <class E>
Result<E> read_enum_field(Reader& r) {
  auto index = read_enum_index(r, EnumTexts<E>::name, EnumTexts<E>::texts);
  if (!index) return std::unexpected(index.error());
  return static_cast<E>(*index);
}

template <class E>
std::string_view enum_text(E value) {
  return EnumTexts<E>::texts[static_cast<std::size_t>(value)];
}

}  // namespace json
