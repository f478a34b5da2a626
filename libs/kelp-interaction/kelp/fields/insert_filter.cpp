#include "kelp/fields/insert_filter.h"

#include <optional>

#include "base/utf8.h"

namespace kelp::edit {
namespace {

enum class Rule : std::uint8_t { multi_line, single_line, secure_multi_line };

Rule rule_for(bool secure, std::optional<el::LineMode> line_mode) {
  if (line_mode == el::LineMode::Single) return Rule::single_line;
  if (line_mode == el::LineMode::Multi) return secure ? Rule::secure_multi_line : Rule::multi_line;
  return secure ? Rule::single_line : Rule::multi_line;
}

// C1 controls and the Unicode line and paragraph separators.
bool is_wide_control(char32_t c) { return (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

bool keeps(Rule rule, char32_t c) {
  switch (rule) {
    case Rule::single_line: return c >= 0x20 && !is_wide_control(c);
    case Rule::secure_multi_line: return (c >= 0x20 || c == U'\t' || c == U'\n') && !is_wide_control(c);
    case Rule::multi_line: return true;
  }
  return true;
}

// One step of the walk: the character at the front, or one raw byte when the
// text is not well-formed there (it passes as it stands, like any
// character the rules keep).
struct Step {
  std::optional<char32_t> c;
  std::size_t size = 1;
};

Step step_at(std::string_view rest) {
  if (const std::optional<base::Utf8Char> ch = base::decode_utf8_char(rest)) return {ch->value, ch->size};
  return {};
}

}  // namespace

std::string filter_inserted_text(bool secure, std::optional<el::LineMode> line_mode, std::string_view text) {
  const Rule rule = rule_for(secure, line_mode);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::string_view rest = text.substr(i);
    const Step s = step_at(rest);
    i += s.size;
    const char32_t c = s.c.value_or(0xFFFD);
    if (c == U'\r' && rule != Rule::single_line) {
      const bool pair = i < text.size() && text[i] == '\n';
      if (pair) {
        ++i;
        out.push_back('\n');
      } else {
        out.push_back(rule == Rule::secure_multi_line ? '\n' : '\r');
      }
      continue;
    }
    if (keeps(rule, c)) out.append(rest.substr(0, s.size));
  }
  return out;
}

}  // namespace kelp::edit
