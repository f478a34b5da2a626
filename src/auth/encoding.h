#pragma once
// URL-safe Base64 without padding, and random values from the OS generator.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talvo::auth {

std::string base64url_encode(std::string_view bytes);
// None when the text holds a character outside the URL-safe alphabet, padding,
// or a length that no byte sequence encodes to.
std::optional<std::string> base64url_decode(std::string_view text);

// `count` bytes from the kernel's cryptographically secure generator.
std::string random_bytes(std::size_t count);

}  // namespace talvo::auth
