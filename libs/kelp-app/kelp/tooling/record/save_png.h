#pragma once
// One PNG file of an RGBA8 frame, encoded whole and then written into the
// file at the path, created or truncated: whatever stands there is written
// as it is (a FIFO is fed, a device takes the bytes), never replaced.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace kelp::tooling::record {

// Creates the path's missing folders; the error is the failure's text.
std::expected<void, std::string> save_png(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
                                          std::span<const std::uint8_t> rgba);

}  // namespace kelp::tooling::record
