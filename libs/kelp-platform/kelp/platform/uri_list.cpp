/*
 * Converts between `text/uri-list` text and file paths, one line at a time. Reading skips what it
 * cannot use and goes on; writing escapes byte by byte, so reading its output gives the same
 * paths.
 */
#include "kelp/platform/uri_list.h"

#include <optional>
#include <string>

#include "base/file_uri.h"

namespace kelp::platform {
namespace {

bool unreserved_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

std::vector<std::filesystem::path> file_paths_of_uri_list(std::string_view list) {
  std::vector<std::filesystem::path> out;
  while (!list.empty()) {
    const std::size_t end = list.find('\n');
    std::string_view line = list.substr(0, end);
    // Cut before the line is judged, so each `continue` below still moves on and the loop ends.
    list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.starts_with('#')) continue;
    if (std::optional<std::string> path = base::path_of_file_uri(line)) out.emplace_back(std::move(*path));
  }
  return out;
}

std::string uri_list_of_paths(const std::vector<std::string>& paths) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const std::string& path : paths) {
    // A NUL would be offered as %00, naming the shorter path before it to a reader that
    // stops there; no file has such a path.
    if (!path.starts_with('/') || path.find('\0') != std::string::npos) continue;
    out += "file://";
    for (const char c : path) {
      const auto b = static_cast<unsigned char>(c);
      if (unreserved_letter(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
        out += c;
      } else {
        // Works on bytes, not characters: é in UTF-8 is C3 A9 and becomes %C3%A9. The unsigned
        // copy keeps both table indexes within 0 to 15.
        out += '%';
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
      }
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace kelp::platform
