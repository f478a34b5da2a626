#include "kelp/el/stamp_digest.h"

#include <string.h>

#include <array>
#include <cstddef>
#include <cstring>

#include "kelp/text/hash.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kelp::el {
namespace {

// Shorter texts go through the byte digest: for them the vectors' setup and final
// folding cost about what they save.
constexpr std::size_t kMinVectorBytes = 1024;

#if defined(__x86_64__)

// A stripe of 64 bytes meets eight key words starting at its place in its block of 16
// stripes; the block's end scrambles the lanes with eight words of their own. The key
// words are fixed pseudo-random numbers.
constexpr std::size_t kStripe = 64;
constexpr std::size_t kStripes = 16;
constexpr std::size_t kKeyWords = kStripes + 8;

constexpr std::uint64_t mix64(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

template <std::size_t N>
constexpr std::array<std::uint64_t, N> key_words(std::uint64_t seed) {
  std::array<std::uint64_t, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = mix64(seed + (i + 1) * 0x9E3779B97F4A7C15ull);
  return out;
}

alignas(32) constexpr std::array<std::uint64_t, kKeyWords> kKeys = key_words<kKeyWords>(0x243F6A8885A308D3ull);
alignas(32) constexpr std::array<std::uint64_t, 8> kScramble = key_words<8>(0x13198A2E03707344ull);
constexpr std::uint32_t kPrime = 0x9E3779B1u;

// Each 64-bit lane adds the product of its key-crossed halves and the lane beside it
// unkeyed: a byte reaches its lane's product and, as it is, the neighbour's sum.
[[gnu::target("avx2")]] inline void absorb(__m256i& acc, const char* bytes, const std::uint64_t* key) {
  const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  const __m256i dk = _mm256_xor_si256(d, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(key)));
  const __m256i product = _mm256_mul_epu32(dk, _mm256_srli_epi64(dk, 32));
  const __m256i swapped = _mm256_shuffle_epi32(d, _MM_SHUFFLE(1, 0, 3, 2));
  acc = _mm256_add_epi64(acc, _mm256_add_epi64(product, swapped));
}

[[gnu::target("avx2")]] inline void stripe(__m256i (&acc)[2], const char* bytes, std::size_t at) {
  absorb(acc[0], bytes, kKeys.data() + at);
  absorb(acc[1], bytes + 32, kKeys.data() + at + 4);
}

// Every lane folded and multiplied at a block's end, so that the sums of two blocks do
// not commute.
[[gnu::target("avx2")]] inline void scramble(__m256i& acc, const std::uint64_t* key) {
  __m256i a = _mm256_xor_si256(acc, _mm256_srli_epi64(acc, 47));
  a = _mm256_xor_si256(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(key)));
  const __m256i prime = _mm256_set1_epi32(static_cast<int>(kPrime));
  const __m256i low = _mm256_mul_epu32(a, prime);
  const __m256i high = _mm256_mul_epu32(_mm256_srli_epi64(a, 32), prime);
  acc = _mm256_add_epi64(low, _mm256_slli_epi64(high, 32));
}

[[gnu::target("avx2")]] std::uint64_t avx2_digest(std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
  __m256i acc[2] = {
      _mm256_set_epi64x(0x3C6EF372FE94F82Bll, 0x6A09E667F3BCC908ll, 0x510E527FADE682D1ll, 0x1F83D9ABFB41BD6Bll),
      _mm256_set_epi64x(0x5BE0CD19137E2179ll, 0x428A2F98D728AE22ll, 0x7137449123EF65CDll, 0x3956C25BF348B538ll)};
  constexpr std::size_t kBlock = kStripe * kStripes;
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    for (std::size_t s = 0; s < kStripes; ++s) stripe(acc, p + i + s * kStripe, s);
    scramble(acc[0], kScramble.data());
    scramble(acc[1], kScramble.data() + 4);
  }
  std::size_t s = 0;
  for (; i + kStripe <= n; i += kStripe, ++s) stripe(acc, p + i, s);
  if (i < n) {
    // The last bytes zero-filled to a stripe; the length, folded in below, tells them
    // from the same bytes followed by zeros. The copy is zero-filled again after: the
    // text may be a secret, and the stack it lies on is released.
    alignas(32) std::array<char, kStripe> last{};
    std::memcpy(last.data(), p + i, n - i);
    stripe(acc, last.data(), s);
    explicit_bzero(last.data(), last.size());
  }
  alignas(32) std::array<std::uint64_t, 8> lanes{};
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes.data()), acc[0]);
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes.data() + 4), acc[1]);
  text::PairLane h;
  for (std::size_t k = 0; k < lanes.size(); k += 2) h.absorb(lanes[k], lanes[k + 1]);
  h.absorb(n, 0xB8E1AFED6A267E96ull);
  return h.finish();
}

#endif

}  // namespace

namespace detail {

bool stamp_vectors() {
#if defined(__x86_64__)
  static const bool on = __builtin_cpu_supports("avx2") != 0;
  return on;
#else
  return false;
#endif
}

std::uint64_t vector_text_digest(std::string_view text) {
#if defined(__x86_64__)
  return avx2_digest(text);
#else
  return text::digest_bytes(text);
#endif
}

}  // namespace detail

std::uint64_t stamp_text_digest(std::string_view text) {
  if (text.size() >= kMinVectorBytes && detail::stamp_vectors()) return detail::vector_text_digest(text);
  return text::digest_bytes(text);
}

}  // namespace kelp::el
