#pragma once
// The clipboard requests a window's frames leave for its host: a clear and
// the last write. The host hands them to the clipboard worker after the frame.

#include <optional>

#include "kelp/runtime/tx.h"

namespace kelp::runtime {

struct ClipboardRequests {
  bool clear = false;
  std::optional<ClipboardContent> write;

  // Takes the frame transaction's clipboard requests; a later write replaces
  // an earlier one that the host has not taken yet.
  void take(Tx& tx) {
    clear |= std::exchange(tx.clear_clipboard, false);
    if (tx.clipboard) write = std::exchange(tx.clipboard, std::nullopt);
  }
};

}  // namespace kelp::runtime
