#include "kelp/text/hash.h"

#include <bit>
#include <cstring>

namespace kelp::text {

std::uint64_t digest_bytes(std::string_view bytes) {
  // Eight bytes at a time through the multiply-fold; a long text (a field of a megabyte
  // is digested on every keystroke) in four lanes, so that four products are in flight,
  // then the lanes, the last words and the tail. Shorter texts take one lane: for them
  // joining the lanes would cost more than it saves.
  const std::size_t n = bytes.size();
  const char* p = bytes.data();
  const auto word = [&](std::size_t at) {
    std::uint64_t w;
    std::memcpy(&w, p + at, 8);
    return w;
  };
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  std::size_t i = 0;
  if (n >= 256) {
    std::uint64_t a = h, b = h ^ 0x452821E638D01377ull, c = h ^ 0xBE5466CF34E90C6Cull, d = h ^ 0xC0AC29B7C97C50DDull;
    for (; i + 32 <= n; i += 32) {
      a = KeyHasher::fold(a ^ word(i)) + 0x243F6A8885A308D3ull;
      b = KeyHasher::fold(b ^ word(i + 8)) + 0x243F6A8885A308D3ull;
      c = KeyHasher::fold(c ^ word(i + 16)) + 0x243F6A8885A308D3ull;
      d = KeyHasher::fold(d ^ word(i + 24)) + 0x243F6A8885A308D3ull;
    }
    h = KeyHasher::fold(KeyHasher::fold(KeyHasher::fold(a ^ std::rotl(b, 17)) ^ std::rotl(c, 31)) ^ std::rotl(d, 47));
  }
  for (; i + 8 <= n; i += 8) h = KeyHasher::fold(h ^ word(i)) + 0x243F6A8885A308D3ull;
  std::uint64_t tail = 0;
  for (std::size_t k = 0; i + k < n; ++k) tail |= std::uint64_t(std::uint8_t(p[i + k])) << (8 * k);
  return KeyHasher::fold(h ^ tail ^ 0x13198A2E03707344ull);
}

std::uint64_t hash_str(std::string_view s) {
  KeyHasher h;
  h.write_str(s);
  return h.finish();
}

}  // namespace kelp::text
