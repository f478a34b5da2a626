/*
 * Hashes a display list to 64 bits. instance_hash puts the byte length and the instances' raw
 * bytes into one buffer, and siphash13 feeds that to Sip in eight-byte words, with one round per
 * word and three to finish.
 */
#include "kelp/motion_gate/record/frame_hash.h"

#include <bit>
#include <cstring>
#include <vector>

namespace kelp::motion_gate {
namespace {

struct Sip {
  std::uint64_t v0 = 0x736f6d6570736575ull, v1 = 0x646f72616e646f6dull, v2 = 0x6c7967656e657261ull,
                v3 = 0x7465646279746573ull;
  void round() {
    v0 += v1, v1 = std::rotl(v1, 13), v1 ^= v0, v0 = std::rotl(v0, 32);
    v2 += v3, v3 = std::rotl(v3, 16), v3 ^= v2;
    v0 += v3, v3 = std::rotl(v3, 21), v3 ^= v0;
    v2 += v1, v1 = std::rotl(v1, 17), v1 ^= v2, v2 = std::rotl(v2, 32);
  }
  // The word enters v3 before the round and v0 after it; another order gives another hash.
  void word(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

// Little-endian on every machine: bytes 1, 2 give 0x0201. n is at most 8, and 0 gives 0.
std::uint64_t load(const std::uint8_t* p, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return v;
}

}  // namespace

std::uint64_t siphash13(std::span<const std::uint8_t> bytes) {
  Sip s;
  const std::size_t whole = bytes.size() / 8 * 8;
  for (std::size_t i = 0; i < whole; i += 8) s.word(load(bytes.data() + i, 8));
  // The last word carries the 0 to 7 leftover bytes with the length's low byte on top. It is sent
  // even when nothing is left over, so 16 bytes make three words.
  s.word(load(bytes.data() + whole, bytes.size() - whole) | (static_cast<std::uint64_t>(bytes.size() & 0xff) << 56));
  s.v2 ^= 0xff;
  for (int i = 0; i < 3; ++i) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::uint64_t instance_hash(std::span<const draw::Instance> instances) {
  const std::uint64_t length = instances.size() * sizeof(draw::Instance);
  std::vector<std::uint8_t> bytes(8 + length);
  for (int i = 0; i < 8; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
  // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (length > 0) std::memcpy(bytes.data() + 8, instances.data(), length);
  return siphash13(bytes);
}

}  // namespace kelp::motion_gate
