#include "kelp/el/child_lists.h"

#include <array>
#include <bit>
#include <utility>

#include "kelp/el/el.h"

namespace kelp::el::child_lists {
namespace {

// Class c holds lists whose capacity lies in [2^c, 2^(c+1)); lists larger than the last
// class are not kept.
constexpr std::size_t kClasses = 16;

std::size_t class_below(std::size_t capacity) { return std::bit_width(capacity) - 1; }
std::size_t class_above(std::size_t count) { return count <= 1 ? 0 : std::bit_width(count - 1); }

struct Kept {
  std::array<std::vector<std::vector<El>>, kClasses> lists;
  std::size_t bytes = 0;  // the element room of every kept list
  ~Kept();
};

// Cleared when the thread's kept lists go: lists given back after that are freed.
constinit thread_local bool open = true;

Kept& kept() {
  thread_local Kept k;
  return k;
}

Kept::~Kept() { open = false; }

}  // namespace

std::vector<El> take(std::size_t count) {
  const std::size_t c = class_above(count);
  if (open && c < kClasses) {
    Kept& k = kept();
    if (!k.lists[c].empty()) {
      std::vector<El> list = std::move(k.lists[c].back());
      k.lists[c].pop_back();
      k.bytes -= list.capacity() * sizeof(El);
      return list;
    }
  }
  std::vector<El> list;
  list.reserve(count);
  return list;
}

void give(std::vector<El>& list) noexcept {
  std::vector<El> emptied = std::move(list);
  emptied.clear();
  const std::size_t capacity = emptied.capacity();
  if (capacity == 0 || !open) return;
  const std::size_t c = class_below(capacity);
  if (c >= kClasses) return;
  Kept& k = kept();
  const std::size_t bytes = capacity * sizeof(El);
  if (k.bytes + bytes > kKeptBytes) return;
  // The class's own list of kept lists grows only while a view grows: a kept one is
  // taken before the next is given back, one for one, in a steady frame.
  k.lists[c].push_back(std::move(emptied));
  k.bytes += bytes;
}

}  // namespace kelp::el::child_lists
