#include "kelp/el/wipe.h"

#include <utility>

namespace kelp::el {

void wipe(std::string& s) {
  volatile char* bytes = s.data();
  const std::size_t size = s.size();
  const std::size_t capacity = s.capacity();
  for (std::size_t i = size; i < capacity; ++i) bytes[i] = 0;
  for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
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
