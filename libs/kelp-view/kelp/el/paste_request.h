#pragma once
// A paste on its way from the clipboard to a text field or to the window's
// paste handler: the plain text, the sanitised HTML when the clipboard had
// some, and the paste mode the host chose for the target.

#include <cstdint>
#include <optional>
#include <string>

namespace kelp::el {

struct PasteRequest {
  std::string text;
  std::optional<std::string> html;
  // 0 plain text only, 1 rich text, 2 the target's own paste handler decides.
  std::uint8_t mode = 0;
};

}  // namespace kelp::el
