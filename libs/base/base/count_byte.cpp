#include "base/count_byte.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace base {
namespace {

constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFULL;
// A byte lane of the running sum holds at most this many matches.
constexpr std::size_t kWordsPerSum = 255;

// 1 in each byte of `v` that is zero, 0 in the others: a byte's top bit ends
// up set exactly when all of its bits were clear, with no carry between bytes.
std::uint64_t zero_byte_flags(std::uint64_t v) {
  const std::uint64_t low = (v & kLow7) + kLow7;
  return ~(low | v | kLow7) >> 7;
}

// The sum of the eight byte lanes of `lanes`.
std::size_t lane_sum(std::uint64_t lanes) {
  const std::uint64_t pairs = (lanes & kEvenBytes) + ((lanes >> 8) & kEvenBytes);
  return static_cast<std::size_t>((pairs * 0x0001000100010001ULL) >> 48);
}

}  // namespace

std::size_t count_byte(std::string_view text, char byte) {
  const std::uint64_t pattern = kOnes * static_cast<unsigned char>(byte);
  const std::size_t words = text.size() / 8;
  std::size_t count = 0;
  for (std::size_t first = 0; first < words; first += kWordsPerSum) {
    const std::size_t last = std::min(words, first + kWordsPerSum);
    std::uint64_t lanes = 0;
    for (std::size_t w = first; w < last; ++w) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + w * 8, sizeof word);
      lanes += zero_byte_flags(word ^ pattern);
    }
    count += lane_sum(lanes);
  }
  for (std::size_t i = words * 8; i < text.size(); ++i) count += text[i] == byte ? 1 : 0;
  return count;
}

}  // namespace base
