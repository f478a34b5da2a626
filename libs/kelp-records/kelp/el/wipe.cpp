#include "kelp/el/wipe.h"

#include <string.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "base/vector_registers.h"

namespace kelp::el {

void wipe(std::string& s) {
  // explicit_bzero is never optimised away, and clears a large text at memset
  // speed rather than a byte at a time.
  explicit_bzero(s.data(), s.capacity());
  s.clear();
  // Releases a heap buffer (already zero); a short text stays in the object.
  s.shrink_to_fit();
  // The copies that moved the text last left its bytes in vector registers, which
  // a signal or a lazy symbol binding would save onto the stack.
  base::zero_vector_registers();
}

void wipe_assign(std::string& s, std::string&& next) {
  wipe(s);
  s = std::move(next);
  wipe(next);
}

void wipe_replace(std::string& s, std::size_t pos, std::size_t count, std::string_view with) {
  // A replacement read from the text itself is copied out before the text moves.
  const std::less<const char*> before;
  if (!with.empty() && !before(with.data(), s.data()) && before(with.data(), s.data() + s.capacity())) {
    std::string own(with);
    wipe_replace(s, pos, count, own);
    wipe(own);
    return;
  }
  const std::size_t old_size = s.size();
  pos = std::min(pos, old_size);
  count = std::min(count, old_size - pos);
  const std::size_t tail = old_size - pos - count;
  const std::size_t size = old_size - count + with.size();
  if (size > s.capacity()) {
    std::string next;
    next.reserve(size + size / 8 + 64);
    next.append(s, 0, pos).append(with).append(s, pos + count, tail);
    wipe_assign(s, std::move(next));
    return;
  }
  if (size > old_size) s.resize(size);  // within the buffer: no move of the text
  char* const d = s.data();
  std::memmove(d + pos + with.size(), d + pos + count, tail);
  if (!with.empty()) std::memcpy(d + pos, with.data(), with.size());
  if (size < old_size) {
    explicit_bzero(d + size, old_size - size);
    s.resize(size);
  }
}

}  // namespace kelp::el
