/*
 * Climbs from a directory to the nearest .env, reads it whole and scans it line by line. The
 * scanner checks the name on a trimmed line, then hands the raw text after "=" to the value
 * parser, which reports how far it read, so that a quoted value can cover several lines.
 */
#include "main/dotenv.h"

#include <fstream>
#include <iterator>

namespace talvo::main {
namespace {

bool name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool name_char(char c) { return name_start(c) || (c >= '0' && c <= '9') || c == '.'; }
bool blank(char c) { return c == ' ' || c == '\t'; }

// A carriage return is dropped only at the end, which lets files with CRLF line ends parse.
std::string_view trim(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The value after "=": quoted, or bare up to a " #" comment. `rest` may span
// further lines for a quoted value; `used` tells how much of it was consumed.
std::optional<std::string> parse_value(std::string_view rest, std::size_t& used) {
  std::size_t i = 0;
  while (i < rest.size() && blank(rest[i])) ++i;
  if (i < rest.size() && (rest[i] == '"' || rest[i] == '\'')) {
    const char quote = rest[i++];
    std::string out;
    while (i < rest.size() && rest[i] != quote) {
      char c = rest[i++];
      // Single quotes take a backslash literally.
      if (quote == '"' && c == '\\' && i < rest.size()) {
        const char e = rest[i++];
        switch (e) {
          case 'n': c = '\n'; break;
          case 'r': c = '\r'; break;
          case 't': c = '\t'; break;
          case '"': c = '"'; break;
          case '\\': c = '\\'; break;
          // An unknown escape keeps its backslash: \d stays \d.
          default: out += '\\'; c = e; break;
        }
      }
      out += c;
    }
    if (i >= rest.size()) return std::nullopt;  // unterminated
    ++i;
    // Only blanks or a comment may follow the closing quote on its line.
    std::size_t end = rest.find('\n', i);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view tail = trim(rest.substr(i, end - i));
    if (!tail.empty() && tail.front() != '#') return std::nullopt;
    used = end;
    return out;
  }
  std::size_t end = rest.find('\n');
  if (end == std::string_view::npos) end = rest.size();
  std::string_view value = rest.substr(0, end);
  for (std::size_t k = 0; k < value.size(); ++k) {
    // A "#" inside a word belongs to the value: a#b stays whole, while "a #b" gives a.
    if (value[k] == '#' && (k == 0 || blank(value[k - 1]))) {
      value = value.substr(0, k);
      break;
    }
  }
  used = end;
  return std::string(trim(value));
}

}  // namespace

std::vector<DotenvEntry> parse_dotenv(std::string_view text) {
  std::vector<DotenvEntry> entries;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t line_end = text.find('\n', pos);
    if (line_end == std::string_view::npos) line_end = text.size();
    std::string_view line = trim(text.substr(pos, line_end - pos));
    // One past the end on a last line without a newline, which ends the loop.
    std::size_t next = line_end + 1;

    if (line.starts_with("export ")) line = trim(line.substr(7));
    if (!line.empty() && line.front() != '#' && name_start(line.front())) {
      std::size_t n = 0;
      while (n < line.size() && name_char(line[n])) ++n;
      const std::string_view name = line.substr(0, n);
      std::size_t k = n;
      while (k < line.size() && blank(line[k])) ++k;
      if (k < line.size() && line[k] == '=') {
        // The value may run over several lines when quoted, so parse from the raw text.
        const std::size_t value_start = static_cast<std::size_t>(line.data() + k + 1 - text.data());
        std::size_t used = 0;
        auto value = parse_value(text.substr(value_start), used);
        if (value) {
          // Steps over the value and its newline: in "A=1\nB=2" the value starts at 2 and uses 1,
          // so the next line starts at 4. After a value that fails, only its first line is
          // skipped.
          next = value_start + used + 1;
          if (value->find('\0') == std::string::npos) entries.push_back({std::string(name), std::move(*value)});
        }
      }
    }
    pos = next;
  }
  return entries;
}

std::optional<std::filesystem::path> find_dotenv(const std::filesystem::path& start) {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::absolute(start, ec);
  if (ec) return std::nullopt;
  while (true) {
    const std::filesystem::path candidate = dir / ".env";
    // An error while looking counts as not found, and the climb goes on.
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    // True of the root, whose own .env has been tried by then; its parent is itself, so without
    // this the loop would not end.
    if (!dir.has_relative_path()) return std::nullopt;
    dir = dir.parent_path();
  }
}

std::vector<DotenvEntry> read_dotenv(const std::filesystem::path& start) {
  const auto path = find_dotenv(start);
  if (!path) return {};
  std::ifstream in(*path, std::ios::binary);
  if (!in) return {};
  // Read in one piece, because a quoted value may cross lines.
  const std::string text(std::istreambuf_iterator<char>(in), {});
  return parse_dotenv(text);
}

}  // namespace talvo::main
