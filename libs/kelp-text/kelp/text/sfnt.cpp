/*
 * Reads big-endian fields from a font file held as a byte span. A caller gets a directory offset
 * from face_offset and hands it to table, which searches that directory for a tag. Both read
 * through u16 and u32, whose nullopt they pass on as their own.
 */
#include "kelp/text/sfnt.h"

namespace kelp::text::sfnt {

std::optional<std::uint16_t> u16(Bytes b, std::size_t at) {
  // The second test catches an offset near the top of size_t, where the sum wraps to a small
  // number and would pass the first.
  if (at + 2 > b.size() || at + 2 < at) return std::nullopt;
  return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

std::optional<std::uint32_t> u32(Bytes b, std::size_t at) {
  if (at + 4 > b.size() || at + 4 < at) return std::nullopt;
  return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) |
         (std::uint32_t(b[at + 2]) << 8) | std::uint32_t(b[at + 3]);
}

std::optional<float> fixed(Bytes b, std::size_t at) {
  auto v = u32(b, at);
  if (!v) return std::nullopt;
  // The cast to int32_t keeps the sign: 0xFFFF8000 is -32768, which gives -0.5.
  return static_cast<float>(static_cast<std::int32_t>(*v) / 65536.0);
}

bool single_face_tag(Bytes b, std::size_t at) {
  auto v = u32(b, at);
  return v && (*v == 0x00010000u || *v == 0x4F54544Fu /* OTTO */ || *v == 0x74727565u /* true */);
}

std::optional<std::uint32_t> face_offset(Bytes file, std::uint32_t index) {
  if (single_face_tag(file, 0)) {
    if (index != 0) return std::nullopt;
    return 0u;
  }
  auto head = u32(file, 0);
  if (!head || *head != 0x74746366u /* ttcf */) return std::nullopt;
  auto count = u32(file, 8);
  if (!count || index >= *count) return std::nullopt;
  auto off = u32(file, 12 + std::size_t(4) * index);
  if (!off || !single_face_tag(file, *off)) return std::nullopt;
  return *off;
}

std::optional<Bytes> table(Bytes file, std::uint32_t dir, std::uint32_t tag) {
  auto n = u16(file, std::size_t(dir) + 4);
  if (!n) return std::nullopt;
  std::size_t lo = 0, hi = *n;
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    // Records of 16 bytes follow a 12-byte header, so with dir 0 record 2 starts at 44.
    std::size_t rec = std::size_t(dir) + 12 + 16 * mid;
    auto t = u32(file, rec);
    if (!t) return std::nullopt;
    if (*t == tag) {
      auto off = u32(file, rec + 8);
      auto len = u32(file, rec + 12);
      // Added in 64 bits, since two large 32-bit values could wrap and pass.
      if (!off || !len || std::uint64_t(*off) + *len > file.size()) return std::nullopt;
      return file.subspan(*off, *len);
    }
    if (*t < tag) lo = mid + 1;
    else hi = mid;
  }
  return std::nullopt;
}

}  // namespace kelp::text::sfnt
