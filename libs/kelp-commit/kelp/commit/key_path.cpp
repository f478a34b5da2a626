#include "kelp/commit/key_path.h"

#include <charconv>

namespace kelp::commit::key_path {

void push(std::string& path, const std::optional<std::string>& key, std::uint64_t sibling_index) {
  if (!path.empty()) path.push_back('/');
  if (key) {
    path.append(*key);
    return;
  }
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, sibling_index).ptr;
  path.push_back('#');
  path.append(digits, end);
}

std::string join(std::string_view parent, const std::optional<std::string>& key, std::uint64_t sibling_index) {
  std::string path(parent);
  push(path, key, sibling_index);
  return path;
}

bool is_self_or_below(std::string_view path, std::string_view ancestor) {
  return path.starts_with(ancestor) && (path.size() == ancestor.size() || path[ancestor.size()] == '/');
}

}  // namespace kelp::commit::key_path
