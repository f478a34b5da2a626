#pragma once
// A node's own key: the element's key, or none. It reads like an optional string and
// holds one pointer to a shared block of the thread's block pool that keeps a count and
// the bytes, so the node record a steady commit writes for every element and reads for
// every previous one carries eight bytes of key where an optional string took forty. A
// node that takes over a node with the same key shares that node's block. The count is
// not atomic: a key, as the node, stays on the UI thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kelp::commit {

class OwnKey {
 public:
  OwnKey() = default;
  OwnKey(std::nullopt_t) {}
  OwnKey(std::string_view key);
  OwnKey(const char* key) : OwnKey(std::string_view(key)) {}
  OwnKey(const std::string& key) : OwnKey(std::string_view(key)) {}
  OwnKey(const std::optional<std::string>& key);
  OwnKey(const OwnKey& other) noexcept : block_(other.block_) {
    if (block_ != nullptr) retain(*block_);
  }
  OwnKey(OwnKey&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  OwnKey& operator=(const OwnKey& other) noexcept {
    OwnKey copy(other);
    swap(copy);
    return *this;
  }
  OwnKey& operator=(OwnKey&& other) noexcept {
    OwnKey moved(std::move(other));
    swap(moved);
    return *this;
  }
  ~OwnKey() {
    if (block_ != nullptr && --block_->count == 0) [[unlikely]]
      release(block_);
  }

  explicit operator bool() const { return block_ != nullptr; }
  bool has_value() const { return block_ != nullptr; }
  // The key; the node must have one.
  std::string_view operator*() const { return {block_->bytes(), block_->size}; }
  // `key->size()` and the like read the key as a view.
  struct Arrow {
    std::string_view view;
    const std::string_view* operator->() const { return &view; }
  };
  Arrow operator->() const { return {**this}; }
  // The key; throws `std::bad_optional_access` when there is none, as an optional does.
  std::string_view value() const;
  std::string_view value_or(std::string_view fallback) const { return block_ != nullptr ? **this : fallback; }
  operator std::optional<std::string_view>() const {
    return block_ != nullptr ? std::optional<std::string_view>(**this) : std::nullopt;
  }
  // The key as an owned optional string, for records that outlive the node.
  std::optional<std::string> copy() const {
    return block_ != nullptr ? std::optional<std::string>(std::string(**this)) : std::nullopt;
  }
  void reset() { *this = OwnKey(); }
  // Where the key's block lies (null without a key), for a prefetch: reading the key
  // itself would wait for the block. Two keys at the same address share their block.
  const void* block_address() const { return block_; }
  void swap(OwnKey& other) noexcept { std::swap(block_, other.block_); }

  friend bool operator==(const OwnKey& a, const OwnKey& b) {
    return a.block_ == b.block_ || (a && b && *a == *b);
  }
  friend bool operator==(const OwnKey& a, std::string_view b) { return a && *a == b; }
  friend bool operator==(const OwnKey& a, const std::string& b) { return a && *a == b; }
  friend bool operator==(const OwnKey& a, const char* b) { return a && *a == b; }
  friend bool operator==(const OwnKey& a, const std::optional<std::string>& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
  }
  friend bool operator==(const OwnKey& a, std::nullopt_t) { return !a; }

 private:
  // The count and the size, then the bytes and a terminating zero.
  struct Block {
    std::uint32_t count = 1;
    std::uint32_t size = 0;
    const char* bytes() const { return reinterpret_cast<const char*>(this + 1); }
  };
  // One more holder of the block. A count at its limit stops the program, as a
  // shared record's does: wrapped around, it would free the block under the
  // holders it has.
  static void retain(Block& block) noexcept {
    if (block.count == UINT32_MAX) [[unlikely]]
      count_overflow();
    ++block.count;
  }
  [[noreturn]] static void count_overflow() noexcept;
  static void release(Block* block) noexcept;
  Block* block_ = nullptr;
};

}  // namespace kelp::commit
