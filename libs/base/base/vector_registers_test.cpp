#include "base/vector_registers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string_view>

namespace base {
namespace {

#if defined(__x86_64__)

constexpr std::string_view kSecret = "Zq7#kP2~vX9$mW4&bN8*hJ3^tR6!yL5@";  // one whole register
using Dump = std::array<unsigned char, 16 * 32>;

#define TALVO_EACH_YMM(OP) \
  OP(0) OP(1) OP(2) OP(3) OP(4) OP(5) OP(6) OP(7) OP(8) OP(9) OP(10) OP(11) OP(12) OP(13) OP(14) OP(15)
#define TALVO_LOAD(n) "vmovdqu (%0), %%ymm" #n "\n\t"
#define TALVO_STORE(n) "vmovdqu %%ymm" #n ", " #n "*32(%0)\n\t"
#define TALVO_CLOBBERS                                                                                                \
  "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", \
      "xmm14", "xmm15", "memory"

[[gnu::target("avx"), gnu::noinline]] void load_secret_into_every_register() {
  asm volatile(TALVO_EACH_YMM(TALVO_LOAD) : : "r"(kSecret.data()) : TALVO_CLOBBERS);
}

[[gnu::target("avx"), gnu::noinline]] void store_every_register(Dump& out) {
  asm volatile(TALVO_EACH_YMM(TALVO_STORE) : : "r"(out.data()) : "memory");
}

[[gnu::target("avx"), gnu::noinline]] Dump load_and_store_at_once() {
  Dump out{};
  // Both through the one pointer register: the secret first, then the dump over it.
  std::memcpy(out.data(), kSecret.data(), kSecret.size());
  asm volatile(TALVO_EACH_YMM(TALVO_LOAD) TALVO_EACH_YMM(TALVO_STORE) : : "r"(out.data()) : TALVO_CLOBBERS);
  return out;
}

// How many of the sixteen registers in `dump` hold four consecutive bytes of the secret.
int registers_with_secret(const Dump& dump) {
  int found = 0;
  for (std::size_t r = 0; r < 16; ++r) {
    const std::string_view reg(reinterpret_cast<const char*>(dump.data()) + r * 32, 32);
    for (std::size_t i = 0; i + 4 <= kSecret.size(); ++i) {
      if (reg.find(kSecret.substr(i, 4)) != std::string_view::npos) {
        ++found;
        break;
      }
    }
  }
  return found;
}

TEST(ZeroVectorRegisters, LeavesNoByteOfWhatTheyHeld) {
  if (!__builtin_cpu_supports("avx")) GTEST_SKIP() << "the registers are read with AVX";
  // The reading itself sees the secret in every register it was put in.
  EXPECT_EQ(registers_with_secret(load_and_store_at_once()), 16);

  load_secret_into_every_register();
  zero_vector_registers();
  Dump after{};
  store_every_register(after);
  EXPECT_EQ(registers_with_secret(after), 0);
}

#endif

}  // namespace
}  // namespace base
