#include "kelp/text/hash.h"

#include <cstring>

namespace kelp::text {

std::uint64_t digest_bytes(std::string_view bytes) {
  // Eight bytes at a time through the multiply-fold, then the tail.
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    h = KeyHasher::fold(h ^ w) + 0x243F6A8885A308D3ull;
  }
  std::uint64_t tail = 0;
  for (std::size_t k = 0; i + k < bytes.size(); ++k) {
    tail |= std::uint64_t(std::uint8_t(bytes[i + k])) << (8 * k);
  }
  return KeyHasher::fold(h ^ tail ^ 0x13198A2E03707344ull);
}

std::uint64_t hash_str(std::string_view s) {
  KeyHasher h;
  h.write_str(s);
  return h.finish();
}

}  // namespace kelp::text
