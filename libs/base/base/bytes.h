#pragma once
// The bytes of a plain record or array, for uploads and copies that take bytes.

#include <cstddef>
#include <span>

namespace base {

inline std::span<const std::byte> bytes_of(const void* data, std::size_t n) {
  return {static_cast<const std::byte*>(data), n};
}

}  // namespace base
