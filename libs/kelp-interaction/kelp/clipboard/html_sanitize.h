#pragma once
// The cleaning every pasted HTML text gets before anything parses it: one
// forward pass, no document tree, that copies text, rewrites tags with only
// their safe attributes, and drops elements, attributes, URLs and style text
// that could run code, load resources or break out of the markup.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelp::clipboard::html {

// The longest HTML text cleaned; longer input is cut at a character boundary.
inline constexpr std::size_t kMaxSanitizedBytes = std::size_t{4} << 20;

struct SanitizedAttr {
  std::string name;                  // lower case
  std::optional<std::string> value;  // as written
};

struct SanitizedTag {
  std::string name;  // lower case
  std::vector<SanitizedAttr> attrs;
  std::size_t end = 0;  // just after the closing '>'
  bool self_closing = false;
};

struct Sanitized {
  std::string html;
  // False when malformed markup ended the pass early: `html` holds only what
  // came before the fault.
  bool complete = true;
};

Sanitized sanitize_checked(std::string_view html);
std::string sanitize(std::string_view html);

// The tag whose text follows "<" or "</"; none when it is unterminated.
std::optional<SanitizedTag> parse_tag(std::string_view rest);
void write_tag(const SanitizedTag& tag, std::string& out);
std::string decode_entities(std::string_view text);
bool is_safe_url(std::string_view value, bool data_images);
// A data URL of a PNG, JPEG, GIF or WebP picture: "data:image/" and the type,
// byte for byte, followed by ";" or ",".
bool is_image_data_url(std::string_view text);
bool is_safe_css(std::string_view css);
bool is_safe_css_value(std::string_view css);

// What a paste hands on of a clipboard's HTML: the cleaned HTML, or none when
// malformed markup cut it short while the clipboard also offers a plain text,
// so the paste takes the whole plain text rather than the part before the fault.
std::optional<std::string> clean_pasted_html(std::string_view html, std::string_view plain);

}  // namespace kelp::clipboard::html
