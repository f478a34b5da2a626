/*
 * Walks the list line by line, keeping the lines that base::path_of_file_uri turns into a path.
 */
#include "kelp/platform/uri_list.h"

#include <optional>
#include <string>

#include "base/file_uri.h"

namespace kelp::platform {

std::vector<std::filesystem::path> file_paths_of_uri_list(std::string_view list) {
  std::vector<std::filesystem::path> out;
  while (!list.empty()) {
    const std::size_t end = list.find('\n');
    std::string_view line = list.substr(0, end);
    // Without a further break the rest becomes empty, which ends the loop after this last line.
    list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.starts_with('#')) continue;
    if (std::optional<std::string> path = base::path_of_file_uri(line)) out.emplace_back(std::move(*path));
  }
  return out;
}

}  // namespace kelp::platform
