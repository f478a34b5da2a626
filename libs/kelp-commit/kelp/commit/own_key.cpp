/*
 * Builds a key's block in the thread's block pool and hands it back when the last holder goes. The
 * byte count is worked out anew from the stored size on return, so the size must stay as it was at
 * creation.
 */
#include "kelp/commit/own_key.h"

#include <cstring>
#include <new>

#include "base/block_pool.h"
#include "base/fatal.h"

namespace kelp::commit {
namespace {

// Eight bytes of count and size, the text, then its zero: "row" takes 8 + 3 + 1 = 12.
std::size_t block_bytes(std::uint32_t size) { return 8 + std::size_t{size} + 1; }

}  // namespace

OwnKey::OwnKey(std::string_view key) {
  if (key.size() >= UINT32_MAX) base::fatal("element key too long");
  const auto size = static_cast<std::uint32_t>(key.size());
  static_assert(sizeof(Block) == 8);
  void* const memory = base::block_pool::take(block_bytes(size));
  block_ = ::new (memory) Block{.count = 1, .size = size};
  char* const bytes = reinterpret_cast<char*>(block_ + 1);
  if (size != 0) std::memcpy(bytes, key.data(), size);
  bytes[size] = '\0';
}

OwnKey::OwnKey(const std::optional<std::string>& key) {
  // An empty string still gets a block; a null `block_` means no key.
  if (key) *this = OwnKey(std::string_view(*key));
}

std::string_view OwnKey::value() const {
  if (block_ == nullptr) throw std::bad_optional_access();
  return **this;
}

void OwnKey::count_overflow() noexcept { base::fatal("element key reference count overflow"); }

void OwnKey::release(Block* block) noexcept {
  const std::size_t bytes = block_bytes(block->size);
  block->~Block();
  base::block_pool::give(block, bytes);
}

}  // namespace kelp::commit
