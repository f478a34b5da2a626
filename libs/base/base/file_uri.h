#pragma once
// The local file a `file:` URI names, as file managers and pasted or dropped
// addresses give them.

#include <optional>
#include <string>
#include <string_view>

namespace base {

// The absolute path of a `file:` URI whose host is empty or "localhost", its
// `%XX` escapes undone; none for another scheme or host, a path that is not
// absolute, a cut or non-hex escape, or a NUL, escaped or raw (no path holds one, and
// a path cut short at it would name another file).
std::optional<std::string> path_of_file_uri(std::string_view uri);

}  // namespace base
