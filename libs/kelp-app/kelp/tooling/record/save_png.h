#pragma once
// One PNG file of an RGBA8 frame, written whole: a reader finds the old file
// or the new one, never a short one, and a link at the path is replaced
// rather than followed.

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
