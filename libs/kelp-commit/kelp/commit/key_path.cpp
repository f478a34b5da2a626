#include "kelp/commit/key_path.h"


namespace kelp::commit::key_path {

void push(std::string& path, const std::optional<std::string>& key, std::uint64_t sibling_index) {
  if (key) {
    // The separator and the key written at once: two appends measured as one more
    // call and capacity check a node.
    const std::size_t at = path.size();
    const std::size_t separator = at == 0 ? 0 : 1;
    const std::size_t n = key->size();
    const std::size_t length = at + separator + n;
    path.resize_and_overwrite(length, [&](char* buffer, std::size_t) {
      if (separator != 0) buffer[at] = '/';
      std::char_traits<char>::copy(buffer + at + separator, key->data(), n);
      return length;
    });
    return;
  }
  // The segment is written backwards into a buffer and appended at once: every node
  // pushes one, and the separate appends of separator, sign and digits cost more than
  // writing the digits.
  char segment[24];
  char* const end = segment + sizeof segment;
  char* start = end;
  do {
    *--start = static_cast<char>('0' + sibling_index % 10);
    sibling_index /= 10;
  } while (sibling_index != 0);
  *--start = '#';
  if (!path.empty()) *--start = '/';
  path.append(start, static_cast<std::size_t>(end - start));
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
