#pragma once
// The clipboard contents of a scripted paste: text, optional HTML and RTF,
// and an optional PNG image read from a file and checked by its header.

#include <cstdint>
#include <expected>
#include <string>

#include "json/value.h"
#include "kelp/tooling/script/script_event.h"

namespace kelp::tooling::script {

// The clipboard's largest image.
inline constexpr std::size_t kMaxImageBytes = 33'554'432;

// From an object with "text", "html", "rtf" and "png" (a file path).
std::expected<PastePayload, std::string> parse_paste(const json::Value& element);

// The image of PNG bytes: at least 24 bytes and at most the clipboard's
// largest image, the signature and an IHDR chunk first, a width and a height
// above 0 with at most 67,108,864 pixels. None otherwise.
std::optional<PasteImage> png_image(std::vector<std::uint8_t> bytes);

}  // namespace kelp::tooling::script
