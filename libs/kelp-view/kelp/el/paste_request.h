#pragma once
// A paste on its way from the clipboard to a text field or to the window's
// paste handler: the plain text, the sanitised HTML when the clipboard had
// some, the RTF a scripted paste carries, the picture a target that decides
// for itself is handed, and the paste mode the host chose for the target.

#include <cstdint>
#include <optional>
#include <string>

#include "kelp/runtime/clipboard_content.h"

namespace kelp::el {

// How a paste reaches its target: as plain text only, as rich text, or as the
// target's own paste handler decides.
enum class PasteMode : std::uint8_t { PlainText, RichText, TargetDecides };

struct PasteRequest {
  std::string text;
  std::optional<std::string> html;
  std::optional<std::string> rtf;
  // A PNG picture, never decoded on its way.
  std::optional<runtime::ClipboardImage> image;
  PasteMode mode = PasteMode::PlainText;
  // The clipboard still held this program's own rich copy: its pills are trusted.
  bool own_rich = false;
};

}  // namespace kelp::el
