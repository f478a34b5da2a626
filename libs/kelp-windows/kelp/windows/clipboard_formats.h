#pragma once
// The forms in which the clipboard worker offers a copy and reads a paste,
// apart from any windowing system: which forms a content goes out in, which
// forms a read asks for, and the content a read's gathered forms make.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelp/runtime/clipboard_content.h"

namespace kelp::windows::clipboard {

// `secret_hint` goes beside the text of a secret write: the password
// manager hint ("secret") that clipboard managers read to keep the text out
// of their history.
enum class Format : std::uint8_t { text, html, png, uri_list, secret_hint };

// How much a read takes: plain text only; text and HTML; or text, HTML, a
// PNG picture and a file list.
enum class ReadMode : std::uint8_t { text = 0, rich = 1, full = 2 };

// The most HTML a read takes; larger HTML is left out.
inline constexpr std::size_t kLargestHtml = std::size_t{4} << 20;

// The forms a copy goes out in, by the first rule that applies: a secret
// write's text with the hint that keeps it out of clipboard histories; a file
// list alone; a picture that decodes as PNG alone; HTML with the text; the text.
// RTF is never offered.
std::vector<Format> offered(const runtime::ClipboardContent& content);
// The forms a read of `mode` asks for, in the order they are read.
std::vector<Format> wanted(ReadMode mode);

// The raw bytes of each form a read obtained.
struct Gathered {
  std::optional<std::string> text;
  std::optional<std::string> html;
  std::optional<std::string> png;
  std::optional<std::string> uri_list;
};

// The content a read of `mode` gives: none when none of the forms it asks
// for was obtained (HTML outside 1 byte to 4 MiB, a PNG of a bad size and a
// list naming no local file count as not obtained). Texts left out are
// zero-filled.
std::optional<runtime::ClipboardContent> assemble(Gathered gathered, ReadMode mode);

// The bytes that `content` gives for `format` when it is offered.
std::string bytes_for(const runtime::ClipboardContent& content, Format format);

// What a read of `mode` finds while the process itself holds `content` on
// the clipboard: the same as another program's read of its offered forms.
std::optional<runtime::ClipboardContent> read_back(const runtime::ClipboardContent& content, ReadMode mode);

}  // namespace kelp::windows::clipboard
