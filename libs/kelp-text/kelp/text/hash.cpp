#include "kelp/text/hash.h"

#include <string.h>  // explicit_bzero

#include <array>
#include <bit>
#include <cstring>

namespace kelp::text {

std::uint64_t digest_bytes(std::string_view bytes) {
  // Sixteen bytes a product: a long text (a field of a megabyte is digested several times
  // a keystroke) in four lanes, so that four products are in flight, then the lanes, the
  // last blocks and the tail. Shorter texts take one lane: for them joining the lanes
  // would cost more than it saves. The tail is zero-filled and its length (below 16) is
  // put in its last byte, which no tail byte reaches: the length is never crossed with the
  // text's own bytes, where a change of both could cancel out.
  const std::size_t n = bytes.size();
  const char* p = bytes.data();
  const auto word = [&](std::size_t at) {
    std::uint64_t w;
    std::memcpy(&w, p + at, 8);
    return w;
  };
  PairLane h;
  std::size_t i = 0;
  if (n >= 256) {
    PairLane l1{.a = 0xBE5466CF34E90C6Cull, .b = 0xC0AC29B7C97C50DDull};
    PairLane l2{.a = 0x3F84D5B5B5470917ull, .b = 0x9216D5D98979FB1Bull};
    PairLane l3{.a = 0xD1310BA698DFB5ACull, .b = 0x2FFD72DBD01ADFB7ull};
    for (; i + 64 <= n; i += 64) {
      h.absorb(word(i), word(i + 8));
      l1.absorb(word(i + 16), word(i + 24));
      l2.absorb(word(i + 32), word(i + 40));
      l3.absorb(word(i + 48), word(i + 56));
    }
    h.absorb(l1.a, l1.b);
    h.absorb(l2.a, l2.b);
    h.absorb(l3.a, l3.b);
  }
  for (; i + 16 <= n; i += 16) h.absorb(word(i), word(i + 8));
  std::array<std::uint64_t, 2> tail{};
  if (i < n) std::memcpy(tail.data(), p + i, n - i);
  h.absorb(tail[0], tail[1] ^ (std::uint64_t{n - i} << 56) ^ 0xB8E1AFED6A267E96ull);
  // The copy of the last bytes goes before the frame is released: the text may be a
  // secret (a field's stamp, a revealed secure field's layout key).
  explicit_bzero(tail.data(), sizeof tail);
  return h.finish();
}

std::uint64_t hash_str(std::string_view s) {
  KeyHasher h;
  h.write_str(s);
  return h.finish();
}

}  // namespace kelp::text
