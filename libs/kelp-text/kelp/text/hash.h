#pragma once
// The hash behind every text cache key: a 64-bit state folded through a 128-bit product.

#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kelp::text {

// A fast non-cryptographic digest of bytes, the same everywhere in the process.
std::uint64_t digest_bytes(std::string_view bytes);

class KeyHasher {
 public:
  static std::uint64_t fold(std::uint64_t x) {
    __extension__ using u128 = unsigned __int128;
    u128 p = static_cast<u128>(x) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::uint64_t>(p) ^ static_cast<std::uint64_t>(p >> 64);
  }
  void write(std::uint64_t v) { s_ = fold(s_) ^ v ^ 0x243F6A8885A308D3ull; }
  void write_bool(bool v) { write(v ? 1 : 0); }
  void write_f32(float v) { write(std::bit_cast<std::uint32_t>(v)); }
  void write_str(std::string_view s) {
    write(digest_bytes(s) ^ static_cast<std::uint64_t>(s.size()));
    write(0xFF);
  }
  std::uint64_t finish() const { return fold(s_); }

 private:
  std::uint64_t s_ = 0;
};

// Two words at a time through one 128-bit product: the lane keeps two state words, each
// crossed with one input word before they are multiplied, so that a factor is small only
// where an input word matches the state it meets. The product's halves, each with the
// other factor added back, are the new state: a zero factor loses nothing the other carries.
// Half the products of `KeyHasher` for the same words, and no weaker mixing.
struct PairLane {
  std::uint64_t a = 0x9E3779B97F4A7C15ull, b = 0x452821E638D01377ull;
  void absorb(std::uint64_t w0, std::uint64_t w1) {
    __extension__ using u128 = unsigned __int128;
    const std::uint64_t x = a ^ w0, y = b ^ w1;
    const u128 p = static_cast<u128>(x) * y;
    a = static_cast<std::uint64_t>(p) + y;
    b = static_cast<std::uint64_t>(p >> 64) + x;
  }
  std::uint64_t finish() const { return KeyHasher::fold(KeyHasher::fold(a ^ 0x13198A2E03707344ull) ^ b); }
};

// The hash of one string.
std::uint64_t hash_str(std::string_view s);

// The multiply-rotate hash of glyph keys: h = (rotl(h, 5) ^ field) * K per field.
inline std::uint64_t fx_step(std::uint64_t h, std::uint64_t field) {
  return (std::rotl(h, 5) ^ field) * 0x517cc1b727220a95ull;
}

}  // namespace kelp::text
