#pragma once
// The unit separator (0x1F) shown as a space by paint, the accessibility tree
// and snapshots.

#include <optional>
#include <string>
#include <string_view>

namespace kelp::el {

// Either the text itself, unchanged and not copied, or a copy with every 0x1F
// byte turned into a space.
class ShownText {
 public:
  explicit ShownText(std::string_view same) : same_(same) {}
  explicit ShownText(std::string copy) : copy_(std::move(copy)) {}
  std::string_view view() const { return copy_ ? std::string_view(*copy_) : same_; }
  bool copied() const { return copy_.has_value(); }

 private:
  std::string_view same_;
  std::optional<std::string> copy_;
};

ShownText unit_separators_to_spaces(std::string_view text);

// The text without its 0x1F bytes (a help text's title and key parts run together).
std::string strip_unit_separators(std::string_view text);

}  // namespace kelp::el
