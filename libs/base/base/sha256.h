#pragma once
// SHA-256 digests.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

std::array<std::uint8_t, 32> sha256(std::string_view bytes);
// The digest as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);
// Bytes as lower-case hexadecimal digits, two per byte.
std::string hex_lower(const std::uint8_t* bytes, std::size_t size);

}  // namespace base
