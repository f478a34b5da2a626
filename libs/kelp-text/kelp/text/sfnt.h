#pragma once
// A small reader of OpenType font files: face directories, table records and big-endian
// fields. Every read is bounds-checked; malformed data reads as missing.

#include <cstdint>
#include <optional>
#include <span>

namespace kelp::text::sfnt {

using Bytes = std::span<const std::uint8_t>;

std::optional<std::uint16_t> u16(Bytes b, std::size_t at);
std::optional<std::uint32_t> u32(Bytes b, std::size_t at);
inline std::optional<std::int16_t> i16(Bytes b, std::size_t at) {
  auto v = u16(b, at);
  return v ? std::optional<std::int16_t>(static_cast<std::int16_t>(*v)) : std::nullopt;
}
// 16.16 fixed point as f32.
std::optional<float> fixed(Bytes b, std::size_t at);

// True when the four bytes at `at` are a single-face sfnt version (00 01 00 00, OTTO, true).
bool single_face_tag(Bytes b, std::size_t at);

// The offset of face `index`'s table directory: a single face (index 0) or a collection.
std::optional<std::uint32_t> face_offset(Bytes file, std::uint32_t index);

// The bytes of table `tag` of the face whose directory starts at `dir` (records sorted by tag).
std::optional<Bytes> table(Bytes file, std::uint32_t dir, std::uint32_t tag);

}  // namespace kelp::text::sfnt
