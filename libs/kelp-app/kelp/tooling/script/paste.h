#pragma once
// The clipboard contents of a scripted paste: text, optional HTML and RTF,
// and an optional PNG image read from a file and taken as the clipboard
// takes a picture, by its header.

#include <expected>
#include <string>

#include "json/value.h"
#include "kelp/runtime/clipboard_content.h"

namespace kelp::tooling::script {

// From an object with "text", "html", "rtf" and "png" (a file path).
std::expected<runtime::ClipboardContent, std::string> parse_paste(const json::Value& element);

}  // namespace kelp::tooling::script
