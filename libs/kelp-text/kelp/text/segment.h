#pragma once
// Text segmentation over ICU without handing it a copy it keeps: the text is converted
// into a UTF-16 buffer that we own, ICU reads it in place, and the buffer is overwritten
// with zeros when it is released (the text may be secret).

#include <cstdint>
#include <string_view>
#include <vector>

namespace kelp::text {

// The two buffers of a short text are taken from the thread's spares and given back,
// wiped, when it goes: a label laid out every frame takes no heap block for them.
class Utf16Text {
 public:
  explicit Utf16Text(std::string_view utf8);
  ~Utf16Text();
  Utf16Text(const Utf16Text&) = delete;
  Utf16Text& operator=(const Utf16Text&) = delete;

  const char16_t* data() const { return units_.data(); }
  std::int32_t size() const { return static_cast<std::int32_t>(units_.size()); }
  // The UTF-8 byte offset of a UTF-16 index (the text length at the end).
  std::uint32_t byte_at(std::int32_t unit) const { return to_byte_[static_cast<std::size_t>(unit)]; }

 private:
  std::vector<char16_t> units_;
  std::vector<std::uint32_t> to_byte_;
};

enum class Boundary { grapheme, line, word };

// Boundary offsets in bytes, from 0 to the text length inclusive.
std::vector<std::uint32_t> boundaries(const Utf16Text& text, Boundary kind);
// The same into `out`, whose earlier contents are dropped (its capacity kept).
void boundaries(const Utf16Text& text, Boundary kind, std::vector<std::uint32_t>& out);

// Line-break opportunities of a secret text: after each run of spaces. ICU's dictionary
// breakers keep copies of the text they segment, so a secret text never reaches them.
std::vector<std::uint32_t> secret_line_boundaries(std::string_view text);

}  // namespace kelp::text
