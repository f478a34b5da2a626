/*
 * Reports on stderr that a clipboard read ran out of time.
 */
#include "kelp/windows/clipboard_backend.h"

#include <cstdio>

namespace kelp::windows::clipboard {

void report_read_limit() {
  // The cast gives `%lld` the exact type it needs.
  std::fprintf(stderr, "kelp: the clipboard's owner took more than %lld s to hand over a paste; the rest was refused\n",
               static_cast<long long>(kReadLimit.count()));
}

}  // namespace kelp::windows::clipboard
