#include "kelp/el/wipe.h"

#include <string.h>

#include <utility>

namespace kelp::el {

void wipe(std::string& s) {
  // explicit_bzero is never optimised away, and clears a large text at memset
  // speed rather than a byte at a time.
  explicit_bzero(s.data(), s.capacity());
  s.clear();
  // Releases a heap buffer (already zero); a short text stays in the object.
  s.shrink_to_fit();
}

void wipe_assign(std::string& s, std::string&& next) {
  wipe(s);
  s = std::move(next);
  wipe(next);
}

}  // namespace kelp::el
