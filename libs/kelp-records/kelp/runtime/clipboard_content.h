#pragma once
// What is put on or read from the clipboard, and a handler's one-shot read of
// it. Clipboard text may be a password or other private text: every text of
// a content is zero-filled, over its whole buffer, when the content is
// released.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/el/states.h"

namespace kelp::runtime {

class Tx;

// The bytes of a PNG file, shared and never changed, with the picture's size.
struct ClipboardImage {
  std::shared_ptr<const std::vector<std::uint8_t>> png;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  // Accepts PNG bytes by their header alone (the picture is not decoded);
  // none for anything that is not a PNG of a sensible size.
  static std::optional<ClipboardImage> from_png(std::vector<std::uint8_t> bytes);
};

struct ClipboardContent {
  std::string text;                  // always present, possibly empty
  std::vector<std::string> files;    // file paths
  std::optional<std::string> html;   // the same content as HTML
  std::optional<std::string> rtf;
  std::optional<ClipboardImage> image;
  // Set on a read when the clipboard still holds the rich copy this process wrote.
  bool own_rich = false;

  // Zero-fills `text`, `html` and `rtf` before their memory goes.
  ~ClipboardContent();
};

// Called once with the clipboard's content when a handler's read is answered.
using ClipboardReadCallback = std::move_only_function<void(const el::HandlerStates&, const ClipboardContent&, Tx&)>;
// Shared between copies of a transaction; the callback is taken out when the
// runtime registers the read, so it is registered at most once.
using ClipboardReadCell = std::shared_ptr<std::optional<ClipboardReadCallback>>;

}  // namespace kelp::runtime
