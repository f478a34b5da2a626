#pragma once
// A node's role: the static text the element's builders name it by ("group", "text",
// "button" and the like), read as a string view. Held in eight bytes, where a view takes
// sixteen: the text's address, with its length in the top sixteen bits, which no
// user-space address on x86-64 uses. Every pass of a frame walks the node records, and the
// steady flatten writes one for every element: each byte of the record is paid for ten
// thousand times a frame.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/fatal.h"

namespace kelp::commit {

class NodeRole {
 public:
  NodeRole() : bits_(pack(kGroup)) {}
  // Inline: the flatten sets one for every node.
  NodeRole(std::string_view role) : bits_(pack(role)) {
    if ((address_of(role) & ~kAddressMask) != 0 || (role.size() >> (64 - kSizeShift)) != 0) [[unlikely]]
      base::fatal("node role outside what a role holds");
  }
  NodeRole(const char* role) : NodeRole(std::string_view(role)) {}

  std::string_view view() const {
    return {reinterpret_cast<const char*>(bits_ & kAddressMask), static_cast<std::size_t>(bits_ >> kSizeShift)};
  }
  operator std::string_view() const { return view(); }
  bool empty() const { return (bits_ >> kSizeShift) == 0; }
  std::size_t size() const { return static_cast<std::size_t>(bits_ >> kSizeShift); }

  friend bool operator==(NodeRole a, NodeRole b) { return a.view() == b.view(); }
  friend bool operator==(NodeRole a, std::string_view b) { return a.view() == b; }
  friend bool operator==(NodeRole a, const char* b) { return a.view() == b; }
  friend bool operator==(NodeRole a, const std::string& b) { return a.view() == b; }

 private:
  static constexpr unsigned kSizeShift = 48;
  static constexpr std::uint64_t kAddressMask = (std::uint64_t{1} << kSizeShift) - 1;
  static constexpr std::string_view kGroup = "group";
  static std::uintptr_t address_of(std::string_view text) { return reinterpret_cast<std::uintptr_t>(text.data()); }
  static std::uint64_t pack(std::string_view text) {
    return (static_cast<std::uint64_t>(text.size()) << kSizeShift) | address_of(text);
  }
  std::uint64_t bits_;
};

}  // namespace kelp::commit
