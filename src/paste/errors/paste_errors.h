#pragma once
// The paste errors that callers act on, recognised by type.

#include <string>
#include <utility>

#include "base/error.h"

namespace talvo::paste {

// The paste can't start yet and nothing has changed; the queue tries again later.
struct PasteBusy {
  std::string message() const { return "The previous paste or shortcut is still finishing"; }
  std::string debug() const { return "PasteBusy"; }
};

// The text was pasted but the earlier clipboard could not be put back. Carries
// the innermost text of the restoration's error.
struct ClipboardRestoreFailed {
  std::string text;
  std::string message() const { return text; }
};

// `error` with the same texts, its innermost layer marked as a restoration failure.
base::Error as_restore_failure(const base::Error& error);

// The paste failed and the clipboard could not be restored either: one message
// naming both, keeping the paste failure's causes, not marked as a restoration failure.
base::Error paste_and_restore_failed(const base::Error& paste, const base::Error& restore);

}  // namespace talvo::paste
