#pragma once
// Writing a whole buffer to a file descriptor: short writes continue and an
// interrupted write is retried, so callers see one outcome.

#include <string_view>

namespace base {

// 0 when every byte was written; otherwise the errno of the failed write.
int write_all(int fd, std::string_view bytes);

}  // namespace base
