#include "base/common_affix.h"

#include <algorithm>
#include <cstring>

namespace base {
namespace {

// Texts are compared a block at a time (memcmp's wide loads), then a byte at a time in
// the block that differs.
constexpr std::size_t kCompareBlock = 4096;

}  // namespace

std::size_t common_prefix(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i + kCompareBlock <= n && std::memcmp(a.data() + i, b.data() + i, kCompareBlock) == 0) i += kCompareBlock;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

std::size_t common_suffix(std::string_view a, std::string_view b, std::size_t limit) {
  std::size_t i = 0;
  while (i + kCompareBlock <= limit && std::memcmp(a.data() + a.size() - i - kCompareBlock,
                                                   b.data() + b.size() - i - kCompareBlock, kCompareBlock) == 0) {
    i += kCompareBlock;
  }
  while (i < limit && a[a.size() - 1 - i] == b[b.size() - 1 - i]) ++i;
  return i;
}

}  // namespace base
