#pragma once
// The scan at the heart of reading strings and member names, shared by the
// reader and its inline short path for member names.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace json::detail {

// The first byte at or after `from` that a string cannot copy as it stands: a
// quote, a backslash, a control byte or the start of a multi-byte character.
// Sixteen bytes are tested at once where SSE2 is there (every x86-64): read as
// signed, a control byte and a byte of 0x80 or more are both below 0x20, so one
// comparison finds both. Then eight at once in a 64-bit word: A byte of 0x80 or more is marked by its own
// high bit; below that, subtracting one from (byte ^ '"') or (byte ^ '\\'),
// or 0x20 from the byte, sets the high bit only for a match. A borrow runs only
// from a matching byte towards later ones, so the lowest marked byte is a match.
[[gnu::always_inline]] inline std::size_t plain_run_end(const char* data, std::size_t from, std::size_t size) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x20);
  for (; i + 16 <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                         _mm_cmplt_epi8(v, space));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(special));
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= size; i += 8) {
      std::uint64_t w;
      std::memcpy(&w, data + i, 8);
      const std::uint64_t special = (((w ^ (kOnes * '"')) - kOnes) | ((w ^ (kOnes * '\\')) - kOnes) |
                                     (w - kOnes * 0x20) | w) &
                                    kHigh;
      if (special != 0) return i + static_cast<std::size_t>(std::countr_zero(special)) / 8;
    }
  }
  for (; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) return i;
  }
  return size;
}

}  // namespace json::detail
