#pragma once
// Copy for a transcript that was not pasted: the text stays on the clipboard.

#include <expected>
#include <string_view>

#include "base/error.h"

namespace talvo::platform {

// Places `text` on CLIPBOARD as plain UTF-8 text; on Wayland falls back to wl-copy.
std::expected<void, base::Error> copy_with_wl_copy(std::string_view text);

}  // namespace talvo::platform
