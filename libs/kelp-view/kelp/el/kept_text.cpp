#include "kelp/el/kept_text.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/common_affix.h"
#include "kelp/el/wipe.h"

namespace kelp::el {
namespace {

// Two texts are kept: a field's element releases its state's text and its display's.
struct KeptTexts {
  std::array<std::string, 2> texts;  // the newer last
  ~KeptTexts() {
    for (std::string& t : texts) wipe(t);
    open = false;
  }
  // Cleared when the slot goes: states released after it zero-fill their texts as usual.
  static inline thread_local bool open = true;
};

KeptTexts& kept_texts() {
  thread_local KeptTexts s;
  return s;
}

}  // namespace

void keep_released_text(std::string& text) {
  if (!KeptTexts::open || text.size() < kMinKeptBytes) return;
  std::array<std::string, 2>& kept = kept_texts().texts;
  // The older text makes room.
  wipe(kept[0]);
  kept[0] = std::move(kept[1]);
  kept[1] = std::move(text);
  // A moved string is left empty with its own inline buffer; cleared all the same.
  text.clear();
}

std::string take_kept_text(std::size_t size) {
  if (!KeptTexts::open) return {};
  std::array<std::string, 2>& kept = kept_texts().texts;
  for (std::size_t i = kept.size(); i-- > 0;) {
    if (kept[i].empty() || kept[i].capacity() / 4 > size) continue;
    std::string taken = std::move(kept[i]);
    kept[i].clear();
    return taken;
  }
  return {};
}

void assign_by_difference(std::string& to, std::string_view from) {
  if (to.empty()) {
    if (from.size() >= kMinKeptBytes) to.reserve(from.size() + from.size() / 8 + 64);
    to.assign(from);
    return;
  }
  const std::size_t prefix = base::common_prefix(to, from);
  if (prefix == to.size() && prefix == from.size()) return;
  const std::size_t suffix = base::common_suffix(to, from, std::min(to.size(), from.size()) - prefix);
  wipe_replace(to, prefix, to.size() - prefix - suffix, from.substr(prefix, from.size() - prefix - suffix));
}

}  // namespace kelp::el
